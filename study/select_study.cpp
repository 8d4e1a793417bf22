// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "study/select_study.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <system_error>

#include "study/file_access.h"
#include "study/file_list.h"
#include "study/folder_names.h"
#include "study/load_study.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

// The place of `name` in File1's list; -1 when it is not listed.
long RowOf(const FileListView& list, const std::string& name) {
    if (name.empty()) {
        return -1;
    }
    const auto it = std::find(list.names.begin(), list.names.end(), name);
    return it == list.names.end() ? -1 : static_cast<long>(it - list.names.begin());
}

// Whether the two files hold the same bytes, read a block at a time so that
// the first difference ends the reading; `size` is the first one's.
bool SameBytes(const fs::path& one, const fs::path& other, std::uintmax_t size) {
    std::error_code error;
    if (fs::file_size(other, error) != size || error) {
        return false;
    }
    std::ifstream first(one, std::ios::binary);
    std::ifstream second(other, std::ios::binary);
    std::array<char, 64 * 1024> a;
    std::array<char, 64 * 1024> b;
    while (first && second) {
        first.read(a.data(), a.size());
        second.read(b.data(), b.size());
        if (first.gcount() != second.gcount() ||
            !std::equal(a.begin(), a.begin() + first.gcount(), b.begin())) {
            return false;
        }
    }
    return first.eof() && second.eof();
}

}  // namespace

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
    // The load lists the library afresh: the study the window now stands
    // for is selected again, where a screen reader finds it.
    if (copied == CopyOutcome::Failed) {
        SelectLoadedStudy(state, programFolder);
    } else {
        state.File1.listIndex = RowOf(state.File1, name);
    }
    state.Combo1.SetText(chosenInterval);
    if (copied == CopyOutcome::Failed && !name.empty()) {
        platform.ShowMessage(StudyNotLoadedText(name), kStudyNotLoadedTitle);
    }
}

void SelectLoadedStudy(Form1State& state, const fs::path& programFolder) {
    // Compared rather than remembered: nothing more is kept on disk, a
    // library file edited since is not taken for the study, and the sample
    // that the first start makes current, or a library study opened by its
    // name, is found as well as one chosen from the list. Only files of the
    // same size are read, and only up to their first difference.
    state.File1.listIndex = -1;
    const fs::path current = CurrentStudyFile(programFolder);
    std::error_code error;
    const std::uintmax_t size = fs::file_size(current, error);
    if (error) {
        return;
    }
    for (std::size_t row = 0; row < state.File1.names.size(); ++row) {
        if (SameBytes(current, state.File1.path / state.File1.names[row], size)) {
            state.File1.listIndex = static_cast<long>(row);
            return;
        }
    }
}

void RefreshStudyList(Form1State& state, const fs::path& programFolder) {
    const std::string selected = state.File1.SelectedName();
    state.File1.path = LibraryFolder(programFolder);
    state.File1.pattern = kStudyPattern;
    RefreshFileList(state.File1);
    state.File1.listIndex = RowOf(state.File1, selected);
}

}  // namespace larkspan
