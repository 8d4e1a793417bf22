// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "study/study_text.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <new>
#include <optional>
#include <string_view>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "study/encoding.h"
#include "study/file_access.h"

namespace larkspan {

namespace {

// Some programs save "Unicode" text without a byte order mark. Text holds
// no NUL characters, so NUL bytes in every other place give UTF-16 away:
// the high bytes of Latin letters.
std::optional<bool> GuessUtf16BigEndian(std::string_view bytes) {
    const std::size_t pairs = std::min<std::size_t>(bytes.size(), 4096) / 2;
    if (pairs < 4) {
        return std::nullopt;
    }
    std::size_t evenZeros = 0;
    std::size_t oddZeros = 0;
    for (std::size_t i = 0; i < pairs; ++i) {
        evenZeros += bytes[2 * i] == '\0';
        oddZeros += bytes[2 * i + 1] == '\0';
    }
    if (oddZeros * 2 >= pairs && evenZeros * 10 < pairs) {
        return false;
    }
    if (evenZeros * 2 >= pairs && oddZeros * 10 < pairs) {
        return true;
    }
    return std::nullopt;
}

struct Detected {
    StudyEncoding encoding;
    std::size_t from;  // where the text starts, after any byte order mark
};

Detected DetectEncoding(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        return {StudyEncoding::Utf8WithBom, 3};
    }
    if (bytes.starts_with("\xFF\xFE")) {
        return {StudyEncoding::Utf16LeWithBom, 2};
    }
    if (bytes.starts_with("\xFE\xFF")) {
        return {StudyEncoding::Utf16BeWithBom, 2};
    }
    if (const std::optional<bool> bigEndian = GuessUtf16BigEndian(bytes)) {
        return {*bigEndian ? StudyEncoding::Utf16Be : StudyEncoding::Utf16Le, 0};
    }
    return {StudyEncoding::Utf8OrWindows1252, 0};
}

// Finds the lines of the text a builder holds and hands each to it.
//
// Fast rather than plain, for the benchmark's load_1m_ratio (LoadStudy of a
// million lines against `wc -l` of the file): line ends are found sixty-four
// bytes at a time with SSE2 where the processor has it, which took the load
// of a million lines from 30 to 10 ms. The plain reader beside the tests
// (testing/plain_study_reader.h) reads a byte at a time, and the study
// fuzzer holds this one to it on every input.
class LineEndFinder {
public:
    // `checkEachLine`: the text is not all UTF-8, so each line is looked at.
    LineEndFinder(LineList::Builder& builder, std::size_t from, bool checkEachLine)
        : builder_(builder), from_(from), lineStart_(from), checkEachLine_(checkEachLine) {}

    void Run() {
        // The builder moves each line down as it is taken, but only below
        // the line end that ended it, so nothing still to be read here moves.
        const char* const data = builder_.data();
        const std::size_t to = builder_.size();
        std::size_t i = from_;
#ifdef __SSE2__
        const __m128i lf = _mm_set1_epi8('\n');
        const __m128i cr = _mm_set1_epi8('\r');
        for (; i + 64 <= to; i += 64) {
            std::uint64_t found = 0;
            for (int k = 0; k < 4; ++k) {
                const __m128i bytes =
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 16 * k));
                const __m128i hit =
                    _mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr));
                found |= std::uint64_t(std::uint32_t(_mm_movemask_epi8(hit))) << (16 * k);
            }
            for (; found != 0; found &= found - 1) {
                Take(i + static_cast<std::size_t>(std::countr_zero(found)));
            }
        }
#endif
        for (; i < to; ++i) {
            if (data[i] == '\n' || data[i] == '\r') {
                Take(i);
            }
        }
        if (lineStart_ < to) {
            EndLine(to);  // a last line without a line end
        }
    }

private:
    // A CR or LF at `at`: it ends a line, unless it is the LF of a CR LF.
    void Take(std::size_t at) {
        const char byte = builder_.data()[at];
        if (at == afterCr_ && byte == '\n') {
            lineStart_ = at + 1;
            return;
        }
        EndLine(at);
        lineStart_ = at + 1;
        afterCr_ = byte == '\r' ? at + 1 : kNowhere;
    }

    void EndLine(std::size_t end) {
        const bool foreign = checkEachLine_ && !IsValidUtf8(std::string_view(
                                                   builder_.data() + lineStart_, end - lineStart_));
        builder_.TakeLine(lineStart_, end, foreign);
    }

    static constexpr std::size_t kNowhere = ~std::size_t{0};
    LineList::Builder& builder_;
    std::size_t from_;
    std::size_t lineStart_;
    std::size_t afterCr_ = kNowhere;
    bool checkEachLine_;
};

