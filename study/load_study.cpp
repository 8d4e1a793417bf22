// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "study/load_study.h"

#include <string>
#include <system_error>

#include "study/file_access.h"
#include "study/file_list.h"
#include "study/folder_names.h"
#include "study/move_file.h"
#include "study/study_text.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

void RunLoadSequence(Form1State& state, const fs::path& programFolder, bool readCurrentStudy) {
    const fs::path library = LibraryFolder(programFolder);
    std::error_code ignored;
    fs::create_directory(library, ignored);

    const fs::path currentStudy = CurrentStudyFile(programFolder);
    TouchFile(currentStudy);
    if (readCurrentStudy) {
        LineList read = ReadStudyFile(currentStudy);
        if (!read.Empty()) {
            state.Label2 = read.Line(0);
            state.TxtFortune.text = state.Label2;
        }
        state.List1.AppendAll(std::move(read));
    }

    // Study files dropped beside the program belong in the library. A library
    // file of the same name is replaced; a move that fails leaves the file
    // where it was, to be tried again at the next load.
    state.File1.path = programFolder;
    state.File1.pattern = kStudyPattern;
    RefreshFileList(state.File1);
    for (long i = 0; i < static_cast<long>(state.File1.names.size()); ++i) {
        state.File1.listIndex = i;
        const std::string name = state.File1.SelectedName();
        MoveFileSafely(programFolder / name, library / name);
    }

    state.Combo1.SetText(kDefaultInterval);

    state.File1.path = library;
    state.File1.pattern = kStudyPattern;
    RefreshFileList(state.File1);
}

}  // namespace

void LoadStudy(Form1State& state, const fs::path& programFolder) {
    RunLoadSequence(state, programFolder, true);
}

void LoadStudyWithoutReadingIt(Form1State& state, const fs::path& programFolder) {
    RunLoadSequence(state, programFolder, false);
}

void RemoveLeftoversOfEarlierRuns(const fs::path& programFolder) {
    const fs::path library = LibraryFolder(programFolder);
    RemoveLeftoverTemporaryFiles(programFolder);
    RemoveLeftoverTemporaryFiles(library);
    RemoveLeftoverTemporaryFiles(library / kPicturesFolder);
}

}  // namespace larkspan
