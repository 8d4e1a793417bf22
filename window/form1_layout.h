// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include "window/twips.h"

// Where every control of the main window sits, in twips within the client
// area (Command4's within Frame2), and what it says.
namespace form1_layout {

inline constexpr int kClientWidth = 8265;
inline constexpr int kClientHeight = 6870;

inline constexpr const char* kCaption = "Larkspan - Self Study Virtual Educator";

struct Control {
    TwipsRect place;
    const char* caption;
};

inline constexpr Control kCommand7{{1920, 5520, 1215, 375}, "<<"};
inline constexpr Control kFile1{{4560, 4680, 3135, 675}, ""};
inline constexpr Control kCommand3{{600, 5520, 1215, 375}, "Stop/Pause"};
inline constexpr Control kCommand2{{600, 5040, 1215, 375}, "Start"};
inline constexpr Control kCombo1{{2040, 5040, 1095, 315}, ""};
inline constexpr Control kCommand1{{600, 4560, 2535, 375}, "Step"};
inline constexpr Control kFrame2{{4320, 4320, 3495, 1695},
                                 "Studies (Double Click To Load a New Study)"};
inline constexpr Control kCommand4{{240, 1200, 3135, 375}, "Refresh"};
inline constexpr Control kFrame1{{480, 4320, 2895, 1695}, "Speed  And Control:"};
inline constexpr Control kTxtFortune{{120, 360, 7935, 3855}, ""};
inline constexpr Control kImage1{{1200, 360, 5775, 3855}, ""};
inline constexpr Control kLabel1{{720, 6240, 6975, 495}, ""};
inline constexpr Control kImageOn{{240, 5160, 150, 150}, ""};
inline constexpr Control kImageOff{{240, 5160, 150, 150}, ""};
inline constexpr Control kLabel2{{240, 0, 6975, 375}, ""};
inline constexpr Control kLabel3{
    {1440, 960, 5535, 2895},
    "The Image Requested in this study is not available. Please check the study file for the "
    "location of the picture file. You may now continue with the study"};

// Point sizes of the window's two faces.
inline constexpr double kDefaultPointSize = 8.25;
inline constexpr double kTitlePointSize = 12;
inline constexpr double kNoticePointSize = 18;
inline constexpr double kTextAreaPointSize = 14.25;

}  // namespace form1_layout
