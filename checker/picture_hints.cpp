// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "checker/picture_hints.h"

#include <algorithm>
#include <system_error>

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "checker/quoted_text.h"
#include "checker/utf8_text.h"
#include "study/file_access.h"
#include "study/folder_names.h"
#include "study/picture_path.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

std::string Composed(std::string_view name) {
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

// The name as compared when letter case and the way accents are typed do
// not count.
std::string Loose(std::string_view name) {
    std::string folded;
    icu::UnicodeString::fromUTF8(Composed(name)).foldCase().toUTF8String(folded);
    return folded;
}

void TrimBlanks(std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    text = first == std::string::npos
               ? ""
               : text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// "%20" and the like, as a web address writes what it cannot hold.
std::string PercentDecoded(std::string_view text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto hex = [](char c) {
            return c >= '0' && c <= '9'   ? c - '0'
                   : c >= 'a' && c <= 'f' ? c - 'a' + 10
                   : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                          : -1;
        };
        if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 &&
            hex(text[i + 2]) >= 0) {
            decoded += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

bool Unquote(std::string& path) {
    for (const auto& [open, close] : {std::pair<std::string_view, std::string_view>{"\"", "\""},
                                      {"'", "'"},
                                      {"\xE2\x80\x9C", "\xE2\x80\x9D"},
                                      {"\xE2\x80\x98", "\xE2\x80\x99"}}) {
        if (path.size() >= open.size() + close.size() && path.starts_with(open) &&
            path.ends_with(close)) {
            path = path.substr(open.size(), path.size() - open.size() - close.size());
            return true;
        }
    }
    return false;
}

std::string Write(const std::string& path) {
    return "write " + Quote("P-" + path, kMostQuotedPathCharacters);
}

bool IsWithin(const fs::path& file, const fs::path& folder) {
    const fs::path relative = file.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != "..";
}

}  // namespace

const std::vector<std::string>& PictureHints::NamesIn(const fs::path& folder) {
    const auto [place, added] = listed_.try_emplace(folder);
    if (added) {
        std::error_code error;
        for (fs::directory_iterator entry(folder.empty() ? "." : folder, error), end;
             !error && entry != end; entry.increment(error)) {
            place->second.push_back(entry->path().filename().string());
        }
    }
    return place->second;
}

std::optional<PictureHints::Found> PictureHints::FindLoosely(const fs::path& wanted) {
    Found found;
    fs::path at = wanted.root_path();
    for (const fs::path& part : wanted.relative_path()) {
        const fs::path exact = at / part;
        if (part == "." || part == ".." || AnythingIsAt(exact)) {
            at = exact;
            continue;
        }
        const std::string want = part.string();
        const std::string looseWant = Loose(want);
        const std::vector<std::string>& names = NamesIn(at);
        const auto match = std::find_if(names.begin(), names.end(), [&](const std::string& name) {
            return Loose(name) == looseWant;
        });
        if (match == names.end()) {
            return std::nullopt;
        }
        if (Composed(*match) == Composed(want)) {
            found.otherAccents = true;
        } else {
            found.otherCase = true;
            found.otherAccents =
                found.otherAccents || (Composed(*match) == *match) != (Composed(want) == want);
        }
        at /= *match;
    }
    if (!found.otherCase && !found.otherAccents) {
        return std::nullopt;
    }
    found.file = at;
    return found;
}

std::optional<PictureHints::Found> PictureHints::FindNameNearby(std::string_view name) {
    if (name.empty()) {
        return std::nullopt;
    }
    std::vector<fs::path> folders{places_.libraryFolder};
    if (places_.studyFolder) {
        folders.push_back(*places_.studyFolder);
    }
    const std::string looseName = Loose(name);
    for (const fs::path& top : folders) {
        // The folder itself, then the folders in it, where pictures are kept.
        std::vector<fs::path> within{top};
        std::error_code error;
        for (const std::string& entry : NamesIn(top)) {
            if (fs::is_directory(top / entry, error)) {
                within.push_back(top / entry);
            }
        }
        for (const fs::path& folder : within) {
            for (const std::string& entry : NamesIn(folder)) {
                if (Loose(entry) == looseName && fs::is_regular_file(folder / entry, error)) {
                    return Found{folder / entry, entry != name, false};
                }
            }
        }
    }
    return std::nullopt;
}

std::string PictureHints::Hint(std::string_view path) {
    std::vector<std::string> reasons;
    std::string fixed(path);
    if (!fixed.empty() && IsBlankByte(fixed.front())) {
        reasons.emplace_back("a blank follows \"P-\"");
    }
    TrimBlanks(fixed);
    if (Unquote(fixed)) {
        reasons.emplace_back("the path is in quotes, as \"Copy as path\" leaves it");
        TrimBlanks(fixed);
    }
    if (EqualsIgnoringCase(std::string_view(fixed).substr(0, 7), "file://")) {
        std::string rest = fixed.substr(7);
        if (EqualsIgnoringCase(std::string_view(rest).substr(0, 10), "localhost/")) {
            rest.erase(0, 9);
        }
        fixed = PercentDecoded(rest);
        reasons.emplace_back("it is a web address, not a path");
        if (fixed.size() >= 3 && fixed[0] == '/' && IsAsciiLetter(fixed[1]) && fixed[2] == ':') {
            fixed.erase(0, 1);  // file:///C:/...
        }
    }
    const bool windows = (fixed.size() >= 2 && IsAsciiLetter(fixed[0]) && fixed[1] == ':') ||
                         fixed.starts_with("\\\\");
    std::string name;
    if (windows) {
        name = fixed.substr(fixed.find_last_of("\\/") + 1);
        reasons.emplace_back("it is a Windows path, which names nothing on this computer");
    } else {
        for (const std::string_view home : {"~", "$HOME"}) {
            if (fixed == home || fixed.starts_with(std::string(home) + "/")) {
                fixed = places_.homeFolder.string() + fixed.substr(home.size());
                reasons.push_back("Larkspan does not read " + Quote(home) + " as the home folder");
                break;
            }
        }
        if (fixed.find('\\') != std::string::npos) {
            std::replace(fixed.begin(), fixed.end(), '\\', '/');
            reasons.emplace_back("folders are divided by \"/\", not \"\\\"");
        }
        name = fs::path(fixed).filename().string();
    }
    const std::string because = Joined(reasons);
    const std::string lead = reasons.empty() ? "; " : "; " + because + ": ";
    const fs::path& library = places_.libraryFolder;

    if (!windows && !fixed.empty()) {
        if (!reasons.empty() && AnythingIsAt(PictureFileFor(fixed, library))) {
            return lead + Write(fixed) + ", which names a file that is there";
        }
        const bool relative = fs::path(fixed).is_relative();
        if (const std::optional<Found> found =
                FindLoosely(relative ? library / fixed : fs::path(fixed))) {
            std::vector<std::string> more = reasons;
            if (found->otherCase) {
                more.emplace_back("letter case counts in a name");
            }
            if (found->otherAccents) {
                more.emplace_back(
                    "the accents of the name are typed otherwise than in the file's name "
                    "(composed and decomposed Unicode look the same but differ)");
            }
            const fs::path real = relative ? found->file.lexically_relative(library) : found->file;
            return "; " + Joined(more) + ": " + Write(real.string()) +
                   ", which names a file that is there";
        }
    }
    if (const std::optional<Found> found = FindNameNearby(name)) {
        if (IsWithin(found->file, library)) {
            return lead + "there is a picture of that name at " +
                   Quote(found->file.string(), kMostQuotedPathCharacters) + ": " +
                   Write(found->file.lexically_relative(library).string());
        }
        // Beside the study outside the library: a study copied into the
        // library without its pictures. Only a picture within the study's
        // own folder is worth copying there.
        const std::string written = found->file.lexically_relative(*places_.studyFolder).string();
        return lead + "there is one beside the study, at " +
               Quote(found->file.string(), kMostQuotedPathCharacters) +
               ": copy it into the library with the study" +
               (written == std::string(path) ? "" : " and " + Write(written));
    }
    if (windows) {
        return lead + "put the picture in the library's folder \"pictures\" and " +
               Write("pictures/" + name);
    }
    if (!reasons.empty()) {
        return lead + Write(fixed) + " once the picture is there";
    }
    return "";
}

}  // namespace larkspan
