// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

// Any bytes as a study file: decoding and splitting must neither crash nor
// give lines that hold a line end or text that is not UTF-8, must give the
// lines that the plain reader beside the tests gives, and the description
// of the reading must count the lines the fast reader finds.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "study/encoding.h"
#include "study/study_text.h"
#include "testing/plain_study_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace larkspan;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const StudyTextReading reading = DescribeStudyText(bytes);
    LineList lines = DecodeStudyLines(std::string(bytes));
    // The fast reader must read every file as the plain one does, and the
    // description of the reading must count the lines it finds.
    const std::vector<std::string> plainly = ReadStudyLinesPlainly(bytes);
    if (plainly.size() != static_cast<std::size_t>(lines.Count()) ||
        static_cast<std::size_t>(lines.Count()) > size || reading.lines != lines.Count() ||
        !std::is_sorted(reading.foreignLines.begin(), reading.foreignLines.end()) ||
        (!reading.foreignLines.empty() && reading.foreignLines.back() >= lines.Count()) ||
        reading.crLfEnds + reading.crEnds + reading.lfEnds > reading.lines) {
        std::abort();
    }
    // Forward a line at a time, as stepping reads a study...
    for (long i = 0; i < lines.Count(); ++i) {
        lines.SetListIndex(i);
        const std::string_view line = lines.Text();
        if (line != plainly[static_cast<std::size_t>(i)] ||
            line.find_first_of("\r\n") != std::string_view::npos || !IsValidUtf8(line)) {
            std::abort();
        }
    }
    // ...and from anywhere, as a step back does: both must agree.
    for (long i = lines.Count() - 1; i >= 0; i -= 1 + i / 3) {
        const std::string line = lines.Line(i);
        lines.SetListIndex(i);
        if (line != lines.Text()) {
            std::abort();
        }
    }
    return 0;
}
