// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "lettering/qt_text.h"

#include <algorithm>

namespace larkspan {

QString ToDisplayText(std::string_view text) {
    QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

QString ToDisplayText(std::string_view text, qsizetype most) {
    // Never decode more than can be shown: a UTF-16 unit comes from at most
    // three bytes of UTF-8 (and a CR LF pair from two), and only a byte order
    // mark at the very start gives none, so this many bytes give more units
    // than `most` whenever there are more to give.
    const auto enough = static_cast<std::size_t>(most) * 3 + 5;
    QString shown = ToDisplayText(text.substr(0, std::min(text.size(), enough)));
    if (shown.size() > most) {
        // Not between the two halves of a character beyond U+FFFF.
        shown.truncate(shown.at(most - 1).isHighSurrogate() ? most - 1 : most);
        shown += QChar(0x2026);
    }
    return shown;
}

}  // namespace larkspan
