// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "import/imported_cards.h"
#include "import/zip_archive.h"

namespace larkspan {

// Bringing other programs' cards into the library: the one way in for
// larkspan-import and for the window.

struct ImportOptions {
    // Where the studies go, and their pictures into its pictures/NAME/.
    std::filesystem::path libraryFolder;
    // Works out everything but writes nothing.
    bool dryRun = false;
    // What an archive may unpack to in all.
    std::uint64_t mostUnpackedBytes = kMostUnpackedBytes;
    // Whether the window can draw a character, as its fonts and Qt's
    // fallback decide (the window and larkspan-import ask lettering/); none:
    // not asked. A card that holds one no font draws is written as it is,
    // since no other writing would show it, and counted, so that its learner
    // knows to install a font for it.
    std::function<bool(char32_t)> drawable{};
};

struct WrittenStudy {
    std::filesystem::path file;  // in the library, "NAME.qna" or "NAME (2).qna"
    std::string title;           // its first line
    long cards = 0;
    long pictures = 0;  // copied into the library's pictures/NAME/
};

// What became of one file.
struct FileImport {
    std::filesystem::path input;
    std::string format;  // empty when the kind could not be told
    // Why nothing of the file was imported; empty when it was.
    std::string error;
    std::vector<WrittenStudy> studies;
    // Entries (notes, rows, facts) read: each is a card written or counted
    // in `dropped`.
    long entries = 0;
    long cards = 0;
    long pictures = 0;
    Tally dropped;  // entries that became no card, by why
    Tally leftOut;  // what cards held that a study cannot show
    Tally changed;  // what was written otherwise so that it shows as meant
    Tally boxes;    // what was written as it was, but shows as boxes
};

struct ImportSummary {
    bool dryRun = false;
    std::vector<FileImport> files;

    // Whether some file could not be imported at all.
    bool AnyFailed() const;
};

// Imports each file into its own studies (one a deck or lesson), written
// atomically into the library and never over a file that is there. A file
// is read whole and judged by its content: CSV and TSV, KVTML, an Anki
// package or collection, Mnemosyne's cards or its XML. A file that cannot
// be read, of a kind not known, or damaged has its error set and writes
// nothing.
ImportSummary ImportFiles(const std::vector<std::filesystem::path>& inputs,
                          const ImportOptions& options);

// The summary in words, a few lines a file, for a terminal or a box.
std::string SummaryText(const ImportSummary& summary);

}  // namespace larkspan
