// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <string>

#include <QFont>

namespace larkspan {

// Which characters the window can draw. A character that none of the
// installed fonts has shows as a box (the ".notdef" glyph of the window's
// own face), and Qt looks for it well beyond the face asked for: through
// the fallback families that fontconfig lists for it and its script. The
// window's own text layout decides here, so that the study checker warns of
// exactly the characters the window shows as boxes.

// The text area's face, as the window sets it: "Arial", or the face that
// stands in for it, at the text area's size.
QFont TextAreaFont();

struct CharacterDrawing {
    enum class Drawn {
        AsGlyph,    // some font has it: the character, or for a control
                    // character whatever sign a symbol font keeps at its code
        AsBox,      // no font has it
        AsNothing,  // laid out as nothing at all, as a form feed is
    };
    Drawn drawn = Drawn::AsGlyph;
    // The family of the font that draws it; empty for nothing.
    std::string family;
};

// How a line of `font` shows `character` on its own. Needs a GUI
// application (the offscreen platform will do).
CharacterDrawing HowDrawn(char32_t character, const QFont& font);

}  // namespace larkspan
