// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <QRect>

#include "lettering/title_text.h"
#include "stepping/form1_state.h"
#include "stepping/twips.h"

namespace larkspan {

// The main window's controls: what each is, the name it has had since the
// window was designed (and that the state record's members keep), where it
// sits in twips within the client area (Refresh's within the Studies frame),
// and what it says.
namespace form1_layout {

inline constexpr int kClientWidth = 8265;
inline constexpr int kClientHeight = 6870;

inline constexpr const char* kCaption = "Larkspan - Self Study Virtual Educator";

struct Control {
    const char* name;  // the widget's object name
    TwipsRect place;
    const char* caption;
};

// The legend, from back to front as the controls lie on one another.
inline constexpr Control kNoPictureNotice{
    "Label3",
    {1440, 960, 5535, 2895},
    "The Image Requested in this study is not available. Please check the study file for the "
    "location of the picture file. You may now continue with the study"};
inline constexpr Control kTitle{"Label2", {240, 0, kTitleWidthTwips, 375}, ""};
inline constexpr Control kStoppedLight{"ImageOff", {240, 5160, 150, 150}, ""};
inline constexpr Control kRunningLight{"ImageOn", {240, 5160, 150, 150}, ""};
inline constexpr Control kCreditNotice{"Label1", {720, 6240, 6975, 495}, ""};
inline constexpr Control kPicture{
    "Image1", {1200, 360, kImage1LaidOutWidthTwips, kPictureHeightTwips}, ""};
inline constexpr Control kTextArea{"TxtFortune", {120, 360, 7935, 3855}, ""};
inline constexpr Control kSpeedFrame{"Frame1", {480, 4320, 2895, 1695}, "Speed  And Control:"};
inline constexpr Control kStudiesFrame{
    "Frame2", {4320, 4320, 3495, 1695}, "Studies (Double Click To Load a New Study)"};
inline constexpr Control kRefresh{"Command4", {240, 1200, 3135, 375}, "Refresh"};
inline constexpr Control kStep{"Command1", {600, 4560, 2535, 375}, "Step"};
inline constexpr Control kSpeedList{"Combo1", {2040, 5040, 1095, 315}, ""};
inline constexpr Control kStart{"Command2", {600, 5040, 1215, 375}, "Start"};
inline constexpr Control kStopPause{"Command3", {600, 5520, 1215, 375}, "Stop/Pause"};
inline constexpr Control kLibraryList{"File1", {4560, 4680, 3135, 675}, ""};
inline constexpr Control kStepBack{"Command7", {1920, 5520, 1215, 375}, "<<"};

// Where a control of the legend lies, in logical pixels.
inline QRect PixelRect(const TwipsRect& place) {
    return {TwipsToPixels(place.left), TwipsToPixels(place.top), TwipsToPixels(place.width),
            TwipsToPixels(place.height)};
}

// Point sizes of the window's two faces.
inline constexpr double kDefaultPointSize = 8.25;
inline constexpr double kTitlePointSize = larkspan::kTitlePointSize;
inline constexpr double kNoticePointSize = 18;
inline constexpr double kTextAreaPointSize = 14.25;

}  // namespace form1_layout

}  // namespace larkspan
