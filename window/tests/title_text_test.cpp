// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "lettering/title_text.h"

#include <optional>
#include <string>

#include <QImage>
#include <QLabel>

#include "testing/row_name.h"
#include "window/tests/window_fixture.h"

namespace larkspan {

namespace {

using namespace form1_layout;

// How a title shows on the title label's one line.
struct TitleCase {
    const char* name;
    std::string title;
    enum class Shown { Whole, CutAtAWord, CutBetweenCharacters } shown;
};

class TitleTest : public WindowTest, public ::testing::WithParamInterface<TitleCase> {};

// Read off the real label, and compared with what the study checker, which
// has no label, measures.
TEST_P(TitleTest, TheLabelShowsWhatFitsAndTheCheckerMeasuresTheSame) {
    const TitleCase& c = GetParam();
    Open(c.title + "\r\nQ-q\r\n");
    auto* label = Find<QLabel>(kTitle);
    const QImage drawn = label->grab().toImage();
    const QString title = QString::fromStdString(c.title);
    const QString shown = label->text();
    const QFontMetrics& metrics = label->fontMetrics();
    const int width = label->contentsRect().width();
    EXPECT_LE(metrics.horizontalAdvance(shown), width) << shown.toStdString();

    const QString ellipsis(QChar(0x2026));
    const QString kept = shown.endsWith(ellipsis) ? shown.chopped(1) : shown;
    switch (c.shown) {
        case TitleCase::Shown::Whole:
            EXPECT_EQ(shown, title);
            break;
        case TitleCase::Shown::CutAtAWord: {
            ASSERT_TRUE(shown.endsWith(ellipsis)) << shown.toStdString();
            EXPECT_TRUE(title.startsWith(kept)) << shown.toStdString();
            EXPECT_EQ(title.at(kept.size()), QLatin1Char(' ')) << shown.toStdString();
            // The next word would not have fitted.
            const qsizetype nextEnd = title.indexOf(QLatin1Char(' '), kept.size() + 1);
            EXPECT_GT(metrics.horizontalAdvance(title.left(nextEnd) + ellipsis), width);
            break;
        }
        case TitleCase::Shown::CutBetweenCharacters:
            ASSERT_TRUE(shown.endsWith(ellipsis)) << shown.toStdString();
            EXPECT_FALSE(kept.isEmpty());
            EXPECT_TRUE(title.startsWith(kept)) << shown.toStdString();
            EXPECT_GT(metrics.horizontalAdvance(title.left(kept.size() + 1) + ellipsis), width);
            break;
    }
    // Nothing is drawn up to the label's right edge, where a title too
    // long for it used to be cut through a letter.
    for (int x = drawn.width() - 2; x < drawn.width(); ++x) {
        for (int y = 0; y < drawn.height(); ++y) {
            EXPECT_EQ(drawn.pixel(x, y), drawn.pixel(drawn.width() - 1, 0)) << x << ", " << y;
        }
    }

    EXPECT_EQ(label->font(), TitleFont());
    EXPECT_EQ(width, TitleWidth());
    const std::optional<std::string> measured = TitleCutShort(c.title);
    EXPECT_EQ(measured, c.shown == TitleCase::Shown::Whole
                            ? std::nullopt
                            : std::optional<std::string>(shown.toStdString()));
}

INSTANTIATE_TEST_SUITE_P(
    Table, TitleTest,
    ::testing::Values(TitleCase{"a_short_title_is_whole", "MATHEMATICS:", TitleCase::Shown::Whole},
                      TitleCase{
                          "a_long_title_is_cut_at_a_word_with_an_ellipsis",
                          "THE BONES OF THE HUMAN BODY, THEIR NAMES AND THEIR PLACES, AS THE FIRST "
                          "YEAR OF MEDICINE LEARNS THEM FOR THE SPRING EXAMINATION",
                          TitleCase::Shown::CutAtAWord},
                      TitleCase{"one_word_too_long_for_the_line_is_cut_between_characters",
                                std::string(80, 'W'), TitleCase::Shown::CutBetweenCharacters}),
    RowName());

}  // namespace

}  // namespace larkspan
