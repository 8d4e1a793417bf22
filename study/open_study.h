// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
    // The pictures that lie beside the study but cannot be carried (see
    // OpenStudyFile), each by the path its line gives, in the study's order:
    // they are looked for in the library instead.
    std::vector<std::string> picturesLeftBehind;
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
    // The line that names `file` in the current study (PictureLineNaming),
    // when something is there and one line can name it; none otherwise, and
    // the picture is then looked for in the library.
    std::optional<std::string> line;
};

// The line of the current study that names `file` so that a step shows it,
// when one line can: not when its path holds a CR or an LF, or bytes that
// are not UTF-8. Markers in the path ("Q-", "A-", "P-") are written so that
// the step's removal of them gives the path back.
std::optional<std::string> PictureLineNaming(const std::filesystem::path& file);

// The picture beside the study in `studyFile` that a "P-" line names by
// `path`, the line as a step takes it. Nothing for an absolute path, which
// is taken as it is, and for a study in the library, where the place beside
// it is the library's own. A study is in the library whatever path names
// it: the library's own, one through "..", through a symbolic link to the
// library, or a symbolic link to a study there.
std::optional<PictureBesideStudy> FindPictureBesideStudy(
    std::string_view path, const std::filesystem::path& studyFile,
    const std::filesystem::path& libraryFolder);

// Reads a study file whole for OpenStudyFile, as ReadStudyBytes does.
using StudyFileReader =
    std::function<std::optional<std::string>(const std::filesystem::path& file)>;

// Makes the study in `file`, wherever it lies, the current study of
// `programFolder`: the load sequence then loads it, and so does every start
// after, until another study is chosen. The file is read once, with `read`
// (ReadStudyBytes when none is given), and the bytes judged (empty, too
// big, unreadable) are the bytes written: a file that changes meanwhile
// cannot leave a current study other than the one judged. Nothing but the
// current study is written; the library is left as it is.
//
// For a study in the library the current study is the bytes read, as
// choosing it makes it. For one outside, it is those bytes with one
// difference: a picture line is carried, that is, names in the current
// study the file it names beside the study, so that the study shows the
// pictures it came with. A line is carried when
// - it is not the first line, which is the study's title whatever it says;
// - it is a "P-" line whose path is relative;
// - something is at that path beside the study, and it is not the library's
//   own file of that path;
// - and one line can name it (PictureLineNaming), which is
//   PictureBesideStudy's `line`.
// Every other line is written as it was read. A picture found beside the
// study whose path cannot be written is not carried: its line stays as it
// was, so the picture is looked for in the library, and
// `picturesLeftBehind` names it. A study with a carried line is written as
// UTF-8 with a byte order mark.
//
// A file that cannot be read, or holds no line, changes nothing.
OpenedStudy OpenStudyFile(const std::filesystem::path& file,
                          const std::filesystem::path& programFolder,
                          const StudyFileReader& read = StudyFileReader());

// What the user is told when the study in `file` did not open, or opened
// without some of its pictures; empty when there is nothing to tell.
std::string DescribeOpenedStudy(const std::filesystem::path& file, const OpenedStudy& opened);

}  // namespace larkspan
