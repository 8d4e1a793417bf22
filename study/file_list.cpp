// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "study/file_list.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include <unicode/bytestream.h>
#include <unicode/casemap.h>

#include "study/folder_names.h"

namespace fs = std::filesystem;

namespace {

// Full Unicode case folding, so "été" sorts next to "Été".
std::string FoldCase(const std::string& name) {
    std::string folded;
    icu::StringByteSink<std::string> sink(&folded);
    UErrorCode error = U_ZERO_ERROR;
    icu::CaseMap::utf8Fold(0, icu::StringPiece(name.data(), static_cast<int32_t>(name.size())),
                           sink, nullptr, error);
    return U_SUCCESS(error) ? folded : name;
}

}  // namespace

void RefreshFileList(FileListView& File1) {
    std::vector<std::pair<std::string, std::string>> found;  // folded key, name
    std::error_code error;
    for (fs::directory_iterator it(File1.path, error), end; !error && it != end;
         it.increment(error)) {
        std::string name = it->path().filename().string();
        std::error_code statusError;
        if (name.starts_with('.') || !MatchesPattern(name, File1.pattern) ||
            !it->is_regular_file(statusError)) {
            continue;
        }
        std::string key = FoldCase(name);
        found.emplace_back(std::move(key), std::move(name));
    }
    std::sort(found.begin(), found.end());

    File1.names.clear();
    File1.names.reserve(found.size());
    for (auto& [key, name] : found) {
        File1.names.push_back(std::move(name));
    }
    File1.listIndex = -1;
}
