// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <cstddef>

namespace larkspan {

// A big study is read into fresh memory, and faulting it in 4 kB at a time
// costs the kernel more than the reading does. Asks for 2 MB pages over the
// whole 2 MB blocks of [data, data + size). Only a hint: where the system
// has huge pages off, nothing changes.
//
// For the benchmark's load_1m_ratio: on the 46 MB study of a million lines
// it cuts the page faults threefold, and the load by up to a third when the
// machine's memory is not fragmented.
void AskForHugePages(void* data, std::size_t size);

}  // namespace larkspan
