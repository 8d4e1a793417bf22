// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QTextEdit>

#include "progress/progress_store.h"
#include "review/review_settings.h"
#include "window/tests/accessibility_fixture.h"

namespace larkspan {

namespace {

using namespace form1_layout;

constexpr const char* kMathematics =
    "MATHEMATICS:\r\nQ-How much is 1 + 1\r\nA-1+1 = 2\r\nQ-What is half of 30\r\nA-15\r\n";

class ReviewWindowTest : public AccessibilityTest {
protected:
    QAction* Item(const char* name) const { return Find<QAction>(name); }

    void Key(Qt::Key key, QWidget* to = nullptr) {
        QTest::keyClick(to ? to : QApplication::focusWidget(), key);
    }

    QString Shown() const { return Find<QTextEdit>(kTextArea)->toPlainText(); }

    std::vector<LoggedReview> Log() const {
        const auto store = ProgressStore::Open(program.path(), 0);
        return store->ReviewLog();
    }
};

TEST_F(ReviewWindowTest, CtrlDShowsTheFirstCardAndSaysHowManyAreDue) {
    Open(kMathematics);
    told.clear();
    QTest::keyClick(form.get(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_TRUE(Item("ReviewDueCards")->isChecked());
    EXPECT_EQ(Shown(), "QUESTION:\n-----------\nHOW MUCH IS 1 + 1");
    EXPECT_EQ(Announced(),
              QStringList({"2 cards are due in MATHEMATICS. Question: How much is 1 + 1"}));
    // The grade buttons stand where "<<" stood, and wait for the answers.
    EXPECT_FALSE(Find(kStepBack)->isVisible());
    EXPECT_TRUE(Find("Again")->isVisible());
    EXPECT_FALSE(Find("Again")->isEnabled());
    EXPECT_FALSE(Find("Good")->isEnabled());
}

TEST_F(ReviewWindowTest, EnterShowsTheAnswerAskingForTheGradeAndTwoGradesIt) {
    Open(kMathematics);
    QTest::keyClick(form.get(), Qt::Key_D, Qt::ControlModifier);
    told.clear();
    Key(Qt::Key_Return, Find(kStep));
    EXPECT_EQ(Shown(), "ANSWER:\n-----------\n1+1 = 2");
    EXPECT_EQ(Announced(), QStringList({"Answer: 1+1 = 2. Grade: 1 Again, 2 Good"}));
    EXPECT_TRUE(Find("Good")->isEnabled());
    // The grade, and what comes of it, said before the next card.
    told.clear();
    Key(Qt::Key_2, Find(kStep));
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].grade, Grade::Good);
    EXPECT_EQ(Announced(), QStringList({"Good: next in 10 minutes. Question: What is half of 30"}));
    EXPECT_FALSE(Find("Good")->isEnabled());
    Key(Qt::Key_Return, Find(kStep));
    QTest::mouseClick(Find("Again"), Qt::LeftButton);
    ASSERT_EQ(Log().size(), 2u);
    EXPECT_EQ(Log()[1].grade, Grade::Again);
}

TEST_F(ReviewWindowTest, TheIntervalListKeepsItsOwnKeys) {
    Open(kMathematics);
    QTest::keyClick(form.get(), Qt::Key_D, Qt::ControlModifier);
    Key(Qt::Key_Return, Find(kStep));
    auto* speed = Find<QComboBox>(kSpeedList);
    speed->setFocus();
    Key(Qt::Key_1, speed);
    EXPECT_TRUE(Log().empty());
    EXPECT_TRUE(speed->currentText().startsWith(QLatin1Char('1')));
    Key(Qt::Key_1, Find(kStep));
    EXPECT_EQ(Log().size(), 1u);
}

TEST_F(ReviewWindowTest, WithReviewOffAgainTheWindowIsAsItWas) {
    Open(kMathematics);
    const QImage before = form->centralWidget()->grab().toImage();
    QTest::keyClick(form.get(), Qt::Key_D, Qt::ControlModifier);
    Key(Qt::Key_Return, Find(kStep));
    Key(Qt::Key_2, Find(kStep));
    told.clear();
    QTest::keyClick(form.get(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_FALSE(Item("ReviewDueCards")->isChecked());
    EXPECT_EQ(Announced(), QStringList({"Review off"}));
    EXPECT_TRUE(Find(kStepBack)->isVisible());
    EXPECT_FALSE(Find("Again")->isVisible());
    EXPECT_EQ(form->centralWidget()->grab().toImage(), before);
    // And the keys are the window's own again.
    Key(Qt::Key_2, Find(kStep));
    EXPECT_EQ(Log().size(), 1u);
}

// Nobody who never reviews gets a database: it is made when review is
// first asked for.
TEST_F(ReviewWindowTest, TheDatabaseIsMadeOnlyWhenReviewIsAskedFor) {
    Open(kMathematics);
    Click(kStep);
    EXPECT_FALSE(std::filesystem::exists(program / std::string(kProgressFileName)));
    QTest::keyClick(form.get(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_TRUE(std::filesystem::exists(program / std::string(kProgressFileName)));
}

TEST_F(ReviewWindowTest, TheChosenRetentionAndAllowanceAreKeptBesideTheSpeechSettings) {
    WriteFile(program / "settings.ini", "read-aloud=off\nvoice=\nrate=faster\n");
    Open(kMathematics);
    Item("Retention80")->trigger();
    const std::string kept = ReadFile(program / "settings.ini");
    EXPECT_NE(kept.find("rate=faster\n"), std::string::npos) << kept;
    EXPECT_NE(kept.find("review-retention=80\n"), std::string::npos) << kept;
    EXPECT_EQ(LoadReviewSettings(program.path()).desiredRetention, 0.80);
    form.reset();
    Open(kMathematics);
    EXPECT_TRUE(Item("Retention80")->isChecked());
    EXPECT_FALSE(Item("Retention90")->isChecked());
}

}  // namespace

}  // namespace larkspan
