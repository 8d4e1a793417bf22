// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "checker/window_look.h"

#include "lettering/glyph_coverage.h"
#include "lettering/title_text.h"

namespace larkspan {

// Asks HowDrawn how the chosen face's font draws the character and puts the answer in the
// checker's terms, the font family going along in each case.
CharacterLook LookInWindow(char32_t character, TextFace face) {
    // Both fonts are made once, at the first call, since the checker may ask about many
    // characters.
    static const QFont title = TitleFont();
    static const QFont textArea = TextAreaFont();
    const CharacterDrawing drawing =
        HowDrawn(character, face == TextFace::Title ? title : textArea);
    switch (drawing.drawn) {
        case CharacterDrawing::Drawn::AsBox:
            return {CharacterLook::Shows::Box, drawing.family};
        case CharacterDrawing::Drawn::AsNothing:
            return {CharacterLook::Shows::Nothing, drawing.family};
        case CharacterDrawing::Drawn::AsGlyph:
            break;
    }
    return {CharacterLook::Shows::Itself, drawing.family};
}

}  // namespace larkspan
