// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "study/line_list.h"

#include <utility>

#include "study/encoding.h"

namespace larkspan {

namespace {

// Gives back what a vector or string grew into beyond its use, when that is
// worth a copy.
template <typename Container>
void TrimSlack(Container& container) {
    if (container.capacity() > container.size() + container.size() / 8 + 64) {
        container.shrink_to_fit();
    }
}

}  // namespace

void LineList::Clear() {
    // Not `*this = LineList{}`: a string moved from an empty one keeps the
    // room it had.
    LineList fresh;
    std::swap(*this, fresh);
}

void LineList::AddLine(std::size_t start, std::size_t length, bool foreign) {
    if (lengths_.size() % kBlockLines == 0) {
        blocks_.push_back({start, longLengths_.size()});
    }
    if (length < kLongLine) {
        lengths_.push_back(static_cast<std::uint8_t>(length));
    } else {
        lengths_.push_back(kLongLine);
        longLengths_.push_back(length);
    }
    if (foreign) {
        MarkForeign(lengths_.size() - 1);
    }
}

void LineList::AppendEmpty(std::size_t count) {
    const std::size_t from = lengths_.size();
    lengths_.resize(from + count, 0);
    // Every block that starts among them starts where they all do.
    for (std::size_t line = (from + kBlockLines - 1) / kBlockLines * kBlockLines;
         line < from + count; line += kBlockLines) {
        blocks_.push_back({text_.size(), longLengths_.size()});
    }
}

void LineList::Reserve(std::size_t lines, std::size_t bytes) {
    text_.reserve(bytes);
    lengths_.reserve(lines);
    blocks_.reserve(lines / kBlockLines + 1);
}

void LineList::AppendAll(LineList&& other) {
    if (Empty()) {
        *this = std::move(other);
        SetListIndex(-1);
        return;
    }
    std::string line;
    Place place;
    for (long i = 0; i < other.Count(); ++i) {
        place = i == 0 ? other.Locate(0) : other.After(place, i);
        line.clear();
        other.AppendAsUtf8(place, other.IsForeign(i), line);
        Append(line);
    }
}

std::size_t LineList::LengthOf(long index, std::size_t longBefore) const {
    const std::uint8_t length = lengths_[static_cast<std::size_t>(index)];
    return length == kLongLine ? longLengths_[longBefore] : length;
}

LineList::Place LineList::Locate(long index) const {
    const auto i = static_cast<std::size_t>(index);
    const Block& block = blocks_[i / kBlockLines];
    Place place{block.start, 0, block.longBefore};
    for (std::size_t j = i - i % kBlockLines; j < i; ++j) {
        place.start += LengthOf(static_cast<long>(j), place.longBefore);
        place.longBefore += lengths_[j] == kLongLine;
    }
    place.length = LengthOf(index, place.longBefore);
    return place;
}

LineList::Place LineList::After(const Place& previous, long index) const {
    Place place{previous.start + previous.length, 0,
                previous.longBefore + (lengths_[static_cast<std::size_t>(index - 1)] == kLongLine)};
    place.length = LengthOf(index, place.longBefore);
    return place;
}

bool LineList::IsForeign(long index) const {
    const auto i = static_cast<std::size_t>(index);
    return i / 64 < foreign_.size() && (foreign_[i / 64] >> (i % 64) & 1) != 0;
}

void LineList::AppendAsUtf8(const Place& place, bool foreign, std::string& out) const {
    const std::string_view bytes = std::string_view(text_).substr(place.start, place.length);
    if (!foreign) {
        out.append(bytes);
    } else if (fallback_ == Fallback::Windows1252) {
        AppendWindows1252AsUtf8(bytes, out);
    } else {
        AppendRepairedUtf8(bytes, out);
    }
}

bool LineList::StartsWith(long index, std::string_view prefix) const {
    const Place place = index == listIndex_ ? selected_ : Locate(index);
    return std::string_view(text_).substr(place.start, place.length).starts_with(prefix);
}

std::string LineList::Line(long index) const {
    const Place place = index == listIndex_ ? selected_ : Locate(index);
    std::string line;
    AppendAsUtf8(place, IsForeign(index), line);
    return line;
}

void LineList::SetListIndex(long index) {
    if (index < 0 || index >= Count()) {
        listIndex_ = -1;
        return;
    }
    // Stepping goes forward a line at a time: the next line starts where
    // the selected one ends.
    if (index != listIndex_) {
        selected_ =
            listIndex_ >= 0 && index == listIndex_ + 1 ? After(selected_, index) : Locate(index);
        listIndex_ = index;
    }
    if (IsForeign(index)) {
        selectedConverted_.clear();
        AppendAsUtf8(selected_, true, selectedConverted_);
    }
}

std::string_view LineList::Text() const {
    if (listIndex_ < 0) {
        return {};
    }
    if (IsForeign(listIndex_)) {
        return selectedConverted_;
    }
    return std::string_view(text_).substr(selected_.start, selected_.length);
}

std::size_t LineList::MemoryUsed() const {
    return text_.capacity() + lengths_.capacity() + longLengths_.capacity() * sizeof(std::size_t) +
           blocks_.capacity() * sizeof(Block) + foreign_.capacity() * sizeof(std::uint64_t) +
           selectedConverted_.capacity();
}

LineList::Builder::Builder(std::string text, Fallback fallback, std::size_t expectedLines) {
    list_.text_ = std::move(text);
    list_.fallback_ = fallback;
    list_.lengths_.reserve(expectedLines);
    list_.blocks_.reserve(expectedLines / kBlockLines + 1);
}

LineList LineList::Builder::Finish() && {
    list_.text_.resize(written_);
    TrimSlack(list_.text_);
    TrimSlack(list_.lengths_);
    TrimSlack(list_.blocks_);
    TrimSlack(list_.foreign_);
    return std::move(list_);
}

}  // namespace larkspan
