#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The lines of a study, in file order, with one of them selected.
//
// All lines live in one buffer with an end offset per line, so a study of a
// million lines costs two allocations rather than a million small strings.
class LineList {
public:
    LineList() = default;

    // Takes lines already joined into one buffer: line i ends at ends[i] and
    // starts where line i-1 ended. The ends must not decrease.
    LineList(std::string joined, std::vector<std::size_t> ends)
        : text_(std::move(joined)), ends_(std::move(ends)) {}

    long Count() const { return static_cast<long>(ends_.size()); }
    bool Empty() const { return ends_.empty(); }

    // Drops every line and the selection, and gives the memory back.
    void Clear();

    void Append(std::string_view line);
    void AppendAll(LineList&& other);

    std::string_view Line(long index) const;

    // -1 selects nothing; so does any index outside 0 .. Count()-1.
    void SetListIndex(long index);
    long ListIndex() const { return listIndex_; }

    // The selected line, or empty text when nothing is selected.
    std::string_view Text() const;

    // Bytes held, for whoever wants to know what a study costs.
    std::size_t MemoryUsed() const {
        return text_.capacity() + ends_.capacity() * sizeof(std::size_t);
    }

private:
    std::string text_;
    std::vector<std::size_t> ends_;
    long listIndex_ = -1;
};
