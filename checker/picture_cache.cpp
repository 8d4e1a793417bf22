// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "checker/picture_cache.h"

#include <sys/stat.h>

namespace larkspan {

PictureFacts PictureCache::Inspect(const std::filesystem::path& file) {
    struct stat info {};
    // What is not there, or not a file, costs nothing to look at again.
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return inspect_(file);
    }
    const Key key{info.st_dev, info.st_ino, info.st_size, info.st_mtim.tv_sec,
                  info.st_mtim.tv_nsec};
    if (const auto found = known_.find(key); found != known_.end()) {
        return found->second;
    }
    PictureFacts facts = inspect_(file);
    known_.emplace(key, facts);
    return facts;
}

}  // namespace larkspan
