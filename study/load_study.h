// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <filesystem>
#include <string_view>

#include "stepping/form1_state.h"

namespace larkspan {

inline constexpr std::string_view kStudyPattern = "*.qna";
inline constexpr std::string_view kDefaultInterval = "8";

// Restores the current study at start, and again after a study is chosen.
// Makes sure the library folder and the current-study file exist, appends
// the current study's lines to List1, shows its first line as the title and
// in the text area, moves study files left in `programFolder` into the
// library, chooses the default interval and lists the library.
//
// Each step that fails is skipped and the rest still run: the program starts
// whatever state its folder is in.
void LoadStudy(Form1State& state, const std::filesystem::path& programFolder);

// LoadStudy as it goes when the current study cannot be read: every step
// but the reading, so List1, the title and the text area keep what they hold.
void LoadStudyWithoutReadingIt(Form1State& state, const std::filesystem::path& programFolder);

// Removes what a run that was killed in the middle of a copy left behind in
// `programFolder`, its library and the library's pictures. Runs once, as the
// program starts.
void RemoveLeftoversOfEarlierRuns(const std::filesystem::path& programFolder);

}  // namespace larkspan
