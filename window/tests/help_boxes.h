// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <string_view>
#include <vector>

#include <QStringList>

namespace larkspan {

// An item of the Help menu, by its object name, and the titles of the boxes
// it shows, in turn.
struct HelpItemBoxes {
    const char* name;
    QStringList titles;
};

inline std::vector<HelpItemBoxes> HelpMenuBoxes() {
    return {{"Basic", {"HELP:"}},
            {"RollingYourOwn", {"ROLLING YOUR OWN STUDY FILES:", "SAMPLE STUDY FILE:"}},
            {"AboutUsingPictures", {"ABOUT USING PICTURES:"}},
            {"About", {"Larkspan"}}};
}

// The titles of the boxes that the Help item `name` shows.
inline QStringList HelpBoxTitles(std::string_view name) {
    for (const HelpItemBoxes& item : HelpMenuBoxes()) {
        if (item.name == name) {
            return item.titles;
        }
    }
    return {};
}

}  // namespace larkspan
