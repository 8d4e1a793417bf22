// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "review/review.h"

#include <ctime>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "review/tests/review_fixture.h"
#include "stepping/auto_play.h"
#include "stepping/step.h"
#include "study/picture_path.h"
#include "testing/child_process.h"
#include "testing/environment_variable.h"

namespace larkspan {

namespace {

class ReviewTest : public ::testing::Test {
protected:
    void SetUp() override { ::tzset(); }
    void TearDown() override { ::tzset(); }

    EnvironmentVariable zone_{"TZ", "UTC"};
    EnvironmentVariable locale_{"LC_ALL", "C"};
    ReviewFixture f;
};

const std::vector<std::string> kMathematics = {
    "MATHEMATICS:",      "Q-How much is 1 + 1",
    "A-1+1 = 2",         "Q-Name 2 ways to get the number 10",
    "A-1. 5+5=10",       "A-2. 7+3=10",
    "P-pictures/ten.jpg"};

TEST_F(ReviewTest, StartingShowsTheFirstQuestionAndSaysHowManyAreDue) {
    f.Load(kMathematics);
    ASSERT_TRUE(f.Start("mathematics"));
    EXPECT_TRUE(f.review.on);
    EXPECT_EQ(f.review.announcement, "2 cards are due in mathematics.");
    EXPECT_EQ(f.state.TxtFortune.text, "QUESTION:\r\n-----------\r\nHOW MUCH IS 1 + 1");
    EXPECT_EQ(f.state.TxtCurrentListIndex, 1);
}

// Each line of a card is shown as a step onto it shows it, then the grade
// is asked for; the answers of the next card are not reached.
TEST_F(ReviewTest, StepShowsTheAnswersAsSteppingDoesThenAsksForTheGrade) {
    f.Load(kMathematics);
    f.platform.nowMs = 1'799'139'600'000;
    ASSERT_TRUE(f.Start());
    ASSERT_EQ(GradeInReview(f.state, f.review, *f.store, f.platform, Grade::Good),
              GradeOutcome::NotYet);
    StepInReview(f.state, f.review, f.platform);
    EXPECT_EQ(f.state.TxtFortune.text, "ANSWER:\r\n-----------\r\n1+1 = 2");
    EXPECT_EQ(f.review.announcement, kGradePrompt);
    StepInReview(f.state, f.review, f.platform);
    EXPECT_EQ(f.state.TxtCurrentListIndex, 2);
    EXPECT_EQ(f.review.announcement, kGradePrompt);

    ASSERT_EQ(GradeInReview(f.state, f.review, *f.store, f.platform, Grade::Good),
              GradeOutcome::Recorded);
    EXPECT_EQ(f.review.announcement, "Good: next in 10 minutes.");
    EXPECT_EQ(f.ShownQuestion(), "Q-Name 2 ways to get the number 10");
    for (const long line : {4L, 5L, 6L}) {
        Form1State stepped = f.state;
        stepped.TxtCurrentListIndex = line - 1;
        RecordingPlatform other;
        StepForward(stepped, other);
        StepInReview(f.state, f.review, f.platform);
        EXPECT_EQ(f.state.TxtFortune.text, stepped.TxtFortune.text) << "line " << line;
        EXPECT_EQ(f.state.TxtFortune.visible, stepped.TxtFortune.visible) << "line " << line;
        EXPECT_EQ(f.state.Image1.visible, stepped.Image1.visible) << "line " << line;
    }
    EXPECT_EQ(f.platform.pictureRequests.back(),
              PictureFileFor("pictures/ten.jpg", f.state.File1.path).string());
    EXPECT_TRUE(f.review.AwaitingGrade());

    // The database holds the grade as the reference schedules it.
    const std::vector<LoggedReview> log = f.store->ReviewLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].time, f.platform.nowMs);
    EXPECT_EQ(f.store->ProgressOf(log[0].card)->due, f.platform.nowMs + 10 * kMinuteMs);
}

TEST_F(ReviewTest, ACardGradedGoodComesBackInMinutesThenInDaysAndAgainKeepsItWithinTheDay) {
    f.Load(kMathematics);
    ASSERT_TRUE(f.Start());
    ASSERT_EQ(f.StepAndGrade(Grade::Good), GradeOutcome::Recorded);
    ASSERT_EQ(f.StepAndGrade(Grade::Again), GradeOutcome::Recorded);
    EXPECT_EQ(f.review.announcement.substr(0, 25), "Again: next in 1 minute. ");
    // Nothing is due for the moment.
    EXPECT_FALSE(f.review.card);
    EXPECT_EQ(f.state.TxtFortune.text, "No cards are due in study. The next 2 are due on 1/5/27.");
    f.platform.nowMs += 10 * kMinuteMs;
    StepInReview(f.state, f.review, f.platform);
    ASSERT_EQ(f.ShownQuestion(), "Q-Name 2 ways to get the number 10");  // overdue longest
    ASSERT_EQ(f.StepAndGrade(Grade::Good), GradeOutcome::Recorded);
    ASSERT_EQ(f.ShownQuestion(), "Q-How much is 1 + 1");
    ASSERT_EQ(f.StepAndGrade(Grade::Good), GradeOutcome::Recorded);
    EXPECT_EQ(f.review.announcement.substr(0, 21), "Good: next in 2 days.");
}

