// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "checker/eight_bit_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>
#include <utility>

#include "checker/character_set.h"
#include "checker/eight_bit_bytes.h"
#include "study/encoding.h"

namespace larkspan {

using namespace eight_bit_detail;

// Reads a study of 8-bit text in one pass, as DecodeStudyLines reads it,
// and learns on the way which characters it holds, which lines are not
// UTF-8, which end in CR CR LF, and which cards the check need not read
// again.
//
// Fast rather than plain, for the benchmarks' check_1m ratios (the checker
// on a million lines of ASCII, accented UTF-8 and Windows-1252, against
// `wc -l`). Read a part at a time into a buffer that is reused, the study
// costs what `wc` pays to read it, not what a fresh buffer of its size
// costs the kernel to clear and fill, and the bytes are looked at while
// the processor's cache still holds them. Sixty-four bytes at a time, the
// scanner finds the bytes that need a look: control characters, line ends
// among them, bytes that are not ASCII, and hyphens but those two after a
// control character, such as the one of a line's own marker. Where the
// bytes that are not ASCII are all characters of two bytes or bytes alone,
// as in accented text in UTF-8 or in Windows-1252, they are noted there and
// then, and told to their lines by the same bits; everything else is passed
// over, and the bytes of a character read at its first byte, or the LF of a
// CR LF, are not looked at again. Before, the reader's own pass, a test of
// the whole text as UTF-8, a look at its characters, a search for CR CR
// and a look at each card's text took five passes over the bytes in a
// buffer the size of the study; this takes one, keeps only the lines that
// the check reads, and the check reads again only those. The checker's
// fuzzer holds the lines it gives to DecodeStudyLines', its characters to
// those of the lines, its CR CR LF blanks to a plain count, what it reads
// in small parts to what it reads in one, and the check of its quiet cards
// to the check of every card, on every input.
class EightBitReader::Scanner {
public:
    Scanner(KeptLines kept, std::uint64_t expectedBytes, BoxTest showsAsBox, std::size_t partBytes,
            bool widestVectors)
        : kept_(kept),
          widestVectors_(widestVectors),
          expectedBytes_(expectedBytes),
          showsAsBox_(std::move(showsAsBox)),
          partBytes_(std::max<std::size_t>(partBytes, 1)),
          capacity_(partBytes_ + kLookAhead + 64),
          buffer_(new unsigned char[capacity_ + kLookAhead]),
          seen_((0x110000 + 63) / 64) {}

    std::span<char> Room() {
        if (capacity_ - end_ < partBytes_) {
            MakeRoom();
        }
        return {reinterpret_cast<char*>(buffer_.get()) + end_,
                std::min(capacity_ - end_, partBytes_)};
    }

    void Took(std::size_t bytes) {
        end_ += bytes;
        Scan(false);
    }

    EightBitRead Finish() {
        Scan(true);
        if (lineStart_ < end_) {
            EndLine(end_);  // a last line without a line end
        }
        lines_.AppendEmpty(passedOver_);
        Survey();
        read_.lines = std::move(lines_);
        return std::move(read_);
    }

private:
    // The most bytes a look at one byte reads after it: a character of
    // four bytes, or the LF after a CR.
    static constexpr std::size_t kLookAhead = 3;

    // Only the line not yet ended is kept: what comes before it makes way.
    void MakeRoom() {
        const std::size_t done = lineStart_;
        if (done > 0) {
            std::memmove(buffer_.get(), buffer_.get() + done, end_ - done);
            end_ -= done;
            lineStart_ -= done;
            scanned_ -= done;
        }
        if (capacity_ - end_ < partBytes_) {
            // A line longer than a part.
            capacity_ = std::max(capacity_ * 2, end_ + partBytes_);
            std::unique_ptr<unsigned char[]> bigger(new unsigned char[capacity_ + kLookAhead]);
            std::memcpy(bigger.get(), buffer_.get(), end_);
            buffer_ = std::move(bigger);
        }
    }

