// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "checker/study_reading.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <span>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "checker/character_set.h"
#include "checker/eight_bit_reader.h"
#include "checker/quoted_text.h"
#include "stepping/step.h"
#include "study/file_access.h"
#include "study/folder_names.h"
#include "study/load_study.h"
#include "study/study_text.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

const std::string kNoQuestionsShown = "stepping shows \"" + std::string(kNoQuestionsText) + "\"";

// The finding for a study that there is not memory enough to read.
Finding NotEnoughMemory() {
    return {1, 0, FindingKind::StudyUnreadable,
            "cannot be read (not enough memory): " + kNoQuestionsShown};
}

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
    findings.push_back({1, 0, FindingKind::Reading, std::move(text)});
    for (const long index : reading.foreignLines) {
        findings.push_back({index + 1, 0, FindingKind::NotUtf8,
                            (marked ? "bytes that are not UTF-8 are shown as \"" +
                                          std::string(kReplacement) + "\": "
                                    : "not UTF-8, so read as Windows-1252: ") +
                                Quote(lines.Line(index))});
    }
}

bool Contains(std::string_view bytes, std::string_view pattern) {
    return ::memmem(bytes.data(), bytes.size(), pattern.data(), pattern.size()) != nullptr;
}

// Whether two CRs follow one another anywhere. memmem finds a CR on every
// line of a CR LF file and looks on from each, which took a fifth of the
// check of a million lines; comparing sixteen pairs at a time does not.
bool HasTwoCrsInARow(std::string_view bytes) {
    std::size_t i = 0;
#ifdef __SSE2__
    const __m128i cr = _mm_set1_epi8('\r');
    for (; i + 17 <= bytes.size(); i += 16) {
        const auto* at = reinterpret_cast<const __m128i*>(bytes.data() + i);
        const __m128i here = _mm_cmpeq_epi8(_mm_loadu_si128(at), cr);
        const __m128i next = _mm_cmpeq_epi8(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + i + 1)), cr);
        if (_mm_movemask_epi8(_mm_and_si128(here, next)) != 0) {
            return true;
        }
    }
#endif
    for (; i + 1 < bytes.size(); ++i) {
        if (bytes[i] == '\r' && bytes[i + 1] == '\r') {
            return true;
        }
    }
    return false;
}

}  // namespace

std::vector<long> BlankLinesFromDoubledEnds(std::string_view bytes) {
    using namespace std::string_view_literals;
    const bool mayBeUtf16 =
        bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF") ||
        std::memchr(bytes.data(), '\0', std::min<std::size_t>(bytes.size(), 4096)) != nullptr;
    if (!HasTwoCrsInARow(bytes) &&
        !(mayBeUtf16 && (Contains(bytes, "\r\0\r\0"sv) || Contains(bytes, "\0\r\0\r"sv)))) {
        return {};
    }
    const StudyEncoding encoding = DescribeStudyText(bytes).encoding;
    const bool wide =
        encoding != StudyEncoding::Utf8WithBom && encoding != StudyEncoding::Utf8OrWindows1252;
    const bool bigEndian =
        encoding == StudyEncoding::Utf16BeWithBom || encoding == StudyEncoding::Utf16Be;
    const std::size_t width = wide ? 2 : 1;
    const std::size_t units = bytes.size() / width;
    const auto unit = [&](std::size_t i) -> unsigned {
        if (i >= units) {
            return 0;
        }
        if (!wide) {
            return static_cast<unsigned char>(bytes[i]);
        }
        const auto first = static_cast<unsigned char>(bytes[2 * i]);
        const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
        return bigEndian ? first << 8 | second : second << 8 | first;
    };
    const bool marked = encoding == StudyEncoding::Utf8WithBom ||
                        encoding == StudyEncoding::Utf16LeWithBom ||
                        encoding == StudyEncoding::Utf16BeWithBom;
    std::vector<long> blanks;
    long line = 0;
    for (std::size_t i = !marked ? 0 : wide ? 1 : 3; i < units; ++i) {
        const unsigned u = unit(i);
        if (u == '\r' && unit(i + 1) == '\r' && unit(i + 2) == '\n') {
            blanks.push_back(line + 1);
            line += 2;
            i += 2;
        } else if (u == '\r' && unit(i + 1) == '\n') {
            ++line;
            ++i;
        } else if (u == '\r' || u == '\n') {
            ++line;
        }
    }
    return blanks;
}

