// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "checker/study_check.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <system_error>
#include <utility>

#include "stepping/display_text.h"
#include "stepping/form1_state.h"
#include "stepping/step.h"
#include "study/encoding.h"
#include "study/file_access.h"
#include "study/folder_names.h"
#include "study/line_kind.h"
#include "study/load_study.h"
#include "study/picture_path.h"
#include "study/study_text.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

// Quoted text is cut here, so that a finding fits a line or two of a
// terminal; a path is cut later, since its end is what tells.
constexpr std::size_t kMostQuotedCharacters = 60;
constexpr std::size_t kMostQuotedPathCharacters = 200;

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// A picture stretched by more than this, one way or the other, looks
// distorted; a 4:3 or 16:9 photograph passes.
constexpr double kMostStretch = 1.25;

// The text between quotes, as valid UTF-8 and without the control
// characters a terminal would act on, cut after `most` characters.
std::string Quote(std::string_view text, std::size_t most = kMostQuotedCharacters) {
    std::string utf8;
    AppendRepairedUtf8(text, utf8);
    std::string quoted = "\"";
    std::size_t characters = 0;
    for (std::size_t i = 0; i < utf8.size(); ++characters) {
        if (characters == most) {
            quoted += kEllipsis;
            break;
        }
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const bool control = (lead < 0x20 && lead != '\t') || lead == 0x7F ||
                             (lead == 0xC2 && static_cast<unsigned char>(utf8[i + 1]) < 0xA0);
        quoted += control ? kReplacement : std::string_view(utf8).substr(i, length);
        i += length;
    }
    quoted += '"';
    return quoted;
}

// The UTF-16 units the window shows of UTF-8 text: Qt counts in them, and
// the window makes each CR LF one line break first.
long ShownUnits(std::string_view utf8) {
    long units = 0;
    for (const char byte : utf8) {
        const auto c = static_cast<unsigned char>(byte);
        units += (c & 0xC0) != 0x80;  // a character begins
        units += c >= 0xF0;           // and needs two units
    }
    for (std::size_t at = utf8.find("\r\n"); at != std::string_view::npos;
         at = utf8.find("\r\n", at + 2)) {
        --units;
    }
    return units;
}

bool IsBlank(std::string_view text) {
    return text.find_first_not_of(" \t") == std::string_view::npos;
}

