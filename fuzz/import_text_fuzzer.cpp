// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

// Any bytes as a CSV or TSV file, and as HTML: reading must neither crash
// nor hang, and every line written from what it reads must show as it
// was written, holding no marker pair that the display would remove, no
// control character and nothing that is not UTF-8.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "import/html_text.h"
#include "import/readers.h"
#include "import/study_lines.h"
#include "stepping/display_text.h"
#include "study/encoding.h"

namespace {

void CheckLine(std::string_view text) {
    larkspan::Tally changes;
    const std::string line = larkspan::CardLineText(text, changes);
    if (!larkspan::IsValidUtf8(line) || larkspan::RemovePrefixes(line) != line ||
        line.find_first_of("\r\n\t") != std::string::npos) {
        std::abort();
    }
    for (unsigned char c : line) {
        if (c < 0x20 || c == 0x7F) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace larkspan;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const HtmlText html = HtmlToText(bytes);
    for (const std::string& line : html.lines) {
        CheckLine(line);
    }
    try {
        const ImportedSource source = ReadDelimitedText(bytes, "fuzz");
        long cards = 0;
        for (const ImportedDeck& deck : source.decks) {
            for (const ImportedCard& card : deck.cards) {
                ++cards;
                for (const std::string& line : card.question) {
                    CheckLine(line);
                }
                for (const std::string& line : card.answers) {
                    CheckLine(line);
                }
            }
        }
        if (cards + source.droppedEntries.Total() != source.entries) {
            std::abort();
        }
    } catch (const ImportError&) {
    }
    return 0;
}
