// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace larkspan {

// Where a picture that is not at its path most likely is, and how to write
// its line: people write paths the way Windows, a file manager's "Copy as
// path", a web browser or a shell would, and type names whose letter case
// or accents differ from the file's.
class PictureHints {
public:
    struct Places {
        std::filesystem::path libraryFolder;
        // Where the study lies; none for a study read from standard input.
        std::optional<std::filesystem::path> studyFolder;
        // What "~" stands for.
        std::filesystem::path homeFolder;
    };

    explicit PictureHints(Places places) : places_(std::move(places)) {}

    // `path` is the picture line as a step takes it, its markers removed;
    // nothing is at the file it names. The words that follow the finding,
    // from "; " on, or nothing when there is nothing better to say.
    std::string Hint(std::string_view path);

private:
    // A file found under another spelling of `wanted`, and how it differs.
    struct Found {
        std::filesystem::path file;
        bool otherCase = false;
        bool otherAccents = false;  // composed where `wanted` is decomposed, or the other way
    };
    std::optional<Found> FindLoosely(const std::filesystem::path& wanted);
    std::optional<Found> FindNameNearby(std::string_view name);
    const std::vector<std::string>& NamesIn(const std::filesystem::path& folder);

    Places places_;
    std::map<std::filesystem::path, std::vector<std::string>> listed_;
};

}  // namespace larkspan
