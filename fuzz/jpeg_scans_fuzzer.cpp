// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

// The JPEG scan count reads whatever a study names as its picture before any
// decoder does: it must stay within the data, and each limit must give the
// same count as a higher one, cut at one past the limit.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "picture/jpeg_scans.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace larkspan;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const int all = CountJpegScans(bytes, kMostJpegScans);
    if (all < 0 || all > kMostJpegScans + 1 || (all > 0 && !bytes.starts_with("\xFF\xD8"))) {
        std::abort();
    }
    for (const int most : {0, 1, 7}) {
        if (CountJpegScans(bytes, most) != std::min(all, most + 1)) {
            std::abort();
        }
    }
    return 0;
}
