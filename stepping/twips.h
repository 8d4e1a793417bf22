// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

namespace larkspan {

// The layout is drawn in twips, 1/1440 inch. At 15 twips to a logical pixel
// it comes out as designed at 96 dpi, and Qt scales logical pixels on denser
// screens.
constexpr int TwipsToPixels(int twips) {
    return (2 * twips + 15) / 30;
}

struct TwipsRect {
    int left;
    int top;
    int width;
    int height;
};

}  // namespace larkspan