TEST_F(ReviewTest, AtMostTheDaysAllowanceOfNewCardsComesAndTheRestTomorrow) {
    f.Load({"T", "Q-1", "Q-2", "Q-3"});
    ReviewSettings settings;
    settings.newCardsPerDay = 2;
    f.review.settings = settings;
    ASSERT_TRUE(f.Start());
    EXPECT_EQ(f.review.announcement.substr(0, 25), "2 cards are due in study.");
    ASSERT_EQ(f.StepAndGrade(Grade::Easy), GradeOutcome::Recorded);
    ASSERT_EQ(f.StepAndGrade(Grade::Easy), GradeOutcome::Recorded);
    EXPECT_FALSE(f.review.card);
    EXPECT_EQ(f.state.TxtFortune.text, "No cards are due in study. The next 1 are due on 1/6/27.");
    // Turned on again the same day, what was begun today still counts.
    StopReview(f.state, f.review);
    ASSERT_TRUE(f.Start());
    EXPECT_FALSE(f.review.card);
    f.platform.nowMs += kDayMs;
    StepInReview(f.state, f.review, f.platform);
    EXPECT_EQ(f.ShownQuestion(), "Q-3");
}

TEST_F(ReviewTest, AutoPlayShowsTheCardButNeverGrades) {
    f.Load(kMathematics);
    f.state.Combo1.SetText("2");
    ASSERT_TRUE(f.Start());
    StartReviewAutoPlay(f.state, f.review, f.platform);
    EXPECT_TRUE(f.state.Timer1.enabled);
    EXPECT_TRUE(f.review.AwaitingGrade());
    for (int tick = 0; tick < 20; ++tick) {
        ReviewTimerTick(f.state, f.review, f.platform);
    }
    EXPECT_TRUE(f.review.AwaitingGrade());
    EXPECT_EQ(f.ShownQuestion(), "Q-How much is 1 + 1");
    EXPECT_TRUE(f.store->ReviewLog().empty());
    ASSERT_EQ(GradeInReview(f.state, f.review, *f.store, f.platform, Grade::Good),
              GradeOutcome::Recorded);
    // The next card's question is up; its answers come at the interval.
    ReviewTimerTick(f.state, f.review, f.platform);
    EXPECT_EQ(f.review.linesShown, 1u);
    ReviewTimerTick(f.state, f.review, f.platform);
    EXPECT_EQ(f.review.linesShown, 2u);
}

TEST_F(ReviewTest, AStoreThatCannotRecordKeepsReviewOffAndSaysWhy) {
    f.Load(kMathematics);
    const TempFolder readOnly;
    OpenToEveryone(readOnly.path());
    ASSERT_EQ(::chmod(readOnly.path().c_str(), 0555), 0);
    const std::string failed = RunUnprivileged([&](ChildChecks& checks) {
        const auto store = ProgressStore::Open(readOnly.path(), 0);
        RecordingPlatform platform;
        Form1State state = f.state;
        ReviewState review;
        checks.Expect(!StartReview(state, review, *store, platform, "study"), "review stays off");
        checks.Expect(!review.on, "the record says so");
        checks.Expect(platform.messages.size() == 1 &&
                          platform.messages[0].text == store->WhyNot() &&
                          platform.messages[0].title == kProgressTitle,
                      "a box says why");
    });
    ::chmod(readOnly.path().c_str(), 0700);
    EXPECT_EQ(failed, "");
}

TEST_F(ReviewTest, StoppingGoesBackToSteppingFromTheTop) {
    f.Load(kMathematics);
    ASSERT_TRUE(f.Start());
    StepInReview(f.state, f.review, f.platform);
    StopReview(f.state, f.review);
    EXPECT_FALSE(f.review.on);
    EXPECT_EQ(f.state.TxtCurrentListIndex, -1);
    EXPECT_EQ(f.state.TxtFortune.text, "MATHEMATICS:");
    StepInReview(f.state, f.review, f.platform);  // off: nothing
    EXPECT_EQ(f.state.TxtCurrentListIndex, -1);
}

TEST_F(ReviewTest, TheStudysFiguresCountItsCardsAndItsReviews) {
    f.Load(kMathematics);
    ASSERT_TRUE(f.Start());
    ASSERT_EQ(f.StepAndGrade(Grade::Easy), GradeOutcome::Recorded);
    const ProgressStatistics study = StudyStatistics(f.review, *f.store, f.platform.nowMs);
    EXPECT_EQ(study.newCards, 1);
    EXPECT_EQ(study.learned, 1);
    const ProgressStatistics library = f.store->LibraryStatistics(f.platform.nowMs);
    EXPECT_EQ(library.newCards, 1);
    EXPECT_EQ(library.learned, 1);
}

TEST(GradeAnnouncementTest, SaysTheGradeAndWhenTheCardComesBack) {
    CardProgress after;
    after.due = 4 * kDayMs;
    EXPECT_EQ(GradeAnnouncement(Grade::Good, after, 0), "Good: next in 4 days");
    after.due = kMinuteMs;
    EXPECT_EQ(GradeAnnouncement(Grade::Again, after, 0), "Again: next in 1 minute");
    after.due = 3 * 60 * kMinuteMs;
    EXPECT_EQ(GradeAnnouncement(Grade::Hard, after, 0), "Hard: next in 3 hours");
}

}  // namespace

}  // namespace larkspan
