// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include <atomic>
#include <filesystem>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <thread>
#include <vector>

#include <QAbstractItemView>
#include <QComboBox>
#include <QListWidget>

#include "testing/held_decodes.h"
#include "testing/hostile_pictures.h"
#include "testing/row_name.h"
#include "window/controls.h"
#include "window/tests/accessibility_fixture.h"

namespace larkspan {

namespace {

using namespace form1_layout;

constexpr const char* kEnded =
    "THE STUDY HAS ENDED BUT WILL RESTART IF YOU ARE IN THE AUTOMATED MODE";

enum class Act { Step, Back, Start, Stop, Tick };

// What the window says of its own accord after the last of a row's acts.
struct AnnouncementCase {
    const char* name;
    const char* study;  // "heart.png" in the library holds a picture
    const char* interval;
    std::vector<Act> before;
    Act last;
    QStringList said;
};

class AnnouncementTest : public AccessibilityTest,
                         public ::testing::WithParamInterface<AnnouncementCase> {
protected:
    void Do(Act act) {
        switch (act) {
            case Act::Step:
                Click(kStep);
                break;
            case Act::Back:
                Click(kStepBack);
                break;
            case Act::Start:
                Click(kStart);
                break;
            case Act::Stop:
                Click(kStopPause);
                break;
            case Act::Tick:
                Tick();
                break;
        }
    }
};

TEST_P(AnnouncementTest, SaysWhatTheEventShows) {
    const AnnouncementCase& c = GetParam();
    WriteFile(program / "QNA" / "heart.png", GradientPng(60, 40, false, false));
    Open(c.study);
    BoxCloser closer;
    auto* speed = Find<QComboBox>(kSpeedList);
    speed->setCurrentIndex(speed->findText(c.interval));
    for (Act act : c.before) {
        Do(act);
    }
    told.clear();
    Do(c.last);
    EXPECT_EQ(Announced(), c.said);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AnnouncementTest,
    ::testing::Values(
        AnnouncementCase{
            "the_first_step_says_the_title", "MATHS:\r\nQ-q\r\n", "8", {}, Act::Step, {"MATHS:"}},
        AnnouncementCase{"a_question_is_said_in_its_authors_own_case",
                         "T\r\nQ-How much is 1 + 1\r\n",
                         "8",
                         {Act::Step},
                         Act::Step,
                         {"Question: How much is 1 + 1"}},
        AnnouncementCase{"an_answer_is_said_without_its_markers",
                         "T\r\nQ-q\r\nA-Yes, Q-ten\r\n",
                         "8",
                         {Act::Step, Act::Step},
                         Act::Step,
                         {"Answer: Yes, ten"}},
        AnnouncementCase{"the_same_answer_twice_is_said_twice",
                         "T\r\nA-Yes\r\nA-Yes\r\n",
                         "8",
                         {Act::Step, Act::Step},
                         Act::Step,
                         {"Answer: Yes"}},
        // A key met with silence alone sounds like a key not taken.
        AnnouncementCase{"a_blank_line_says_so",
                         "T\r\n\r\nQ-q\r\n",
                         "8",
                         {Act::Step},
                         Act::Step,
                         {"Blank line"}},
        AnnouncementCase{"a_line_of_blanks_and_tabs_is_a_blank_line",
                         "T\r\n \t \r\nQ-q\r\n",
                         "8",
                         {Act::Step},
                         Act::Step,
                         {"Blank line"}},
        AnnouncementCase{"a_line_with_a_lower_case_marker_says_it_has_no_marker",
                         "T\r\nq-lower\r\nQ-q\r\n",
                         "8",
                         {Act::Step},
                         Act::Step,
                         {"Line with no marker"}},
        // Auto-play passes it in the silence a sighted user sees.
        AnnouncementCase{"a_tick_onto_a_blank_line_says_nothing",
                         "T\r\nQ-q\r\n\r\nA-a\r\n",
                         "1",
                         {Act::Start, Act::Tick},
                         Act::Tick,
                         {}},
        AnnouncementCase{"a_picture_is_said_by_its_file",
                         "T\r\nP-heart.png\r\n",
                         "8",
                         {Act::Step},
                         Act::Step,
                         {"Picture: heart.png"}},
        AnnouncementCase{"a_picture_that_cannot_be_shown_is_said_to_be_not_available",
                         "T\r\nP-missing.png\r\n",
                         "8",
                         {Act::Step},
                         Act::Step,
                         {"Picture not available"}},
        AnnouncementCase{"past_the_last_line_says_the_end_notice",
                         "T\r\nQ-q\r\n",
                         "8",
                         {Act::Step, Act::Step},
                         Act::Step,
                         {kEnded}},
        AnnouncementCase{"a_step_back_says_the_card_before",
                         "T\r\nQ-q\r\nA-a\r\n",
                         "8",
                         {Act::Step, Act::Step, Act::Step},
                         Act::Back,
                         {"Question: q"}},
        // Besides the beep.
        AnnouncementCase{"a_step_back_before_the_first_line_says_it_is_at_the_start",
                         "T\r\nQ-q\r\n",
                         "8",
                         {},
                         Act::Back,
                         {"At the start of the study"}},
        AnnouncementCase{"a_step_back_after_the_end_notice_says_it_is_at_the_start",
                         "T\r\nQ-q\r\n",
                         "8",
                         {Act::Step, Act::Step, Act::Step},
                         Act::Back,
                         {"At the start of the study"}},
        AnnouncementCase{"a_step_back_onto_the_title_says_the_title",
                         "T\r\nQ-q\r\n",
                         "8",
                         {Act::Step, Act::Step},
                         Act::Back,
                         {"T"}},
        // The title again would sound like a step that did not happen.
        AnnouncementCase{"a_step_back_from_the_title_says_it_is_at_the_start",
                         "T\r\nQ-q\r\n",
                         "8",
                         {Act::Step},
                         Act::Back,
                         {"At the start of the study"}},
        AnnouncementCase{"a_step_back_onto_a_blank_line_says_so",
                         "T\r\n\r\nQ-q\r\n",
                         "8",
                         {Act::Step, Act::Step, Act::Step},
                         Act::Back,
                         {"Blank line"}},
        AnnouncementCase{"start_says_auto_play_runs_and_the_step_it_takes",
                         "T\r\nQ-q\r\n",
                         "8",
                         {},
                         Act::Start,
                         {"Auto-play running, every 8 seconds. T"}},
        AnnouncementCase{"start_in_a_study_says_the_next_card",
                         "T\r\nQ-q\r\nA-a\r\n",
                         "30",
                         {Act::Step, Act::Step},
                         Act::Start,
                         {"Auto-play running, every 30 seconds. Answer: a"}},
        AnnouncementCase{"start_at_one_second_says_one_second",
                         "T\r\n\r\n",
                         "1",
                         {Act::Step},
                         Act::Start,
                         {"Auto-play running, every 1 second"}},
        // The box that says there are no questions is read out instead.
        AnnouncementCase{"start_on_an_empty_study_says_nothing", "", "8", {}, Act::Start, {}},
        AnnouncementCase{"stop_says_auto_play_stopped",
                         "T\r\nQ-q\r\n",
                         "8",
                         {Act::Start},
                         Act::Stop,
                         {"Auto-play stopped"}},
        AnnouncementCase{"stop_when_stopped_says_so_again",
                         "T\r\nQ-q\r\n",
                         "8",
                         {},
                         Act::Stop,
                         {"Auto-play stopped"}},
        AnnouncementCase{"a_tick_that_steps_says_the_card",
                         "T\r\nQ-q\r\n",
                         "1",
                         {Act::Start},
                         Act::Tick,
                         {"Question: q"}},
        AnnouncementCase{"a_tick_that_counts_down_says_nothing",
                         "T\r\nQ-q\r\n",
                         "8",
                         {Act::Start},
                         Act::Tick,
                         {}}),
    RowName());

TEST_F(AccessibilityTest, AStudyChosenSaysItsTitle) {
    Open("T\r\nQ-q\r\n");
    auto* library = Find<StudyList>(kLibraryList);
    told.clear();
    library->Choose(1);
    EXPECT_EQ(Announced(), QStringList{"MATHEMATICS:"});
}

// The window goes on showing the study before, and would say nothing.
TEST_F(AccessibilityTest, AnEmptyStudyChosenSaysItHasNothingToShow) {
    WriteFile(program / "QNA" / "empty.qna", "");
    Open("T\r\nQ-q\r\n");
    auto* library = Find<StudyList>(kLibraryList);
    ASSERT_EQ(library->item(0)->text(), "empty.qna");
    told.clear();
    library->Choose(0);
    ASSERT_TRUE(form->State().List1.Empty());
    EXPECT_EQ(Announced(), QStringList{"The study empty.qna has nothing to show"});
}

// The box says so; once it is closed, the study that stays is said.
TEST_F(AccessibilityTest, AStudyThatCannotBeCopiedIsToldOfAndTheStudyThatStaysIsSaid) {
    Open("T\r\nQ-q\r\n");
    auto* library = Find<StudyList>(kLibraryList);
    std::filesystem::remove(program / "QNA" / "history.qna");  // after the list was read
    BoxCloser closer;
    told.clear();
    library->Choose(0);
    ASSERT_EQ(closer.boxes.size(), 1U);
    EXPECT_EQ(closer.boxes[0].title, "STUDY NOT LOADED:");
    EXPECT_EQ(Announced(), QStringList{"T"});
}

TEST_F(AccessibilityTest, TheArrowsOnTheSpeedListSayTheNewInterval) {
    Open("T\r\nQ-q\r\n");
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    auto* speed = Find<QComboBox>(kSpeedList);
    speed->setFocus();
    told.clear();
    QTest::keyClick(speed, Qt::Key_Up);
    QTest::keyClick(speed, Qt::Key_Down);
    QTest::keyClick(speed, Qt::Key_Down);
    EXPECT_EQ(Announced(), QStringList({"9 seconds", "8 seconds", "7 seconds"}));
    EXPECT_EQ(form->State().Combo1.Text(), "7");

    Find(kStep)->setFocus();
    told.clear();
    speed->setCurrentIndex(speed->findText("30"));  // not the user at the list
    EXPECT_TRUE(Announced().isEmpty());
}

// The list says its new value itself as the focus comes back to it.
TEST_F(AccessibilityTest, AnIntervalChosenFromTheOpenListIsNotSaidAgain) {
    Open("T\r\nQ-q\r\n");
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    auto* speed = Find<QComboBox>(kSpeedList);
    speed->setFocus();
    speed->showPopup();
    ASSERT_TRUE(QTest::qWaitFor([speed] { return speed->view()->isVisible(); }));
    told.clear();
    QTest::keyClick(speed->view(), Qt::Key_Down);
    QTest::keyClick(speed->view(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([speed] { return !speed->view()->isVisible(); }));
    EXPECT_EQ(form->State().Combo1.Text(), "7");
    ASSERT_EQ(QApplication::focusWidget(), speed);
    EXPECT_TRUE(Announced().isEmpty()) << Announced().join(", ").toStdString();
}

TEST_F(AccessibilityTest, TheAnnouncerIsNeverSeen) {
    Open("T\r\nQ-q\r\n");
    Click(kStep);
    const QWidget* notice = Find("AnnouncerNotice");
    ASSERT_EQ(Announced(), QStringList{"T"});
    EXPECT_FALSE(notice->isVisible());
    EXPECT_FALSE(Shown(notice));
    EXPECT_EQ(Accessible(notice)->role(), QAccessible::Notification);
    // Orca reads a notification in a status bar without saying what it is.
    EXPECT_EQ(Accessible(notice)->parent()->role(), QAccessible::StatusBar);
    EXPECT_FALSE(Shown(Accessible(notice)->parent()->object()));
    EXPECT_EQ(Accessible(notice)->text(QAccessible::Name), "T");
}

// Qt would hand the focus to the next control, the Studies list.
TEST_F(AccessibilityTest, AFocusedTextAreaThatAPictureHidesHandsTheFocusToStep) {
    WriteFile(program / "QNA" / "heart.png", GradientPng(60, 40, false, false));
    Open("T\r\nQ-q\r\nP-heart.png\r\n");
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    auto* speed = Find<QComboBox>(kSpeedList);
    speed->setCurrentIndex(speed->findText("1"));
    Click(kStep);
    Click(kStart);  // onto the question
    Find(kTextArea)->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), Find(kTextArea));
    Tick();  // onto the picture
    ASSERT_FALSE(Find(kTextArea)->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), Find(kStep));
}

