// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "checker/picture_hints.h"

#include <algorithm>
#include <system_error>

#include "checker/check_memory.h"
#include "checker/quoted_text.h"
#include "checker/suggested_line.h"
#include "checker/utf8_text.h"
#include "study/file_access.h"
#include "study/folder_names.h"
#include "study/picture_path.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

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

// The line that names `path`, checked to show it: "" when none does. A
// NUL would end the path where the system reads it.
std::string LineFor(const std::string& path) {
    if (path.find('\0') != std::string::npos) {
        return "";
    }
    return LineShowing(LineKind::Picture, path).value_or("");
}

// Whether a picture file, not a folder, is at `file`.
bool IsAFile(const fs::path& file) {
    std::error_code error;
    return file.native().find('\0') == std::string::npos && fs::is_regular_file(file, error);
}

// The last part of a web address's path, its query and fragment left out.
std::string NameInWebAddress(std::string_view address) {
    const std::size_t scheme = address.find("://");
    std::string_view rest = address.substr(scheme == std::string_view::npos ? 0 : scheme + 3);
    rest = rest.substr(0, rest.find_first_of("?#"));
    const std::size_t slash = rest.find_last_of('/');
    return slash == std::string_view::npos ? "" : PercentDecoded(rest.substr(slash + 1));
}

bool IsWithin(const fs::path& file, const fs::path& folder) {
    const fs::path relative = file.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != "..";
}

}  // namespace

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
        const std::string looseWant = LooseName(want);
        const CheckMemory::Listing& listing = memory_.ListingOf(at);
        // The first in the folder's order, whichever the hash finds first.
        std::size_t first = listing.names.size();
        const auto [from, to] = listing.byLooseName.equal_range(looseWant);
        for (auto it = from; it != to; ++it) {
            first = std::min(first, it->second);
        }
        if (first == listing.names.size()) {
            return std::nullopt;
        }
        const std::string& match = listing.names[first];
        if (ComposedName(match) == ComposedName(want)) {
            found.otherAccents = true;
        } else {
            found.otherCase = true;
            found.otherAccents = found.otherAccents ||
                                 (ComposedName(match) == match) != (ComposedName(want) == want);
        }
        at /= match;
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
    const std::string looseName = LooseName(name);
    for (const fs::path& top : folders) {
        // The folder itself, then the folders in it, where pictures are kept.
        std::vector<fs::path> within{top};
        for (const std::string& folder : memory_.FoldersIn(top)) {
            within.push_back(top / folder);
        }
        std::error_code error;
        for (const fs::path& folder : within) {
            const CheckMemory::Listing& listing = memory_.ListingOf(folder);
            std::vector<std::size_t> matches;
            const auto [from, to] = listing.byLooseName.equal_range(looseName);
            for (auto it = from; it != to; ++it) {
                matches.push_back(it->second);
            }
            std::sort(matches.begin(), matches.end());
            for (const std::size_t i : matches) {
                const std::string& entry = listing.names[i];
                if (fs::is_regular_file(folder / entry, error)) {
                    return Found{folder / entry, entry != name, false};
                }
            }
        }
    }
    return std::nullopt;
}

PictureHints::Advice PictureHints::Hint(std::string_view path) {
    if (path.find('\0') != std::string_view::npos) {
        return {};  // no file has a NUL in its name
    }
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
    const std::string_view scheme = std::string_view(fixed).substr(0, 8);
    if (EqualsIgnoringCase(scheme, "https://") ||
        EqualsIgnoringCase(scheme.substr(0, 7), "http://")) {
        // A picture on the web is no file that Larkspan can read.
        const std::string name = NameInWebAddress(fixed);
        const std::string line =
            name.empty() ? "" : LineFor(std::string(kPicturesFolder) + "/" + name);
        return {"; it is a web address: Larkspan shows only pictures on this computer" +
                    (line.empty()
                         ? std::string(": save the picture into the library and name it here")
                         : ": save the picture into the library's folder \"pictures\" and write " +
                               Quote(line, kMostQuotedPathCharacters)),
                line.empty() ? std::nullopt
                             : std::optional(FindingFix{FindingFix::What::WriteLine, line, false})};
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
    // Each line offered is first checked to name what it says it names.
    const auto write = [](const std::string& line, bool certain) {
        return std::optional(FindingFix{FindingFix::What::WriteLine, line, certain});
    };
    const auto quoted = [](const std::string& line) {
        return "write " + Quote(line, kMostQuotedPathCharacters);
    };

    if (!windows && !fixed.empty()) {
        if (const std::string line = LineFor(fixed);
            !reasons.empty() && !line.empty() && IsAFile(PictureFileFor(fixed, library))) {
            return {lead + quoted(line) + ", which names a file that is there", write(line, true)};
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
            if (const std::string line = LineFor(real.string());
                !line.empty() && IsAFile(found->file)) {
                return {"; " + Joined(more) + ": " + quoted(line) +
                            ", which names a file that is there",
                        write(line, true)};
            }
        }
    }
    if (const std::optional<Found> found = FindNameNearby(name)) {
        if (IsWithin(found->file, library)) {
            const std::string line = LineFor(found->file.lexically_relative(library).string());
            if (!line.empty()) {
                return {lead + "there is a picture of that name at " +
                            Quote(found->file.string(), kMostQuotedPathCharacters) + ": " +
                            quoted(line),
                        write(line, true)};
            }
        } else {
            // Beside the study outside the library: a study copied into the
            // library without its pictures. Only a picture within the
            // study's own folder is worth copying there.
            const std::string written =
                found->file.lexically_relative(*places_.studyFolder).string();
            const std::string line = LineFor(written);
            const bool same = written == std::string(path) || line.empty();
            return {lead + "there is one beside the study, at " +
                        Quote(found->file.string(), kMostQuotedPathCharacters) +
                        ": copy it into the library with the study" +
                        (same ? "" : " and " + quoted(line)),
                    same ? std::nullopt : write(line, false)};
        }
    }
    if (windows) {
        if (const std::string line = LineFor(std::string(kPicturesFolder) + "/" + name);
            !line.empty()) {
            return {
                lead + "put the picture in the library's folder \"pictures\" and " + quoted(line),
                write(line, false)};
        }
    }
    if (!reasons.empty()) {
        if (const std::string line = LineFor(fixed); !line.empty()) {
            return {lead + quoted(line) + " once the picture is there", write(line, false)};
        }
    }
    return {};
}

}  // namespace larkspan
