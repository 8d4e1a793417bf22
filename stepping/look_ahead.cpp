// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "stepping/look_ahead.h"

#include <algorithm>

#include "stepping/display_text.h"
#include "study/picture_path.h"

namespace larkspan {

namespace {

constexpr std::string_view kPictureMarker = "P-";

// Where the step onto this line looks for its picture.
std::string PictureFileOnLine(const Form1State& state, long line) {
    return PictureFileFor(RemovePrefixes(state.List1.Line(line)), state.File1.path).string();
}

}  // namespace

std::optional<std::string> NextPictureFile(const Form1State& state, long mostLines) {
    const long count = state.List1.Count();
    // Past the last line a step shows the end notice and the next one the
    // first line, so from the end notice the lines come as from the last.
    const long cursor = std::clamp(state.TxtCurrentListIndex, -1L, count - 1);
    for (long i = 1; i <= std::min(mostLines, count); ++i) {
        const long line = (cursor + i) % count;
        if (state.List1.StartsWith(line, kPictureMarker)) {
            return PictureFileOnLine(state, line);
        }
    }
    return std::nullopt;
}

std::optional<std::string> ShownPictureFile(const Form1State& state) {
    // The text area needs no asking: the step onto a picture line hides it,
    // and nothing shows it again before the cursor moves on.
    const long cursor = state.TxtCurrentListIndex;
    if (cursor < 0 || cursor >= state.List1.Count() || !state.Image1.visible ||
        !state.List1.StartsWith(cursor, kPictureMarker)) {
        return std::nullopt;
    }
    return PictureFileOnLine(state, cursor);
}

}  // namespace larkspan
