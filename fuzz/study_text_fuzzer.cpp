// Any bytes as a study file: decoding and splitting must neither crash nor
// give lines that hold a line end or text that is not UTF-8.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "study/study_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string text = DecodeStudyText(bytes);
    if (!IsValidUtf8(text)) {
        std::abort();
    }
    const LineList lines = SplitStudyLines(text);
    std::size_t total = 0;
    for (long i = 0; i < lines.Count(); ++i) {
        const std::string_view line = lines.Line(i);
        if (line.find_first_of("\r\n") != std::string_view::npos) {
            std::abort();
        }
        total += line.size();
    }
    if (total > text.size() || static_cast<std::size_t>(lines.Count()) > text.size()) {
        std::abort();
    }
    return 0;
}
