// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "testing/plain_study_reader.h"

#include "study/encoding.h"

namespace larkspan {

namespace {

// Lines end at CR LF, a lone CR or a lone LF; the last needs no line end.
std::vector<std::string> Split(std::string_view text) {
    std::vector<std::string> lines;
    std::string line;
    bool open = false;  // a line has begun and not ended
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.push_back(line);
            line.clear();
            open = false;
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            line += text[i];
            open = true;
        }
    }
    if (open) {
        lines.push_back(line);
    }
    return lines;
}

bool LooksLikeUtf16(std::string_view bytes, std::size_t zerosAt) {
    const std::size_t pairs = std::min<std::size_t>(bytes.size(), 4096) / 2;
    if (pairs < 4) {
        return false;
    }
    std::size_t zeros = 0;
    std::size_t otherZeros = 0;
    for (std::size_t i = 0; i < pairs; ++i) {
        zeros += bytes[2 * i + zerosAt] == '\0';
        otherZeros += bytes[2 * i + 1 - zerosAt] == '\0';
    }
    return zeros * 2 >= pairs && otherZeros * 10 < pairs;
}

}  // namespace

std::vector<std::string> ReadStudyLinesPlainly(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        std::vector<std::string> lines = Split(bytes.substr(3));
        for (std::string& line : lines) {
            std::string repaired;
            AppendRepairedUtf8(line, repaired);
            line = repaired;
        }
        return lines;
    }
    if (bytes.starts_with("\xFF\xFE")) {
        return Split(ConvertUtf16ToUtf8(bytes.substr(2), false));
    }
    if (bytes.starts_with("\xFE\xFF")) {
        return Split(ConvertUtf16ToUtf8(bytes.substr(2), true));
    }
    if (LooksLikeUtf16(bytes, 1)) {
        return Split(ConvertUtf16ToUtf8(bytes, false));
    }
    if (LooksLikeUtf16(bytes, 0)) {
        return Split(ConvertUtf16ToUtf8(bytes, true));
    }
    std::vector<std::string> lines = Split(bytes);
    for (std::string& line : lines) {
        if (!IsValidUtf8(line)) {
            std::string decoded;
            AppendWindows1252AsUtf8(line, decoded);
            line = decoded;
        }
    }
    return lines;
}

}  // namespace larkspan
