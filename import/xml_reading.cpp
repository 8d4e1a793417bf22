// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "import/xml_reading.h"

#include <algorithm>
#include <cctype>

#include "import/imported_cards.h"
#include "study/encoding.h"

namespace larkspan {

namespace {

// The encoding the XML declaration names, in lower case; empty for none.
std::string DeclaredEncoding(std::string_view bytes) {
    // The declaration counts only at the very first byte; after a byte order mark or a space it is
    // not seen.
    if (!bytes.starts_with("<?xml")) {
        return {};
    }
    // Cutting at "?>" keeps the word "encoding" in the document's own text from being taken for
    // the declaration.
    const std::string_view declaration = bytes.substr(0, bytes.find("?>"));
    const std::size_t at = declaration.find("encoding");
    if (at == std::string_view::npos) {
        return {};
    }
    const std::size_t quote = declaration.find_first_of("\"'", at);
    if (quote == std::string_view::npos) {
        return {};
    }
    // The closing quote must be the same kind as the opening one.
    const std::size_t end = declaration.find(declaration[quote], quote + 1);
    std::string name(declaration.substr(
        quote + 1, end == std::string_view::npos ? std::string_view::npos : end - quote - 1));
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

}  // namespace

QByteArray XmlBytes(std::string_view bytes) {
    const std::string encoding = DeclaredEncoding(bytes);
    // Bytes in another declared encoding pass unchanged, for the XML reader to decode.
    if (IsValidUtf8(bytes) || !(encoding.empty() || encoding == "utf-8" || encoding == "utf8")) {
        return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
    std::string repaired;
    repaired.reserve(bytes.size() + bytes.size() / 8);
    std::size_t at = 0;
    while (at < bytes.size()) {
        // The last line may have no newline; min then turns npos into the end of the bytes.
        const std::size_t end = std::min(bytes.find('\n', at), bytes.size());
        const std::string_view line = bytes.substr(at, end - at);
        // Judging line by line keeps the valid UTF-8 lines of a mixed file as they are.
        if (IsValidUtf8(line)) {
            repaired.append(line);
        } else {
            AppendWindows1252AsUtf8(line, repaired);
        }
        // A newline is put back only where there was one, so line numbers in errors still fit the
        // file.
        if (end < bytes.size()) {
            repaired += '\n';
        }
        at = end + 1;
    }
    return QByteArray(repaired.data(), static_cast<qsizetype>(repaired.size()));
}

void StartXml(QXmlStreamReader& reader, const QByteArray& bytes) {
    reader.addData(bytes);
    reader.setEntityExpansionLimit(kMostEntityExpansion);
    // Without namespace processing, a prefix that was never declared is not an error.
    reader.setNamespaceProcessing(false);
}

void ThrowXmlError(const QXmlStreamReader& reader, std::string_view kind) {
    throw ImportError("the " + std::string(kind) +
                      " file is not well-formed XML: " + reader.errorString().toStdString() +
                      " (line " + std::to_string(reader.lineNumber()) + ")");
}

std::string ElementText(QXmlStreamReader& reader) {
    // By default a child element would raise an error here.
    return reader.readElementText(QXmlStreamReader::IncludeChildElements).toStdString();
}

std::string Utf8(QStringView text) {
    return text.toString().toStdString();
}

}  // namespace larkspan
