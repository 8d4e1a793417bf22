// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "checker/study_check.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <system_error>
#include <utility>

#include "checker/character_set.h"
#include "checker/check_memory.h"
#include "checker/picture_hints.h"
#include "checker/quoted_text.h"
#include "checker/study_reading.h"
#include "checker/suggested_line.h"
#include "checker/text_trouble.h"
#include "checker/unmarked_line.h"
#include "checker/utf8_text.h"
#include "stepping/display_text.h"
#include "stepping/form1_state.h"
#include "stepping/step.h"
#include "stepping/twips.h"
#include "study/encoding.h"
#include "study/file_access.h"
#include "study/line_kind.h"
#include "study/open_study.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

// A picture stretched by more than this, one way or the other, looks
// distorted; a 4:3 or 16:9 photograph passes.
constexpr double kMostStretch = 1.25;

// More than a card's heading and rule take ("QUESTION:", CR LF, the rule,
// CR LF): a card whose text is shorter than what is shown by this much
// needs no counting.
constexpr long kMoreThanAHeading = 32;

// Upper-casing turns one character into at most three UTF-16 units (ΐ
// becomes three characters of Greek), and one byte of UTF-8 is at most one
// character.
constexpr long kMostUnitsPerByteUpperCased = 3;

// A quiet card is never long enough to be cut short: a byte read as
// Windows-1252 makes at most three of UTF-8.
static_assert(long(kLongestQuietCard) * 3 * kMostUnitsPerByteUpperCased <=
              kMostCharactersShown - kMoreThanAHeading);