TEST_F(AccessibilityTest, TheTextAreaDescribesTheWholeCardItShows) {
    Open("T\r\nQ-How much\r\nA-Two\r\n");
    const auto description = [this] {
        return Accessible(Find(kTextArea))->text(QAccessible::Description);
    };
    EXPECT_EQ(description(), "T");  // as loaded
    Click(kStep);                   // the title line shows nothing new
    EXPECT_EQ(description(), "T");
    Click(kStep);
    EXPECT_EQ(description(), "Question: How much");
    Click(kStep);
    EXPECT_EQ(description(), "Answer: Two");
    Click(kStep);
    EXPECT_EQ(description(), kEnded);
    Click(kStart);  // onto the title line: the end notice stays, the ready notice added
    EXPECT_EQ(description(), kEnded);
}

// While it lives, this thread and every thread made meanwhile, the picture
// decoder's too, share one processor with a dozen that only spin: a machine
// too busy for a step to wait out its picture.
class BusyProcessor {
public:
    BusyProcessor() {
        CPU_ZERO(&one_);
        CPU_SET(static_cast<unsigned>(sched_getcpu()), &one_);
        pthread_getaffinity_np(pthread_self(), sizeof all_, &all_);
        pthread_setaffinity_np(pthread_self(), sizeof one_, &one_);
        for (int i = 0; i < 12; ++i) {
            spinning_.emplace_back([this] {
                while (!stop_.load(std::memory_order_relaxed)) {
                }
            });
        }
    }
    ~BusyProcessor() {
        stop_ = true;
        for (std::thread& thread : spinning_) {
            thread.join();
        }
        pthread_setaffinity_np(pthread_self(), sizeof all_, &all_);
    }

private:
    cpu_set_t one_;
    cpu_set_t all_;
    std::atomic<bool> stop_{false};
    std::vector<std::thread> spinning_;
};