    // Looks at the bytes taken so far: all of them at the end, and
    // otherwise all but the last few, which a look at a byte before them
    // may need to read after it.
    void Scan(bool atEnd) {
        if (!started_) {
            if (end_ < 3 && !atEnd) {
                return;
            }
            Start();
        }
        data_ = buffer_.get();
        size_ = end_;
        if (atEnd) {
            // Whatever a look at the last bytes reads after them is no byte
            // it looks for.
            std::memset(buffer_.get() + end_, 0, kLookAhead);
        }
        const std::size_t limit = atEnd ? end_ : end_ > kLookAhead ? end_ - kLookAhead : 0;
        std::size_t i = scanned_;
#ifdef LARKSPAN_AVX2
        if (widestVectors_ && __builtin_cpu_supports("avx2")) {
            i = ScanBlocksAvx2(i, limit);
        } else
#endif
        {
            i = ScanBlocksSse2(i, limit);
        }
        while (i < limit) {
            const unsigned char byte = data_[i];
            i = byte < 0x20 || byte >= 0x7F || byte == '-' ? At(i) : i + 1;
        }
        scanned_ = i;
    }

    // Looks at the bytes from `i`, 64 at a time, up to `limit`; gives where
    // the bytes left to look at start.
    template <BlockBits (*BitsOf)(const unsigned char*)>
    [[gnu::always_inline]] std::size_t ScanBlocks(std::size_t i, std::size_t limit) {
        std::size_t resume = i;  // where the next byte to look at can be
        // Bits 62 and 63: the two bytes before the block are control
        // characters. Not known of the first block: none is taken to be.
        std::uint64_t controlsBefore = 0;
        for (; i + 64 <= limit; i += 64) {
            const BlockBits bits = BitsOf(data_ + i);
            // A hyphen two after a line end is no marker within a line; two
            // after any other control character it is in a line that the
            // check reads anyway.
            const std::uint64_t controls = bits.odd & ~bits.high;
            const std::uint64_t afterControl = controls << 2 | controlsBefore >> 62;
            controlsBefore = controls;
            const std::uint64_t unread = resume > i ? ~std::uint64_t{0} << (resume - i) : ~0ULL;
            std::uint64_t found = (bits.odd | (bits.hyphens & ~afterControl)) & unread;
            if ((bits.high & unread) == 0) {
                while (found != 0) {
                    resume = At(i + static_cast<std::size_t>(std::countr_zero(found)));
                    const std::size_t done = resume - i;
                    found = done >= 64 ? 0 : found & (~std::uint64_t{0} << done);
                }
                continue;
            }
            Plain plain = ReadPlainly(i, bits.high & unread);
            found = (found & ~bits.high) | plain.rest;
            while (found != 0) {
                const int j = std::countr_zero(found);
                // What was read at once before the byte, and after the line
                // ends before it, is of the line it is in.
                plain.TellLine(std::uint64_t{1} << j, lineHolds_);
                resume = At(i + static_cast<std::size_t>(j));
                const std::size_t done = resume - i;
                found = done >= 64 ? 0 : found & (~std::uint64_t{0} << done);
            }
            plain.TellLine(0, lineHolds_);
        }
        return std::max(i, resume);
    }

    std::size_t ScanBlocksSse2(std::size_t i, std::size_t limit) {
#ifdef __SSE2__
        return ScanBlocks<BitsOfBlock>(i, limit);
#else
        (void)limit;
        return i;  // all looked at a byte at a time
#endif
    }

#ifdef LARKSPAN_AVX2
    [[gnu::target("avx2")]] std::size_t ScanBlocksAvx2(std::size_t i, std::size_t limit) {
        return ScanBlocks<BitsOfBlockAvx2>(i, limit);
    }
#endif

