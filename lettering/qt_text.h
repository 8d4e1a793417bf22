// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <string_view>

#include <QString>

namespace larkspan {

// The record's UTF-8 text as Qt shows it: CR LF and a lone CR become the
// line break Qt expects.
QString ToDisplayText(std::string_view text);

// The same, cut short with an ellipsis past `most` UTF-16 units. Qt lays out
// a long paragraph in time that grows with its square, so a study line of a
// few hundred thousand characters would freeze the window for minutes; no
// card needs that many.
QString ToDisplayText(std::string_view text, qsizetype most);

}  // namespace larkspan
