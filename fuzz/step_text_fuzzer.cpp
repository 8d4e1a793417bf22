// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

// Any line of a study stepped onto: prefix removal, upper case and the kind
// of line must hold up for any text, well-formed UTF-8 or not.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "stepping/display_text.h"
#include "stepping/step.h"
#include "study/encoding.h"
#include "study/line_kind.h"
#include "testing/null_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace larkspan;
    const std::string line(reinterpret_cast<const char*>(data), size);

    const std::string shown = RemovePrefixes(line);
    if (shown.size() > line.size()) {
        std::abort();
    }
    const std::string upper = UpperCase(shown);
    if (IsValidUtf8(shown) && !IsValidUtf8(upper)) {
        std::abort();
    }

    Form1State state;
    state.List1.Append("TITLE");
    state.List1.Append(line);
    NullPlatform platform;
    StepForward(state, platform);
    StepForward(state, platform);
    const LineKind kind = ClassifyLine(line);
    if (state.TxtCurrentListIndex != 1 || state.TxtTempHold != shown ||
        state.TxtFortune.visible != (kind != LineKind::Picture) ||
        (kind == LineKind::Question && !state.TxtFortune.text.starts_with("QUESTION:")) ||
        (kind == LineKind::Answer && !state.TxtFortune.text.starts_with("ANSWER:"))) {
        std::abort();
    }
    StepBack(state, platform);
    StepForward(state, platform);
    return 0;
}
