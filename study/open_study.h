// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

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
        NotInTime,   // not read within kOpenStudyWait: a share that stopped answering
    };
    Outcome outcome = Outcome::Opened;
    std::string detail;
    // Pictures that lie beside the study but whose path the current study
    // cannot name (the folder's name is not UTF-8): they are looked for in
    // the library instead.
    int picturesLeftBehind = 0;
};

// How long the program waits, before its window shows, for the study named
// on its command line.
inline constexpr std::chrono::seconds kOpenStudyWait{5};

// A picture that a study names by a relative path, as it lies beside the
// study: opened by its name, a study outside the library shows it from
// there (see OpenStudyFile).
struct PictureBesideStudy {
    // Where the picture is looked for beside the study.
    std::filesystem::path file;
    // Whether anything is at `file`.
    bool found = false;
    // The line that names `file` in the current study, when something is
    // there and its path can be written in a line; none otherwise, and the
    // picture is then looked for in the library.
    std::optional<std::string> line;
};

// The picture beside the study in `studyFile` that a "P-" line names by
// `path`, the line as a step takes it. Nothing for an absolute path, which
// is taken as it is, and for a study in the library, where the place beside
// it is the library's own.
std::optional<PictureBesideStudy> FindPictureBesideStudy(
    std::string_view path, const std::filesystem::path& studyFile,
    const std::filesystem::path& libraryFolder);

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
