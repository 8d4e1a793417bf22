// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace larkspan {

bool IsZstandard(std::string_view bytes);

// Uncompresses Zstandard data of at most `mostBytes` uncompressed, chunk by
// chunk, so that a frame that claims no size or lies about it stops at the
// limit. Throws ImportError for data that is damaged or too big; `what`
// names it in the message.
std::string Unzstd(std::string_view compressed, std::uint64_t mostBytes, std::string_view what);

}  // namespace larkspan
