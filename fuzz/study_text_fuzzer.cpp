// Any bytes as a study file: decoding and splitting must neither crash nor
// give lines that hold a line end or text that is not UTF-8.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "study/encoding.h"
#include "study/study_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const LineList lines = DecodeStudyLines(std::string(reinterpret_cast<const char*>(data), size));
    if (static_cast<std::size_t>(lines.Count()) > size) {
        std::abort();
    }
    for (long i = 0; i < lines.Count(); ++i) {
        const std::string line = lines.Line(i);
        if (line.find_first_of("\r\n") != std::string_view::npos || !IsValidUtf8(line)) {
            std::abort();
        }
    }
    return 0;
}
