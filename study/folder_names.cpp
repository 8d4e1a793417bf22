// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "study/folder_names.h"

#include <optional>
#include <string>
#include <system_error>

#include "study/file_access.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// An entry named `name` in any case for which `accept` holds. The exact
// spelling wins; among other spellings the smallest name does, so the choice
// does not depend on the order the folder happens to list them in.
template <typename Accept>
std::optional<fs::path> FindIgnoringCase(const fs::path& folder, std::string_view name,
                                         Accept accept) {
    std::error_code error;
    if (const fs::path exact = folder / name; accept(exact)) {
        return exact;
    }
    std::optional<fs::path> found;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const fs::path& entry = it->path();
        const std::string entryName = entry.filename().string();
        if (EqualsIgnoringCase(entryName, name) && accept(entry) &&
            (!found || entryName < found->filename().string())) {
            found = entry;
        }
    }
    return found;
}

}  // namespace

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

bool MatchesPattern(std::string_view name, std::string_view pattern) {
    // Greedy match with one point to come back to: the last '*' seen.
    std::size_t n = 0;
    std::size_t p = 0;
    std::size_t starP = std::string_view::npos;
    std::size_t starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || LowerAscii(pattern[p]) == LowerAscii(name[n]))) {
            ++n;
            ++p;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

fs::path LibraryFolder(const fs::path& programFolder) {
    const auto isFolder = [](const fs::path& path) {
        std::error_code error;
        return fs::is_directory(path, error);
    };
    return FindIgnoringCase(programFolder, "QNA", isFolder).value_or(programFolder / "QNA");
}

fs::path CurrentStudyFile(const fs::path& programFolder) {
    return FindIgnoringCase(programFolder, "default.ini", AnythingIsAt)
        .value_or(programFolder / "default.ini");
}

}  // namespace larkspan
