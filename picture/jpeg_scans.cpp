// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "picture/jpeg_scans.h"

#include <cstddef>
#include <cstring>

namespace larkspan {

namespace {

bool IsRestartMarker(unsigned char marker) {
    return marker >= 0xD0 && marker <= 0xD7;
}

}  // namespace

// Walks the marker segments as the JPEG standard (ITU T.81, annex B) lays
// them out, skipping each scan's entropy-coded data up to the next marker.
int CountJpegScans(std::string_view bytes, int most) {
    const auto* const data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) {
        return 0;
    }
    int scans = 0;
    std::size_t i = 2;
    while (i + 1 < size) {
        if (data[i] != 0xFF) {
            return scans;  // not a marker where one must be: the rest is damaged
        }
        const unsigned char marker = data[i + 1];
        if (marker == 0xFF) {
            ++i;  // a fill byte before a marker
            continue;
        }
        if (marker == 0xD9) {
            return scans;  // end of image
        }
        if (IsRestartMarker(marker) || marker == 0x01 || marker == 0xD8) {
            i += 2;  // markers without a length
            continue;
        }
        if (i + 3 >= size) {
            return scans;
        }
        i += 2 + (std::size_t{data[i + 2]} << 8 | data[i + 3]);
        if (marker != 0xDA) {
            continue;
        }
        if (++scans > most) {
            return scans;
        }
        // The scan's data ends at the first 0xFF that is neither a stuffed
        // 0xFF 0x00 nor a restart marker.
        while (i < size) {
            const void* found = std::memchr(data + i, 0xFF, size - i);
            if (!found) {
                return scans;
            }
            i = static_cast<std::size_t>(static_cast<const unsigned char*>(found) - data);
            if (i + 1 < size && data[i + 1] != 0x00 && !IsRestartMarker(data[i + 1])) {
                break;
            }
            i += 2;
        }
    }
    return scans;
}

}  // namespace larkspan
