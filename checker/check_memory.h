// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "checker/picture_bytes.h"
#include "checker/study_check.h"

namespace larkspan {

// What one run of the checker learns once and every study it checks then
// uses. A library of 4,000 studies that each miss a picture listed its
// folder 4,000 times over for the hints, 21 s in all; listed once, with the
// names' loose forms made once, each study costs what one study does.
class CheckMemory {
public:
    // A folder's entries, as the hints compare them.
    struct Listing {
        std::vector<std::string> names;
        // Each name with letter case and the typing of accents left out.
        std::vector<std::string> looseNames;
        // Where each loose name is among them, so that a name is looked up
        // at once, not compared with each: a library of thousands of
        // studies is listed once, but looked in for every missing picture.
        std::unordered_multimap<std::string, std::size_t> byLooseName;
        // The entries that are folders, found when first asked.
        std::optional<std::vector<std::string>> folders;
    };

    // The folder's listing, made the first time it is asked for.
    const Listing& ListingOf(const std::filesystem::path& folder);
    // The folders in `folder`.
    const std::vector<std::string>& FoldersIn(const std::filesystem::path& folder);

    // What a picture file's bytes tell, read the first time it is asked.
    const PictureBytes& BytesOf(const std::filesystem::path& file);

    // How the window draws `c`, asked of `coverage` once per character and
    // face.
    CharacterLook LookOf(char32_t c, TextFace face, const GlyphCoverage& coverage);
    // Whether `c` shows as a box, as LookOf tells, from a table for the
    // characters of the basic plane: an accented study asks for millions of
    // characters, for the benchmark's check_1m_utf8_ratio.
    bool ShowsAsBox(char32_t c, TextFace face, const GlyphCoverage& coverage);

private:
    Listing& Listed(const std::filesystem::path& folder);

    std::map<std::filesystem::path, Listing> listings_;
    std::map<std::filesystem::path, PictureBytes> pictures_;
    std::unordered_map<std::uint64_t, CharacterLook> looks_;
    // For each face and character of the basic plane: 0 not asked yet, 1
    // drawn, 2 a box.
    std::vector<std::uint8_t> boxes_;
};

// The name as the hints compare names: letter case and the way accents are
// typed left out.
std::string LooseName(std::string_view name);
// The name with its accents composed, as most systems write them.
std::string ComposedName(std::string_view name);

}  // namespace larkspan
