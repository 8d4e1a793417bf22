// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "study/file_list.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <system_error>
#include <utility>

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "study/folder_names.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

// The locale that orders text for the user, as the C library finds it: the
// first of LC_ALL, LC_COLLATE and LANG that is set, as "de_DE.UTF-8" or
// "sv_SE@euro" become "de_DE" and "sv_SE" for ICU. "C" and "POSIX" mean none
// in particular: ICU's root order.
std::string UserCollationLocale() {
    for (const char* variable : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) {
            std::string locale(value);
            locale = locale.substr(0, locale.find_first_of(".@"));
            return locale == "C" || locale == "POSIX" ? "" : locale;
        }
    }
    return "";
}

}  // namespace

void SortStudyNames(std::vector<std::string>& names, const std::string& locale) {
    UErrorCode error = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(
        icu::Collator::createInstance(icu::Locale(locale.c_str()), error));
    if (U_SUCCESS(error)) {
        // "file2" before "file10", as people count.
        collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, error);
    }
    std::vector<std::pair<std::string, std::string>> keyed;  // sort key, name
    keyed.reserve(names.size());
    for (std::string& name : names) {
        std::string key;
        if (U_SUCCESS(error)) {
            // One pass for most names: a key rarely needs more than this.
            const icu::UnicodeString text = icu::UnicodeString::fromUTF8(name);
            key.resize(64);
            const auto fill = [&] {
                return static_cast<std::size_t>(
                    collator->getSortKey(text, reinterpret_cast<uint8_t*>(key.data()),
                                         static_cast<int32_t>(key.size())));
            };
            const std::size_t length = fill();
            if (length > key.size()) {
                key.resize(length);
                fill();
            }
            key.resize(length);
        }
        keyed.emplace_back(std::move(key), std::move(name));
    }
    // Names the collation cannot tell apart still differ in their bytes,
    // which keep their order the same from one look to the next.
    std::sort(keyed.begin(), keyed.end());
    names.clear();
    for (auto& [key, name] : keyed) {
        names.push_back(std::move(name));
    }
}

std::vector<std::string> ListFiles(const fs::path& folder, std::string_view pattern) {
    std::vector<std::string> found;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        std::error_code statusError;
        if (name.starts_with('.') || !MatchesPattern(name, pattern) ||
            !it->is_regular_file(statusError)) {
            continue;
        }
        found.push_back(std::move(name));
    }
    return found;
}

void RefreshFileList(FileListView& File1) {
    std::vector<std::string> found = ListFiles(File1.path, File1.pattern);
    SortStudyNames(found, UserCollationLocale());
    File1.names = std::move(found);
    File1.listIndex = -1;
}

}  // namespace larkspan