namespace {

// Whether the reader of 8-bit text reads a study that starts so: no byte
// order mark of UTF-16 and no NUL in its first 4 KiB, by which the program
// takes it for UTF-16, and no sign of UTF-16 that the program misses.
bool IsEightBit(std::string_view start, std::optional<Finding>& characterSet) {
    characterSet = FindUtf16WithoutBom(start);
    return !characterSet && !start.starts_with("\xFF\xFE") && !start.starts_with("\xFE\xFF") &&
           std::memchr(start.data(), '\0', std::min<std::size_t>(start.size(), kStudyStartBytes)) ==
               nullptr;
}

void TakeEightBit(EightBitRead eightBit, ReadStudy& read, std::optional<Finding>& characterSet) {
    read.lines = std::move(eightBit.lines);
    characterSet = std::move(eightBit.survey.codePage);
    read.characters = std::move(eightBit.survey.characters);
    read.windowsHole = eightBit.survey.windowsHole;
    read.cards = std::move(eightBit.cards);
    read.blankFromDoubledEnds = std::move(eightBit.blankFromDoubledEnds);
}

// What the checker says of the reading, once the lines are read.
void TellOfTheReading(ReadStudy& read, std::optional<Finding> characterSet,
                      const std::optional<StudyTextReading>& reading, std::size_t fileBytes) {
    if (reading) {
        AddReadingNotes(*reading, read.lines, read.findings);
    }
    if (characterSet) {
        read.findings.push_back(std::move(*characterSet));
    }
    if (read.lines.Empty()) {
        read.findings.push_back(
            {1, 0, FindingKind::StudyEmpty,
             (fileBytes == 0 ? "the file is empty: " : "the file holds only a byte order mark: ") +
                 kNoQuestionsShown});
        return;
    }
    // In a file read in the wrong character set, its line ends are the
    // wrong ones too: said of the file instead.
    if (read.garbled) {
        read.blankFromDoubledEnds.clear();
    }
    if (!read.blankFromDoubledEnds.empty()) {
        const long count = static_cast<long>(read.blankFromDoubledEnds.size());
        read.findings.push_back(
            {read.blankFromDoubledEnds.front() + 1, 0, FindingKind::DoubleLineEnd,
             (count == 1 ? std::string("a line ends") : std::to_string(count) + " lines end") +
                 " in CR CR LF, which reads as two line ends: stepping shows a blank after " +
                 (count == 1 ? "it" : "each of them") +
                 "; save the study with CR LF or LF line ends",
             0, FindingFix{FindingFix::What::EndLinesWithCrLf, "", true}});
    }
}

// Takes a study's bytes as they are read from its file: the first 4 KiB,
// which tell whether it is 8-bit text, then the rest of 8-bit text a part
// at a time into the reader of 8-bit text, and of anything else all of it,
// for ReadStudyBytes.
class StudyParts final : public FileParts {
public:
    StudyParts(bool verbose, BoxTest showsAsBox)
        : verbose_(verbose), showsAsBox_(std::move(showsAsBox)) {}

    void Expect(std::uint64_t bytes) override { expected_ = bytes; }

    std::span<char> Room() override {
        if (reader_) {
            return reader_->Room();
        }
        const std::size_t more = total_ < kStudyStartBytes
                                     ? kStudyStartBytes - total_
                                     : std::max<std::size_t>(total_, 64 << 10);
        bytes_.resize(total_ + more);
        return {bytes_.data() + total_, more};
    }

    void Took(std::size_t count) override {
        total_ += count;
        if (reader_) {
            reader_->Took(count);
            return;
        }
        bytes_.resize(total_);
        if (!decided_ && total_ >= kStudyStartBytes) {
            Decide();
        }
    }

    ReadStudy Finish() && {
        if (!reader_) {
            bytes_.resize(total_);  // room given that the end of the file left empty
        }
        if (!decided_) {
            Decide();
        }
        if (!reader_) {
            return ReadStudyBytes(std::move(bytes_), verbose_, showsAsBox_);
        }
        ReadStudy read;
        std::optional<Finding> characterSet;
        TakeEightBit(std::move(*reader_).Finish(), read, characterSet);
        TellOfTheReading(read, std::move(characterSet), std::nullopt, total_);
        return read;
    }

private:
    void Decide() {
        decided_ = true;
        std::optional<Finding> characterSet;
        // What -v tells needs all of the bytes.
        if (verbose_ || !IsEightBit(bytes_, characterSet)) {
            bytes_.reserve(static_cast<std::size_t>(expected_) + 1);
            return;
        }
        reader_.emplace(KeptLines::ForTheCheck, expected_, showsAsBox_);
        for (std::string_view rest = bytes_; !rest.empty();) {
            const std::span<char> room = reader_->Room();
            const std::size_t count = std::min(room.size(), rest.size());
            std::memcpy(room.data(), rest.data(), count);
            reader_->Took(count);
            rest.remove_prefix(count);
        }
        std::string().swap(bytes_);
    }

    const bool verbose_;
    const BoxTest showsAsBox_;
    std::uint64_t expected_ = 0;
    std::size_t total_ = 0;  // the bytes read
    bool decided_ = false;
    std::string bytes_;  // until decided, and for a study not of 8-bit text
    std::optional<EightBitReader> reader_;
};

}  // namespace