// A guess from the start of the text saves most of the regrowing.
std::size_t ExpectedLines(std::string_view text) {
    const std::size_t sample = std::min<std::size_t>(text.size(), 64 << 10);
    const auto sampleEnds = static_cast<std::size_t>(
        std::count_if(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(sample),
                      [](char c) { return c == '\n' || c == '\r'; }));
    return sample == 0 ? 0 : text.size() / sample * sampleEnds + sampleEnds + 16;
}

// Splits `text` from `from` on. Lines that are not valid UTF-8 are read by
// `fallback`.
LineList Split(std::string text, std::size_t from, LineList::Fallback fallback) {
    const std::string_view content = std::string_view(text).substr(from);
    const bool checkEachLine = !IsValidUtf8(content);
    const std::size_t expected = ExpectedLines(content);
    LineList::Builder builder(std::move(text), fallback, expected);
    LineEndFinder(builder, from, checkEachLine).Run();
    return std::move(builder).Finish();
}

LineList SplitUtf16(std::string bytes, std::size_t from, bool bigEndian) {
    std::string text = ConvertUtf16ToUtf8(std::string_view(bytes).substr(from), bigEndian);
    std::string().swap(bytes);  // the file's bytes are not needed any more
    return Split(std::move(text), 0, LineList::Fallback::ReplaceInvalid);
}

}  // namespace

LineList DecodeStudyLines(std::string bytes) {
    const Detected detected = DetectEncoding(bytes);
    switch (detected.encoding) {
        case StudyEncoding::Utf8WithBom:
            return Split(std::move(bytes), detected.from, LineList::Fallback::ReplaceInvalid);
        case StudyEncoding::Utf16LeWithBom:
        case StudyEncoding::Utf16Le:
            return SplitUtf16(std::move(bytes), detected.from, false);
        case StudyEncoding::Utf16BeWithBom:
        case StudyEncoding::Utf16Be:
            return SplitUtf16(std::move(bytes), detected.from, true);
        case StudyEncoding::Utf8OrWindows1252:
            break;
    }
    return Split(std::move(bytes), 0, LineList::Fallback::Windows1252);
}

StudyTextReading DescribeStudyText(std::string_view bytes) {
    const Detected detected = DetectEncoding(bytes);
    StudyTextReading reading;
    reading.encoding = detected.encoding;
    std::string_view text = bytes.substr(detected.from);
    std::string converted;
    if (detected.encoding != StudyEncoding::Utf8WithBom &&
        detected.encoding != StudyEncoding::Utf8OrWindows1252) {
        const bool bigEndian = detected.encoding == StudyEncoding::Utf16BeWithBom ||
                               detected.encoding == StudyEncoding::Utf16Be;
        converted = ConvertUtf16ToUtf8(text, bigEndian);
        text = converted;
    }
    const bool checkEachLine = !IsValidUtf8(text);
    std::size_t lineStart = 0;
    const auto endLine = [&](std::size_t end) {
        if (checkEachLine && !IsValidUtf8(text.substr(lineStart, end - lineStart))) {
            reading.foreignLines.push_back(reading.lines);
        }
        ++reading.lines;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            endLine(i);
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++reading.crLfEnds;
                ++i;
            } else {
                ++reading.crEnds;
            }
            lineStart = i + 1;
        } else if (text[i] == '\n') {
            endLine(i);
            ++reading.lfEnds;
            lineStart = i + 1;
        }
    }
    if (lineStart < text.size()) {
        endLine(text.size());
    }
    return reading;
}

std::optional<std::string> ReadStudyBytes(const std::filesystem::path& path) {
    return ReadRegularFile(path, kLargestStudyBytes);
}

LineList ReadStudyFile(const std::filesystem::path& path) {
    // A study is read whole. Should even one within the size limit not fit
    // in the memory left, it is treated as unreadable, like any other.
    try {
        std::optional<std::string> bytes = ReadStudyBytes(path);
        if (!bytes) {
            return {};
        }
        return DecodeStudyLines(std::move(*bytes));
    } catch (const std::bad_alloc&) {
        return {};
    }
}

}  // namespace larkspan
