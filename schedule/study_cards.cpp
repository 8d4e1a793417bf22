// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "schedule/study_cards.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "stepping/display_text.h"
#include "study/line_kind.h"

namespace larkspan {

namespace {

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool IsAsciiBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n';
}

// Appends `text` with each run of blanks made one space and none at either
// end. `text` is case-folded already.
void AppendCollapsingBlanks(std::string_view text, std::string& out) {
    const std::size_t start = out.size();
    bool blankPending = false;
    for (std::int32_t i = 0, length = static_cast<std::int32_t>(text.size()); i < length;) {
        const std::int32_t begin = i;
        UChar32 c = 0;
        U8_NEXT(text.data(), i, length, c);
        const bool blank = c < 0x80 ? IsAsciiBlank(static_cast<char>(c)) : u_isUWhiteSpace(c);
        if (blank) {
            blankPending = out.size() > start;
            continue;
        }
        if (blankPending) {
            out.push_back(' ');
            blankPending = false;
        }
        out.append(
            text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(i - begin)));
    }
}

std::uint64_t Mix(std::uint64_t x) {
    // SplitMix64's finaliser: every bit of the input reaches every bit out.
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    x ^= x >> 31;
    return x;
}

std::uint64_t LittleEndianWord(const char* bytes, std::size_t count) {
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < count; ++i) {
        word |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    }
    return word;
}

std::uint64_t FullWord(const char* bytes) {
    if constexpr (std::endian::native == std::endian::little) {
        std::uint64_t word;
        std::memcpy(&word, bytes, sizeof word);
        return word;
    } else {
        return LittleEndianWord(bytes, 8);
    }
}

// The two lanes of a key's hash, as KeyOfNormalisedText works them out.
struct KeyHash {
    std::uint64_t first;
    std::uint64_t second;

    explicit KeyHash(std::size_t size)
        : first(0x9e3779b97f4a7c15ULL ^ size), second(0xc2b2ae3d27d4eb4fULL) {}

    void Add(std::uint64_t word) {
        first = Mix(first ^ word);
        second = Mix(second + (word ^ 0x165667b19e3779f9ULL));
    }

    // The bytes after the last whole word.
    CardKey Finish(const char* tail, std::size_t count) {
        const std::uint64_t word = LittleEndianWord(tail, count);
        first = Mix(first ^ word ^ (static_cast<std::uint64_t>(count) << 59));
        second = Mix(second + (word ^ 0x27d4eb2f165667c5ULL));
        first = Mix(first ^ second);
        second = Mix(second ^ first);
        CardKey key;
        for (std::size_t i = 0; i < 8; ++i) {
            key.bytes[i] = static_cast<std::uint8_t>(first >> (56 - 8 * i));
            key.bytes[i + 8] = static_cast<std::uint8_t>(second >> (56 - 8 * i));
        }
        return key;
    }
};

// One line as AppendNormalisedLine writes it, `scratch` being room the
// caller lends for the line without its markers. ASCII, most lines of most
// studies, is folded and its blanks collapsed in one pass: every card's key
// is worked out when review turns on (review_on_ratio).
void AppendNormalised(std::string_view line, std::string& scratch, std::string& out) {
    scratch.assign(line);
    RemovePrefixesInPlace(scratch);
    if (IsAscii(scratch)) {
        const std::size_t start = out.size();
        bool blankPending = false;
        for (char c : scratch) {
            if (IsAsciiBlank(c)) {
                blankPending = out.size() > start;
                continue;
            }
            if (blankPending) {
                out.push_back(' ');
                blankPending = false;
            }
            out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
        }
        return;
    }
    // Full case folding, the same on every machine: "Straße" and "STRASSE"
    // are one card.
    std::string folded;
    icu::StringByteSink<std::string> sink(&folded);
    UErrorCode error = U_ZERO_ERROR;
    icu::CaseMap::utf8Fold(0,
                           icu::StringPiece(scratch.data(), static_cast<int32_t>(scratch.size())),
                           sink, nullptr, error);
    AppendCollapsingBlanks(U_SUCCESS(error) ? folded : scratch, out);
}

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// Whether any byte of `word` is zero, or less than `least` (at most 0x80),
// of a word of ASCII bytes: exact for the word, not for which byte it is.
bool AnyZero(std::uint64_t word) {
    return ((word - kOnes) & ~word & kHighBits) != 0;
}
bool AnyLess(std::uint64_t word, std::uint8_t least) {
    return ((word - kOnes * least) & ~word & kHighBits) != 0;
}

