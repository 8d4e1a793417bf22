// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "checker/finding.h"
#include "study/line_list.h"

namespace larkspan {

// A study read as the program reads it, with what the checker says of the
// reading itself.
struct ReadStudy {
    LineList lines;
    // With -v, how the bytes were read; an empty study; lines that end in
    // CR CR LF.
    std::vector<Finding> findings;
    // The blank lines, counted from 0 and in order, that a CR CR LF made.
    std::vector<long> blankFromDoubledEnds;
    // The lines are read in a character set they were not written in, so
    // that every one shows garbled: what the findings say of them would
    // only repeat it.
    bool garbled = false;
    // Every character but ASCII in the lines, where one look at the bytes
    // tells (see SurveyCharacters).
    std::optional<std::vector<char32_t>> characters;
    // A line read as Windows-1252 holds a byte it has no character for.
    bool windowsHole = false;
};

ReadStudy ReadStudyBytes(std::string bytes, bool verbose);

// The bytes of a study file, read as the program reads a study; nothing,
// and the finding that says why, when it reads none of it.
std::optional<std::string> ReadStudyFileBytes(const std::filesystem::path& file,
                                              std::vector<Finding>& findings);

// The finding for a file that the library would not list, and which is
// therefore no study the user can choose.
std::optional<Finding> UnlistedName(const std::filesystem::path& file);

// For an entry of a folder that is checked whole: the finding for one that
// the Studies list leaves out but that looks meant as a study (a name with
// ".qna" in it, or a text file), with the true reason; nothing for a study
// it lists, and for anything else, such as a picture.
std::optional<Finding> LeftOutOfTheList(const std::filesystem::path& entry);

}  // namespace larkspan
