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

#include "checker/picture_hints.h"
#include "checker/quoted_text.h"
#include "checker/study_reading.h"
#include "checker/text_trouble.h"
#include "checker/unmarked_line.h"
#include "checker/utf8_text.h"
#include "stepping/display_text.h"
#include "stepping/form1_state.h"
#include "stepping/step.h"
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
                 const std::vector<long>& blankFromDoubledEnds)
        : settings_(settings),
          blankFromDoubledEnds_(blankFromDoubledEnds),
          studyFile_(studyFile),
          hints_({settings.libraryFolder,
                  studyFile ? std::optional(studyFile->parent_path()) : std::nullopt,
                  settings.homeFolder}) {}

    std::vector<Finding> Run(LineList lines) {
        // As the load sequence leaves a study: its first line the title,
        // and the library listed, where relative pictures are looked up.
        state_.Label2 = lines.Line(0);
        state_.File1.path = settings_.libraryFolder;
        state_.List1 = std::move(lines);
        bool anyQuestion = false;
        for (long i = 0; i < state_.List1.Count(); ++i) {
            state_.List1.SetListIndex(i);
            line_ = i + 1;
            const std::string_view text = state_.List1.Text();
            const LineKind kind = ClassifyLine(text);
            anyQuestion = anyQuestion || kind == LineKind::Question;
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
        if (!anyQuestion) {
            findings_.push_back({1, 0, FindingKind::NoQuestion,
                                 "the study has no question: no line starts with \"Q-\""});
        }
        return std::move(findings_);
    }

private:
    void Add(FindingKind kind, std::string text, long column = 0) {
        findings_.push_back({line_, column, kind, std::move(text)});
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
            const std::string_view what = kind == LineKind::Picture ? "picture" : CardName(kind);
            Add(FindingKind::MarkerInTitle,
                "the first line is the study's title, but it starts with " +
                    Quote(text.substr(0, 2)) + ": the title reads " + Quote(text) +
                    " and its step shows it as a " + std::string(what) +
                    "; is the title line missing?",
                1);
        }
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
        CheckTrouble(text, "title", text);
    }

    void CheckUnmarked(long index, std::string_view text) {
        UnmarkedLine found = DiagnoseUnmarkedLine(text);
        if (found.kind == FindingKind::BlankLine &&
            std::binary_search(blankFromDoubledEnds_.begin(), blankFromDoubledEnds_.end(), index)) {
            return;  // said once, of the whole file
        }
        Add(found.kind, std::move(found.text), found.column);
    }

    // Control characters and U+FFFD in text that is shown: `line` as
    // written, `shown` as the window shows it.
    void CheckTrouble(std::string_view line, std::string_view what, std::string_view shown) {
        if (!ScanText(line).mayHoldTrouble) {
            return;
        }
        const TextTrouble trouble = FindTrouble(line);
        if (trouble.controls > 0) {
            const CodePoint control = CodePointAt(line, trouble.firstControl);
            const std::string named =
                CodePointName(control.value) + std::string(ControlCharacterName(control.value));
            const std::string how = control.value == 0x0C ? "which the window does not show"
                                                          : "which the window shows as a box";
            Add(FindingKind::ControlCharacter,
                "the " + std::string(what) +
                    (trouble.controls == 1
                         ? " holds a control character, " + named + ", " + how
                         : " holds " + std::to_string(trouble.controls) +
                               " control characters, the first " + named +
                               ", which the window shows as boxes or leaves out") +
                    ": shown as " + Quote(shown),
                ColumnAt(line, trouble.firstControl));
        }
        if (trouble.firstReplacement != std::string_view::npos) {
            Add(FindingKind::ReplacementCharacter,
                "the " + std::string(what) + " shows \"" + std::string(kReplacement) +
                    "\" where its file held bytes that are no text: shown as " + Quote(shown),
                ColumnAt(line, trouble.firstReplacement));
        }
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
        // Most cards need no more than this: the display takes their text
        // as it is, and only what a finding quotes is upper-cased.
        if (!markers && !mayBeTooLong && !scan.mayHoldTrouble) {
            if (IsBlank(body)) {
                AddEmptyCard(kind);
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
        CheckTrouble(text, CardName(kind), shown);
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
                CheckShown(facts, where, budget);
                lastShownPicture_ = line_;
                return;
            case PictureVerdict::Missing:
                Add(FindingKind::PictureMissing,
                    "no picture at " + where +
                        (alsoNotAt ? ", nor beside the study, at " +
                                         Quote(alsoNotAt->string(), kMostQuotedPathCharacters)
                                   : "") +
                        CannotShow() + hints_.Hint(path));
                return;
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
            case PictureVerdict::NoPicture:
                Add(FindingKind::PictureUnknown, where + " is not a picture that Larkspan reads" +
                                                     CannotShow() + " (JPEG suits best)");
                return;
            case PictureVerdict::FileTooBig:
                Add(FindingKind::PictureTooBig,
                    where + " is too big a file to be shown" + CannotShow());
                return;
            case PictureVerdict::TooManyPixels:
                Add(FindingKind::PictureTooBig, where + " is too big to show, at " +
                                                    std::to_string(facts.width) + " x " +
                                                    std::to_string(facts.height) + " pixels" +
                                                    DecodedSize(facts) + CannotShow());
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

    // " (141 MB once decoded)", in the megabytes of Qt's allocation limit.
    static std::string DecodedSize(const PictureFacts& facts) {
        if (facts.fullDecodeBytes == 0) {
            return "";
        }
        const std::uint64_t megabytes = (facts.fullDecodeBytes + (1u << 20) - 1) >> 20;
        return " (" + std::to_string(megabytes) + " MB once decoded)";
    }

    void CheckShown(const PictureFacts& facts, const std::string& where,
                    const std::string& budget) {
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
    const std::optional<fs::path> studyFile_;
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
                                     const std::vector<long>& blankFromDoubledEnds) {
    if (lines.Empty()) {
        return {};
    }
    return StudyChecker(studyFile, settings, blankFromDoubledEnds).Run(std::move(lines));
}

std::vector<Finding> CheckStudyText(std::string bytes, const std::optional<fs::path>& studyFile,
                                    const CheckSettings& settings) {
    ReadStudy read = ReadStudyBytes(std::move(bytes), settings.verbose);
    if (read.lines.Empty()) {
        return std::move(read.findings);
    }
    std::vector<Finding> checked =
        CheckStudyLines(std::move(read.lines), studyFile, settings, read.blankFromDoubledEnds);
    read.findings.insert(read.findings.end(), std::make_move_iterator(checked.begin()),
                         std::make_move_iterator(checked.end()));
    std::stable_sort(read.findings.begin(), read.findings.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
    return std::move(read.findings);
}

std::vector<Finding> CheckStudyFile(const fs::path& file, const CheckSettings& settings) {
    std::vector<Finding> findings;
    std::optional<std::string> bytes = ReadStudyFileBytes(file, findings);
    if (!bytes) {
        return findings;
    }
    findings = CheckStudyText(std::move(*bytes), file, settings);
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
