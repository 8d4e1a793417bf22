// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "import/import_files.h"
#include "testing/temp_folder.h"

namespace larkspan {

// Each case imports into a library of its own, in a fresh folder.
class ImportFixture {
public:
    std::filesystem::path Library() const { return folder_ / "library"; }
    std::filesystem::path Input(std::string_view name, std::string_view content) const;
    ImportSummary Import(const std::vector<std::filesystem::path>& inputs,
                         bool dryRun = false) const;
    // The one file the import of `content` as `name` gives; it must give one.
    FileImport ImportOne(std::string_view name, std::string_view content) const;

    const TempFolder& Folder() const { return folder_; }

private:
    TempFolder folder_;
};

// A study's text as the importer writes it: the lines with CR LF.
std::string StudyText(std::initializer_list<std::string_view> lines);

// The text of the one study the import wrote.
std::string OnlyStudyText(const FileImport& file);

// Every file under `folder`, relative to it, for a test of what was written.
std::vector<std::string> FilesUnder(const std::filesystem::path& folder);

// Runs the real larkspan-check on the studies, where it is built: its
// errors, empty when it found none (or is not built). Only errors: a
// study written from another program's cards must show.
std::string CheckerErrors(const std::vector<std::filesystem::path>& studies);

}  // namespace larkspan
