// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "import/imported_cards.h"
#include "import/zip_archive.h"

namespace larkspan {

// The readers of other programs' files. Each takes the file's content and
// the title to give a deck that names none (the file's name), and throws
// ImportError for a file it cannot read.

// CSV and TSV, as spreadsheets and flashcard sites export them, and Anki's
// "Notes in Plain Text" with its "#separator:" and "#html:" lines: the
// delimiter found from the first lines (tab, semicolon, comma or a bar),
// RFC 4180 quoting with line ends inside fields, a header row recognised
// by its words, the first column the question and each further non-empty
// one an answer. Any character set a study may be written in.
// Fields that hold HTML (Anki's "#html:true", or tags such as <br> and
// <img> that Mnemosyne and web flashcard sites write) are read as HTML,
// their pictures looked up in `folder`.
ImportedSource ReadDelimitedText(std::string bytes, std::string_view fileTitle,
                                 const std::filesystem::path& folder = {});

// KVTML, the vocabulary files of KWordQuiz and Parley (version 2) and of
// their forerunners (version 1). Pictures are looked up beside the file,
// in `folder`; none when it is empty.
ImportedSource ReadKvtml(std::string_view bytes, std::string_view fileTitle,
                         const std::filesystem::path& folder);

// An Anki package (.apkg, .colpkg): its newest collection, its media map
// and its pictures.
ImportedSource ReadAnkiPackage(std::shared_ptr<ZipArchive> archive);

// An Anki collection database on its own, or out of a package: the
// schema 11 of collection.anki2 and collection.anki21 and the schema 18 of
// collection.anki21b (already uncompressed), pictures through `media`.
ImportedSource ReadAnkiCollection(std::string database, MediaLookup media);

// Pictures that a file names by a path, looked up beside it in `folder`
// (none when it is empty): relative paths, absolute ones and file:// URLs.
MediaLookup PicturesBeside(const std::filesystem::path& folder);

// Mnemosyne's .cards: a ZIP of cards.xml, METADATA and the pictures.
ImportedSource ReadMnemosyneCards(std::shared_ptr<ZipArchive> archive, std::string_view fileTitle);

// Mnemosyne's cards.xml, pictures through `media`.
ImportedSource ReadMnemosyneXml(std::string_view xml, std::string_view title, MediaLookup media);

}  // namespace larkspan
