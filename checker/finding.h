// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace larkspan {

enum class Severity { Error, Warning, Note };

// Each kind of finding has a short code, printed in brackets after it, by
// which it can be left out (--ignore) and by which tools tell kinds apart.
enum class FindingKind {
    StudyUnreadable,
    StudyEmpty,
    FolderUnreadable,
    Utf16WithoutBom,
    PictureNoPath,
    PictureMissing,
    PictureNotAFile,
    PictureUnreadable,
    PictureUnknown,
    PictureTooBig,
    PictureTooSlow,

    BlankLine,
    DoubleLineEnd,
    NoMarker,
    LowerCaseMarker,
    BlankBeforeMarker,
    TabAfterMarker,
    InvisibleBeforeMarker,
    ForeignMarker,
    MarkerRemoved,
    EmptyCard,
    CardTooLong,
    BlankTitle,
    MarkerInTitle,
    MarkdownTitle,
    TitleTooLong,
    OtherCodePage,
    EncodedTwice,
    ReplacementCharacter,
    ControlCharacter,
    GlyphMissing,
    PictureDamaged,
    PictureNotCarried,
    PictureSlow,
    UnlistedName,
    NoStudy,

    NoQuestion,
    PictureStretched,
    PictureAnimated,
    PictureBeside,
    Reading,
    NotUtf8,
};

struct FindingKindInfo {
    FindingKind kind;
    std::string_view code;
    Severity severity;
    std::string_view what;  // for --list-codes
};

// Every kind, in the order --list-codes gives them: errors, warnings, notes.
std::span<const FindingKindInfo> FindingKinds();
const FindingKindInfo& InfoOf(FindingKind kind);
std::optional<FindingKind> KindOfCode(std::string_view code);

std::string_view SeverityName(Severity severity);

// How to mend what a finding is about: the line to write instead, or, for
// lines that end in CR CR LF, to end them in CR LF.
struct FindingFix {
    enum class What { WriteLine, EndLinesWithCrLf };
    What what = What::WriteLine;
    // The line to write, as UTF-8 and without its line end; checked to show
    // what the finding promises.
    std::string line;
    // Whether it is sure to be what was meant, so that --fix writes it: a
    // marker written another way, a character before a marker, doubled line
    // ends, a picture path whose file was found. Other lines are advice.
    bool certain = false;

    friend bool operator==(const FindingFix&, const FindingFix&) = default;
};

struct Finding {
    // Counted from 1, as an editor counts; 0 for a folder, which has no lines.
    long line;
    // Counted in characters from 1; 0 when the finding is about the whole line.
    long column;
    FindingKind kind;
    std::string text;
    // The column just after what the finding points at, for tools that
    // underline it; 0 where there is no column, or it points at one character.
    long endColumn = 0;
    std::optional<FindingFix> fix{};

    friend bool operator==(const Finding&, const Finding&) = default;
};

}  // namespace larkspan
