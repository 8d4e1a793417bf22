// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "study/picture_path.h"

#include "study/file_access.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

fs::path InLibrary(std::string_view path, const fs::path& libraryFolder) {
    const fs::path named(path);
    return named.is_absolute() || libraryFolder.empty() ? named : libraryFolder / named;
}

}  // namespace

fs::path PictureFileFor(std::string_view path, const fs::path& libraryFolder) {
    const fs::path asWritten = InLibrary(path, libraryFolder);
    const std::size_t end = path.find_last_not_of(" \t");
    const std::string_view trimmed = path.substr(0, end == std::string_view::npos ? 0 : end + 1);
    if (trimmed.size() == path.size() || trimmed.empty() || AnythingIsAt(asWritten)) {
        return asWritten;
    }
    const fs::path withoutBlanks = InLibrary(trimmed, libraryFolder);
    return AnythingIsAt(withoutBlanks) ? withoutBlanks : asWritten;
}

}  // namespace larkspan
