// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "study/open_study.h"

#include <algorithm>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "stepping/display_text.h"
#include "study/file_access.h"
#include "study/folder_names.h"
#include "study/line_kind.h"
#include "study/picture_path.h"
#include "study/study_text.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

using Outcome = OpenedStudy::Outcome;

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// The folder that holds `file` as its path names it.
fs::path FolderNaming(const fs::path& file) {
    std::error_code error;
    return fs::absolute(file, error).parent_path();
}

bool IsSameFolder(const fs::path& a, const fs::path& b) {
    std::error_code error;
    return fs::equivalent(a, b, error) && !error;
}

// Whether the study in `file` lies in the library, whatever path names it:
// the folder its path names is the library, through ".." or a link to the
// library, or the file is a link to a study there.
bool IsInLibrary(const fs::path& file, const fs::path& libraryFolder) {
    if (IsSameFolder(FolderNaming(file), libraryFolder)) {
        return true;
    }
    std::error_code error;
    const fs::path real = fs::canonical(file, error);
    return !error && IsSameFolder(real.parent_path(), libraryFolder);
}

// The picture beside a study outside the library, in `studyFolder`, that a
// line names by the relative `path`.
std::optional<PictureBesideStudy> FindBeside(std::string_view path, const fs::path& studyFolder,
                                             const fs::path& libraryFolder) {
    PictureBesideStudy beside;
    beside.file = PictureFileFor(path, studyFolder);
    if (beside.file == PictureFileFor(path, libraryFolder)) {
        return std::nullopt;
    }
    beside.found = AnythingIsAt(beside.file);
    if (beside.found) {
        beside.line = PictureLineNaming(beside.file);
    }
    return beside;
}

// The study with each picture line that can be carried (see OpenStudyFile)
// naming where its picture lies; nothing when no line is carried. The
// pictures found beside the study that cannot be carried go to `leftBehind`.
std::optional<std::string> PinPicturesBeside(const LineList& lines, const fs::path& studyFile,
                                             const fs::path& library,
                                             std::vector<std::string>& leftBehind) {
    std::optional<std::string> pinned;
    if (IsInLibrary(studyFile, library)) {
        return pinned;
    }
    const fs::path studyFolder = FolderNaming(studyFile);
    for (long i = 0; i < lines.Count(); ++i) {
        std::string line = lines.Line(i);
        if (i > 0 && ClassifyLine(line) == LineKind::Picture) {
            const std::string path = RemovePrefixes(line);
            if (std::optional<PictureBesideStudy> beside =
                    fs::path(path).is_absolute() ? std::nullopt
                                                 : FindBeside(path, studyFolder, library);
                beside && beside->found) {
                if (beside->line) {
                    line = std::move(*beside->line);
                    if (!pinned) {
                        // Written marked as UTF-8, so that every line reads
                        // back as it is, whatever bytes it starts with.
                        pinned.emplace(kUtf8ByteOrderMark);
                        for (long before = 0; before < i; ++before) {
                            pinned->append(lines.Line(before)).append("\n");
                        }
                    }
                } else {
                    leftBehind.push_back(path);
                }
            }
        }
        if (pinned) {
            pinned->append(line).append("\n");
        }
    }
    return pinned;
}

// Why the study in `file` gave no bytes when it was read.
OpenedStudy WhyNotOpened(const fs::path& file) {
    using Why = ReadFailure::Why;
    const ReadFailure failure = WhyNotRead(file, kLargestStudyBytes);
    switch (failure.why) {
        case Why::Missing:
            return {Outcome::Missing, "", {}};
        case Why::Folder:
            return {Outcome::Folder, "", {}};
        case Why::NotAFile:
            return {Outcome::NotAFile, "", {}};
        case Why::TooBig:
            return {Outcome::TooBig, "", {}};
        case Why::Refused:
            break;
    }
    return {Outcome::Unreadable, failure.detail, {}};
}

// Up to five names, then how many more, so that a study with a great many
// pictures still gives a box that fits on the screen.
std::string NamesOf(const std::vector<std::string>& pictures) {
    constexpr std::size_t kMostNamed = 5;
    const std::size_t named = std::min(pictures.size(), kMostNamed);
    std::string names;
    for (std::size_t i = 0; i < named; ++i) {
        if (i > 0) {
            names += i + 1 == named && named == pictures.size() ? " and " : ", ";
        }
        names += "\"" + pictures[i] + "\"";
    }
    if (named < pictures.size()) {
        names += " and " + std::to_string(pictures.size() - named) + " more";
    }
    return names;
}

