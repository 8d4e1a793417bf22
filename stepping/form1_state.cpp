// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "stepping/form1_state.h"

#include <algorithm>
#include <charconv>

namespace larkspan {

std::string_view IntervalList::Text() const {
    return listIndex_ < 0 ? std::string_view{} : kEntries[static_cast<std::size_t>(listIndex_)];
}

void IntervalList::SetText(std::string_view text) {
    const auto* it = std::find(kEntries.begin(), kEntries.end(), text);
    if (it != kEntries.end()) {
        listIndex_ = static_cast<int>(it - kEntries.begin());
    }
}

void IntervalList::SetListIndex(int index) {
    if (index >= -1 && index < static_cast<int>(kEntries.size())) {
        listIndex_ = index;
    }
}

int IntervalList::Seconds() const {
    const std::string_view text = Text();
    int seconds = 0;
    std::from_chars(text.data(), text.data() + text.size(), seconds);
    return seconds;
}

std::string FileListView::SelectedName() const {
    if (listIndex < 0 || listIndex >= static_cast<long>(names.size())) {
        return {};
    }
    return names[static_cast<std::size_t>(listIndex)];
}

}  // namespace larkspan
