// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

// Any bytes as a study, checked: every finding must be one line of UTF-8 on
// a line of the study, whatever the text it quotes, and whatever the
// picture loader says.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "checker/study_check.h"
#include "study/encoding.h"
#include "study/study_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace larkspan;
    LineList lines = DecodeStudyLines(std::string(reinterpret_cast<const char*>(data), size));
    const long count = lines.Count();
    // Each picture gets a verdict and a size of its own, from its path.
    constexpr std::size_t kVerdicts = static_cast<std::size_t>(PictureVerdict::TooSlow) + 1;
    const CheckSettings settings{"/nonexistent/QNA",
                                 [](const std::filesystem::path& file) {
                                     const std::size_t n = file.native().size();
                                     return PictureFacts{static_cast<PictureVerdict>(n % kVerdicts),
                                                         static_cast<int>(n * 7 % 5000),
                                                         static_cast<int>(n * 3 % 4000)};
                                 },
                                 false};
    for (const Finding& finding : CheckStudyLines(std::move(lines), "/nonexistent", settings)) {
        const std::string printed = FormatFinding("s.qna", finding);
        if (finding.line < 1 || finding.line > count || !IsValidUtf8(printed) ||
            printed.find_first_of("\r\n") != std::string::npos) {
            std::abort();
        }
    }
    return 0;
}