std::string Quoted(const fs::path& file) {
    return "\"" + file.native() + "\"";
}

}  // namespace

std::optional<std::string> PictureLineNaming(const fs::path& file) {
    // Read back as the load reads the current study, the line must be one
    // line, and one that the step takes for the whole path: a CR or an LF
    // would end it early, and bytes that are not UTF-8 would read as other
    // characters, as the current study is written as UTF-8.
    const std::string& path = file.native();
    std::string line = "P-" + ShieldFromMarkerRemoval(path);
    const LineList readBack = DecodeStudyLines(std::string(kUtf8ByteOrderMark) + line + "\n");
    if (readBack.Count() != 1 || ClassifyLine(readBack.Line(0)) != LineKind::Picture ||
        RemovePrefixes(readBack.Line(0)) != path) {
        return std::nullopt;
    }
    return line;
}

std::optional<PictureBesideStudy> FindPictureBesideStudy(std::string_view path,
                                                         const fs::path& studyFile,
                                                         const fs::path& libraryFolder) {
    if (fs::path(path).is_absolute()) {
        return std::nullopt;
    }
    if (IsInLibrary(studyFile, libraryFolder)) {
        return std::nullopt;
    }
    return FindBeside(path, FolderNaming(studyFile), libraryFolder);
}

OpenedStudy OpenStudyFile(const fs::path& file, const fs::path& programFolder,
                          const StudyFileReader& read) {
    // The bytes are kept beside their lines, as they are what is written
    // when no line is carried. The memory for both may run out, as it may
    // for the load.
    std::optional<std::string> bytes;
    LineList lines;
    try {
        bytes = read ? read(file) : ReadStudyBytes(file);
        if (bytes) {
            lines = DecodeStudyLines(*bytes);
        }
    } catch (const std::bad_alloc&) {
        return {Outcome::Unreadable, "", {}};
    }
    if (!bytes) {
        return WhyNotOpened(file);
    }
    if (lines.Empty()) {
        return {Outcome::Empty, "", {}};
    }
    OpenedStudy opened;
    const std::optional<std::string> pinned =
        PinPicturesBeside(lines, file, LibraryFolder(programFolder), opened.picturesLeftBehind);
    lines.Clear();
    if (pinned) {
        bytes.reset();
    }
    const fs::path currentStudy = CurrentStudyFile(programFolder);
    // A study that its carried lines make bigger than any study is not
    // written, as a study that big is not copied: the load could not read it.
    const std::string& content = pinned ? *pinned : *bytes;
    if (content.size() > kLargestStudyBytes || !WriteFileAtomically(currentStudy, content)) {
        opened.outcome = Outcome::NotCopied;
        opened.detail = currentStudy.native();
    }
    return opened;
}

std::string DescribeOpenedStudy(const fs::path& file, const OpenedStudy& opened) {
    const std::string cannot = "Larkspan cannot open the study " + Quoted(file) + ": ";
    const std::string instead = "\rIt shows the study chosen last instead.";
    switch (opened.outcome) {
        case Outcome::Opened:
            break;
        case Outcome::Missing:
            return cannot + "there is no such file." + instead;
        case Outcome::Folder:
            return cannot + "it is a folder, not a study file." + instead;
        case Outcome::NotAFile:
            return cannot + "it is not a file." + instead;
        case Outcome::TooBig:
            return cannot + "it is bigger than 256 MiB, more than a study may be." + instead;
        case Outcome::Unreadable:
            return cannot + "it cannot be read" +
                   (opened.detail.empty() ? "" : " (" + opened.detail + ")") + "." + instead;
        case Outcome::Empty:
            return cannot + "it is empty." + instead;
        case Outcome::NotCopied:
            return cannot + "the current study, " + Quoted(opened.detail) +
                   ", cannot be replaced." + instead;
        case Outcome::NotInTime:
            return cannot + "it could not be read within " +
                   std::to_string(kOpenStudyWait.count()) + " seconds." + instead;
    }
    if (const std::vector<std::string>& left = opened.picturesLeftBehind; !left.empty()) {
        const bool one = left.size() == 1;
        return "Larkspan opened the study " + Quoted(file) + ", but cannot show " +
               (one ? "the picture " : "the pictures ") + NamesOf(left) +
               " from beside it: the name of its folder holds a line break or bytes that are "
               "not UTF-8, which a line of the current study cannot hold. It looks for " +
               (one ? "the picture" : "them") + " in the library instead.";
    }
    return "";
}

}  // namespace larkspan
