// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

// Any bytes as an Anki collection database, and as a package whose one
// member they are: SQLite, the protocol buffers and the JSON inside must
// neither crash nor hang the reader.

#include <cstdint>
#include <string>

#include "import/protobuf_fields.h"
#include "import/readers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace larkspan;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    try {
        ReadAnkiCollection(bytes, {});
    } catch (const ImportError&) {
    }
    try {
        std::string_view message = bytes;
        while (NextProtobufField(message)) {
        }
    } catch (const ImportError&) {
    }
    return 0;
}