// One decimal, whatever the locale's decimal mark.
std::string OneDecimal(double value) {
    const long tenths = std::lround(value * 10);
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

// Where the first marker after the line's own lies, counted in bytes.
std::size_t FirstMarkerAfterTheLeadingOne(std::string_view line) {
    std::size_t first = std::string_view::npos;
    for (const std::string_view marker : {"Q-", "A-", "P-"}) {
        first = std::min(first, line.find(marker, 2));
    }
    return first;
}

// What the display removes of `text` besides the leading marker, as a
// finding tells it: "\"A-\" <where> is removed", "\"Q-\" and \"A-\" <where>
// are removed".
std::string MarkersRemoved(std::string_view text, std::string_view where) {
    std::vector<std::string> found;
    for (const std::string_view marker : {"Q-", "A-", "P-"}) {
        if (text.find(marker) != std::string_view::npos) {
            found.push_back(Quote(marker));
        }
    }
    return (found.empty() ? "a marker" : Joined(found)) + " " + std::string(where) +
           (found.size() > 1 ? " are removed" : " is removed");
}

std::string_view CardName(LineKind kind) {
    return kind == LineKind::Question ? "question" : "answer";
}

std::string_view WithArticle(LineKind kind) {
    return kind == LineKind::Question ? "a question"
           : kind == LineKind::Answer ? "an answer"
                                      : "a picture";
}

// Whether the study's copy can name the picture at `file` when the study is
// opened by its name: the copy is UTF-8, one picture to a line, so a path
// that is not UTF-8, or that holds a line break, cannot be written in it,
// and the window then looks for the picture in the library instead.
bool CanBeCarried(const fs::path& file) {
    const std::string& path = file.native();
    return IsValidUtf8(path) && path.find_first_of("\r\n") == std::string::npos;
}

// Why `file` cannot be carried, in the user's words.
std::string WhyNotCarried(const fs::path& file) {
    return file.native().find_first_of("\r\n") != std::string::npos ? "its path holds a line break"
                                                                    : "its path is not UTF-8";
}

std::string Milliseconds(std::chrono::milliseconds time) {
    return std::to_string(time.count()) + " ms";
}

// What a step needs from the platform, recorded instead of done: the
// picture it would load is checked apart, with the verdict of the window's
// own loader.
class CheckingPlatform final : public PlatformServices {
public:
    void ShowMessage(std::string_view, std::string_view) override {}
    PictureHandle LoadPictureFile(const std::string& path) override {
        loaded = path;
        return nullptr;
    }
    void Beep() override {}

    std::optional<std::string> loaded;
};

class StudyChecker {
public:
    StudyChecker(const std::optional<fs::path>& studyFile, const CheckSettings& settings,
                 const std::vector<long>& blankFromDoubledEnds,
                 const std::vector<char32_t>* characters, const std::vector<CardNote>* cards)
        : settings_(settings),
          blankFromDoubledEnds_(blankFromDoubledEnds),
          cards_(cards),
          studyFile_(studyFile),
          memory_(settings.memory ? *settings.memory : ownMemory_),
          hints_({settings.libraryFolder,
                  studyFile ? std::optional(studyFile->parent_path()) : std::nullopt,
                  settings.homeFolder},
                 memory_) {
        // Text encoded twice holds a character of U+0080 to U+00BF, or one
        // that Windows-1252 has for a byte of 0x80 to 0x9F, after its "Ã":
        // a study without one needs no line decoded again.
        lookForTwice_ =
            !characters || std::any_of(characters->begin(), characters->end(), [](char32_t c) {
                return (c >= 0x80 && c < 0xC0) || (c >= 0x152 && c <= 0x2122);
            });
        // One look at each character of the study, not at each of its
        // places: most studies hold none that shows as a box.
        lookForBoxes_ = settings.glyphCoverage != nullptr;
        if (lookForBoxes_ && characters) {
            lookForBoxes_ = std::any_of(characters->begin(), characters->end(), [&](char32_t c) {
                return c >= 0xA0 && c != 0xFFFD &&
                       (memory_.ShowsAsBox(c, TextFace::TextArea, settings.glyphCoverage) ||
                        memory_.ShowsAsBox(c, TextFace::Title, settings.glyphCoverage));
            });
        }
    }

    std::vector<Finding> Run(LineList lines) {
        // As the load sequence leaves a study: its first line the title,
        // and the library listed, where relative pictures are looked up.
        state_.Label2 = lines.Line(0);
        state_.File1.path = settings_.libraryFolder;
        state_.List1 = std::move(lines);
        bool anyQuestion = false;
        bool anyPicture = false;
        const long count = state_.List1.Count();
        for (long i = 0; i < count; ++i) {
            // What the reader's pass noted spares reading most cards again:
            // those whose check finds nothing, a run of them at once.
            if (i > 0 && cards_) {
                const long loud = NextLoudLine(i);
                if (loud > i) {
                    anyQuestion = anyQuestion || AnyQuestion(i, loud);
                    i = loud - 1;
                    continue;
                }
            }
            state_.List1.SetListIndex(i);
            line_ = i + 1;
            const std::string_view text = state_.List1.Text();
            const LineKind kind = ClassifyLine(text);
            anyQuestion = anyQuestion || kind == LineKind::Question;
            anyPicture = anyPicture || (i > 0 && kind == LineKind::Picture);
            if (i == 0) {
                CheckTitle(text, kind);
            }
            switch (kind) {
                case LineKind::Question:
                case LineKind::Answer:
                    CheckCard(i, text, kind);
                    break;
                case LineKind::Picture:
                    CheckPicture(i, text);
                    break;
                case LineKind::Other:
                    if (i > 0) {
                        CheckUnmarked(i, text);
                    }
                    break;
            }
        }
        // The window steps through a study of any lines, so a study without
        // a question is no error: a title and pictures are a slideshow.
        if (!anyQuestion) {
            findings_.push_back(
                {1, 0, FindingKind::NoQuestion,
                 anyPicture ? "the study has no question, only pictures: it steps through them "
                              "as a slideshow"
                            : "the study has no question: no line starts with \"Q-\""});
        }
        return std::move(findings_);
    }

private:
    // The first line from `from` on that is no quiet card, or the count.
    // Fast rather than plain, for the benchmarks' check_1m ratios: a
    // million notes are passed over with memchr rather than one by one;
    // the checker's fuzzer holds the check with the notes to the check
    // without them.
    long NextLoudLine(long from) const {
        const auto* notes = reinterpret_cast<const unsigned char*>(cards_->data());
        const std::size_t size = cards_->size();
        static_assert(static_cast<unsigned char>(CardNote::None) == 0);
        const void* loud = std::memchr(notes + from, 0, size - static_cast<std::size_t>(from));
        return loud ? static_cast<long>(static_cast<const unsigned char*>(loud) - notes)
                    : static_cast<long>(size);
    }

    bool AnyQuestion(long from, long to) const {
        const auto* notes = reinterpret_cast<const unsigned char*>(cards_->data());
        return std::memchr(notes + from, static_cast<unsigned char>(CardNote::QuietQuestion),
                           static_cast<std::size_t>(to - from)) != nullptr;
    }

    void Add(FindingKind kind, std::string text, long column = 0, long endColumn = 0,
             std::optional<FindingFix> fix = std::nullopt) {
        findings_.push_back({line_, column, kind, std::move(text), endColumn, std::move(fix)});
    }

    // Steps onto line `index` as the window does, after the line before:
    // what the card shows, and which picture the step loads.
    void StepOnto(long index) {
        platform_.loaded.reset();
        state_.TxtCurrentListIndex = index - 1;
        StepForward(state_, platform_);
    }

    void CheckTitle(std::string_view text, LineKind kind) {
        if (IsBlank(text)) {
            Add(FindingKind::BlankTitle,
                "the first line, the study's title, is blank: no title is shown");
            return;
        }
        if (kind != LineKind::Other) {
            Add(FindingKind::MarkerInTitle,
                "the first line is the study's title, but it starts with " +
                    Quote(text.substr(0, 2)) + ": the title reads " + Quote(text) +
                    " and its step shows it as " + std::string(WithArticle(kind)) +
                    "; is the title line missing?",
                1, 3);
        }
        CheckMarkdownTitle(text);
        if (settings_.measureTitle) {
            if (const std::optional<std::string> shown = settings_.measureTitle(state_.Label2)) {
                // Where the cut falls: after what the two have in common,
                // and the blanks the cut dropped.
                const std::string_view kept = std::string_view(*shown).substr(
                    0, shown->ends_with(kEllipsis) ? shown->size() - kEllipsis.size() : 0);
                std::size_t same = static_cast<std::size_t>(
                    std::mismatch(kept.begin(), kept.end(), text.begin(), text.end()).first -
                    kept.begin());
                while (same < text.size() && IsBlankByte(text[same])) {
                    ++same;
                }
                Add(FindingKind::TitleTooLong,
                    "the title is too wide for its line: the window shows " +
                        Quote(*shown, kMostQuotedPathCharacters),
                    ColumnAt(text, same));
            }
        }
        CheckShownText(text, "title", text, TextFace::Title);
    }

    // "# Anatomy", as a Markdown document starts: the label shows the "#".
    void CheckMarkdownTitle(std::string_view text) {
        const std::size_t hashes = text.find_first_not_of('#');
        if (hashes == 0 || hashes == std::string_view::npos || !IsBlankByte(text[hashes])) {
            return;
        }
        const std::size_t words = text.find_first_not_of(" \t", hashes);
        if (words == std::string_view::npos) {
            return;  // "#" alone
        }
        const std::string title(text.substr(words));
        Add(FindingKind::MarkdownTitle,
            "the title is written as a Markdown heading, but the window shows it as it is, " +
                Quote(text.substr(0, hashes)) + " and all: write " + Quote(title),
            1, ColumnAt(text, hashes) + 1, FindingFix{FindingFix::What::WriteLine, title, false});
    }

    void CheckUnmarked(long index, std::string_view text) {
        UnmarkedLine found = DiagnoseUnmarkedLine(text);
        if (found.kind == FindingKind::BlankLine &&
            std::binary_search(blankFromDoubledEnds_.begin(), blankFromDoubledEnds_.end(), index)) {
            return;  // said once, of the whole file
        }
        Add(found.kind, std::move(found.text), found.column, found.endColumn, std::move(found.fix));
    }

    // How the window draws `c` in `face`; without a measure, as the
    // window's face draws a character it lacks: a box.
    CharacterLook LookOf(char32_t c, TextFace face) {
        if (!settings_.glyphCoverage) {
            return {c == 0x0C ? CharacterLook::Shows::Nothing : CharacterLook::Shows::Box, {}};
        }
        return memory_.LookOf(c, face, settings_.glyphCoverage);
    }

    // Control characters, U+FFFD and characters no font has in text that
    // is shown: `line` as written, `shown` as the window shows it.
    void CheckShownText(std::string_view line, std::string_view what, std::string_view shown,
                        TextFace face, const TextScan& scan) {
        if (scan.nonAscii && lookForTwice_) {
            CheckEncodedTwice(line, what);
        }
        if (scan.mayHoldTrouble) {
            CheckTrouble(line, what, shown, face);
        }
        if (scan.nonAscii && lookForBoxes_) {
            CheckGlyphs(line, what, face);
        }
    }
    void CheckShownText(std::string_view line, std::string_view what, std::string_view shown,
                        TextFace face) {
        CheckShownText(line, what, shown, face, ScanText(line));
    }

    void CheckTrouble(std::string_view line, std::string_view what, std::string_view shown,
                      TextFace face) {
        const TextTrouble trouble = FindTrouble(line);
        if (trouble.controls > 0) {
            const CodePoint control = CodePointAt(line, trouble.firstControl);
            const std::string named =
                CodePointName(control.value) + std::string(ControlCharacterName(control.value));
            const CharacterLook look = LookOf(control.value, face);
            std::string how;
            switch (look.shows) {
                case CharacterLook::Shows::Nothing:
                    how = "which the window does not show";
                    break;
                case CharacterLook::Shows::Box:
                    how = "which the window shows as a box";
                    break;
                case CharacterLook::Shows::Itself:
                    // A symbol font keeps signs at the codes of control
                    // characters, and Qt falls back to it.
                    how = "which the window shows as a stray sign" +
                          (look.font.empty() ? std::string() : " of the font " + Quote(look.font));
                    break;
            }
            Add(FindingKind::ControlCharacter,
                "the " + std::string(what) +
                    (trouble.controls == 1
                         ? " holds a control character, " + named + ", " + how
                         : " holds " + std::to_string(trouble.controls) +
                               " control characters, the first " + named + ", " + how) +
                    ": shown as " + QuoteShown(shown) +
                    (control.value >= 0x80
                         ? ""
                         : ", where " + ControlPicture(control.value) + " stands for it"),
                ColumnAt(line, trouble.firstControl));
        }
        if (trouble.firstReplacement != std::string_view::npos) {
            Add(FindingKind::ReplacementCharacter,
                "the " + std::string(what) + " shows \"" + std::string(kReplacement) +
                    "\" where its file held bytes that are no text: shown as " + Quote(shown),
                ColumnAt(line, trouble.firstReplacement));
        }
    }

    // "cafÃ©" for "café": UTF-8 that a program took for Windows-1252 and
    // saved as UTF-8 once more.
    void CheckEncodedTwice(std::string_view line, std::string_view what) {
        const std::optional<std::string> meant = DecodedOnceMore(line);
        if (!meant) {
            return;
        }
        std::size_t at = 0;
        while (at < line.size() && at < meant->size() && line[at] == (*meant)[at]) {
            ++at;
        }
        while (at > 0 && !StartsCharacter(line[at])) {
            --at;
        }
        Add(FindingKind::EncodedTwice,
            "the " + std::string(what) + " was saved as UTF-8 twice over, so the window shows " +
                Quote(line) + " where " + Quote(*meant) + " was meant; write " + Quote(*meant),
            ColumnAt(line, at), 0, FindingFix{FindingFix::What::WriteLine, *meant, false});
    }

    // Names each character of `line` that no font the window uses can draw,
    // as a box shows it.
    void CheckGlyphs(std::string_view line, std::string_view what, TextFace face) {
        std::vector<char32_t> missing;
        std::size_t first = std::string_view::npos;
        std::size_t last = 0;
        ForEachNonAscii(line, [&](std::size_t at, CodePoint c) {
            if (c.value < 0xA0 || c.value == 0xFFFD) {
                return;  // a C1 control, or U+FFFD: findings of their own
            }
            if (memory_.ShowsAsBox(c.value, face, settings_.glyphCoverage)) {
                if (first == std::string_view::npos) {
                    first = at;
                }
                last = at + c.length;
                if (std::find(missing.begin(), missing.end(), c.value) == missing.end()) {
                    missing.push_back(c.value);
                }
            }
        });
        if (missing.empty()) {
            return;
        }
        constexpr std::size_t kMostNamed = 8;
        std::vector<std::string> named;
        for (std::size_t i = 0; i < missing.size() && i < kMostNamed; ++i) {
            named.push_back(QuoteCharacter(missing[i]) + " (" + CodePointName(missing[i]) + ")");
        }
        if (missing.size() > kMostNamed) {
            named.push_back(std::to_string(missing.size() - kMostNamed) + " more");
        }
        Add(FindingKind::GlyphMissing,
            "the " + std::string(what) + " holds " +
                (missing.size() == 1 ? std::string("a character") : "characters") +
                " that no font installed for the window can draw, shown as " +
                (missing.size() == 1 ? "a box: " : "boxes: ") + Joined(named),
            ColumnAt(line, first), ColumnAt(line, last));
    }

    void AddEmptyCard(LineKind kind) {
        Add(FindingKind::EmptyCard,
            "the " + std::string(CardName(kind)) + " is empty: its card shows only the heading");
    }

    void CheckCard(long index, std::string_view text, LineKind kind) {
        const std::string_view body = text.substr(2);
        const TextScan scan = ScanText(body);
        const bool markers = scan.holdsMarker;
        const bool mayBeTooLong = long(text.size()) * kMostUnitsPerByteUpperCased >
                                  kMostCharactersShown - kMoreThanAHeading;
        if (!body.empty() && body[0] == '\t') {
            CheckTabAfterMarker(text, kind);
        }
        const bool glyphs = scan.nonAscii && lookForBoxes_;
        // Most cards need no more than this: the display takes their text
        // as it is, and only what a finding quotes is upper-cased.
        if (!markers && !mayBeTooLong && !scan.mayHoldTrouble) {
            if (IsBlank(body)) {
                AddEmptyCard(kind);
            }
            if (scan.nonAscii && lookForTwice_) {
                CheckEncodedTwice(text, CardName(kind));
            }
            if (glyphs) {
                CheckGlyphs(text, CardName(kind), TextFace::TextArea);
            }
            return;
        }
        StepOnto(index);
        // The card is its heading, a rule, and the text as shown.
        const std::string_view card = state_.TxtFortune.text;
        const std::string_view shown =
            card.substr(card.find(kCrLf, card.find(kCrLf) + kCrLf.size()) + kCrLf.size());
        if (markers && state_.TxtTempHold.size() + 2 != text.size()) {
            Add(FindingKind::MarkerRemoved,
                MarkersRemoved(body, "further on in the line") + ": shown as " + Quote(shown),
                ColumnAt(text, FirstMarkerAfterTheLeadingOne(text)));
        } else if (IsBlank(shown)) {
            AddEmptyCard(kind);
        }
        const long cardUnits = ShownUnits(card);
        if (cardUnits > kMostCharactersShown) {
            const long textUnits = ShownUnits(shown);
            const long headingUnits = cardUnits - textUnits;
            Add(FindingKind::CardTooLong,
                "the " + std::string(CardName(kind)) +
                    " is too long to show in full: the text area shows the first " +
                    std::to_string(kMostCharactersShown - headingUnits) + " of its " +
                    std::to_string(textUnits) + " characters, then \"" + std::string(kEllipsis) +
                    "\"");
        }
        CheckShownText(text, CardName(kind), shown, TextFace::TextArea, scan);
    }

    // The text area centres each line, a tab included: a tab after the
    // marker pushes the card's text to the right of the middle.
    void CheckTabAfterMarker(std::string_view text, LineKind kind) {
        const std::size_t from = text.find_first_not_of(" \t", 2);
        const std::string_view rest = text.substr(std::min(from, text.size()));
        std::optional<FindingFix> fix;
        std::string write;
        if (const std::optional<std::string> line = LineShowing(kind, rest);
            line && !rest.empty()) {
            write = "; write " + Quote(*line);
            fix = FindingFix{FindingFix::What::WriteLine, *line, false};
        }
        Add(FindingKind::TabAfterMarker,
            "a tab follows " + Quote(text.substr(0, 2)) +
                ": the text area centres the tab with the text, which shows right of the "
                "middle" +
                write,
            3, ColumnAt(text, std::min(from, text.size())), std::move(fix));
    }

    // How the picture line before this one leaves the picture area when
    // this one cannot be shown.
    std::string CannotShow() const {
        if (lastShownPicture_ > 0) {
            return ": the step cannot show it, and the picture of line " +
                   std::to_string(lastShownPicture_) + " stays in view";
        }
        return ": the step cannot show it, and shows the notice that the picture is not "
               "available";
    }

    void CheckPicture(long index, std::string_view text) {
        StepOnto(index);
        const std::string& path = state_.TxtTempHold;
        if (state_.TxtTempHold.size() + 2 != text.size()) {
            Add(FindingKind::MarkerRemoved,
                MarkersRemoved(text.substr(2), "in the path") + ": the picture is looked for at " +
                    Quote(path, kMostQuotedPathCharacters),
                ColumnAt(text, FirstMarkerAfterTheLeadingOne(text)));
        }
        if (IsBlank(path)) {
            Add(FindingKind::PictureNoPath, "the picture line names no file" + CannotShow());
            return;
        }
        if (!settings_.inspectPicture || !platform_.loaded) {
            return;
        }
        const fs::path& inLibrary = *platform_.loaded;
        // Opened by its name, a study outside the library shows the picture
        // beside it, where there is one; chosen from the library, the one
        // in the library.
        const std::optional<PictureBesideStudy> beside =
            studyFile_ ? FindPictureBesideStudy(path, *studyFile_, settings_.libraryFolder)
                       : std::nullopt;
        if (beside && beside->found && !CanBeCarried(beside->file)) {
            Add(FindingKind::PictureNotCarried,
                "the picture beside the study, at " +
                    Quote(beside->file.string(), kMostQuotedPathCharacters) +
                    ", cannot be carried when the study is opened by its name, since " +
                    WhyNotCarried(beside->file) +
                    ": the window looks for it in the library instead; rename the folder, or "
                    "copy the picture into the library with the study");
            CheckPictureFile(inLibrary, path, nullptr);
            return;
        }
        if (!beside || !beside->line) {
            CheckPictureFile(inLibrary, path, beside && !beside->found ? &beside->file : nullptr);
            return;
        }
        CheckPictureFile(beside->file, path, nullptr);
        if (!AnythingIsAt(inLibrary)) {
            // A path that climbs out of the study's folder names no picture
            // that goes into the library with the study.
            const fs::path normal = fs::path(path).lexically_normal();
            const bool withTheStudy = normal.empty() || *normal.begin() != "..";
            Add(FindingKind::PictureBeside,
                "the picture is taken from beside the study, at " +
                    Quote(beside->file.string(), kMostQuotedPathCharacters) +
                    ", when the study is opened by its name; chosen from the library, the "
                    "study looks for it at " +
                    Quote(inLibrary.string(), kMostQuotedPathCharacters) + ", where there is none" +
                    (withTheStudy ? ": copy it into the library with the study" : ""));
        }
    }

    // What the window's loader makes of the picture at `file`, which the
    // line names by `path`; `alsoNotAt`, when given, is the other place it
    // was looked for.
    void CheckPictureFile(const fs::path& file, std::string_view path, const fs::path* alsoNotAt) {
        const PictureFacts facts = settings_.inspectPicture(file);
        const std::string where = Quote(file.string(), kMostQuotedPathCharacters);
        const std::string budget = Milliseconds(settings_.decodeBudget);
        switch (facts.verdict) {
            case PictureVerdict::Shown:
                CheckShown(file, facts, where, budget);
                lastShownPicture_ = line_;
                return;
            case PictureVerdict::Missing: {
                PictureHints::Advice advice = hints_.Hint(path);
                Add(FindingKind::PictureMissing,
                    "no picture at " + where +
                        (alsoNotAt ? ", nor beside the study, at " +
                                         Quote(alsoNotAt->string(), kMostQuotedPathCharacters)
                                   : "") +
                        CannotShow() + advice.words,
                    0, 0, std::move(advice.fix));
                return;
            }
            case PictureVerdict::NotAFile: {
                std::error_code error;
                Add(FindingKind::PictureNotAFile,
                    where + (fs::is_directory(file, error) ? " is a folder" : " is not a file") +
                        ", not a picture" + CannotShow());
                return;
            }
            case PictureVerdict::Unreadable:
                Add(FindingKind::PictureUnreadable, where + " cannot be read" + CannotShow());
                return;
            case PictureVerdict::NoPicture: {
                // The loader refuses all of these alike; the file's bytes
                // tell them apart.
                const PictureBytes& bytes = memory_.BytesOf(file);
                if (bytes.empty) {
                    Add(FindingKind::PictureUnknown,
                        where + " is an empty file, not a picture" + CannotShow());
                } else if (bytes.cutShort) {
                    Add(FindingKind::PictureUnknown,
                        where + " is a " + std::string(bytes.format) +
                            " cut short, of which Larkspan reads nothing" + CannotShow() +
                            "; copy or save it again");
                } else {
                    Add(FindingKind::PictureUnknown, where +
                                                         " is not a picture that Larkspan reads" +
                                                         CannotShow() + " (JPEG suits best)");
                }
                return;
            }
            case PictureVerdict::FileTooBig:
                Add(FindingKind::PictureTooBig,
                    where + " is too big a file to be shown" + CannotShow() +
                        "; Larkspan reads picture files of up to " +
                        std::to_string(settings_.pictureMemoryBytes >> 20) + " MB");
                return;
            case PictureVerdict::TooManyPixels:
                Add(FindingKind::PictureTooBig,
                    where + " is too big to show, at " + std::to_string(facts.width) + " x " +
                        std::to_string(facts.height) + " pixels" + DecodedSize(facts) +
                        CannotShow() + SizeToAimFor(facts));
                return;
            case PictureVerdict::TooManyScans:
                Add(FindingKind::PictureTooSlow, where +
                                                     " takes too long to decode, a progressive "
                                                     "JPEG of too many scans" +
                                                     CannotShow());
                return;
            case PictureVerdict::TooSlow:
                Add(FindingKind::PictureTooSlow, where +
                                                     " takes too long to decode, more than the " +
                                                     budget + " Larkspan allows" + CannotShow());
                return;
        }
    }

    // What to scale a picture too big to decode down to: the largest size
    // of its shape within the loader's memory, and the box it shows in,
    // which needs no more than twice its own size for a sharp picture.
    std::string SizeToAimFor(const PictureFacts& facts) const {
        if (facts.fullDecodeBytes == 0 || facts.width <= 0 || facts.height <= 0) {
            return "";
        }
        const double scale =
            std::sqrt(double(settings_.pictureMemoryBytes) / double(facts.fullDecodeBytes));
        const auto most = [&](int side) { return std::to_string(long(side * scale)); };
        return "; save it smaller, at most " + most(facts.width) + " x " + most(facts.height) +
               " pixels (the picture box shows " +
               std::to_string(TwipsToPixels(kPictureWidthTwips)) + " x " +
               std::to_string(TwipsToPixels(kPictureHeightTwips)) + ", so twice that is plenty)";
    }

    // " (141 MB once decoded)", in the megabytes of Qt's allocation limit.
    static std::string DecodedSize(const PictureFacts& facts) {
        if (facts.fullDecodeBytes == 0) {
            return "";
        }
        const std::uint64_t megabytes = (facts.fullDecodeBytes + (1u << 20) - 1) >> 20;
        return " (" + std::to_string(megabytes) + " MB once decoded)";
    }

    void CheckShown(const fs::path& file, const PictureFacts& facts, const std::string& where,
                    const std::string& budget) {
        if (memory_.BytesOf(file).animated) {
            Add(FindingKind::PictureAnimated,
                where + " is animated, and the window shows only its first frame");
        }
        if (facts.damaged) {
            Add(FindingKind::PictureDamaged,
                where + " is damaged or cut short: the step shows only part of it");
        }
        if (facts.decodeTime * 4 > settings_.decodeBudget) {
            Add(FindingKind::PictureSlow,
                where + " took " + Milliseconds(facts.decodeTime) +
                    " to decode, over a quarter of the " + budget +
                    " Larkspan allows: a slower computer may not show it");
        }
        CheckAspect(facts);
    }

    void CheckAspect(const PictureFacts& facts) {
        if (facts.width <= 0 || facts.height <= 0) {
            return;
        }
        const double box = double(kPictureWidthTwips) / kPictureHeightTwips;
        const double stretch = box / (double(facts.width) / facts.height);
        if (stretch <= kMostStretch && 1 / stretch <= kMostStretch) {
            return;
        }
        const std::string looks = stretch > 1 ? OneDecimal(stretch) + " times as wide"
                                              : OneDecimal(1 / stretch) + " times as high";
        Add(FindingKind::PictureStretched,
            "the picture is " + std::to_string(facts.width) + " x " + std::to_string(facts.height) +
                " pixels and is stretched to the picture box, about " + OneDecimal(box) +
                " times as wide as high: it looks " + looks + " as it is");
    }

    const CheckSettings& settings_;
    const std::vector<long>& blankFromDoubledEnds_;
    const std::vector<CardNote>* cards_;
    const std::optional<fs::path> studyFile_;
    CheckMemory ownMemory_;
    CheckMemory& memory_;
    bool lookForBoxes_ = false;
    bool lookForTwice_ = true;
    PictureHints hints_;
    Form1State state_;
    CheckingPlatform platform_;
    long line_ = 0;
    long lastShownPicture_ = 0;
    std::vector<Finding> findings_;
};

}  // namespace