    void Start() {
        started_ = true;
        marked_ = end_ >= 3 && std::memcmp(buffer_.get(), "\xEF\xBB\xBF", 3) == 0;
        loudAsWindows_ = marked_ ? kForeign : kLoudAsWindows;
        lineStart_ = scanned_ = marked_ ? 3 : 0;
        // A guess at how many lines there are from the first part, which
        // saves most of the regrowing.
        const std::size_t sample = std::min<std::size_t>(end_, 64 << 10);
        const auto ends = static_cast<std::size_t>(
            std::count_if(buffer_.get(), buffer_.get() + sample,
                          [](unsigned char c) { return c == '\n' || c == '\r'; }));
        const auto expected = static_cast<std::size_t>(
            std::min<std::uint64_t>(expectedBytes_, std::uint64_t{1} << 40));
        const std::size_t lines = sample == 0 ? 0 : expected / sample * ends + ends + 16;
        read_.cards.reserve(lines);
        lines_.Reserve(lines, kept_ == KeptLines::All ? expected : 0);
    }

    // What a character of two bytes tells of its line: read once of each
    // character, the first time it is seen.
    unsigned PairHolds(unsigned char lead, unsigned char next) {
        const std::size_t c = std::size_t(lead & 0x1F) << 6 | (next & 0x3F);
        const std::uint16_t holds = pairHolds_[c];
        if (holds != 0) {
            return holds;
        }
        const unsigned found =
            CharacterHolds(char32_t(c)) | (c >= 0xC2 && c <= 0xF4 ? kTwiceFirst : 0);
        pairHolds_[c] = std::uint16_t(found);
        plainness_[std::size_t(lead - 0x80) << 8 | next] =
            (found & ~kTwiceFirst) != kPlainCharacter ? Plainness::Unknown
            : (found & kTwiceFirst) != 0              ? Plainness::CharacterUnlessTwice
                                                      : Plainness::Character;
        return found;
    }

    // What a character of UTF-8 but ASCII tells of its line, noted among
    // the study's characters.
    [[gnu::noinline]] unsigned CharacterHolds(char32_t c) {
        Note(c);
        // The check looks closely at text whose UTF-8 holds a byte 0xC2 or
        // 0xEF, for C1 and U+FFFD: U+0080 to U+00BF start with the one,
        // U+F000 to U+FFFF with the other.
        const bool trouble = c < 0xC0 || (c >= 0xF000 && c <= 0xFFFF);
        return kNotAscii | kCharacters | (trouble ? kUtf8Trouble : 0) |
               (showsAsBox_ && showsAsBox_(c) ? kBox : 0);
    }

    // What a byte from 0x80 alone tells of its line, as a character of
    // Windows-1252: read once of each byte, the first time it is seen.
    unsigned AloneHolds(unsigned char byte) {
        std::uint16_t& holds = aloneHolds_[byte - 0x80];
        if (holds == 0) {
            highBytes_[byte - 0x80] = true;
            holds = std::uint16_t(
                kNotAscii | kForeign | (IsWindowsTrouble(byte) ? kWindowsTrouble : 0) |
                (byte >= 0xC2 && byte <= 0xF4 ? kTwiceAloneFirst : 0) |
                (showsAsBox_ && showsAsBox_(Windows1252Character(byte)) ? kBox : 0));
            if ((holds & ~kTwiceAloneFirst) == kPlainAlone) {
                // Before any byte but a second byte of UTF-8: before one from
                // 0x80, one that may be text encoded twice is not plain.
                for (unsigned after = 0; after < 0x100; ++after) {
                    if ((after & 0xC0) != 0x80 &&
                        ((holds & kTwiceAloneFirst) == 0 || after < 0x80)) {
                        plainness_[std::size_t(byte - 0x80) << 8 | after] = Plainness::Alone;
                    }
                }
            }
        }
        return holds;
    }

    void Note(char32_t c) {
        seen_[c >> 6] |= std::uint64_t{1} << (c & 63);
    }