std::string Plural(long count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// One decimal, whatever the locale's decimal mark.
std::string OneDecimal(double value) {
    const long tenths = std::lround(value * 10);
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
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
    std::string words = found.empty() ? "a marker" : "";
    for (std::size_t i = 0; i < found.size(); ++i) {
        words += i == 0 ? "" : i + 1 == found.size() ? " and " : ", ";
        words += found[i];
    }
    return words + " " + std::string(where) + (found.size() > 1 ? " are removed" : " is removed");
}

std::string_view CardName(LineKind kind) {
    return kind == LineKind::Question ? "question" : "answer";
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
    StudyChecker(const fs::path& studyFolder, const CheckSettings& settings)
        : studyFolder_(studyFolder), settings_(settings) {}

    std::vector<Finding> Run(LineList lines) {
        // As the load sequence leaves a study: its first line the title,
        // and the library listed, where relative pictures are looked up.
        state_.Label2 = lines.Line(0);
        state_.File1.path = settings_.libraryFolder;
        state_.List1 = std::move(lines);
        bool anyQuestion = false;
        for (long i = 0; i < state_.List1.Count(); ++i) {
            platform_.loaded.reset();
            StepForward(state_, platform_);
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
                    CheckCard(text, kind);
                    break;
                case LineKind::Picture:
                    CheckPicture(text);
                    break;
                case LineKind::Other:
                    if (i > 0) {
                        CheckUnmarked(text);
                    }
                    break;
            }
        }
        if (!anyQuestion) {
            findings_.push_back(
                {1, Severity::Error, "the study has no question: no line starts with \"Q-\""});
        }
        return std::move(findings_);
    }

private:
    void Add(Severity severity, std::string text) {
        findings_.push_back({line_, severity, std::move(text)});
    }

    void CheckTitle(std::string_view text, LineKind kind) {
        if (IsBlank(text)) {
            Add(Severity::Warning,
                "the first line, the study's title, is blank: no title is shown");
            return;
        }
        if (kind != LineKind::Other) {
            const std::string_view what = kind == LineKind::Picture ? "picture" : CardName(kind);
            Add(Severity::Warning, "the first line is the study's title, but it starts with " +
                                       Quote(text.substr(0, 2)) + ": the title reads " +
                                       Quote(text) + " and its step shows it as a " +
                                       std::string(what) + "; is the title line missing?");
        }
        const long units = ShownUnits(state_.Label2);
        if (units > kMostTitleCharactersShown) {
            Add(Severity::Warning, "the title is " + std::to_string(units) +
                                       " characters long; only its first " +
                                       std::to_string(kMostTitleCharactersShown) +
                                       " are shown, then \"" + std::string(kEllipsis) + "\"");
        }
    }

    void CheckUnmarked(std::string_view text) {
        const std::string_view start = text.substr(0, 2);
        const std::size_t firstNonBlank = text.find_first_not_of(" \t");
        if (firstNonBlank == std::string_view::npos) {
            Add(Severity::Warning, "blank line: this step shows nothing new");
        } else if (start == "q-" || start == "a-" || start == "p-") {
            Add(Severity::Warning, Quote(start) + " is no marker, only " + Quote(UpperCase(start)) +
                                       " is: this step shows nothing new");
        } else if (ClassifyLine(text.substr(firstNonBlank)) != LineKind::Other) {
            Add(Severity::Warning, "the line starts with a blank before " +
                                       Quote(text.substr(firstNonBlank, 2)) +
                                       ": this step shows nothing new");
        } else {
            Add(Severity::Warning,
                "the line does not start with \"Q-\", \"A-\" or \"P-\": this step shows nothing "
                "new");
        }
    }

    // Whether the display removed markers besides the one the line starts with.
    bool LostMoreMarkers(std::string_view text) const {
        return state_.TxtTempHold.size() + 2 != text.size();
    }

    void CheckCard(std::string_view text, LineKind kind) {
        // The card is its heading, a rule, and the text as shown.
        const std::string_view card = state_.TxtFortune.text;
        const std::string_view shown =
            card.substr(card.find(kCrLf, card.find(kCrLf) + kCrLf.size()) + kCrLf.size());
        if (LostMoreMarkers(text)) {
            Add(Severity::Warning, MarkersRemoved(text.substr(2), "further on in the line") +
                                       ": shown as " + Quote(shown));
        } else if (IsBlank(shown)) {
            Add(Severity::Warning, "the " + std::string(CardName(kind)) +
                                       " is empty: its card shows only the heading");
        }
        const long cardUnits = ShownUnits(state_.TxtFortune.text);
        if (cardUnits > kMostCharactersShown) {
            const long textUnits = ShownUnits(shown);
            const long headingUnits = cardUnits - textUnits;
            Add(Severity::Warning, "the " + std::string(CardName(kind)) +
                                       " is too long to show in full: the text area shows the "
                                       "first " +
                                       std::to_string(kMostCharactersShown - headingUnits) +
                                       " of its " + std::to_string(textUnits) +
                                       " characters, then \"" + std::string(kEllipsis) + "\"");
        }
    }

    void CheckPicture(std::string_view text) {
        const std::string& path = state_.TxtTempHold;
        if (LostMoreMarkers(text)) {
            Add(Severity::Warning, MarkersRemoved(text.substr(2), "in the path") +
                                       ": the picture is looked for at " +
                                       Quote(path, kMostQuotedPathCharacters));
        }
        if (IsBlank(path)) {
            Add(Severity::Error, "the picture line names no file: the step shows no picture");
            return;
        }
        if (!settings_.inspectPicture) {
            return;
        }
        const fs::path file = *platform_.loaded;
        const PictureFacts facts = settings_.inspectPicture(file);
        const std::string where = Quote(file.string(), kMostQuotedPathCharacters);
        const std::string cannot = ": the step cannot show it";
        switch (facts.verdict) {
            case PictureVerdict::Shown:
                CheckAspect(facts);
                return;
            case PictureVerdict::Missing:
                Add(Severity::Error,
                    "no picture at " + where + cannot + BesideTheStudy(path, file));
                return;
            case PictureVerdict::NotAFile: {
                std::error_code error;
                Add(Severity::Error,
                    where + (fs::is_directory(file, error) ? " is a folder" : " is not a file") +
                        ", not a picture" + cannot);
                return;
            }
            case PictureVerdict::Unreadable:
                Add(Severity::Error, where + " cannot be read" + cannot);
                return;
            case PictureVerdict::NoPicture:
                Add(Severity::Error, where + " is not a picture that Larkspan reads" + cannot +
                                         " (JPEG suits best)");
                return;
            case PictureVerdict::FileTooBig:
                Add(Severity::Error, where + " is too big a file to be shown" + cannot);
                return;
            case PictureVerdict::TooManyPixels:
                Add(Severity::Error, where + " is too big to show, at " +
                                         std::to_string(facts.width) + " x " +
                                         std::to_string(facts.height) + " pixels" + cannot);
                return;
            case PictureVerdict::TooManyScans:
                Add(Severity::Error, where +
                                         " takes too long to decode, a progressive JPEG of too "
                                         "many scans" +
                                         cannot);
                return;
            case PictureVerdict::TooSlow:
                Add(Severity::Error, where + " takes too long to decode" + cannot);
                return;
        }
    }

    // Said of a relative path that names nothing in the library: a study
    // copied into the library without its pictures folder.
    std::string BesideTheStudy(std::string_view path, const fs::path& inLibrary) const {
        const fs::path beside = PictureFileFor(path, studyFolder_);
        std::error_code error;
        if (beside == inLibrary || !fs::exists(beside, error)) {
            return "";
        }
        return "; there is one beside the study, at " +
               Quote(beside.string(), kMostQuotedPathCharacters) +
               ": copy it into the library with the study";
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
        Add(Severity::Note,
            "the picture is " + std::to_string(facts.width) + " x " + std::to_string(facts.height) +
                " pixels and is stretched to the picture box, about " + OneDecimal(box) +
                " times as wide as high: it looks " + looks + " as it is");
    }

    const fs::path& studyFolder_;
    const CheckSettings& settings_;
    Form1State state_;
    CheckingPlatform platform_;
    long line_ = 0;
    std::vector<Finding> findings_;
};