// The high bit of each byte of `word` that is zero, and of no other.
std::uint64_t ZeroBytes(std::uint64_t word) {
    constexpr std::uint64_t kLow7 = 0x7f7f7f7f7f7f7f7fULL;
    return ~(((word & kLow7) + kLow7) | word | kLow7);
}

// A word of ASCII bytes with its capitals made small.
std::uint64_t LowerAscii(std::uint64_t word) {
    const std::uint64_t fromA = word + kOnes * (0x80 - 'A');
    const std::uint64_t pastZ = word + kOnes * (0x80 - 'Z' - 1);
    return word | ((fromA & ~pastZ & kHighBits) >> 2);
}

// The normalised form of a card's line, the marker that starts it taken
// off as `body`, when it is plain: ASCII without control characters,
// without a '-' that could begin another marker, and with single spaces
// only between words. It is then `body` with its capitals made small,
// which is appended to `out`, eight bytes at a time; otherwise nothing is,
// and AppendNormalised must do it. Most lines of most studies are plain,
// and turning review on normalises every line of the study
// (review_on_ratio). A test holds the two to the same texts.
bool AppendPlainLine(std::string_view body, std::string& out) {
    if (body.empty()) {
        return true;
    }
    if (body.front() == ' ' || body.back() == ' ') {
        return false;
    }
    const std::size_t start = out.size();
    out.append(body);
    char* bytes = out.data() + start;
    const std::size_t size = body.size();
    std::size_t at = 0;
    for (; at + 8 <= size; at += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + at, sizeof word);
        const std::uint64_t spaces = ZeroBytes(word ^ (kOnes * ' '));
        if ((word & kHighBits) != 0 || AnyLess(word, ' ') || AnyZero(word ^ (kOnes * '-')) ||
            (spaces & (spaces << 8)) != 0 || (at > 0 && bytes[at] == ' ' && bytes[at - 1] == ' ')) {
            out.resize(start);
            return false;
        }
        word = LowerAscii(word);
        std::memcpy(bytes + at, &word, sizeof word);
    }
    for (; at < size; ++at) {
        const unsigned char c = static_cast<unsigned char>(bytes[at]);
        if (c >= 0x80 || c < ' ' || c == '-' || (c == ' ' && at > 0 && bytes[at - 1] == ' ')) {
            out.resize(start);
            return false;
        }
        if (c >= 'A' && c <= 'Z') {
            bytes[at] = static_cast<char>(c - 'A' + 'a');
        }
    }
    return true;
}

const char* KindMark(std::string_view line) {
    switch (ClassifyLine(line)) {
        case LineKind::Question:
            return "q ";
        case LineKind::Answer:
            return "a ";
        default:
            return "p ";
    }
}

}  // namespace

std::string CardKey::Hex() const {
    constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const std::uint8_t byte : bytes) {
        hex.push_back(kDigits[byte >> 4]);
        hex.push_back(kDigits[byte & 15]);
    }
    return hex;
}

void AppendNormalisedLine(std::string_view line, std::string& out) {
    std::string scratch;
    AppendNormalised(line, scratch, out);
}

std::string NormalisedCardText(const LineList& lines, const StudyCard& card) {
    std::string text;
    std::string scratch;
    for (const long index : ShownLines(lines, card)) {
        if (!text.empty()) {
            text.push_back('\n');
        }
        const std::string line = lines.Line(index);
        text.append(KindMark(line));
        AppendNormalised(line, scratch, text);
    }
    return text;
}

CardKey KeyOfNormalisedText(std::string_view text) {
    // Two lanes of 64 bits over the text's 8-byte words, read as little
    // endian so that a key is the same on every machine. Not a keyed hash:
    // nobody gains by making two of their own cards collide.
    KeyHash hash(text.size());
    std::size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        hash.Add(FullWord(text.data() + at));
    }
    return hash.Finish(text.data() + at, text.size() - at);
}