    // The bytes that are not ASCII in a block, each a bit: those read at
    // once, characters of two bytes and bytes alone that tell their line
    // no more than that it holds them, and the rest, to be looked at one
    // at a time with the line ends.
    struct Plain {
        std::uint64_t characters = 0;  // the first byte of each
        std::uint64_t alone = 0;
        std::uint64_t rest = 0;

        // Tells a line what the bytes before the bit `end` hold, those
        // of the line before told: the line that the rest of the block is
        // in for no bit.
        void TellLine(std::uint64_t end, unsigned& holds) {
            const std::uint64_t before = end - 1;
            holds |= ((characters & before) != 0 ? kPlainCharacter : 0) |
                     ((alone & before) != 0 ? kPlainAlone : 0);
            characters &= ~before;
            alone &= ~before;
        }
    };

    // Reads the bytes `high` of the block at `i`, all from 0x80, up to the
    // first that is no plain character of two bytes or byte alone, or one
    // not seen before; that one and those after it are the rest.
    Plain ReadPlainly(std::size_t i, std::uint64_t high) const {
        Plain plain;
        const unsigned char* const block = data_ + i;
        // The last byte of the block is looked at on its own: a character
        // there ends in the next block.
        const std::uint64_t last = high & std::uint64_t{1} << 63;
        high ^= last;
        while (high != 0) {
            const int j = std::countr_zero(high);
            const std::uint64_t bit = std::uint64_t{1} << j;
            const Plainness plainness =
                plainness_[std::size_t(block[j] - 0x80) << 8 | block[j + 1]];
            if (plainness == Plainness::Alone) {
                plain.alone |= bit;
                high ^= bit;
            } else if (plainness == Plainness::Character ||
                       (plainness == Plainness::CharacterUnlessTwice && block[j + 2] < 0xC2)) {
                plain.characters |= bit;
                high &= ~(bit * 3);
            } else {
                break;
            }
        }
        // Unless it is the second byte of the character before.
        plain.rest = high | (last & ~(plain.characters << 1));
        return plain;
    }

    // What a byte from 0x80, read with the byte after it, tells its line,
    // where that is no more than that it holds it, which ReadPlainly asks.
    enum class Plainness : std::uint8_t {
        Unknown,  // not seen yet, or not so
        Alone,    // a byte alone: the one after is no second byte of UTF-8
        Character,
        // ... unless the byte after the character makes it text that may
        // be encoded twice
        CharacterUnlessTwice,
    };

    // A byte at `at` that needs a look; gives where the next such can be.
    // Line ends, letters of two bytes and bytes alone are nearly all of
    // them, and are read here; inlined into the loops, which call it for
    // every line and every accent.
    [[gnu::always_inline]] std::size_t At(std::size_t at) {
        const unsigned char byte = data_[at];
        if (byte == '\r' || byte == '\n') {
            return EndAt(at, byte == '\r');
        }
        if (byte >= 0x80) {
            const unsigned char after = data_[at + 1];
            if ((after & 0xC0) != 0x80) {
                // No character of UTF-8 starts here, which would need a
                // byte from 0x80 to 0xBF after it: its line is read as
                // Windows-1252, and it is a character of that.
                const unsigned holds = AloneHolds(byte);
                lineHolds_ |=
                    holds | ((holds & kTwiceAloneFirst) != 0 && after >= 0x80 ? kTwiceAlone : 0);
                return at + 1;
            }
            if (byte >= 0xC2 && byte <= 0xDF) {
                const unsigned holds = PairHolds(byte, after);
                lineHolds_ |=
                    holds | ((holds & kTwiceFirst) != 0 && data_[at + 2] >= 0xC2 ? kTwice : 0);
                return at + 2;
            }
        }
        return OtherAt(at);
    }

