// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <QFont>
#include <QFontMetrics>
#include <QString>

namespace larkspan {

// The study's title, as the title label shows it on its one line. The
// window shows it so, and the study checker measures it so, to warn of a
// title that will not fit.

// The title label's line as the window lays it out: its width in twips and
// its face's size. Here rather than in the window's legend, which takes them
// from here, because the checker measures titles without a window.
inline constexpr int kTitleWidthTwips = 6975;
inline constexpr double kTitlePointSize = 12;

// The title label's font, and the width of its line in logical pixels.
QFont TitleFont();
int TitleWidth();

// The title as it shows in `width` pixels of `metrics`: whole when it fits;
// otherwise cut after the last word that fits, followed by "…", or, when
// not even the first word fits, between two characters.
QString ShownTitle(std::string_view title, const QFontMetrics& metrics, int width);

// For the study checker, which warns of a title that will not fit: what
// the title label shows of `title` in its own font and width, as UTF-8, when
// that is not the whole title; nothing when it is. Needs a GUI application.
std::optional<std::string> TitleCutShort(std::string_view title);

}  // namespace larkspan
