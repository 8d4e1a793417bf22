// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "checker/finding.h"

namespace larkspan {

class CheckMemory;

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

    // The folders listed are remembered in `memory`, for every study of
    // the run.
    PictureHints(Places places, CheckMemory& memory)
        : places_(std::move(places)), memory_(memory) {}

    struct Advice {
        // The words that follow the finding, from "; " on, or nothing when
        // there is nothing better to say.
        std::string words;
        // The line it says to write; certain when that line names a file
        // that is there.
        std::optional<FindingFix> fix;
    };

    // `path` is the picture line as a step takes it, its markers removed;
    // nothing is at the file it names.
    Advice Hint(std::string_view path);

private:
    // A file found under another spelling of `wanted`, and how it differs.
    struct Found {
        std::filesystem::path file;
        bool otherCase = false;
        bool otherAccents = false;  // composed where `wanted` is decomposed, or the other way
    };
    std::optional<Found> FindLoosely(const std::filesystem::path& wanted);
    std::optional<Found> FindNameNearby(std::string_view name);

    Places places_;
    CheckMemory& memory_;
};

}  // namespace larkspan
