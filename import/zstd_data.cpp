// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "import/zstd_data.h"

#include <memory>
#include <zstd.h>

#include "import/imported_cards.h"

namespace larkspan {

// Recognises Zstandard data by the four bytes a frame starts with, and uncompresses it as a stream
// into a string that grows by one chunk a turn. The limit is held against the bytes really
// produced, not against a size the frame declares.
bool IsZstandard(std::string_view bytes) {
    return bytes.starts_with("\x28\xB5\x2F\xFD");
}

std::string Unzstd(std::string_view compressed, std::uint64_t mostBytes, std::string_view what) {
    const std::unique_ptr<ZSTD_DStream, decltype(&ZSTD_freeDStream)> stream(ZSTD_createDStream(),
                                                                            ZSTD_freeDStream);
    if (!stream) {
        throw ImportError("there is not memory enough to uncompress " + std::string(what));
    }
    // A frame's window may ask for up to 2 GiB of memory before a byte is
    // out; Anki's own frames use Zstandard's defaults, far below this.
    ZSTD_DCtx_setParameter(stream.get(), ZSTD_d_windowLogMax, 27);
    std::string out;
    ZSTD_inBuffer in{compressed.data(), compressed.size(), 0};
    const std::size_t chunk = ZSTD_DStreamOutSize();
    // Zero means a frame is complete. Starting at 1 makes the loop run even for empty input, which
    // is then refused as cut short.
    std::size_t last = 1;
    while (in.pos < in.size || last != 0) {
        const std::size_t start = out.size();
        if (start + chunk > mostBytes + chunk) {
            throw ImportError(std::string(what) + " would uncompress to more than " +
                              "larkspan-import allows: it may be a bomb");
        }
        out.resize(start + chunk);
        ZSTD_outBuffer buffer{out.data() + start, chunk, 0};
        last = ZSTD_decompressStream(stream.get(), &buffer, &in);
        out.resize(start + buffer.pos);
        if (ZSTD_isError(last)) {
            throw ImportError(std::string(what) + " is damaged: " + ZSTD_getErrorName(last));
        }
        // `out` can pass the limit by at most one chunk before this stops it.
        if (out.size() > mostBytes) {
            throw ImportError(std::string(what) + " would uncompress to more than " +
                              "larkspan-import allows: it may be a bomb");
        }
        // With no input left and nothing more coming out, an unfinished frame would keep the loop
        // turning for ever.
        if (in.pos == in.size && buffer.pos == 0 && last != 0) {
            throw ImportError(std::string(what) + " is damaged: it is cut short");
        }
    }
    return out;
}

}  // namespace larkspan
