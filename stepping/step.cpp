// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "stepping/step.h"

#include "stepping/display_text.h"
#include "stepping/look_ahead.h"
#include "study/line_kind.h"
#include "study/picture_path.h"

namespace larkspan {

namespace {

constexpr std::string_view kRule = "-----------";

// Written into the text area's own string, which keeps its capacity from
// step to step: a step allocates nothing once the cards have been seen.
void ShowCard(Form1State& state, std::string_view heading, Rgb backColor) {
    std::string& text = state.TxtFortune.text;
    text.assign(heading).append(kCrLf).append(kRule).append(kCrLf);
    AppendUpperCase(state.TxtTempHold, text);
    state.TxtFortune.backColor = backColor;
    state.TxtFortune.visible = true;
    state.Image1.visible = false;
}

void ShowPicture(Form1State& state, PlatformServices& platform) {
    state.TxtFortune.visible = false;
    state.Image1.height = kPictureHeightTwips;
    state.Image1.width = kPictureWidthTwips;
    // A picture that cannot be loaded keeps the one shown before; with none
    // at all the view is transparent and the not-available notice shows.
    // A relative path is taken from the library, the folder File1 lists.
    const std::string file = PictureFileFor(state.TxtTempHold, state.File1.path).string();
    if (PictureHandle picture = platform.LoadPictureFile(file)) {
        state.Image1.picture = std::move(picture);
    }
    state.Image1.visible = true;
}

}  // namespace

bool ReportWhenStudyHasNoLines(const Form1State& state, PlatformServices& platform) {
    if (!state.List1.Empty()) {
        return false;
    }
    platform.ShowMessage(kNoQuestionsText, kNoQuestionsTitle);
    return true;
}

void StepForward(Form1State& state, PlatformServices& platform) {
    if (ReportWhenStudyHasNoLines(state, platform)) {
        return;
    }
    ++state.TxtCurrentListIndex;
    if (state.TxtCurrentListIndex > state.List1.Count() - 1) {
        state.List1.SetListIndex(0);
        state.TxtCurrentListIndex = -1;
        state.TxtFortune.text = state.Label2;
        state.TxtFortune.text.append(kCrLf).append(kCrLf).append(kEndNotice).append(kCrLf);
        return;
    }

    // After a step back from the title line the cursor is -1: nothing is
    // selected and the empty text shows nothing new.
    state.List1.SetListIndex(state.TxtCurrentListIndex);
    const std::string_view line = state.List1.Text();
    state.TxtTempHold.assign(line);
    RemovePrefixesInPlace(state.TxtTempHold);

    switch (ClassifyLine(line)) {
        case LineKind::Question:
            ShowCard(state, "QUESTION:", kLightCyan);
            break;
        case LineKind::Answer:
            ShowCard(state, "ANSWER:", kCyan);
            break;
        case LineKind::Picture:
            ShowPicture(state, platform);
            break;
        case LineKind::Other:
            break;
    }
}

void StepBack(Form1State& state, PlatformServices& platform) {
    if (state.TxtCurrentListIndex <= -1) {
        platform.Beep();
        return;
    }
    state.TxtCurrentListIndex -= 2;
    StepForward(state, platform);
}

void ShowPictureThatArrived(Form1State& state, PictureHandle picture) {
    if (picture && ShownPictureFile(state) == picture->File()) {
        state.Image1.picture = std::move(picture);
    }
}

}  // namespace larkspan
