// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

// Any bytes as a study, checked: every finding must be one line of UTF-8 on
// a line of the study, at a column within it, whatever the text it quotes,
// and whatever the picture loader says; printed for tools, it must hold no
// control character. The fast scan of a card's text must agree with the
// plain one, and the checker's one-pass reader of 8-bit text with the
// program's reader, a plain count of the CR CR LF blanks and the check of
// every line. What --fix writes must check clean of what it fixed, and
// fixing it again must change nothing.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <sstream>
#include <string>

#include "checker/character_set.h"
#include "checker/check_memory.h"
#include "checker/eight_bit_reader.h"
#include "checker/finding_printer.h"
#include "checker/quoted_text.h"
#include "checker/study_check.h"
#include "checker/study_fix.h"
#include "checker/study_reading.h"
#include "checker/text_trouble.h"
#include "checker/utf8_text.h"
#include "study/encoding.h"
#include "study/study_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace larkspan;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (std::size_t from = 0; from < std::min<std::size_t>(size, 40); ++from) {
        const std::string_view text = std::string_view(bytes).substr(from);
        if (ScanText(text) != ScanTextPlainly(text)) {
            std::abort();
        }
    }

    // Kept to look the findings' lines up in; the check takes a copy.
    const LineList lines = DecodeStudyLines(bytes);
    const long count = lines.Count();

    // Each picture gets a verdict, a size and the rest of its facts of its
    // own, from its path.
    constexpr std::size_t kVerdicts = static_cast<std::size_t>(PictureVerdict::TooSlow) + 1;
    CheckSettings settings{"/nonexistent/QNA",
                           [](const std::filesystem::path& file) {
                               const std::size_t n = file.native().size();
                               PictureFacts facts{static_cast<PictureVerdict>(n % kVerdicts),
                                                  static_cast<int>(n * 7 % 5000),
                                                  static_cast<int>(n * 3 % 4000)};
                               facts.fullDecodeBytes = n * 1000003;
                               facts.damaged = n % 3 == 0;
                               facts.decodeTime = std::chrono::milliseconds(n * 37 % 1200);
                               return facts;
                           },
                           false};
    // A title line of 20 characters, cut after 19 and an ellipsis.
    settings.measureTitle = [](std::string_view title) -> std::optional<std::string> {
        if (title.size() <= 20) {
            return std::nullopt;
        }
        std::size_t cut = 19;
        while (cut > 0 && !StartsCharacter(title[cut])) {
            --cut;
        }
        return std::string(title.substr(0, cut)) + std::string(kEllipsis);
    };
    settings.homeFolder = "/nonexistent/home";
    // Some characters are boxes, some signs, some nothing.
    settings.glyphCoverage = [](char32_t c, TextFace face) {
        using Shows = CharacterLook::Shows;
        const char32_t n = c + (face == TextFace::Title);
        return CharacterLook{n % 5 == 0   ? Shows::Box
                             : n % 7 == 0 ? Shows::Nothing
                                          : Shows::Itself,
                             "a font"};
    };
    // The checker's own one-pass reader of 8-bit text gives the program's
    // lines, a superset of the characters it looks up in the fonts, the
    // blanks a plain count finds, the same in parts as small as a byte as
    // in one and with SSE2's vectors as with the widest, and notes as quiet only cards in which the
    // check can find nothing, which it then passes over: the check must find the same with and
    // without its notes, with fonts that have boxes and without a look at the fonts.
    if (!bytes.starts_with("\xFF\xFE") && !bytes.starts_with("\xFE\xFF") &&
        std::memchr(bytes.data(), '\0', std::min<std::size_t>(size, 4096)) == nullptr) {
        CheckMemory memory;
        CheckSettings withFonts = settings;
        withFonts.memory = &memory;
        CheckSettings withoutFonts = settings;
        withoutFonts.glyphCoverage = nullptr;
        const BoxTest showsAsBox = [&](char32_t c) {
            return c >= 0xA0 && c != 0xFFFD &&
                   (memory.ShowsAsBox(c, TextFace::TextArea, withFonts.glyphCoverage) ||
                    memory.ShowsAsBox(c, TextFace::Title, withFonts.glyphCoverage));
        };
        const std::size_t partBytes = 1 + (size == 0 ? 0 : data[size / 2] % 97);
        for (const CheckSettings* checked : {&withFonts, &withoutFonts}) {
            const BoxTest test = checked == &withFonts ? showsAsBox : nullptr;
            const EightBitRead read = ReadEightBitStudy(bytes, KeptLines::All, test);
            const EightBitRead forTheCheck = ReadEightBitStudy(bytes, KeptLines::ForTheCheck, test);
            const EightBitRead inParts =
                ReadEightBitStudy(bytes, KeptLines::ForTheCheck, test, partBytes);
            const EightBitRead narrower =
                ReadEightBitStudy(bytes, KeptLines::ForTheCheck, test, kEightBitPartBytes, false);
            const auto fail = [](const char* what, long line) {
                std::fprintf(stderr, "8-bit reader: %s, line %ld\n", what, line);
                std::abort();
            };
            if (read.lines.Count() != count || !read.survey.characters ||
                read.cards.size() != static_cast<std::size_t>(count)) {
                fail("lines not counted as the program's reader counts them", read.lines.Count());
            }
            if (read.blankFromDoubledEnds != BlankLinesFromDoubledEnds(bytes)) {
                fail("CR CR LF blanks not those of the plain count", 0);
            }
            for (const EightBitRead* other : {&forTheCheck, &inParts, &narrower}) {
                if (other->cards != read.cards || other->lines.Count() != count ||
                    other->blankFromDoubledEnds != read.blankFromDoubledEnds ||
                    other->survey.characters != read.survey.characters ||
                    other->survey.windowsHole != read.survey.windowsHole ||
                    other->survey.codePage != read.survey.codePage) {
                    fail("read in parts, or for the check, not as read whole", 0);
                }
            }
            const std::vector<char32_t>& characters = *read.survey.characters;
            for (long i = 0; i < count; ++i) {
                const std::string line = lines.Line(i);
                if (read.lines.Line(i) != line) {
                    fail("not the program's line", i + 1);
                }
                const CardNote note = read.cards[static_cast<std::size_t>(i)];
                const bool passedOver = i > 0 && note != CardNote::None;
                if (forTheCheck.lines.Line(i) != (passedOver ? "" : line) ||
                    inParts.lines.Line(i) != (passedOver ? "" : line) ||
                    narrower.lines.Line(i) != (passedOver ? "" : line)) {
                    fail("line kept for the check not the program's", i + 1);
                }
                ForEachNonAscii(line, [&](std::size_t, CodePoint c) {
                    // U+FFFD and C1 are findings of their own, not looked up.
                    if (c.value >= 0xA0 && c.value != 0xFFFD &&
                        !std::binary_search(characters.begin(), characters.end(), c.value)) {
                        fail("a character missing from the survey", i + 1);
                    }
                    if (note != CardNote::None && test && test(c.value)) {
                        fail("a box in a quiet card", i + 1);
                    }
                });
                if (note != CardNote::None) {
                    const std::string_view body = std::string_view(line).substr(2);
                    const TextScan scan = ScanTextPlainly(body);
                    if (!line.starts_with(note == CardNote::QuietQuestion ? "Q-" : "A-") ||
                        scan.mayHoldTrouble || scan.holdsMarker || IsBlank(body) ||
                        body[0] == '\t' || line.size() > kLongestQuietCard * 3 ||
                        DecodedOnceMore(line)) {
                        fail("no quiet card", i + 1);
                    }
                }
            }
            const std::filesystem::path studyFile = "/nonexistent/s.qna";
            if (CheckStudyLines(forTheCheck.lines, studyFile, *checked, read.blankFromDoubledEnds,
                                &characters, &read.cards) !=
                CheckStudyLines(lines, studyFile, *checked, read.blankFromDoubledEnds,
                                &characters)) {
                fail("the check of the quiet cards found something", 0);
            }
        }
    }
    std::vector<Finding> boxesLineByLine;
    std::ostringstream json;
    PrintStyle style;
    style.json = true;
    FindingPrinter printer(json, style);
    for (const Finding& finding :
         CheckStudyLines(lines, std::filesystem::path("/nonexistent/s.qna"), settings)) {
        const std::string printed = FormatFinding("s.qna", finding);
        if (finding.line < 1 || finding.line > count || !IsValidUtf8(printed) ||
            printed.find_first_of("\r\n") != std::string::npos) {
            std::abort();
        }
        const std::string line = lines.Line(finding.line - 1);
        if (finding.column < 0 || finding.column > CharactersBefore(line, line.size()) + 1) {
            std::abort();
        }
        printer.Print("s.qna", finding);
        if (finding.kind == FindingKind::GlyphMissing) {
            boxesLineByLine.push_back(finding);
        }
    }
    printer.Finish();
    for (const char c : json.str()) {
        const auto b = static_cast<unsigned char>(c);
        if ((b < 0x20 && c != '\n') || b == 0x7F) {
            std::abort();
        }
    }
    if (!IsValidUtf8(json.str())) {
        std::abort();
    }

    // --fix's rewrite, of the bytes as a file.
    const std::filesystem::path file = "/nonexistent/s.qna";
    const std::vector<Finding> before = CheckStudyText(bytes, file, settings);
    // What one look at the study's characters spares must be no finding.
    std::vector<Finding> boxes;
    std::copy_if(before.begin(), before.end(), std::back_inserter(boxes),
                 [](const Finding& f) { return f.kind == FindingKind::GlyphMissing; });
    if (boxes != boxesLineByLine &&
        !std::any_of(before.begin(), before.end(),
                     [](const Finding& f) { return f.kind == FindingKind::Utf16WithoutBom; })) {
        std::fprintf(stderr, "boxes: %zu found line by line, %zu after one look\n",
                     boxesLineByLine.size(), boxes.size());
        std::abort();
    }
    const FixedStudy fixed = FixStudy(bytes, before);
    const auto fail = [](const char* why) {
        std::fprintf(stderr, "--fix: %s\n", why);
        std::abort();
    };
    if (fixed.linesFixed.empty() && fixed.bytes != bytes) {
        fail("nothing was fixed, and yet the bytes changed");
    }
    const std::vector<Finding> after = CheckStudyText(fixed.bytes, file, settings);
    // Where each line that was rewritten lies now, once the blank lines a
    // CR CR LF made are gone: no sure fix is left to make there.
    std::vector<long> rewritten;
    long dropped = 0;
    for (std::size_t i = 0; i < fixed.lines.size(); ++i) {
        if (!fixed.lines[i].kept) {
            ++dropped;
        } else if (fixed.lines[i].after != fixed.lines[i].before) {
            rewritten.push_back(long(i) + 1 - dropped);
        }
    }
    for (const Finding& finding : after) {
        if (finding.fix && finding.fix->certain &&
            std::find(rewritten.begin(), rewritten.end(), finding.line) != rewritten.end()) {
            fail("a line it rewrote has a sure fix left");
        }
    }
    const FixedStudy again = FixStudy(fixed.bytes, after);
    if (!again.linesFixed.empty() || again.bytes != fixed.bytes) {
        fail("fixing again changed the study");
    }
    return 0;
}
