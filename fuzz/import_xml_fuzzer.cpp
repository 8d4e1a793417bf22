// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

// Any bytes as KVTML and as Mnemosyne's cards.xml: the readers must
// neither crash nor hang, and must account for every entry they read.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "import/readers.h"

namespace {

void CheckAccounted(const larkspan::ImportedSource& source) {
    long cards = 0;
    for (const larkspan::ImportedDeck& deck : source.decks) {
        cards += static_cast<long>(deck.cards.size());
    }
    if (cards + source.droppedEntries.Total() != source.entries) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace larkspan;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        CheckAccounted(ReadKvtml(bytes, "fuzz", {}));
    } catch (const ImportError&) {
    }
    try {
        CheckAccounted(ReadMnemosyneXml(bytes, "fuzz", {}));
    } catch (const ImportError&) {
    }
    return 0;
}
