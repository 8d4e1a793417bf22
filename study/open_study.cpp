// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "study/open_study.h"

#include <new>
#include <optional>
#include <string_view>
#include <system_error>

#include "stepping/display_text.h"
#include "study/encoding.h"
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

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string replaced;
    std::size_t start = 0;
    for (std::size_t found; (found = text.find(from, start)) != std::string_view::npos;
         start = found + from.size()) {
        replaced.append(text.substr(start, found - start)).append(to);
    }
    return replaced.append(text.substr(start));
}

// The step removes every "Q-", then every "A-", then every "P-" from a line,
// each in one pass. Written doubled around itself ("P-" as "PP--"), a marker
// is left whole by the pass that removes it; doubled in the reverse order
// of the passes, each pass gives back what the next one expects.
std::string ShieldFromMarkerRemoval(std::string_view text) {
    std::string shielded(text);
    for (const std::string_view marker : {"P-", "A-", "Q-"}) {
        std::string doubled;
        doubled.append(1, marker[0]).append(marker).append(1, marker[1]);
        shielded = ReplaceAll(shielded, marker, doubled);
    }
    return shielded;
}

// The picture line that names `file` so that the step finds it, if one can:
// the study's lines are UTF-8, and a path that is not cannot be written.
std::optional<std::string> PictureLineFor(const fs::path& file) {
    const std::string& path = file.native();
    if (!IsValidUtf8(path)) {
        return std::nullopt;
    }
    std::string line = "P-" + ShieldFromMarkerRemoval(path);
    if (ClassifyLine(line) != LineKind::Picture || RemovePrefixes(line) != path) {
        return std::nullopt;
    }
    return line;
}

// The study with each relative picture that lies beside it named where it
// lies; nothing when no picture needs it.
std::optional<std::string> PinPicturesBeside(const LineList& lines, const fs::path& studyFile,
                                             const fs::path& library, int& leftBehind) {
    std::optional<std::string> pinned;
    for (long i = 0; i < lines.Count(); ++i) {
        std::string line = lines.Line(i);
        if (ClassifyLine(line) == LineKind::Picture) {
            if (std::optional<PictureBesideStudy> beside =
                    FindPictureBesideStudy(RemovePrefixes(line), studyFile, library);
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
                    ++leftBehind;
                }
            }
        }
        if (pinned) {
            pinned->append(line).append("\n");
        }
    }
    return pinned;
}

// Replaces the current study with `content`, as atomically as a copy. What
// is bigger than any study is not written, as a study that big is not
// copied: the load could not read it.
bool ReplaceCurrentStudy(const std::string& content, const fs::path& currentStudy) {
    return content.size() <= kLargestStudyBytes && WriteFileAtomically(currentStudy, content);
}

OpenedStudy NotOpened(const fs::path& file) {
    using Why = ReadFailure::Why;
    // Read again only to tell an empty file from one that cannot be read;
    // the memory for it may have run out as it did for the load.
    try {
        if (ReadRegularFile(file, kLargestStudyBytes)) {
            return {Outcome::Empty, "", 0};
        }
    } catch (const std::bad_alloc&) {
        return {Outcome::Unreadable, "", 0};
    }
    const ReadFailure failure = WhyNotRead(file, kLargestStudyBytes);
    switch (failure.why) {
        case Why::Missing:
            return {Outcome::Missing, "", 0};
        case Why::Folder:
            return {Outcome::Folder, "", 0};
        case Why::NotAFile:
            return {Outcome::NotAFile, "", 0};
        case Why::TooBig:
            return {Outcome::TooBig, "", 0};
        case Why::Refused:
            break;
    }
    return {Outcome::Unreadable, failure.detail, 0};
}

std::string Quoted(const fs::path& file) {
    return "\"" + file.native() + "\"";
}

}  // namespace

std::optional<PictureBesideStudy> FindPictureBesideStudy(std::string_view path,
                                                         const fs::path& studyFile,
                                                         const fs::path& libraryFolder) {
    if (fs::path(path).is_absolute()) {
        return std::nullopt;
    }
    std::error_code error;
    PictureBesideStudy beside;
    beside.file = PictureFileFor(path, fs::absolute(studyFile, error).parent_path());
    if (beside.file == PictureFileFor(path, libraryFolder)) {
        return std::nullopt;
    }
    beside.found = AnythingIsAt(beside.file);
    if (beside.found) {
        beside.line = PictureLineFor(beside.file);
    }
    return beside;
}

OpenedStudy OpenStudyFile(const fs::path& file, const fs::path& programFolder) {
    const LineList lines = ReadStudyFile(file);
    if (lines.Empty()) {
        return NotOpened(file);
    }
    std::error_code error;
    OpenedStudy opened;
    const std::optional<std::string> pinned = PinPicturesBeside(
        lines, fs::absolute(file, error), LibraryFolder(programFolder), opened.picturesLeftBehind);
    const fs::path currentStudy = CurrentStudyFile(programFolder);
    if (!(pinned ? ReplaceCurrentStudy(*pinned, currentStudy)
                 : CopyFileAtomically(file, currentStudy))) {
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
    if (opened.picturesLeftBehind > 0) {
        return "Larkspan opened the study " + Quoted(file) +
               ", but cannot show the pictures beside it: the name of its folder is not "
               "UTF-8. It looks for them in the library instead.";
    }
    return "";
}

}  // namespace larkspan
