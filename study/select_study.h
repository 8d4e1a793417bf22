// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "stepping/form1_state.h"
#include "stepping/platform_services.h"

namespace larkspan {

inline constexpr std::string_view kStudyNotLoadedTitle = "STUDY NOT LOADED:";

// What the box says when the study named `name` could not be made current.
std::string StudyNotLoadedText(std::string_view name);

// Makes the study selected in File1 the current one: copies it over the
// current-study file and loads it afresh, keeping the chosen interval, and
// leaves it selected in File1. When the copy fails (the file has gone, the
// disk is full) the previous current study stays and is loaded again, and
// a box says that the chosen one was not loaded; with nothing selected the
// previous study is loaded again without a word. Either way File1 then
// selects the previous one, as SelectLoadedStudy finds it. A study bigger
// than any study is not copied: the load then goes as for a current study
// that cannot be read, and the study has no lines.
void SelectStudy(Form1State& state, const std::filesystem::path& programFolder,
                 PlatformServices& platform);

// Selects in File1 the library study that the current study is a copy of:
// the first listed whose file holds exactly the bytes of the current-study
// file. None when the current study came from outside the library, or its
// library file has been edited since. For the start, and after a study was
// opened by its name, which may have been one of the library's.
void SelectLoadedStudy(Form1State& state, const std::filesystem::path& programFolder);

// Re-reads the library folder into File1, keeping the name selected, if it
// is still there. A missing library lists nothing.
void RefreshStudyList(Form1State& state, const std::filesystem::path& programFolder);

}  // namespace larkspan
