// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "lettering/glyph_coverage.h"

#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

namespace larkspan {

namespace {

// The text area's size, as the window's legend gives it.
constexpr double kTextAreaPointSize = 14.25;

}  // namespace

QFont TextAreaFont() {
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(kTextAreaPointSize);
    return font;
}

CharacterDrawing HowDrawn(char32_t character, const QFont& font) {
    // Laid out as the text area lays out a line, with the same fallback
    // through the fonts fontconfig offers for the character's script: glyph
    // 0 is the box of a character that no font has.
    QTextLayout layout(QString::fromUcs4(&character, 1), font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    CharacterDrawing drawing{CharacterDrawing::Drawn::AsNothing, {}};
    for (const QGlyphRun& run : layout.glyphRuns()) {
        // Where no installed font has the script at all, Qt draws boxes of
        // its own, from an engine with no font behind it: its glyphs are not
        // 0, and it has no family to be named by (asking for one crashes).
        const QRawFont font = run.rawFont();
        if (!font.isValid() || font.fontTable("cmap").isEmpty()) {
            if (!run.glyphIndexes().isEmpty()) {
                return {CharacterDrawing::Drawn::AsBox, {}};
            }
            continue;
        }
        for (const quint32 glyph : run.glyphIndexes()) {
            if (glyph == 0) {
                return {CharacterDrawing::Drawn::AsBox, font.familyName().toStdString()};
            }
            drawing = {CharacterDrawing::Drawn::AsGlyph, font.familyName().toStdString()};
        }
    }
    // A glyph that takes no room, as a symbol font gives some C1 controls,
    // shows nothing either; combining marks, which sit on the character
    // before, are the exception.
    if (drawing.drawn == CharacterDrawing::Drawn::AsGlyph && line.naturalTextWidth() <= 0 &&
        !QChar::isMark(character)) {
        drawing.drawn = CharacterDrawing::Drawn::AsNothing;
    }
    return drawing;
}

}  // namespace larkspan