ReadStudy ReadStudyBytes(std::string bytes, bool verbose, const BoxTest& showsAsBox) {
    ReadStudy read;
    const std::size_t fileBytes = bytes.size();
    // What -v tells is worked out before the bytes go to the lines.
    std::optional<StudyTextReading> reading;
    if (verbose) {
        reading = DescribeStudyText(bytes);
    }
    std::optional<Finding> characterSet;
    const bool eightBit = IsEightBit(bytes, characterSet);
    read.garbled = characterSet.has_value();
    if (!eightBit) {
        read.blankFromDoubledEnds = BlankLinesFromDoubledEnds(bytes);
    }
    try {
        if (eightBit) {
            TakeEightBit(ReadEightBitStudy(bytes, verbose ? KeptLines::All : KeptLines::ForTheCheck,
                                           showsAsBox),
                         read, characterSet);
        } else {
            read.lines = DecodeStudyLines(std::move(bytes));
        }
    } catch (const std::bad_alloc&) {
        read.findings = {NotEnoughMemory()};
        return read;
    }
    TellOfTheReading(read, std::move(characterSet), reading, fileBytes);
    return read;
}

std::optional<ReadStudy> ReadStudyForCheck(const fs::path& file, bool verbose,
                                           const BoxTest& showsAsBox,
                                           std::vector<Finding>& findings) {
    try {
        StudyParts parts(verbose, showsAsBox);
        if (!ReadRegularFileInParts(file, kLargestStudyBytes, parts)) {
            findings.push_back({1, 0, FindingKind::StudyUnreadable,
                                WhyNotReadWords(WhyNotRead(file, kLargestStudyBytes))});
            return std::nullopt;
        }
        return std::move(parts).Finish();
    } catch (const std::bad_alloc&) {
        findings.push_back(NotEnoughMemory());
        return std::nullopt;
    }
}

std::optional<std::string> ReadStudyFileBytes(const fs::path& file,
                                              std::vector<Finding>& findings) {
    // Read as ReadStudyFile reads a study, from one read of the file.
    try {
        std::optional<std::string> bytes = ReadRegularFile(file, kLargestStudyBytes);
        if (!bytes) {
            findings.push_back({1, 0, FindingKind::StudyUnreadable,
                                WhyNotReadWords(WhyNotRead(file, kLargestStudyBytes))});
        }
        return bytes;
    } catch (const std::bad_alloc&) {
        findings.push_back(NotEnoughMemory());
        return std::nullopt;
    }
}

std::optional<Finding> UnlistedName(const fs::path& file) {
    const std::string name = file.filename().string();
    if (EqualsIgnoringCase(name, "default.ini")) {
        return std::nullopt;  // the current study, which is read all the same
    }
    const auto unlisted = [](std::string why) {
        return Finding{1, 0, FindingKind::UnlistedName, std::move(why)};
    };
    if (name.starts_with('.')) {
        return unlisted("the name starts with \".\": the library does not list hidden files");
    }
    if (MatchesPattern(name, kStudyPattern)) {
        return std::nullopt;
    }
    // The true reason, where the name was meant to end in ".qna": a blank
    // or a dot after it, which a file manager hardly shows, or an extension
    // after it that a file manager hides.
    const std::size_t end = name.find_last_not_of(" \t.");
    const std::string_view kept = std::string_view(name).substr(0, end + 1);
    if (end != std::string::npos && end + 1 < name.size() && MatchesPattern(kept, kStudyPattern)) {
        return unlisted("the name ends in " + Quote(std::string_view(name).substr(end + 1)) +
                        " after \".qna\"" + ": the library does not list it; rename it " +
                        Quote(kept));
    }
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0 &&
        MatchesPattern(std::string_view(name).substr(0, dot), kStudyPattern)) {
        return unlisted("the name ends in " + Quote(std::string_view(name).substr(dot)) +
                        ", not \".qna\" (a file manager that hides extensions shows it as " +
                        Quote(std::string_view(name).substr(0, dot)) +
                        "): the library does not list it; rename it " +
                        Quote(std::string_view(name).substr(0, dot)));
    }
    return unlisted("the name does not end in \".qna\": the library does not list it");
}

std::optional<Finding> LeftOutOfTheList(const fs::path& entry) {
    const std::string name = entry.filename().string();
    std::error_code error;
    const fs::file_status status = fs::status(entry, error);
    if (MatchesPattern(name, kStudyPattern) && !name.starts_with('.')) {
        if (fs::is_directory(status)) {
            return Finding{0, 0, FindingKind::UnlistedName,
                           "is a folder, not a study: the library lists only files"};
        }
        if (!fs::is_regular_file(status)) {
            return Finding{0, 0, FindingKind::UnlistedName,
                           fs::is_symlink(fs::symlink_status(entry, error)) && !fs::exists(status)
                               ? "is a link to nothing: the library does not list it"
                               : "is not a regular file: the library lists only files"};
        }
        return std::nullopt;  // listed
    }
    // Only what looks meant as a study: a name with ".qna" in it, hidden or
    // with something after it, or a text file; pictures and other files
    // kept in the library are no study.
    std::string lower = name;
    for (char& c : lower) {
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    if (lower.find(".qna") == std::string::npos && !lower.ends_with(".txt")) {
        return std::nullopt;
    }
    if (fs::is_directory(status)) {
        return std::nullopt;
    }
    std::optional<Finding> unlisted = UnlistedName(entry);
    if (unlisted) {
        unlisted->line = 0;
    }
    return unlisted;
}

}  // namespace larkspan
