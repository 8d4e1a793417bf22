// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <string>
#include <string_view>

#include "import/imported_cards.h"

namespace larkspan {

// How imported text is written so that a step shows what the card said.

// The most of a card's text written, in UTF-16 units as the window counts
// them: the text area shows 10,000 with its heading, and the notice that
// a card was cut must show too.
inline constexpr long kMostCardUnits = 9000;
// The most characters of a title: the window's title line shows some
// thirty of the widest letters.
inline constexpr long kMostTitleCharacters = 28;

// What a cut card ends with.
inline constexpr std::string_view kCutNotice = " … [the rest of this card was cut on import]";

// Names of what `changes` counts, for the summary.
inline constexpr std::string_view kMarkersProtected =
    "marker pairs in the text (\"Q-\", \"A-\", \"P-\") written with a non-breaking hyphen";
inline constexpr std::string_view kControlsRemoved = "control characters taken out";
inline constexpr std::string_view kCardsCut = "cards too long to show, cut with a notice";
inline constexpr std::string_view kTitlesShortened =
    "titles too long for the title line, shortened";

// A card's text as a study line holds it: every hyphen that would make
// "Q-", "A-" or "P-" with the letter before it is written as U+2011
// NON-BREAKING HYPHEN, which looks the same and which the display keeps;
// control characters become blanks, runs of blanks one, and the text is cut
// at kMostCardUnits with kCutNotice. Each change is counted in `changes`.
std::string CardLineText(std::string_view text, Tally& changes);

// The first line of a study: the title, as CardLineText writes it and
// shortened to kMostTitleCharacters with "…".
std::string TitleLineText(std::string_view title, Tally& changes);

// The file name a study of this title is written as, without ".qna": the
// title with what a file name cannot hold replaced, never empty.
std::string StudyFileStem(std::string_view title);

// A name for a folder or a file that a "P-" line names: no marker pair in
// it, which the display would remove from the path, nothing that climbs out
// of its folder, no blanks at its end. Only the last part of `name` counts.
std::string SafePathName(std::string_view name);

// Whether the bytes are a picture that every Larkspan shows: JPEG, PNG,
// GIF or BMP, which Qt reads without plugins.
bool IsPictureLarkspanShows(std::string_view bytes);

}  // namespace larkspan