const std::string kNoQuestionsShown = "stepping shows \"" + std::string(kNoQuestionsText) + "\"";

// Why a study could not be read, in the user's words.
std::string WhyNotReadWords(const ReadFailure& failure) {
    switch (failure.why) {
        case ReadFailure::Why::Missing:
            return "no such file";
        case ReadFailure::Why::Folder:
            return "is a folder, not a study";
        case ReadFailure::Why::NotAFile:
            return "is not a regular file, and Larkspan reads no study from it";
        case ReadFailure::Why::TooBig:
            return "the file is bigger than " + std::to_string(kLargestStudyBytes >> 20) +
                   " MiB, so Larkspan reads none of it: " + kNoQuestionsShown;
        case ReadFailure::Why::Refused:
            break;
    }
    return "cannot be read" + (failure.detail.empty() ? "" : " (" + failure.detail + ")") + ": " +
           kNoQuestionsShown;
}

std::string EncodingWords(StudyEncoding encoding) {
    switch (encoding) {
        case StudyEncoding::Utf8WithBom:
            return "UTF-8 with a byte order mark";
        case StudyEncoding::Utf8OrWindows1252:
            break;
        case StudyEncoding::Utf16LeWithBom:
            return "UTF-16 LE with a byte order mark";
        case StudyEncoding::Utf16BeWithBom:
            return "UTF-16 BE with a byte order mark";
        case StudyEncoding::Utf16Le:
            return "UTF-16 LE without a byte order mark";
        case StudyEncoding::Utf16Be:
            return "UTF-16 BE without a byte order mark";
    }
    return "UTF-8";
}

std::string LineEndWords(const StudyTextReading& reading) {
    std::string words;
    for (const auto& [count, name] :
         {std::pair{reading.crLfEnds, "CR LF"}, std::pair{reading.crEnds, "CR"},
          std::pair{reading.lfEnds, "LF"}}) {
        if (count > 0) {
            words += (words.empty() ? "" : ", ") + std::to_string(count) + " " + name;
        }
    }
    return words.empty() ? "none" : words;
}

