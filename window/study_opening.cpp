// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "window/study_opening.h"

#include "study/load_study.h"
#include "study/open_study.h"

namespace larkspan {

namespace fs = std::filesystem;

bool OpenNamedStudies(Form1State& state, const fs::path& programFolder, PlatformServices& platform,
                      const std::vector<std::string>& studies, const fs::path& namedFrom) {
    if (studies.empty()) {
        return false;
    }
    const fs::path named = studies.front();
    const OpenedStudy opened =
        OpenStudyFile(named.is_absolute() ? named : namedFrom / named, programFolder);
    const bool changed = opened.outcome == OpenedStudy::Outcome::Opened;
    if (changed) {
        state.List1.Clear();
        state.TxtCurrentListIndex = -1;
        const std::string chosenInterval(state.Combo1.Text());
        LoadStudy(state, programFolder);
        state.Combo1.SetText(chosenInterval);
    }
    for (const std::string& text :
         {DescribeOpenedStudy(named, opened), DescribeStudiesNotOpened(studies)}) {
        if (!text.empty()) {
            platform.ShowMessage(text, "");
        }
    }
    return changed;
}

std::string DescribeStudiesNotOpened(const std::vector<std::string>& studies) {
    if (studies.size() < 2) {
        return "";
    }
    std::string text = "Larkspan opens one study at a time, the first one named: \"" +
                       studies.front() + "\". Not opened:";
    for (std::size_t i = 1; i < studies.size(); ++i) {
        text += "\r\"" + studies[i] + "\"";
    }
    return text;
}

}  // namespace larkspan
