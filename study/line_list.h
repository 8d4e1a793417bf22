// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace larkspan {

// The lines of a study, in file order, with one of them selected.
//
// A study can be as big as a file may be, so its lines are held compactly:
// their bytes one after another with the line ends taken out, one byte per
// line for its length (longer lines are noted aside), and where every 64th
// line starts. A line that was not UTF-8 in its file is kept as it was read
// and converted whenever it is looked at. Whatever a file holds, its lines
// take less than twice its size: a file of nothing but line ends takes 1.3
// times, long lines of UTF-16 up to 1.6 times, anything else about its size.
//
// The bytes stay in the one buffer the file was read into, moved down over
// the line ends as they are found, rather than a string per line: for the
// benchmark's load_1m_ratio (a million strings would cost a million
// allocations) and load_1m_memory_ratio (1.03 times the file's size).
class LineList {
public:
    // How a line that is not valid UTF-8 is read, which its file decides.
    enum class Fallback {
        Windows1252,     // a file with no byte order mark: an older Windows editor
        ReplaceInvalid,  // a file marked as UTF-8: only its damaged bytes are lost
    };

    class Builder;

    LineList() = default;

    long Count() const { return static_cast<long>(lengths_.size()); }
    bool Empty() const { return lengths_.empty(); }

    // Drops every line and the selection, and gives the memory back.
    void Clear();

    // Any bytes make one line, CR and LF included; they are taken as UTF-8.
    void Append(std::string_view line);
    void AppendAll(LineList&& other);

    // The line as UTF-8.
    std::string Line(long index) const;

    // Whether the line begins with `prefix`, which must be ASCII (read the
    // same in every encoding a line can have), without copying the line.
    bool StartsWith(long index, std::string_view prefix) const;

    // -1 selects nothing; so does any index outside 0 .. Count()-1.
    void SetListIndex(long index);
    long ListIndex() const { return listIndex_; }

    // The selected line as UTF-8, or empty text when nothing is selected.
    // Valid until the selection or the list changes.
    std::string_view Text() const;

    // Bytes held, for whoever wants to know what a study costs.
    std::size_t MemoryUsed() const;

private:
    static constexpr std::size_t kBlockLines = 64;
    static constexpr std::uint8_t kLongLine = 255;  // the length is in longLengths_

    // Where a line's bytes lie, and how many long lines come before it.
    struct Place {
        std::size_t start = 0;
        std::size_t length = 0;
        std::size_t longBefore = 0;
    };
    struct Block {
        std::size_t start;
        std::size_t longBefore;
    };

    Place Locate(long index) const;
    Place After(const Place& previous, long index) const;
    std::size_t LengthOf(long index, std::size_t longBefore) const;
    bool IsForeign(long index) const;
    void AppendAsUtf8(const Place& place, bool foreign, std::string& out) const;

    // Notes a line whose bytes are already in place at `start`.
    void AddLine(std::size_t start, std::size_t length, bool foreign);

    std::string text_;
    std::vector<std::uint8_t> lengths_;
    std::vector<std::size_t> longLengths_;
    std::vector<Block> blocks_;
    std::vector<bool> foreign_;  // which lines are not UTF-8; empty when all are
    Fallback fallback_ = Fallback::Windows1252;

    long listIndex_ = -1;
    Place selected_;
    std::string selectedConverted_;  // the selected line, when it is foreign
};

// Makes a list out of text just read, in place: the reader hands over the
// buffer, then each line as it finds it, and each line's bytes are moved
// down over the line ends before it. The text is never copied.
class LineList::Builder {
public:
    // `expectedLines` is a guess that saves regrowing; any number will do.
    Builder(std::string text, Fallback fallback, std::size_t expectedLines);

    // The text as handed over; lines already taken may have been moved.
    const char* data() const { return list_.text_.data(); }
    std::size_t size() const { return list_.text_.size(); }

    // The line at [begin, end) of the text as handed over. Lines come in
    // order and do not overlap. A foreign line is not UTF-8.
    void TakeLine(std::size_t begin, std::size_t end, bool foreign);

    LineList Finish() &&;

private:
    LineList list_;
    std::size_t written_ = 0;
};

}  // namespace larkspan
