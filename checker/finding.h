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
    NoQuestion,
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
    InvisibleBeforeMarker,
    ForeignMarker,
    MarkerRemoved,
    EmptyCard,
    CardTooLong,
    BlankTitle,
    MarkerInTitle,
    TitleTooLong,
    ReplacementCharacter,
    ControlCharacter,
    PictureDamaged,
    PictureSlow,
    UnlistedName,
    NoStudy,

    PictureStretched,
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

struct Finding {
    // Counted from 1, as an editor counts; 0 for a folder, which has no lines.
    long line;
    // Counted in characters from 1; 0 when the finding is about the whole line.
    long column;
    FindingKind kind;
    std::string text;

    friend bool operator==(const Finding&, const Finding&) = default;
};

}  // namespace larkspan
