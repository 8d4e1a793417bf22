// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "lettering/faces.h"

#include <QStringList>

namespace larkspan {

// A face of Arial's metrics comes closest to the widths of "MS Sans Serif",
// so captions fit where they were designed to; failing those, the window's
// fonts' style hint takes the system's sans-serif. Arial itself resolves to
// Liberation Sans through fontconfig.
void SubstituteMissingFaces() {
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Microsoft Sans Serif"),
                                QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")});
}

QFont SansFont(double points, bool bold) {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

}  // namespace larkspan
