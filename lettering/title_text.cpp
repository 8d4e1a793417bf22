// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "lettering/title_text.h"

#include <QTextBoundaryFinder>

#include "lettering/faces.h"
#include "lettering/qt_text.h"
#include "stepping/display_text.h"
#include "stepping/twips.h"

namespace larkspan {

namespace {

QString WithoutTrailingBlanks(QString text) {
    while (!text.isEmpty() && text.back().isSpace()) {
        text.chop(1);
    }
    return text;
}

}  // namespace

QFont TitleFont() {
    return SansFont(kTitlePointSize, true);
}

int TitleWidth() {
    return TwipsToPixels(kTitleWidthTwips);
}

QString ShownTitle(std::string_view title, const QFontMetrics& metrics, int width) {
    // Never more than a line could hold, whatever the characters: measuring
    // a title of megabytes would hold the window up.
    const QString text = ToDisplayText(title, kMostTitleCharactersShown);
    if (metrics.horizontalAdvance(text) <= width) {
        return text;
    }
    const QString ellipsis(QChar(0x2026));
    // Where a line may break is where a word starts, in any script.
    QString fitting;
    QTextBoundaryFinder words(QTextBoundaryFinder::Line, text);
    for (qsizetype at = words.toNextBoundary(); at > 0 && at < text.size();
         at = words.toNextBoundary()) {
        const QString kept = WithoutTrailingBlanks(text.left(at));
        if (kept.isEmpty()) {
            continue;
        }
        if (metrics.horizontalAdvance(kept + ellipsis) > width) {
            break;
        }
        fitting = kept;
    }
    if (fitting.isEmpty()) {
        QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
        for (qsizetype at = characters.toNextBoundary(); at > 0 && at < text.size();
             at = characters.toNextBoundary()) {
            if (metrics.horizontalAdvance(text.left(at) + ellipsis) > width) {
                break;
            }
            fitting = text.left(at);
        }
    }
    return fitting + ellipsis;
}

std::optional<std::string> TitleCutShort(std::string_view title) {
    const QByteArray shown = ShownTitle(title, QFontMetrics(TitleFont()), TitleWidth()).toUtf8();
    if (std::string_view(shown.constData(), static_cast<std::size_t>(shown.size())) == title) {
        return std::nullopt;
    }
    return shown.toStdString();
}

}  // namespace larkspan
