// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

// Any bytes as a ZIP archive: the reader must neither crash nor unpack
// past its limit; what it cannot read it says so by an ImportError.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "import/imported_cards.h"
#include "import/zip_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace larkspan;
    constexpr std::uint64_t kLimit = 8 << 20;
    try {
        ZipArchive archive(std::string(reinterpret_cast<const char*>(data), size), kLimit);
        std::uint64_t unpacked = 0;
        for (const std::string& name : archive.Names()) {
            try {
                if (const auto content = archive.Read(name)) {
                    unpacked += content->size();
                }
            } catch (const ImportError&) {
            }
        }
        if (unpacked > kLimit) {
            std::abort();
        }
    } catch (const ImportError&) {
    }
    return 0;
}