std::vector<Finding> CheckStudyLines(LineList lines, const std::optional<fs::path>& studyFile,
                                     const CheckSettings& settings,
                                     const std::vector<long>& blankFromDoubledEnds,
                                     const std::vector<char32_t>* characters,
                                     const std::vector<CardNote>* cards) {
    if (lines.Empty()) {
        return {};
    }
    // Notes of other lines than these are none of theirs.
    if (cards && cards->size() != static_cast<std::size_t>(lines.Count())) {
        cards = nullptr;
    }
    return StudyChecker(studyFile, settings, blankFromDoubledEnds, characters, cards)
        .Run(std::move(lines));
}

namespace {

// The settings with memory that the reading and the check share: the
// reading asks which characters are boxes, and the check asks again.
CheckSettings WithMemory(const CheckSettings& settings, CheckMemory& memory) {
    CheckSettings shared = settings;
    if (!shared.memory) {
        shared.memory = &memory;
    }
    return shared;
}

// Whether a character shows as a box where the check looks for boxes in
// cards, as the check itself asks.
BoxTest BoxTestOf(const CheckSettings& settings) {
    if (!settings.glyphCoverage) {
        return nullptr;
    }
    return [&settings](char32_t c) {
        return c >= 0xA0 && c != 0xFFFD &&
               (settings.memory->ShowsAsBox(c, TextFace::TextArea, settings.glyphCoverage) ||
                settings.memory->ShowsAsBox(c, TextFace::Title, settings.glyphCoverage));
    };
}

// Checks a study read, with what was found of its reading.
std::vector<Finding> CheckReadStudy(ReadStudy read, const std::optional<fs::path>& studyFile,
                                    const CheckSettings& settings) {
    if (read.lines.Empty() || read.garbled) {
        return std::move(read.findings);
    }
    std::vector<Finding> checked = CheckStudyLines(
        std::move(read.lines), studyFile, settings, read.blankFromDoubledEnds,
        read.characters ? &*read.characters : nullptr, read.cards.empty() ? nullptr : &read.cards);
    // Read as 8-bit text, a study holds U+FFFD for a byte that Windows-1252
    // has no character for, which UTF-8 would have kept.
    if (read.windowsHole) {
        for (Finding& finding : checked) {
            if (finding.kind == FindingKind::ReplacementCharacter) {
                finding.text +=
                    "; Windows-1252, which Larkspan reads a line that is not UTF-8 "
                    "as, has no character for that byte: save the study as UTF-8";
            }
        }
    }
    read.findings.insert(read.findings.end(), std::make_move_iterator(checked.begin()),
                         std::make_move_iterator(checked.end()));
    std::stable_sort(read.findings.begin(), read.findings.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
    return std::move(read.findings);
}

}  // namespace

std::vector<Finding> CheckStudyText(std::string bytes, const std::optional<fs::path>& studyFile,
                                    const CheckSettings& settings) {
    CheckMemory memory;
    const CheckSettings shared = WithMemory(settings, memory);
    return CheckReadStudy(ReadStudyBytes(std::move(bytes), settings.verbose, BoxTestOf(shared)),
                          studyFile, shared);
}

std::vector<Finding> CheckStudyFile(const fs::path& file, const CheckSettings& settings) {
    CheckMemory memory;
    const CheckSettings shared = WithMemory(settings, memory);
    std::vector<Finding> findings;
    std::optional<ReadStudy> read =
        ReadStudyForCheck(file, settings.verbose, BoxTestOf(shared), findings);
    if (!read) {
        return findings;
    }
    findings = CheckReadStudy(std::move(*read), file, shared);
    const bool empty = std::any_of(findings.begin(), findings.end(), [](const Finding& f) {
        return f.kind == FindingKind::StudyEmpty;
    });
    if (std::optional<Finding> unlisted = UnlistedName(file); unlisted && !empty) {
        // After what -v tells of the reading, before the lines' findings.
        const auto after = std::find_if(findings.begin(), findings.end(), [](const Finding& f) {
            return f.kind != FindingKind::Reading;
        });
        findings.insert(after, std::move(*unlisted));
    }
    return findings;
}

}  // namespace larkspan
