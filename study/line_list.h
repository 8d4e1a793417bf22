// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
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

    // Appends `count` empty lines, at once.
    void AppendEmpty(std::size_t count);

    // Room for so many lines of so many bytes in all, to be appended.
    void Reserve(std::size_t lines, std::size_t bytes);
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

    void MarkForeign(std::size_t line) {
        // A word of 64 lines at a time, not a bit: a study in Windows-1252
        // has a million lines that are not UTF-8.
        if (foreign_.size() <= line / 64) {
            foreign_.resize(line / 64 + 1);
        }
        foreign_[line / 64] |= std::uint64_t{1} << (line % 64);
    }

    std::string text_;
    std::vector<std::uint8_t> lengths_;
    std::vector<std::size_t> longLengths_;
    std::vector<Block> blocks_;
    // Which lines are not UTF-8, a bit for each, 64 to a word; empty when all
    // are, and no longer than the last such line needs.
    std::vector<std::uint64_t> foreign_;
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

// These two are here rather than in line_list.cpp, so that the readers'
// loops, which take a million lines of a big study one at a time, need no
// call for most: for the benchmarks' load_1m_ratio and check_1m ratios.
[[gnu::always_inline]] inline void LineList::Append(std::string_view line) {
    const std::size_t start = text_.size();
    text_.append(line);
    if (line.size() < kLongLine && lengths_.size() % kBlockLines != 0) {
        lengths_.push_back(static_cast<std::uint8_t>(line.size()));
    } else {
        AddLine(start, line.size(), false);
    }
}

[[gnu::always_inline]] inline void LineList::Builder::TakeLine(std::size_t begin, std::size_t end,
                                                               bool foreign) {
    const std::size_t length = end - begin;
    if (begin != written_) {
        std::memmove(list_.text_.data() + written_, list_.text_.data() + begin, length);
    }
    if (length < kLongLine && list_.lengths_.size() % kBlockLines != 0) {
        list_.lengths_.push_back(static_cast<std::uint8_t>(length));
        if (foreign) {
            list_.MarkForeign(list_.lengths_.size() - 1);
        }
    } else {
        list_.AddLine(written_, length, foreign);
    }
    written_ += length;
}

}  // namespace larkspan
