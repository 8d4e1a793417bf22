// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "stepping/platform_services.h"
#include "study/line_list.h"

namespace larkspan {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr Rgb kCyan{0, 255, 255};
inline constexpr Rgb kLightCyan{192, 255, 255};
inline constexpr Rgb kDarkBlue{0, 0, 192};

// Places and sizes are in twips, 1/1440 inch: 15 twips to a pixel at 96 dpi.
inline constexpr int kPictureWidthTwips = 5800;
inline constexpr int kPictureHeightTwips = 3855;
// The picture area as the window is laid out, a little narrower than a
// picture step makes it.
inline constexpr int kImage1LaidOutWidthTwips = 5775;
inline constexpr int kLightShownLeft = 240;
inline constexpr int kLightHiddenLeft = 800;  // under Frame1 and the Start button

// What breaks the lines of the text area's text.
inline constexpr std::string_view kCrLf = "\r\n";

struct TextArea {
    std::string text;  // lines joined by kCrLf
    Rgb backColor = kCyan;
    bool visible = true;
    static constexpr Rgb kForeColor = kDarkBlue;
};

struct ImageView {
    PictureHandle picture;  // none: the view is transparent
    bool visible = true;
    int width = kImage1LaidOutWidthTwips;
    int height = kPictureHeightTwips;
};

struct Light {
    bool visible = false;
    int left = kLightShownLeft;
};

struct Timer {
    bool enabled = false;
    int intervalMs = 1000;
};

// The step interval list. It holds only its own entries, so whatever is
// chosen is always one of them.
class IntervalList {
public:
    static constexpr std::array<std::string_view, 14> kEntries = {
        "60", "45", "30", "15", "10", "9", "8", "7", "6", "5", "4", "3", "2", "1"};

    // The chosen entry's text; empty while nothing is chosen.
    std::string_view Text() const;
    // Chooses the entry with this text; text that is no entry changes nothing.
    void SetText(std::string_view text);

    int ListIndex() const { return listIndex_; }
    void SetListIndex(int index);

    // The chosen interval in seconds, 0 while nothing is chosen.
    int Seconds() const;

private:
    int listIndex_ = -1;
};

// The Speech menu's Read Aloud item.
struct ReadAloudItem {
    bool checked = false;
    bool speaking = false;  // what the last step shows is still being said
    // A screen reader runs: it reads the cards, and Read Aloud gives way.
    bool screenReader = false;
};

// The library list: names, without folder, of the files in `path` that match
// `pattern`. Reading the folder is the study layer's job (RefreshFileList).
struct FileListView {
    std::filesystem::path path;
    std::string pattern;
    std::vector<std::string> names;
    long listIndex = -1;

    // The selected name; empty while nothing is selected.
    std::string SelectedName() const;
};

// Everything the program knows while it runs, one member per control of the
// main window. The hidden fields serve the logic only; the window draws the
// visible ones after every event.
struct Form1State {
    // Hidden.
    LineList List1;
    long TxtCurrentListIndex = -1;  // the line last stepped to; -1 before the first
    std::string TxtTempHold;
    int TxtCountdown = 0;  // seconds to the next automatic step

    // Visible.
    std::string Label2 = "STUDY";
    TextArea TxtFortune;
    ImageView Image1;
    Light ImageOn;
    Light ImageOff;
    Timer Timer1;
    IntervalList Combo1;
    FileListView File1;
    ReadAloudItem ReadAloud;
};

}  // namespace larkspan
