// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "study/first_run.h"

#include <string>
#include <sys/stat.h>
#include <system_error>

#include "study/file_access.h"
#include "study/file_list.h"
#include "study/folder_names.h"
#include "study/load_study.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

// Copies the files of `from` that ListFiles gives into `to`. A link is
// copied as the file it leads to, since a packager may have linked two
// identical samples.
void CopyMatchingFiles(const fs::path& from, const fs::path& to, std::string_view pattern) {
    for (const std::string& name : ListFiles(from, pattern)) {
        CopyFileAtomically(from / name, to / name);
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
    if (AnythingIsAt(library)) {
        return false;
    }
    // mkdir, which fails on any existing name, is the last word on whether the
    // library is new: another copy of the program may be starting right now.
    if (::mkdir(library.c_str(), 0777) != 0) {
        return false;
    }
    if (fs::is_directory(samplesFolder / kPicturesFolder, error) &&
        ::mkdir((library / kPicturesFolder).c_str(), 0777) == 0) {
        CopyMatchingFiles(samplesFolder / kPicturesFolder, library / kPicturesFolder, "*");
    }
    CopyMatchingFiles(samplesFolder, library, kStudyPattern);

    if (const fs::path currentStudy = CurrentStudyFile(programFolder);
        !AnythingIsAt(currentStudy)) {
        CopyFileAtomically(library / currentSample, currentStudy);
    }
    return true;
}

}  // namespace larkspan
