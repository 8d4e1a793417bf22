// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <string>
#include <string_view>

#include <QXmlStreamReader>

namespace larkspan {

// The most characters that entities may expand to in one document. Real
// files of cards declare no entities of their own; a "billion laughs" file
// declares nested ones to expand to gigabytes, and stops here. Qt's
// reader resolves no external entity at all.
inline constexpr int kMostEntityExpansion = 4096;

// The bytes to give the reader. A file that says it is UTF-8, or says
// nothing, but is not, was most likely written in an old Windows code page
// by an editor that left the declaration as it was: as a study is read,
// each line that is not UTF-8 is read as Windows-1252.
QByteArray XmlBytes(std::string_view bytes);

// A reader of `bytes` with that limit set. `bytes` must outlive it.
void StartXml(QXmlStreamReader& reader, const QByteArray& bytes);

// The reader's error as an ImportError, naming the kind of file and where.
[[noreturn]] void ThrowXmlError(const QXmlStreamReader& reader, std::string_view kind);

// The text of the element the reader is on, its children's included, as
// UTF-8; the reader is left at its end.
std::string ElementText(QXmlStreamReader& reader);

std::string Utf8(QStringView text);

}  // namespace larkspan
