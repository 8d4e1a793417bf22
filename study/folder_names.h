// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <filesystem>
#include <string_view>

namespace larkspan {

// Study files were first kept on a file system that ignores letter case, and
// people copy them over as they are: "qna", "QNA" and "Qna" are the same
// library, "DEFAULT.INI" is the current study, and "*.qna" matches "X.QNA".

// Compares ASCII letters without regard to case; other bytes exactly.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// Matches a file name against a pattern in which '*' stands for any run of
// characters and '?' for one, ignoring the case of ASCII letters.
bool MatchesPattern(std::string_view name, std::string_view pattern);

// The library: the entry of `programFolder` that is a folder named "qna" in
// any case; ProgramFolder/QNA, the name the help gives, when there is none.
std::filesystem::path LibraryFolder(const std::filesystem::path& programFolder);

// The library's folder of pictures, where the samples keep theirs.
inline constexpr std::string_view kPicturesFolder = "pictures";

// The current study: the entry of `programFolder` named "default.ini" in any
// case; ProgramFolder/default.ini when there is none.
std::filesystem::path CurrentStudyFile(const std::filesystem::path& programFolder);

// The program folder's name in the user's data folder, ~/.local/share/Larkspan,
// for a copy that keeps nothing beside its executable. A name of its own, not
// the program's title: a program renamed must not move every user's library.
inline constexpr std::string_view kDataFolderName = "Larkspan";

}  // namespace larkspan