void KeysOfNormalisedTexts(std::span<const std::string_view> texts, std::span<CardKey> keys) {
    // Each word of a text waits for the word before it, through two
    // multiplications each: one text alone keeps the processor idle most of
    // the time. Four texts side by side keep it busy (review_on_ratio).
    constexpr std::size_t kLanes = 4;
    std::size_t next = 0;
    for (; next + kLanes <= texts.size(); next += kLanes) {
        const std::string_view* group = texts.data() + next;
        KeyHash hashes[kLanes] = {KeyHash(group[0].size()), KeyHash(group[1].size()),
                                  KeyHash(group[2].size()), KeyHash(group[3].size())};
        std::size_t together = group[0].size();
        for (std::size_t lane = 1; lane < kLanes; ++lane) {
            together = std::min(together, group[lane].size());
        }
        together -= together % 8;
        for (std::size_t at = 0; at < together; at += 8) {
            for (std::size_t lane = 0; lane < kLanes; ++lane) {
                hashes[lane].Add(FullWord(group[lane].data() + at));
            }
        }
        for (std::size_t lane = 0; lane < kLanes; ++lane) {
            const std::string_view text = group[lane];
            std::size_t at = together;
            for (; at + 8 <= text.size(); at += 8) {
                hashes[lane].Add(FullWord(text.data() + at));
            }
            keys[next + lane] = hashes[lane].Finish(text.data() + at, text.size() - at);
        }
    }
    for (; next < texts.size(); ++next) {
        keys[next] = KeyOfNormalisedText(texts[next]);
    }
}

namespace {

// The normalised texts of cards whose keys are yet to be worked out, a few
// dozen at a time, so that they are hashed side by side while their bytes
// are still in the processor's cache.
class PendingKeys {
public:
    explicit PendingKeys(std::vector<StudyCard>& cards) : cards_(cards) {}

    // The text of card `index` goes on from here.
    void StartCard(std::size_t index) {
        if (waiting_.size() >= kBatch) {
            Hash();
        }
        waiting_.push_back({index, text_.size()});
    }

    std::string& Text() { return text_; }

    void Finish() { Hash(); }

private:
    static constexpr std::size_t kBatch = 64;

    void Hash() {
        std::string_view texts[kBatch];
        CardKey keys[kBatch];
        const std::size_t count = waiting_.size();
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t end = i + 1 < count ? waiting_[i + 1].start : text_.size();
            texts[i] = std::string_view(text_).substr(waiting_[i].start, end - waiting_[i].start);
        }
        KeysOfNormalisedTexts(std::span(texts, count), std::span(keys, count));
        for (std::size_t i = 0; i < count; ++i) {
            cards_[waiting_[i].index].key = keys[i];
        }
        waiting_.clear();
        text_.clear();
    }

    struct Waiting {
        std::size_t index;
        std::size_t start;
    };

    std::vector<StudyCard>& cards_;
    std::vector<Waiting> waiting_;
    std::string text_;
};

// The print of a run of cards' lines: each line hashed on its own, so that
// the lines are worked out side by side, and the lines' hashes then
// chained. A line's length goes first, so that no text slides from one
// line to the next; the two lanes are taken through different steps, and
// each line's hash is mixed whole before it is chained.
class PrintOfLines {
public:
    void Add(std::string_view line) {
        std::uint64_t x = 0x2545f4914f6cdd1dULL ^ line.size();
        std::uint64_t y = 0x9fb21c651e98df25ULL + line.size();
        std::size_t at = 0;
        for (; at + 8 <= line.size(); at += 8) {
            const std::uint64_t word = FullWord(line.data() + at);
            x = (x ^ word) * 0xff51afd7ed558ccdULL;
            y = (y + word) * 0xc4ceb9fe1a85ec53ULL;
        }
        const std::uint64_t tail = LittleEndianWord(line.data() + at, line.size() - at);
        x = Mix(x ^ tail);
        y = Mix(y + tail);
        a_ = (a_ ^ x) * 0x9e3779b97f4a7c15ULL;
        b_ = (b_ + y) * 0xd6e8feb86659fd93ULL;
    }

    LinesPrint Finish(std::size_t cards) const {
        const std::uint64_t first = Mix(a_ ^ cards);
        const std::uint64_t second = Mix(b_ ^ first);
        LinesPrint print;
        for (std::size_t i = 0; i < 8; ++i) {
            print.bytes[i] = static_cast<std::uint8_t>(first >> (8 * i));
            print.bytes[i + 8] = static_cast<std::uint8_t>(second >> (8 * i));
        }
        return print;
    }

private:
    std::uint64_t a_ = 0x3c6ef372fe94f82bULL;
    std::uint64_t b_ = 0xa54ff53a5f1d36f1ULL;
};

