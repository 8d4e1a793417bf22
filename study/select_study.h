// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <filesystem>

#include "stepping/form1_state.h"

namespace larkspan {

// Makes the study selected in File1 the current one: copies it over the
// current-study file and loads it afresh, keeping the chosen interval.
// When the copy fails (nothing selected, the file has gone) the previous
// current study stays and is loaded again.
void SelectStudy(Form1State& state, const std::filesystem::path& programFolder);

// Re-reads the library folder into File1. A missing library lists nothing.
void RefreshStudyList(Form1State& state, const std::filesystem::path& programFolder);

}  // namespace larkspan
