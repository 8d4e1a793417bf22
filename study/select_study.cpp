// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "study/select_study.h"

#include <string>

#include "study/file_access.h"
#include "study/file_list.h"
#include "study/folder_names.h"
#include "study/load_study.h"

namespace larkspan {

namespace fs = std::filesystem;

void SelectStudy(Form1State& state, const fs::path& programFolder) {
    state.List1.Clear();
    if (const std::string name = state.File1.SelectedName(); !name.empty()) {
        CopyFileAtomically(LibraryFolder(programFolder) / name, CurrentStudyFile(programFolder));
    }
    state.TxtCurrentListIndex = -1;
    const std::string chosenInterval(state.Combo1.Text());
    LoadStudy(state, programFolder);
    state.Combo1.SetText(chosenInterval);
}

void RefreshStudyList(Form1State& state, const fs::path& programFolder) {
    state.File1.path = LibraryFolder(programFolder);
    state.File1.pattern = kStudyPattern;
    RefreshFileList(state.File1);
}

}  // namespace larkspan
