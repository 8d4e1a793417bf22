// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

// The study checker says a character shows as a box exactly where the
// window draws one: each card holds one character, the real window steps
// onto it and its text area's own layout is read for the box (glyph 0), and
// the real larkspan-check is run on the same study. They agree whatever
// fonts the machine has.

#include <set>
#include <string>
#include <vector>

#include <QGlyphRun>
#include <QRawFont>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

#include "lettering/glyph_coverage.h"
#include "testing/child_process.h"
#include "testing/row_name.h"
#include "window/tests/window_fixture.h"

namespace larkspan {

namespace {

using namespace form1_layout;

struct AgreementCase {
    const char* name;
    // One card each, as UTF-8.
    std::vector<std::string> characters;
};

class GlyphAgreementTest : public WindowTest,
                           public ::testing::WithParamInterface<AgreementCase> {};

// Whether the text area, as drawn, holds a box.
bool ShowsABox(QTextEdit* area) {
    area->grab();  // laid out and painted as on the screen
    for (QTextBlock block = area->document()->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            for (const QGlyphRun& run : layout->lineAt(i).glyphRuns()) {
                // Qt's own boxes, where no installed font has the script:
                // drawn by an engine with no font data behind it.
                if (run.rawFont().fontTable("cmap").isEmpty() && !run.glyphIndexes().isEmpty()) {
                    return true;
                }
                for (const quint32 glyph : run.glyphIndexes()) {
                    if (glyph == 0) {
                        return true;
                    }
                }
            }
        }
    }
    return false;
}

TEST_P(GlyphAgreementTest, TheCheckerNamesTheCharactersTheWindowShowsAsBoxes) {
    std::string study = "GLYPHS\r\n";
    for (const std::string& character : GetParam().characters) {
        study += "Q-" + character + "\r\n";
    }
    Open(study);
    auto* area = Find<QTextEdit>(kTextArea);
    // The checker measures in the text area's face.
    EXPECT_EQ(area->font().family(), TextAreaFont().family());
    EXPECT_EQ(area->font().pointSizeF(), TextAreaFont().pointSizeF());
    Click(kStep);  // the title
    std::set<long> boxes;
    for (std::size_t i = 0; i < GetParam().characters.size(); ++i) {
        Click(kStep);
        if (ShowsABox(area)) {
            boxes.insert(static_cast<long>(i) + 2);
        }
    }

    const TempFolder home;
    WriteFile(program / "glyphs.qna", study);
    const ProgramRun ran = RunProgram(LARKSPAN_CHECK, {"glyphs.qna"}, home.path(), program.path());
    std::set<long> named;
    for (std::size_t from = 0; from < ran.out.size();) {
        const std::size_t end = ran.out.find('\n', from);
        const std::string line = ran.out.substr(from, end - from);
        if (line.ends_with("[glyph-missing]")) {
            named.insert(std::stol(line.substr(line.find(':') + 1)));
        }
        from = end + 1;
    }
    EXPECT_EQ(named, boxes) << ran.out;
    EXPECT_EQ(ran.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, GlyphAgreementTest,
    ::testing::Values(
        // No font has a character that Unicode has not assigned.
        AgreementCase{"characters_that_are_none", {"\xCD\xB8", "\xCD\xB9", "A"}},
        // Boxes where the machine has no font for them, text where it has.
        AgreementCase{"japanese_and_emoji",
                      {"\xE6\x97\xA5", "\xE6\x9C\xAC", "\xE3\x81\x82", "\xF0\x9F\x98\x80",
                       "\xF0\x9F\x91\xA9", "\xF0\x9F\x91\xA9\xE2\x80\x8D\xE2\x9A\x95\xEF\xB8\x8F"}},
        AgreementCase{"accents_hebrew_and_arabic",
                      {"\xC3\xA9", "\xC5\x99", "\xD7\x90", "\xD8\xA7", "\xE2\x82\xAC"}},
        // A script that many machines have no font for at all (Gurmukhi, as
        // Debian's Punjabi vocabularies hold), where Qt draws boxes of its
        // own rather than a font's.
        AgreementCase{"a_script_no_font_has", {"\xE0\xA8\xAB", "\xE0\xA8\xB2", "B"}}),
    RowName());

}  // namespace

}  // namespace larkspan