    [[gnu::noinline]] std::size_t OtherAt(std::size_t at) {
        const unsigned char byte = data_[at];
        if (byte >= 0x80) {
            return NotAsciiAt(at);
        }
        if (byte == '-') {
            // A marker within the line, which the display removes.
            if (at >= lineStart_ + 3 && IsMarkerLetter(data_[at - 1])) {
                lineHolds_ |= kMarker;
            }
            return at + 1;
        }
        // Any other control character, DEL or a tab. A tab is no trouble,
        // but the hyphens after it were not all looked at.
        lineHolds_ |= kControl;
        return at + 1;
    }

    // A CR, an LF or a CR LF at `at` ends a line; gives where the next
    // starts.
    [[gnu::always_inline]] std::size_t EndAt(std::size_t at, bool cr) {
        const bool crLf = cr && data_[at + 1] == '\n';
        if (crLf && endedInCr_ && lineStart_ == at) {
            // CR CR LF: the CR before ended a line, and the CR LF ends an
            // empty one.
            read_.blankFromDoubledEnds.push_back(line_);
        }
        endedInCr_ = cr && !crLf;
        EndLine(at);
        lineStart_ = at + 1 + crLf;
        return lineStart_;
    }

    std::size_t NotAsciiAt(std::size_t at) {
        const unsigned char byte = data_[at];
        const std::size_t length = SequenceAt(data_ + at, data_ + size_);
        if (length == 0) {
            const unsigned holds = AloneHolds(byte);
            lineHolds_ |=
                holds |
                ((holds & kTwiceAloneFirst) != 0 && data_[at + 1] >= 0x80 ? kTwiceAlone : 0);
            return at + 1;
        }
        // Not of two bytes, which At reads.
        lineHolds_ |= CharacterHolds(CodePointOf(data_ + at, length));
        return at + length;
    }

    // What DecodedOnceMore looks for first, in a line read as Windows-1252,
    // at a byte alone: see kTwiceAloneFirst.
    static bool MayBeTwiceAlone(unsigned char byte, unsigned char after) {
        return byte >= 0xC2 && byte <= 0xF4 && after >= 0x80;
    }

    [[gnu::always_inline]] void EndLine(std::size_t end) {
        const unsigned char* const line = data_ + lineStart_;
        const std::size_t length = end - lineStart_;
        const bool foreign = (lineHolds_ & kForeign) != 0;
        if (foreign) {
            anyForeign_ = anyForeign_ || !marked_;
            if ((lineHolds_ & kCharacters) != 0 || (!marked_ && sampled_ < kCodePageSampleBytes)) {
                ForeignLine(line, length);
            }
        }
        const CardNote note = NoteOfCard(line, length);
        read_.cards.push_back(note);
        if (note != CardNote::None && kept_ == KeptLines::ForTheCheck && line_ > 0) {
            ++passedOver_;  // kept empty, the check passing over it
        } else {
            Keep(line, length, foreign);
        }
        lineHolds_ = 0;
        ++line_;
    }

    void Keep(const unsigned char* line, std::size_t length, bool foreign) {
        if (passedOver_ > 0) {
            lines_.AppendEmpty(passedOver_);
            passedOver_ = 0;
        }
        if (!foreign) {
            lines_.Append({reinterpret_cast<const char*>(line), length});
            return;
        }
        converted_.clear();
        const std::string_view bytes(reinterpret_cast<const char*>(line), length);
        if (marked_) {
            AppendRepairedUtf8(bytes, converted_);
        } else {
            AppendWindows1252AsUtf8(bytes, converted_);
        }
        lines_.Append(converted_);
    }

