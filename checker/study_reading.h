// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "checker/card_note.h"
#include "checker/finding.h"
#include "study/line_list.h"

namespace larkspan {

// A study read as the program reads it, with what the checker says of the
// reading itself.
struct ReadStudy {
    // The lines, but for 8-bit text the quiet cards after the first line,
    // which the check passes over, kept empty (see `cards`); with -v, all.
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
    // For 8-bit text, one for each line: the cards the check can pass over
    // (see CardNote). Empty for UTF-16.
    std::vector<CardNote> cards;
};

// Reads a study's bytes as the program reads them, for the check with the
// box test `showsAsBox` (see EightBitReader).
ReadStudy ReadStudyBytes(std::string bytes, bool verbose, const BoxTest& showsAsBox = nullptr);

// The blank lines, counted from 0 and in order, that a CR CR LF makes: some
// programs that convert line ends, and some transfers, turn CR LF into CR
// CR LF, and the CR alone ends a line before the CR LF ends an empty one.
// Counted the way the study reader counts lines, in 8-bit or UTF-16 units,
// one unit at a time: the reader of 8-bit text counts them itself, on its
// way, and the checker's fuzzer holds it to this.
std::vector<long> BlankLinesFromDoubledEnds(std::string_view bytes);

// The start of a study by which the program tells UTF-16, which
// ReadStudyForCheck reads first: the parts of 8-bit text it reads after it
// start so far into the file.
inline constexpr std::size_t kStudyStartBytes = 4096;

// The study at `file`, read as ReadStudyFileBytes and then ReadStudyBytes
// read it, but 8-bit text a part at a time as it comes from the file, so
// that what it costs is what its lines do, not a buffer of its size;
// nothing, and the finding that says why, when it reads none of it.
std::optional<ReadStudy> ReadStudyForCheck(const std::filesystem::path& file, bool verbose,
                                           const BoxTest& showsAsBox,
                                           std::vector<Finding>& findings);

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
