#include "study/study_text.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include <unicode/ucnv.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "study/file_access.h"
#include "study/huge_pages.h"

namespace {

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter OpenConverter(const char* charset) {
    UErrorCode error = U_ZERO_ERROR;
    Converter converter(ucnv_open(charset, &error));
    return U_SUCCESS(error) ? std::move(converter) : nullptr;
}

// Bytes that cannot be decoded become U+FFFD, ICU's default substitution.
std::string ConvertToUtf8(std::string_view bytes, const char* charset) {
    const Converter from = OpenConverter(charset);
    const Converter to = OpenConverter("UTF-8");
    if (!from || !to) {
        return {};
    }
    // A Windows-1252 byte makes at most three bytes of UTF-8, and a UTF-16
    // unit of two bytes at most three, so this never runs out of room.
    std::string out(bytes.size() * 3 + 16, '\0');
    char* target = out.data();
    const char* source = bytes.data();
    UChar pivot[1024];
    UChar* pivotSource = pivot;
    UChar* pivotTarget = pivot;
    UErrorCode error = U_ZERO_ERROR;
    ucnv_convertEx(to.get(), from.get(), &target, out.data() + out.size(), &source,
                   bytes.data() + bytes.size(), pivot, &pivotSource, &pivotTarget,
                   pivot + std::size(pivot), true, true, &error);
    out.resize(static_cast<std::size_t>(target - out.data()));
    out.shrink_to_fit();
    return out;
}

// Some programs save "Unicode" text without a byte order mark. Text holds
// no NUL characters, so NUL bytes in every other place give UTF-16 away:
// the high bytes of Latin letters.
const char* GuessUtf16(std::string_view bytes) {
    const std::size_t pairs = std::min<std::size_t>(bytes.size(), 4096) / 2;
    if (pairs < 4) {
        return nullptr;
    }
    std::size_t evenZeros = 0;
    std::size_t oddZeros = 0;
    for (std::size_t i = 0; i < pairs; ++i) {
        evenZeros += bytes[2 * i] == '\0';
        oddZeros += bytes[2 * i + 1] == '\0';
    }
    if (oddZeros * 2 >= pairs && evenZeros * 10 < pairs) {
        return "UTF-16LE";
    }
    if (evenZeros * 2 >= pairs && oddZeros * 10 < pairs) {
        return "UTF-16BE";
    }
    return nullptr;
}

// Records where each line of `text` ends, as LineList wants them. Line ends
// are found sixteen bytes at a time where the processor can, since a study's
// lines are some tens of bytes long and a million of them should load in
// about the time it takes to read the file.
class LineEndFinder {
public:
    LineEndFinder(std::string_view text, std::vector<std::size_t>& ends)
        : text_(text), ends_(ends) {}

    void Run() {
        const char* const data = text_.data();
        const std::size_t to = text_.size();
        std::size_t i = 0;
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
        if (lineStart_ < text_.size()) {
            ends_.push_back(text_.size());  // a last line without a line end
        }
    }

private:
    // A CR or LF at `at`: it ends a line, unless it is the LF of a CR LF.
    void Take(std::size_t at) {
        if (at == afterCr_ && text_[at] == '\n') {
            lineStart_ = at + 1;
            return;
        }
        ends_.push_back(at);
        lineStart_ = at + 1;
        afterCr_ = text_[at] == '\r' ? at + 1 : kNowhere;
    }

    static constexpr std::size_t kNowhere = ~std::size_t{0};
    std::string_view text_;
    std::vector<std::size_t>& ends_;
    std::size_t lineStart_ = 0;
    std::size_t afterCr_ = kNowhere;
};

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    const auto isTail = [](unsigned char c) { return (c & 0xC0) == 0x80; };
    while (p < end) {
        // Most study text is ASCII: skip it eight bytes at a time.
        while (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, sizeof word);
            if (word & 0x8080808080808080ULL) {
                break;
            }
            p += 8;
        }
        if (p == end) {
            break;
        }
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        std::ptrdiff_t length;
        unsigned char low = 0x80;  // the range allowed for the second byte
        unsigned char high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0) {
                low = 0xA0;  // no overlong forms
            } else if (c == 0xED) {
                high = 0x9F;  // no surrogates
            }
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0) {
                low = 0x90;
            } else if (c == 0xF4) {
                high = 0x8F;  // nothing above U+10FFFF
            }
        } else {
            return false;
        }
        if (end - p < length || p[1] < low || p[1] > high) {
            return false;
        }
        for (std::ptrdiff_t i = 2; i < length; ++i) {
            if (!isTail(p[i])) {
                return false;
            }
        }
        p += length;
    }
    return true;
}

namespace {

std::vector<std::size_t> ReserveEnds(std::string_view text) {
    // A guess from the start of the text saves most of the regrowing.
    const std::size_t sample = std::min<std::size_t>(text.size(), 64 << 10);
    const auto sampleEnds = static_cast<std::size_t>(
        std::count_if(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(sample),
                      [](char c) { return c == '\n' || c == '\r'; }));
    std::vector<std::size_t> ends;
    ends.reserve(sample == 0 ? 0 : text.size() / sample * sampleEnds + sampleEnds + 16);
    AskForHugePages(ends.data(), ends.capacity() * sizeof(std::size_t));
    return ends;
}

LineList MakeLineList(std::string text, std::vector<std::size_t> ends) {
    if (ends.capacity() > ends.size() + ends.size() / 4 + 16) {
        ends.shrink_to_fit();
    }
    return LineList(std::move(text), std::move(ends));
}

}  // namespace

LineList SplitStudyLines(std::string text) {
    std::vector<std::size_t> ends = ReserveEnds(text);
    LineEndFinder(text, ends).Run();
    return MakeLineList(std::move(text), std::move(ends));
}

LineList DecodeStudyLines(std::string bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.erase(0, 3);
        // Declared UTF-8 but damaged: the bad bytes become U+FFFD, so that
        // every line handed on is well-formed.
        return SplitStudyLines(IsValidUtf8(bytes) ? std::move(bytes)
                                                  : ConvertToUtf8(bytes, "UTF-8"));
    }
    if (bytes.starts_with("\xFF\xFE")) {
        return SplitStudyLines(ConvertToUtf8(std::string_view(bytes).substr(2), "UTF-16LE"));
    }
    if (bytes.starts_with("\xFE\xFF")) {
        return SplitStudyLines(ConvertToUtf8(std::string_view(bytes).substr(2), "UTF-16BE"));
    }
    if (const char* utf16 = GuessUtf16(bytes)) {
        return SplitStudyLines(ConvertToUtf8(bytes, utf16));
    }
    return SplitStudyLines(IsValidUtf8(bytes) ? std::move(bytes)
                                              : ConvertToUtf8(bytes, "windows-1252"));
}

LineList ReadStudyFile(const std::filesystem::path& path) {
    std::optional<std::string> bytes = ReadRegularFile(path);
    if (!bytes) {
        return {};
    }
    return DecodeStudyLines(std::move(*bytes));
}
