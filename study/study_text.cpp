#include "study/study_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include <unicode/ucnv.h>

#include "study/file_access.h"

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

std::string DecodeStudyText(std::string bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.erase(0, 3);
        // Declared UTF-8 but damaged: the bad bytes become U+FFFD, so that
        // every line handed on is well-formed.
        return IsValidUtf8(bytes) ? bytes : ConvertToUtf8(bytes, "UTF-8");
    }
    if (bytes.starts_with("\xFF\xFE")) {
        return ConvertToUtf8(std::string_view(bytes).substr(2), "UTF-16LE");
    }
    if (bytes.starts_with("\xFE\xFF")) {
        return ConvertToUtf8(std::string_view(bytes).substr(2), "UTF-16BE");
    }
    if (const char* utf16 = GuessUtf16(bytes)) {
        return ConvertToUtf8(bytes, utf16);
    }
    if (IsValidUtf8(bytes)) {
        return bytes;
    }
    return ConvertToUtf8(bytes, "windows-1252");
}

LineList SplitStudyLines(std::string text) {
    // Line ends are squeezed out in place, so the lines end up back to back
    // in the buffer they were read into.
    std::vector<std::size_t> ends;
    char* const data = text.data();
    const char* const dataEnd = data + text.size();
    const std::size_t size = text.size();
    std::size_t read = 0;
    std::size_t write = 0;
    while (read < size) {
        const char* const from = data + read;
        const char* const lineEnd =
            std::find_if(from, dataEnd, [](char c) { return c == '\r' || c == '\n'; });
        const auto length = static_cast<std::size_t>(lineEnd - from);
        if (write != read) {
            std::memmove(data + write, from, length);
        }
        write += length;
        ends.push_back(write);
        read += length;
        if (read == size) {
            break;
        }
        const bool crlf = data[read] == '\r' && read + 1 < size && data[read + 1] == '\n';
        read += crlf ? 2 : 1;
    }
    text.resize(write);
    ends.shrink_to_fit();
    return LineList(std::move(text), std::move(ends));
}

LineList ReadStudyFile(const std::filesystem::path& path) {
    std::optional<std::string> bytes = ReadRegularFile(path);
    if (!bytes) {
        return {};
    }
    return SplitStudyLines(DecodeStudyText(std::move(*bytes)));
}
