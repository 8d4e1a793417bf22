#include "study/line_list.h"

#include <utility>

void LineList::Clear() {
    *this = LineList{};
}

void LineList::Append(std::string_view line) {
    text_.append(line);
    ends_.push_back(text_.size());
}

void LineList::AppendAll(LineList&& other) {
    if (ends_.empty()) {
        *this = std::move(other);
        listIndex_ = -1;
        return;
    }
    for (long i = 0; i < other.Count(); ++i) {
        Append(other.Line(i));
    }
}

std::string_view LineList::Line(long index) const {
    const auto i = static_cast<std::size_t>(index);
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(text_).substr(begin, ends_[i] - begin);
}

void LineList::SetListIndex(long index) {
    listIndex_ = index >= 0 && index < Count() ? index : -1;
}

std::string_view LineList::Text() const {
    return listIndex_ < 0 ? std::string_view{} : Line(listIndex_);
}
