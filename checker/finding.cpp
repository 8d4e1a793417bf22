// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "checker/finding.h"

#include <algorithm>
#include <array>

namespace larkspan {

namespace {

using enum FindingKind;
using enum Severity;

constexpr std::array kKinds{
    FindingKindInfo{StudyUnreadable, "study-unreadable", Error,
                    "a file that is no study Larkspan reads: missing, a folder, unreadable, or "
                    "bigger than 256 MiB"},
    FindingKindInfo{StudyEmpty, "study-empty", Error,
                    "a file that is empty or holds only a byte order mark"},
    FindingKindInfo{FolderUnreadable, "folder-unreadable", Error,
                    "a folder, or the library, that cannot be listed"},
    FindingKindInfo{Utf16WithoutBom, "utf16-without-bom", Error,
                    "a study in UTF-16 without a byte order mark, which Larkspan reads as "
                    "another character set"},
    FindingKindInfo{PictureNoPath, "picture-no-path", Error, "a picture line that names no file"},
    FindingKindInfo{PictureMissing, "picture-missing", Error, "no file at a picture's path"},
    FindingKindInfo{PictureNotAFile, "picture-not-a-file", Error,
                    "a folder or a device at a picture's path"},
    FindingKindInfo{PictureUnreadable, "picture-unreadable", Error,
                    "a picture file that cannot be read"},
    FindingKindInfo{PictureUnknown, "picture-unknown", Error,
                    "a file that is no picture Larkspan reads"},
    FindingKindInfo{PictureTooBig, "picture-too-big", Error,
                    "a picture too big to show: its file, or its pixels once decoded"},
    FindingKindInfo{PictureTooSlow, "picture-too-slow", Error,
                    "a picture that takes longer to decode than Larkspan allows"},

    FindingKindInfo{BlankLine, "blank-line", Warning, "a blank line, a step that shows nothing"},
    FindingKindInfo{DoubleLineEnd, "double-line-end", Warning,
                    "lines that end in CR CR LF, read as two line ends each"},
    FindingKindInfo{NoMarker, "no-marker", Warning, "a line that starts with no Q-, A- or P-"},
    FindingKindInfo{LowerCaseMarker, "lower-case-marker", Warning, "q-, a- or p- for a marker"},
    FindingKindInfo{BlankBeforeMarker, "blank-before-marker", Warning, "a blank before a marker"},
    FindingKindInfo{TabAfterMarker, "tab-after-marker", Warning,
                    "a tab right after Q- or A-, which pushes the card off centre"},
    FindingKindInfo{InvisibleBeforeMarker, "invisible-before-marker", Warning,
                    "an invisible character before a marker, such as a byte order mark or a "
                    "no-break space"},
    FindingKindInfo{ForeignMarker, "foreign-marker", Warning,
                    "a marker written another way: Q:, Q -, Q with a dash, Q1-, Question:, 1. Q-, "
                    "**Q-**, - Q-, ## Q-, ![](picture)"},
    FindingKindInfo{MarkerRemoved, "marker-removed", Warning,
                    "Q-, A- or P- further on in a line, which the display removes"},
    FindingKindInfo{EmptyCard, "empty-card", Warning, "a question or answer without text"},
    FindingKindInfo{CardTooLong, "card-too-long", Warning,
                    "a question or answer too long to show in full"},
    FindingKindInfo{BlankTitle, "blank-title", Warning, "a blank first line"},
    FindingKindInfo{MarkerInTitle, "marker-in-title", Warning,
                    "a first line that starts with a marker"},
    FindingKindInfo{MarkdownTitle, "markdown-title", Warning,
                    "a title written as a Markdown heading, shown with its #"},
    FindingKindInfo{TitleTooLong, "title-too-long", Warning,
                    "a title too wide for its line, shown cut short"},
    FindingKindInfo{OtherCodePage, "other-code-page", Warning,
                    "a study in an older code page than Windows-1252, shown with the wrong "
                    "letters"},
    FindingKindInfo{EncodedTwice, "encoded-twice", Warning,
                    "text encoded as UTF-8 twice, shown as \"Ã©\" for \"é\""},
    FindingKindInfo{ReplacementCharacter, "replacement-character", Warning,
                    "text that shows the replacement character for bytes that could not be read"},
    FindingKindInfo{ControlCharacter, "control-character", Warning,
                    "a control character in shown text, shown as a box, a stray sign or not at "
                    "all"},
    FindingKindInfo{GlyphMissing, "glyph-missing", Warning,
                    "a character that no font of the window draws, shown as a box"},
    FindingKindInfo{PictureDamaged, "picture-damaged", Warning,
                    "a damaged picture, of which only part shows"},
    FindingKindInfo{PictureNotCarried, "picture-not-carried", Warning,
                    "a picture beside a study that opening it by name cannot carry along"},
    FindingKindInfo{PictureSlow, "picture-slow", Warning,
                    "a picture that takes over a quarter of the decoding time allowed"},
    FindingKindInfo{UnlistedName, "unlisted-name", Warning,
                    "a file name that the library does not list"},
    FindingKindInfo{NoStudy, "no-study", Warning, "a folder that holds no study"},

    FindingKindInfo{NoQuestion, "no-question", Note,
                    "a study without a line that starts with Q-, such as a slideshow"},
    FindingKindInfo{PictureStretched, "picture-stretched", Note,
                    "a picture far from the shape of its box"},
    FindingKindInfo{PictureAnimated, "picture-animated", Note,
                    "an animated picture, of which only the first frame shows"},
    FindingKindInfo{PictureBeside, "picture-beside-study", Note,
                    "a picture shown from beside a study opened by its name, but not in the "
                    "library"},
    FindingKindInfo{Reading, "reading", Note,
                    "with -v, the character set and line ends a study was read with"},
    FindingKindInfo{NotUtf8, "not-utf8", Note, "with -v, a line that was not UTF-8"},
};

static_assert(std::ranges::all_of(kKinds, [](const FindingKindInfo& info) {
    return &info - kKinds.data() == static_cast<std::ptrdiff_t>(info.kind);
}));

}  // namespace

std::span<const FindingKindInfo> FindingKinds() {
    return kKinds;
}

const FindingKindInfo& InfoOf(FindingKind kind) {
    return kKinds[static_cast<std::size_t>(kind)];
}

std::optional<FindingKind> KindOfCode(std::string_view code) {
    const auto found = std::ranges::find(kKinds, code, &FindingKindInfo::code);
    if (found == kKinds.end()) {
        return std::nullopt;
    }
    return found->kind;
}

std::string_view SeverityName(Severity severity) {
    static constexpr std::string_view kNames[] = {"error", "warning", "note"};
    return kNames[static_cast<int>(severity)];
}

}  // namespace larkspan
