// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "import/xml_reading.h"

#include "import/imported_cards.h"

namespace larkspan {

void StartXml(QXmlStreamReader& reader, const QByteArray& bytes) {
    reader.addData(bytes);
    reader.setEntityExpansionLimit(kMostEntityExpansion);
    reader.setNamespaceProcessing(false);
}

void ThrowXmlError(const QXmlStreamReader& reader, std::string_view kind) {
    throw ImportError("the " + std::string(kind) +
                      " file is not well-formed XML: " + reader.errorString().toStdString() +
                      " (line " + std::to_string(reader.lineNumber()) + ")");
}

std::string ElementText(QXmlStreamReader& reader) {
    return reader.readElementText(QXmlStreamReader::IncludeChildElements).toStdString();
}

std::string Utf8(QStringView text) {
    return text.toString().toStdString();
}

}  // namespace larkspan
