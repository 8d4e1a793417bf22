#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The lines of a study, in file order, with one of them selected.
//
// The lines stay in the buffer they were read into, line ends and all, with
// the offset of each line's end beside it: a study of a million lines costs
// two allocations rather than a million small strings, and loading one moves
// no text. A line starts after the line end that follows the line before:
// CR LF, a lone CR or a lone LF.
class LineList {
public:
    LineList() = default;

    // Takes text and the offsets at which its lines end: ends[i] is where the
    // line end after line i begins (or the text's size, for a last line with
    // none). Each line end in the text is CR LF, CR or LF.
    LineList(std::string text, std::vector<std::size_t> ends)
        : text_(std::move(text)), ends_(std::move(ends)) {}

    long Count() const { return static_cast<long>(ends_.size()); }
    bool Empty() const { return ends_.empty(); }

    // Drops every line and the selection, and gives the memory back.
    void Clear();

    // Any bytes make one line, CR and LF included.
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
    std::size_t StartOf(long index) const;

    std::string text_;
    std::vector<std::size_t> ends_;
    long listIndex_ = -1;
};