// The decode held until the step has given up waiting for it, then let
// end: the picture is said when it comes.
TEST_F(AccessibilityTest, APictureThatComesAfterItsStepIsSaidWhenItComes) {
    HeldDecodes held;
    const std::filesystem::path picture = program / "slow.png";
    WriteFile(picture, GradientPng(60, 40, false, false));
    Open("T\r\nP-" + picture.string() + "\r\nQ-after\r\n");
    const HeldDecodes::JobHandle job = held.Taken(picture.string());  // decoded ahead
    Click(kStep);
    told.clear();
    Click(kStep);
    EXPECT_EQ(Announced(), QStringList{"Picture not available"});
    ASSERT_TRUE(held.Finish(job));
    ASSERT_TRUE(QTest::qWaitFor([this] { return Announced().size() == 2; }, 30000));
    EXPECT_EQ(Announced().last(), "Picture: slow.png");
    form.reset();
}

// The same on a machine too busy for the step to wait out a picture that
// takes long to decode, with the decoder's own threads: whether it comes
// within the step's wait or after, it is said once it is shown.
TEST_F(AccessibilityTest, APictureThatComesAfterItsStepOnABusyMachineIsSaidWhenItComes) {
    namespace fs = std::filesystem;
    // It comes into place only just before its step, so that the step
    // decodes it, not the look-ahead.
    const fs::path picture = program / "slow.png";
    WriteFile(program / "aside.png", GradientPng(5000, 3000, false, false));
    Open("T\r\nP-" + picture.string() + "\r\nQ-after\r\n");
    Click(kStep);
    BusyProcessor busy;
    fs::rename(program / "aside.png", picture);
    told.clear();
    Click(kStep);
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return !Announced().isEmpty() && Announced().last() == "Picture: slow.png"; },
        30000));
    const QStringList inTime{"Picture: slow.png"};
    const QStringList late{"Picture not available", "Picture: slow.png"};
    EXPECT_TRUE(Announced() == inTime || Announced() == late)
        << Announced().join(", ").toStdString();
}

}  // namespace

}  // namespace larkspan
