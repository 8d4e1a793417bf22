// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <filesystem>
#include <string>

namespace larkspan {

// What became of a study that the program was asked to open by its name.
struct OpenedStudy {
    enum class Outcome {
        Opened,
        Missing,     // nothing is at the path
        Folder,      // a folder, not a file
        NotAFile,    // a FIFO, a socket or a device
        TooBig,      // more than a study may be
        Unreadable,  // refused, for the reason in `detail` when the system gave one
        Empty,       // read, but holds no line
        NotCopied,   // the current study could not be replaced
    };
    Outcome outcome = Outcome::Opened;
    std::string detail;
    // Pictures that lie beside the study but whose path the current study
    // cannot name (the folder's name is not UTF-8): they are looked for in
    // the library instead.
    int picturesLeftBehind = 0;
};

// Makes the study in `file`, wherever it lies, the current study of
// `programFolder`: the load sequence then loads it, and so does every start
// after, until another study is chosen. It is the study as choosing it in
// the library makes it, a copy of the file, with one difference for a file
// that lies outside the library: a picture named by a relative path that
// is found beside the file is named in the copy by where it was found, so
// that the study shows the pictures it came with. Nothing but the current
// study is written; the library is left as it is.
//
// A file that cannot be read, or holds no line, changes nothing.
OpenedStudy OpenStudyFile(const std::filesystem::path& file,
                          const std::filesystem::path& programFolder);

// What the user is told when the study in `file` did not open, or opened
// without some of its pictures; empty when there is nothing to tell.
std::string DescribeOpenedStudy(const std::filesystem::path& file, const OpenedStudy& opened);

}  // namespace larkspan
