// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "study/first_run.h"

#include <string>
#include <sys/stat.h>
#include <system_error>

#include "study/file_access.h"
#include "study/folder_names.h"
#include "study/load_study.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

bool Exists(const fs::path& path) {
    std::error_code error;
    return fs::symlink_status(path, error).type() != fs::file_type::not_found;
}

// Copies the regular files of `from` whose names match `pattern` into `to`.
// A link to a regular file is copied as the file it leads to, since a
// packager may have linked two identical samples.
void CopyMatchingFiles(const fs::path& from, const fs::path& to, std::string_view pattern) {
    std::error_code error;
    for (fs::directory_iterator it(from, error), end; !error && it != end; it.increment(error)) {
        const fs::path& entry = it->path();
        const std::string name = entry.filename().string();
        std::error_code ignored;
        if (name.front() != '.' && MatchesPattern(name, pattern) &&
            fs::is_regular_file(entry, ignored)) {
            CopyFileAtomically(entry, to / name);
        }
    }
}

}  // namespace

bool CreateLibraryFromSamples(const fs::path& programFolder, const fs::path& samplesFolder,
                              std::string_view currentSample) {
    std::error_code error;
    if (!fs::is_directory(samplesFolder, error)) {
        return false;
    }
    const fs::path library = LibraryFolder(programFolder);
    if (Exists(library)) {
        return false;
    }
    // mkdir, which fails on any existing name, is the last word on whether the
    // library is new: another copy of the program may be starting right now.
    if (::mkdir(library.c_str(), 0777) != 0) {
        return false;
    }
    if (fs::is_directory(samplesFolder / "pictures", error) &&
        ::mkdir((library / "pictures").c_str(), 0777) == 0) {
        CopyMatchingFiles(samplesFolder / "pictures", library / "pictures", "*");
    }
    CopyMatchingFiles(samplesFolder, library, kStudyPattern);

    if (const fs::path currentStudy = CurrentStudyFile(programFolder); !Exists(currentStudy)) {
        CopyFileAtomically(library / currentSample, currentStudy);
    }
    return true;
}

}  // namespace larkspan