    [[gnu::noinline]] void ForeignLine(const unsigned char* line, std::size_t length) {
        if ((lineHolds_ & kCharacters) != 0) {
            // Read as Windows-1252 after all, the bytes of its characters of
            // UTF-8 are each a character: seldom, and only then looked at.
            for (std::size_t k = 0; k < length; ++k) {
                if (line[k] >= 0x80) {
                    const unsigned char after = k + 1 < length ? line[k + 1] : 0;
                    lineHolds_ |=
                        AloneHolds(line[k]) | (MayBeTwiceAlone(line[k], after) ? kTwiceAlone : 0);
                }
            }
        }
        if (!marked_ && sampled_ < kCodePageSampleBytes) {
            sample_.push_back(
                {std::string(reinterpret_cast<const char*>(line), length), line_ + 1});
            sampled_ += length;
        }
    }

    // Whether the line is a card whose check finds nothing, by what was
    // seen of its bytes. Its marker and any blanks are ASCII, read the same
    // however the line is read.
    CardNote NoteOfCard(const unsigned char* line, std::size_t length) const {
        // "Q-" or "A-": 'Q' and 'A' differ only in 0x10.
        if ((line[0] | 0x10) != 'Q' || line[1] != '-' || length < 3 || length > kLongestQuietCard ||
            (lineHolds_ & ((lineHolds_ & kForeign) == 0 ? kLoudAsRead : loudAsWindows_)) != 0) {
            return CardNote::None;
        }
        // Text after the marker, not only blanks.
        std::size_t k = 2;
        while (line[k] == ' ' && ++k < length) {
        }
        if (k == length) {
            return CardNote::None;
        }
        return line[0] == 'Q' ? CardNote::QuietQuestion : CardNote::QuietAnswer;
    }

    void Survey() {
        for (const std::size_t hole : {0x01, 0x0D, 0x0F, 0x10, 0x1D}) {
            read_.survey.windowsHole =
                read_.survey.windowsHole || (anyForeign_ && highBytes_[hole]);
        }
        if (anyForeign_) {
            // Every byte of a line that is not UTF-8 reads as Windows-1252's
            // character for it: noted of every byte such lines hold, a few
            // more than they hold in all if the study has several.
            for (std::size_t b = 0; b < highBytes_.size(); ++b) {
                if (highBytes_[b]) {
                    Note(Windows1252Character(static_cast<unsigned char>(0x80 + b)));
                }
            }
        }
        read_.survey.characters.emplace();
        for (std::size_t word = 0; word < seen_.size(); ++word) {
            for (std::uint64_t bits = seen_[word]; bits != 0; bits &= bits - 1) {
                read_.survey.characters->push_back(
                    char32_t(word * 64 + std::size_t(std::countr_zero(bits))));
            }
        }
        read_.survey.codePage = GuessCodePage(sample_);
    }

    // What the bytes of the line so far hold.
    static constexpr unsigned kForeign = 1;     // a byte that starts no character of UTF-8
    static constexpr unsigned kCharacters = 2;  // a character of UTF-8 but ASCII
    static constexpr unsigned kNotAscii = 4;
    static constexpr unsigned kControl = 8;          // a tab, another control character or DEL
    static constexpr unsigned kMarker = 16;          // "Q-", "A-" or "P-" after its own marker
    static constexpr unsigned kUtf8Trouble = 32;     // a character that starts with 0xC2 or 0xEF
    static constexpr unsigned kWindowsTrouble = 64;  // a byte of kWindowsTroubleBytes
    static constexpr unsigned kBox = 128;            // a character that shows as a box
    // What DecodedOnceMore looks for first, read as UTF-8: "Ã" or "Â" and
    // another character that is not ASCII, in bytes 0xC3, one from 0x82 to
    // 0xB4, and one from 0xC2. A character of two bytes that is U+00C2 to
    // U+00F4 is the first two.
    static constexpr unsigned kTwice = 256;
    static constexpr unsigned kTwiceFirst = 512;
    // The same read as Windows-1252: a byte from 0xC2 to 0xF4 is "Â" to "ô",
    // and any byte from 0x80 after it starts a character.
    static constexpr unsigned kTwiceAlone = 1024;
    static constexpr unsigned kTwiceAloneFirst = 2048;
    // What a character, or a byte alone, that needs no closer look tells.
    static constexpr unsigned kPlainCharacter = kNotAscii | kCharacters;
    static constexpr unsigned kPlainAlone = kNotAscii | kForeign;
    // What makes a card no quiet one: in a line of UTF-8, and in a line
    // read as Windows-1252, or of a study marked as UTF-8 with U+FFFD in
    // it, which the check looks at.
    static constexpr unsigned kLoudAsRead = kControl | kMarker | kBox | kUtf8Trouble | kTwice;
    static constexpr unsigned kLoudAsWindows =
        kControl | kMarker | kBox | kWindowsTrouble | kTwiceAlone;

