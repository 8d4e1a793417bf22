#include "study/line_list.h"

#include <utility>

void LineList::Clear() {
    *this = LineList{};
}

void LineList::Append(std::string_view line) {
    // Give the last line a line end of its own first: a file's last line
    // may have none, or a lone CR that the new line's first byte, an LF,
    // would turn into a CR LF.
    if (!ends_.empty() && ends_.back() == text_.size()) {
        text_.push_back('\n');
    } else if (!ends_.empty() && ends_.back() + 1 == text_.size() && text_.back() == '\r') {
        text_.back() = '\n';
    }
    text_.append(line);
    ends_.push_back(text_.size());
    // LF, never CR: a line that starts with LF must not make a CR LF with it.
    text_.push_back('\n');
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

std::size_t LineList::StartOf(long index) const {
    if (index == 0) {
        return 0;
    }
    const std::size_t end = ends_[static_cast<std::size_t>(index - 1)];
    const bool crlf = text_[end] == '\r' && end + 1 < text_.size() && text_[end + 1] == '\n';
    return end + (crlf ? 2 : 1);
}

std::string_view LineList::Line(long index) const {
    const std::size_t begin = StartOf(index);
    return std::string_view(text_).substr(begin, ends_[static_cast<std::size_t>(index)] - begin);
}

void LineList::SetListIndex(long index) {
    listIndex_ = index >= 0 && index < Count() ? index : -1;
}

std::string_view LineList::Text() const {
    return listIndex_ < 0 ? std::string_view{} : Line(listIndex_);
}
