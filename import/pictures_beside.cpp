// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "import/readers.h"
#include "study/file_access.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

// The biggest picture taken from beside a file.
constexpr std::size_t kLargestPictureBytes = std::size_t{64} << 20;

}  // namespace

MediaLookup PicturesBeside(const fs::path& folder) {
    if (folder.empty()) {
        return {};
    }
    return [folder](std::string_view name) -> std::optional<std::string> {
        std::string path(name);
        if (path.starts_with("file://")) {
            path.erase(0, 7);
        }
        if (path.find("://") != std::string::npos) {
            return std::nullopt;
        }
        const fs::path file = fs::path(path).is_absolute() ? fs::path(path) : folder / path;
        return ReadRegularFile(file, kLargestPictureBytes);
    };
}

}  // namespace larkspan