    const KeptLines kept_;
    const bool widestVectors_;
    const std::uint64_t expectedBytes_;
    const BoxTest showsAsBox_;
    const std::size_t partBytes_;
    // The bytes taken and not yet done with: from the start of the line not
    // yet ended, or of the study, to end_.
    std::size_t capacity_;
    std::unique_ptr<unsigned char[]> buffer_;
    std::size_t end_ = 0;
    std::size_t scanned_ = 0;  // the bytes before have been looked at
    bool started_ = false;
    bool marked_ = false;                      // the study starts with UTF-8's byte order mark
    unsigned loudAsWindows_ = kLoudAsWindows;  // kForeign too when marked
    // The buffer and what it holds, while it is scanned.
    const unsigned char* data_ = nullptr;
    std::size_t size_ = 0;

    EightBitRead read_;
    LineList lines_;
    std::string converted_;
    std::vector<std::uint64_t> seen_;
    // What each character of two bytes, and each byte alone, tells of its
    // line; 0 until it is seen.
    std::array<std::uint16_t, 0x800> pairHolds_{};
    std::array<std::uint16_t, 128> aloneHolds_{};
    // The same as ReadPlainly asks it, of a byte from 0x80, less 0x80, and
    // the byte after it.
    std::array<Plainness, 0x8000> plainness_{};
    std::array<bool, 128> highBytes_{};
    bool anyForeign_ = false;
    std::vector<SampledLine> sample_;
    std::size_t sampled_ = 0;
    std::size_t lineStart_ = 0;
    long line_ = 0;
    std::size_t passedOver_ = 0;  // quiet cards just read, not yet kept
    bool endedInCr_ = false;      // the line before ended in a CR alone
    unsigned lineHolds_ = 0;
};

EightBitReader::EightBitReader(KeptLines kept, std::uint64_t expectedBytes, BoxTest showsAsBox,
                               std::size_t partBytes, bool widestVectors)
    : scanner_(std::make_unique<Scanner>(kept, expectedBytes, std::move(showsAsBox), partBytes,
                                         widestVectors)) {}
EightBitReader::EightBitReader(EightBitReader&&) noexcept = default;
EightBitReader& EightBitReader::operator=(EightBitReader&&) noexcept = default;
EightBitReader::~EightBitReader() = default;

std::span<char> EightBitReader::Room() {
    return scanner_->Room();
}

void EightBitReader::Took(std::size_t bytes) {
    scanner_->Took(bytes);
}

EightBitRead EightBitReader::Finish() && {
    return scanner_->Finish();
}

EightBitRead ReadEightBitStudy(std::string_view bytes, KeptLines kept, BoxTest showsAsBox,
                               std::size_t partBytes, bool widestVectors) {
    EightBitReader reader(kept, bytes.size(), std::move(showsAsBox), partBytes, widestVectors);
    while (!bytes.empty()) {
        const std::span<char> room = reader.Room();
        const std::size_t count = std::min({room.size(), bytes.size(), partBytes});
        std::memcpy(room.data(), bytes.data(), count);
        reader.Took(count);
        bytes.remove_prefix(count);
    }
    return std::move(reader).Finish();
}

}  // namespace larkspan