// The notes of -v: how the file was read, and each line that was not UTF-8.
void AddReadingNotes(const StudyTextReading& reading, const LineList& lines,
                     std::vector<Finding>& findings) {
    const bool marked = reading.encoding == StudyEncoding::Utf8WithBom;
    std::string text = "read as " + EncodingWords(reading.encoding) + "; " +
                       Plural(reading.lines, "line", "lines");
    if (!reading.foreignLines.empty()) {
        text += ", " + std::to_string(reading.foreignLines.size()) +
                (marked ? " of them damaged" : " of them read as Windows-1252");
    }
    text += "; line ends: " + LineEndWords(reading);
    findings.push_back({1, Severity::Note, std::move(text)});
    for (const long index : reading.foreignLines) {
        findings.push_back({index + 1, Severity::Note,
                            (marked ? "bytes that are not UTF-8 are shown as \"" +
                                          std::string(kReplacement) + "\": "
                                    : "not UTF-8, so read as Windows-1252: ") +
                                Quote(lines.Line(index))});
    }
}

// A file that the library would not list is no study the user can choose.
std::optional<std::string> UnlistedName(const fs::path& file) {
    const std::string name = file.filename().string();
    if (EqualsIgnoringCase(name, "default.ini")) {
        return std::nullopt;  // the current study, which is read all the same
    }
    if (name.starts_with('.')) {
        return "the name starts with \".\": the library does not list hidden files";
    }
    if (!MatchesPattern(name, kStudyPattern)) {
        return "the name does not end in \".qna\": the library does not list it";
    }
    return std::nullopt;
}

}  // namespace

std::vector<Finding> CheckStudyLines(LineList lines, const fs::path& studyFolder,
                                     const CheckSettings& settings) {
    if (lines.Empty()) {
        return {};
    }
    return StudyChecker(studyFolder, settings).Run(std::move(lines));
}

std::vector<Finding> CheckStudyFile(const fs::path& file, const CheckSettings& settings) {
    // Read as ReadStudyFile reads a study, from one read of the file, which
    // the notes of -v describe too.
    std::vector<Finding> findings;
    LineList lines;
    std::size_t fileBytes = 0;
    try {
        std::optional<std::string> bytes = ReadRegularFile(file, kLargestStudyBytes);
        if (!bytes) {
            findings.push_back(
                {1, Severity::Error, WhyNotReadWords(WhyNotRead(file, kLargestStudyBytes))});
            return findings;
        }
        fileBytes = bytes->size();
        // What -v tells is worked out before the bytes go to the lines.
        std::optional<StudyTextReading> reading;
        if (settings.verbose) {
            reading = DescribeStudyText(*bytes);
        }
        lines = DecodeStudyLines(std::move(*bytes));
        if (reading) {
            AddReadingNotes(*reading, lines, findings);
        }
    } catch (const std::bad_alloc&) {
        findings.push_back(
            {1, Severity::Error, "cannot be read (not enough memory): " + kNoQuestionsShown});
        return findings;
    }
    if (lines.Empty()) {
        findings.push_back(
            {1, Severity::Error,
             (fileBytes == 0 ? "the file is empty: " : "the file holds only a byte order mark: ") +
                 kNoQuestionsShown});
        return findings;
    }
    if (std::optional<std::string> unlisted = UnlistedName(file)) {
        findings.push_back({1, Severity::Warning, std::move(*unlisted)});
    }
    std::vector<Finding> checked = CheckStudyLines(std::move(lines), file.parent_path(), settings);
    findings.insert(findings.end(), std::make_move_iterator(checked.begin()),
                    std::make_move_iterator(checked.end()));
    std::stable_sort(findings.begin(), findings.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
    return findings;
}

std::string FormatFinding(std::string_view file, const Finding& finding) {
    static constexpr std::string_view kSeverities[] = {"error", "warning", "note"};
    return std::string(file) + ":" + std::to_string(finding.line) + ": " +
           std::string(kSeverities[static_cast<int>(finding.severity)]) + ": " + finding.text;
}

}  // namespace larkspan
