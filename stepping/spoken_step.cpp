// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "stepping/spoken_step.h"

#include "stepping/display_text.h"
#include "stepping/step.h"
#include "study/line_kind.h"
#include "study/picture_path.h"

namespace larkspan {

namespace {

std::string FileNameOf(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

SpokenStep StepInWords(const Form1State& state) {
    using Kind = SpokenStep::Kind;
    const long cursor = state.TxtCurrentListIndex;
    if (cursor < 0 || cursor >= state.List1.Count()) {
        // Before the first line: as the load left it, showing the title, or
        // past the last, where the step selected the title line again.
        if (state.List1.Empty()) {
            return {};
        }
        if (state.List1.ListIndex() == 0) {
            return {Kind::EndNotice, std::string(kEndNotice)};
        }
        return {Kind::Title, state.Label2};
    }
    const std::string line = state.List1.Line(cursor);
    switch (ClassifyLine(line)) {
        case LineKind::Question:
            return {Kind::Question, "Question: " + RemovePrefixes(line)};
        case LineKind::Answer:
            return {Kind::Answer, "Answer: " + RemovePrefixes(line)};
        case LineKind::Picture: {
            // The step keeps the picture before in view when this one
            // cannot be had: only the picture from this line's own file is it.
            const std::string file =
                PictureFileFor(RemovePrefixes(line), state.File1.path).string();
            if (state.Image1.picture && state.Image1.picture->File() == file) {
                return {Kind::Picture, "Picture: " + FileNameOf(file)};
            }
            return {Kind::NoPicture, "Picture not available"};
        }
        case LineKind::Other:
            break;
    }
    if (cursor == 0) {
        return {Kind::Title, line};
    }
    return {};
}

}  // namespace larkspan