// Works out the keys of cards [first, end), walking their lines again.
void WorkOutKeys(LineList& lines, std::vector<StudyCard>& cards, std::size_t first, std::size_t end,
                 PendingKeys& pending, std::string& scratch) {
    std::size_t card = first;
    for (long i = cards[first].questionLine; i < cards[end - 1].endLine; ++i) {
        lines.SetListIndex(i);
        const std::string_view line = lines.Text();
        if (line.size() < 2 || line[1] != '-') {
            continue;
        }
        std::string& text = pending.Text();
        if (line[0] == 'Q') {
            card = i == cards[first].questionLine ? first : card + 1;
            pending.StartCard(card);
            text.append("q ");
        } else if (line[0] == 'A' || line[0] == 'P') {
            text.append(line[0] == 'A' ? "\na " : "\np ");
        } else {
            continue;
        }
        if (!AppendPlainLine(line.substr(2), text)) {
            AppendNormalised(line, scratch, text);
        }
    }
}

}  // namespace

StudyCards ReadStudyCards(LineList& lines, const KnownCards& known) {
    // The list's own selection moves on one line at a time, reading each
    // line where the one before ended; asked for by its index, a line is
    // looked for from the start of its block, and a copy of the list would
    // cost as much as its load (review_on_ratio).
    const long selected = lines.ListIndex();
    StudyCards read;
    std::vector<StudyCard>& cards = read.cards;
    // Room for a card every other line, the most a study of questions
    // with an answer each has: what is never filled is never touched, and
    // costs no memory.
    cards.reserve(static_cast<std::size_t>(lines.Count() / 2 + 1));

    // First where the cards lie and the print of each run: a pass over
    // the lines that only hashes them, several times quicker than working
    // out their keys, which is left for the runs that changed.
    PrintOfLines print;
    const auto endRun = [&] {
        const std::size_t first = read.prints.size() * kCardsPerPrint;
        read.prints.push_back(print.Finish(cards.size() - first));
        print = PrintOfLines();
    };
    // Line 0 is the title, whatever it holds.
    for (long i = 1; i < lines.Count(); ++i) {
        lines.SetListIndex(i);
        const std::string_view line = lines.Text();
        if (line.size() < 2 || line[1] != '-') {
            continue;
        }
        if (line[0] == 'Q') {
            if (!cards.empty() && cards.size() % kCardsPerPrint == 0) {
                endRun();
            }
            cards.push_back({i, i + 1, {}});
        } else if ((line[0] == 'A' || line[0] == 'P') && !cards.empty()) {
            cards.back().endLine = i + 1;
        } else {
            continue;
        }
        print.Add(line);
    }
    if (!cards.empty()) {
        endRun();
    }

    PendingKeys pending(cards);
    std::string scratch;
    for (std::size_t run = 0; run < read.prints.size(); ++run) {
        const std::size_t first = run * kCardsPerPrint;
        const std::size_t end = std::min(cards.size(), first + kCardsPerPrint);
        if (run < known.prints.size() && known.prints[run] == read.prints[run] &&
            end <= known.keys.size()) {
            for (std::size_t card = first; card < end; ++card) {
                cards[card].key = known.keys[card];
            }
        } else {
            WorkOutKeys(lines, cards, first, end, pending, scratch);
        }
    }
    pending.Finish();
    lines.SetListIndex(selected);
    return read;
}

std::vector<StudyCard> CardsOf(LineList& lines) {
    return ReadStudyCards(lines).cards;
}

std::vector<StudyCard> CardsOf(const LineList& lines) {
    LineList reader = lines;
    return CardsOf(reader);
}

std::vector<long> ShownLines(const LineList& lines, const StudyCard& card) {
    std::vector<long> shown = {card.questionLine};
    for (long i = card.questionLine + 1; i < card.endLine; ++i) {
        if (lines.StartsWith(i, "A-") || lines.StartsWith(i, "P-")) {
            shown.push_back(i);
        }
    }
    return shown;
}

}  // namespace larkspan
