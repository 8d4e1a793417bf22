// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <initializer_list>
#include <string>

#include "stepping/form1_state.h"

namespace larkspan {

// A state as the load leaves it: the lines in List1, the title shown, "8" chosen.
inline Form1State StateWithStudy(std::initializer_list<const char*> lines) {
    Form1State state;
    for (const char* line : lines) {
        state.List1.Append(line);
    }
    if (!state.List1.Empty()) {
        state.Label2 = std::string(state.List1.Line(0));
        state.TxtFortune.text = state.Label2;
    }
    state.Combo1.SetText("8");
    return state;
}

inline std::string QuestionCard(const std::string& text) {
    return "QUESTION:\r\n-----------\r\n" + text;
}

inline std::string AnswerCard(const std::string& text) {
    return "ANSWER:\r\n-----------\r\n" + text;
}

inline std::string EndNotice(const std::string& title) {
    return title +
           "\r\n\r\nTHE STUDY HAS ENDED BUT WILL RESTART IF YOU ARE IN THE AUTOMATED MODE\r\n";
}

}  // namespace larkspan
