// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "study/select_study.h"

#include "study/file_access.h"
#include "study/file_list.h"
#include "study/folder_names.h"
#include "study/load_study.h"

namespace larkspan {

namespace fs = std::filesystem;

std::string StudyNotLoadedText(std::string_view name) {
    std::string text = "The study ";
    text.append(name).append(" could not be loaded. The current study stays as it was.");
    return text;
}

void SelectStudy(Form1State& state, const fs::path& programFolder, PlatformServices& platform) {
    state.List1.Clear();
    const std::string name = state.File1.SelectedName();
    const CopyOutcome copied = name.empty()
                                   ? CopyOutcome::Failed
                                   : CopyFileWithOutcome(LibraryFolder(programFolder) / name,
                                                         CurrentStudyFile(programFolder));
    state.TxtCurrentListIndex = -1;
    const std::string chosenInterval(state.Combo1.Text());
    // A study too big to read is one the load could not have read either:
    // the program goes on as with such a current study, and the previous
    // one is kept on disk.
    if (copied == CopyOutcome::TooBig) {
        LoadStudyWithoutReadingIt(state, programFolder);
    } else {
        LoadStudy(state, programFolder);
    }
    state.Combo1.SetText(chosenInterval);
    if (copied == CopyOutcome::Failed && !name.empty()) {
        platform.ShowMessage(StudyNotLoadedText(name), kStudyNotLoadedTitle);
    }
}

void RefreshStudyList(Form1State& state, const fs::path& programFolder) {
    state.File1.path = LibraryFolder(programFolder);
    state.File1.pattern = kStudyPattern;
    RefreshFileList(state.File1);
}

}  // namespace larkspan
