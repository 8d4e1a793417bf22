// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "checker/check_memory.h"

#include <system_error>

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

namespace larkspan {

namespace fs = std::filesystem;

// Answers repeated questions about folders, pictures and characters from memory, so that each is
// looked up once in a run. ListingOf and FoldersIn both go through Listed, which reads a folder on
// first request and keeps each name beside its loose form; ShowsAsBox puts a flat table in front
// of the map that LookOf fills. Answers are kept as first found, even if a folder or file changes
// meanwhile. Loose names are composed first and then case-folded; a name that cannot be composed
// stays as it is.
std::string ComposedName(std::string_view name) {
    UErrorCode error = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(error);
    if (U_FAILURE(error)) {
        return std::string(name);
    }
    const icu::UnicodeString composed = nfc->normalize(
        icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), int32_t(name.size()))), error);
    std::string utf8;
    return U_SUCCESS(error) ? composed.toUTF8String(utf8) : std::string(name);
}

std::string LooseName(std::string_view name) {
    std::string folded;
    icu::UnicodeString::fromUTF8(ComposedName(name)).foldCase().toUTF8String(folded);
    return folded;
}

const CheckMemory::Listing& CheckMemory::ListingOf(const fs::path& folder) {
    return Listed(folder);
}

CheckMemory::Listing& CheckMemory::Listed(const fs::path& folder) {
    // A folder that cannot be read still gets an entry, an empty one, and is not tried again.
    const auto [place, added] = listings_.try_emplace(folder);
    if (added) {
        std::error_code error;
        for (fs::directory_iterator entry(folder.empty() ? "." : folder, error), end;
             !error && entry != end; entry.increment(error)) {
            std::string name = entry->path().filename().string();
            // The index is taken before the name is appended, so the first name gets 0 and the
            // containers agree.
            place->second.byLooseName.emplace(LooseName(name), place->second.names.size());
            place->second.looseNames.push_back(LooseName(name));
            place->second.names.push_back(std::move(name));
        }
    }
    return place->second;
}

const std::vector<std::string>& CheckMemory::FoldersIn(const fs::path& folder) {
    Listing& listing = Listed(folder);
    if (!listing.folders) {
        listing.folders.emplace();
        std::error_code error;
        for (const std::string& name : listing.names) {
            if (fs::is_directory(folder / name, error)) {
                listing.folders->push_back(name);
            }
        }
    }
    return *listing.folders;
}

const PictureBytes& CheckMemory::BytesOf(const fs::path& file) {
    const auto [place, added] = pictures_.try_emplace(file);
    if (added) {
        place->second = ReadPictureBytes(file);
    }
    return place->second;
}

CharacterLook CheckMemory::LookOf(char32_t c, TextFace face, const GlyphCoverage& coverage) {
    // The lowest bit holds the face: U+0041 gives 130, or 131 for the title.
    const std::uint64_t key = std::uint64_t{c} << 1 | (face == TextFace::Title);
    const auto found = looks_.find(key);
    if (found != looks_.end()) {
        return found->second;
    }
    return looks_.emplace(key, coverage(c, face)).first->second;
}

bool CheckMemory::ShowsAsBox(char32_t c, TextFace face, const GlyphCoverage& coverage) {
    if (c >= 0x10000) {
        return LookOf(c, face, coverage).shows == CharacterLook::Shows::Box;
    }
    if (boxes_.empty()) {
        boxes_.resize(2 << 16);
    }
    // The title's half starts at 65536, so its U+0041 lies at 65601.
    std::uint8_t& known = boxes_[(face == TextFace::Title ? 1u << 16 : 0u) + c];
    if (known == 0) {
        known = LookOf(c, face, coverage).shows == CharacterLook::Shows::Box ? 2 : 1;
    }
    return known == 2;
}

}  // namespace larkspan
