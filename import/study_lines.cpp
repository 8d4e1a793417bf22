// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "import/study_lines.h"

#include "study/encoding.h"

namespace larkspan {

namespace {

// Looks like a hyphen but is not '-', so it breaks up a "Q-", "A-" or "P-" inside a card's own
// text.
constexpr std::string_view kNonBreakingHyphen = "\u2011";

bool IsMarkerLetter(char c) {
    return c == 'Q' || c == 'A' || c == 'P';
}

// A byte that cannot lead a sequence counts as 1, so a walk by this length moves on at every step.
std::size_t SequenceLength(unsigned char lead) {
    return lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

// Control characters as the window sees them: C0 (tab and line ends
// among them, which a study line cannot hold), DEL and C1.
bool IsControlAt(std::string_view text, std::size_t at) {
    const auto b = static_cast<unsigned char>(text[at]);
    return b < 0x20 || b == 0x7F ||
           (b == 0xC2 && at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) < 0xA0);
}

}  // namespace

// Makes one line of any text: bytes that are not UTF-8 are repaired first, then one pass over
// whole characters folds blanks, replaces controls, protects markers and stops at the size limit.
// What was changed is counted into the tally.
std::string CardLineText(std::string_view raw, Tally& changes) {
    std::string valid;
    if (IsValidUtf8(raw)) {
        valid.assign(raw);
    } else {
        AppendRepairedUtf8(raw, valid);
    }
    std::string text;
    text.reserve(valid.size());
    long controls = 0;
    long markers = 0;
    long units = 0;
    bool cut = false;
    for (std::size_t i = 0; i < valid.size();) {
        const std::size_t length = std::min(SequenceLength(valid[i]), valid.size() - i);
        if (IsControlAt(valid, i)) {
            // Tabs and line ends are blanks a reader expects; others are counted.
            if (valid[i] != '\t' && valid[i] != '\n' && valid[i] != '\r') {
                ++controls;
            }
            // A run of controls and blanks becomes one blank, and none at the start: "a\t\n b"
            // gives "a b".
            if (!text.empty() && text.back() != ' ') {
                text += ' ';
            }
            i += length;
            continue;
        }
        if (valid[i] == ' ' && (text.empty() || text.back() == ' ')) {
            ++i;
            continue;
        }
        // Counted in UTF-16 units, where a character of four UTF-8 bytes takes a surrogate pair.
        // The limit is tested before a character is added, so none is split.
        const long unitsHere = length == 4 ? 2 : 1;
        if (units + unitsHere > kMostCardUnits) {
            cut = true;
            break;
        }
        // Looks at what was already written, so "Q-1" is changed but "Q -1" is not, the blank
        // standing between. The letter need not begin a word: "FAQ-list" is changed too.
        if (valid[i] == '-' && !text.empty() && IsMarkerLetter(text.back())) {
            text.append(kNonBreakingHyphen);
            ++markers;
        } else {
            text.append(valid, i, length);
        }
        units += unitsHere;
        i += length;
    }
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    if (cut) {
        text.append(kCutNotice);
        changes.Add(kCardsCut);
    }
    changes.Add(kControlsRemoved, controls);
    changes.Add(kMarkersProtected, markers);
    return text;
}

// Cleaning comes first, so the count below runs over valid UTF-8 and can step by lead bytes.
std::string TitleLineText(std::string_view title, Tally& changes) {
    std::string text = CardLineText(title, changes);
    long characters = 0;
    for (std::size_t i = 0; i < text.size(); i += SequenceLength(text[i])) {
        if (++characters > kMostTitleCharacters) {
            std::size_t end = 0;
            long kept = 0;
            // Keeps one character fewer than the limit to leave room for the ellipsis: were the
            // limit 5, "abcdefg" would become "abcd…".
            while (kept < kMostTitleCharacters - 1) {
                end += SequenceLength(text[end]);
                ++kept;
            }
            text.resize(end);
            while (!text.empty() && text.back() == ' ') {
                text.pop_back();
            }
            text.append("…");
            changes.Add(kTitlesShortened);
            break;
        }
    }
    return text;
}

std::string StudyFileStem(std::string_view title) {
    std::string valid;
    AppendRepairedUtf8(title, valid);
    std::string stem;
    for (std::size_t i = 0; i < valid.size(); ++i) {
        const auto b = static_cast<unsigned char>(valid[i]);
        // "French/Basics" becomes "French-Basics", while a control becomes a blank. At the start
        // or after a blank, either is dropped.
        if (b == '/' || b == '\\' || IsControlAt(valid, i)) {
            if (!stem.empty() && stem.back() != ' ') {
                stem += b == '/' || b == '\\' ? '-' : ' ';
            }
            // A C1 control is two bytes long; its second must be skipped too, or it would be left
            // in the name as a stray byte.
            if (b == 0xC2) {
                ++i;
            }
            continue;
        }
        stem += valid[i];
    }
    // Not hidden, and no blanks or dots at either end, which file managers
    // hide or trim.
    const std::size_t start = stem.find_first_not_of(". ");
    // A title of nothing but dots and blanks ends up empty here and gets the fallback name at the
    // end.
    stem = start == std::string::npos ? std::string() : stem.substr(start);
    while (!stem.empty() && (stem.back() == ' ' || stem.back() == '.')) {
        stem.pop_back();
    }
    // Room for " (99).qna" within the 255 bytes a name may have.
    constexpr std::size_t kMostStemBytes = 120;
    if (stem.size() > kMostStemBytes) {
        std::size_t end = kMostStemBytes;
        // If the first byte cut off is a continuation byte, the cut falls inside a character, so
        // it moves back to that character's lead: with three bytes at 119 to 121, the end goes
        // from 120 to 119.
        while (end > 0 && (static_cast<unsigned char>(stem[end]) & 0xC0) == 0x80) {
            --end;
        }
        stem.resize(end);
        while (!stem.empty() && stem.back() == ' ') {
            stem.pop_back();
        }
    }
    return stem.empty() ? std::string("Imported cards") : stem;
}

// Keeps only what follows the last slash of either kind, then cleans it as a file stem, so it is
// never empty. A '-' after a marker letter becomes '_': "media/Q-1.png" gives "Q_1.png".
std::string SafePathName(std::string_view name) {
    const std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string_view::npos) {
        name.remove_prefix(slash + 1);
    }
    std::string stem = StudyFileStem(name);
    std::string safe;
    for (std::size_t i = 0; i < stem.size(); ++i) {
        if (stem[i] == '-' && !safe.empty() && IsMarkerLetter(safe.back())) {
            safe += '_';
        } else {
            safe += stem[i];
        }
    }
    return safe;
}

// Judged by the leading bytes, not by the file's name. "BM" is only two letters, which plain text
// may also begin with, so a least size is asked for as well.
bool IsPictureLarkspanShows(std::string_view bytes) {
    return bytes.starts_with("\xFF\xD8\xFF") || bytes.starts_with("\x89PNG\r\n\x1A\n") ||
           bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a") ||
           (bytes.starts_with("BM") && bytes.size() > 26);
}

}  // namespace larkspan
