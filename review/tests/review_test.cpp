// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "review/review.h"

#include <csignal>
#include <ctime>
#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "progress/tests/schema_version_1.h"
#include "progress/tests/sqlite_tool.h"
#include "review/tests/review_fixture.h"
#include "stepping/auto_play.h"
#include "stepping/step.h"
#include "study/picture_path.h"
#include "testing/child_process.h"
#include "testing/environment_variable.h"

namespace larkspan {

namespace fs = std::filesystem;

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

// Review notes the study when it turns on; a card another copy of the
// program grades afterwards is not new when review turns on again here.
TEST_F(ReviewTest, ACardGradedByAnotherCopySinceIsNotNewHere) {
    f.Load(kMathematics);
    ASSERT_TRUE(f.Start());
    StopReview(f.state, f.review);
    {
        const auto other = ProgressStore::Open(f.program.path(), 0);
        RecordingPlatform platform;
        Form1State state = f.state;
        ReviewState review;
        ASSERT_TRUE(StartReview(state, review, *other, platform, "study"));
        StepInReview(state, review, platform);
        ASSERT_EQ(GradeInReview(state, review, *other, platform, Grade::Good),
                  GradeOutcome::Recorded);
    }
    ASSERT_TRUE(f.Start());
    EXPECT_EQ(f.review.announcement, "1 card is due in study.");
    EXPECT_TRUE(f.review.HasProgress(f.review.cards[0].key));
    EXPECT_EQ(f.ShownQuestion(), "Q-Name 2 ways to get the number 10");
}

// A study of some hundreds of cards, all graded, then edited here and
// there: every card keeps its progress but the one that is new, and the
// notes are the study as it is now.
TEST_F(ReviewTest, ABigStudyEditedHereAndThereKeepsEachCardsProgress) {
    std::vector<std::string> lines = {"TOPICS:"};
    for (int i = 0; i < 300; ++i) {
        lines.push_back("Q-Question number " + std::to_string(i) + " about the topic");
        lines.push_back("A-Answer " + std::to_string(i));
    }
    f.Load(lines);
    ReviewSettings settings;
    settings.newCardsPerDay = 1000;
    f.review.settings = settings;
    ASSERT_TRUE(f.Start());
    while (f.review.card) {
        f.platform.nowMs += kMinuteMs;  // each card due at a time of its own
        ASSERT_EQ(f.StepAndGrade(Grade::Easy), GradeOutcome::Recorded);
    }
    const std::vector<TimeMs> graded = f.review.due;
    StopReview(f.state, f.review);
    lines[2 * 5 + 2] += "!";                                       // an answer changed a little
    lines[2 * 150 + 1] = "Q-QUESTION NUMBER 150 ABOUT THE TOPIC";  // the same card to its key
    lines[2 * 299 + 2] = "A-Answer   299";                         // the same card too
    lines.erase(lines.begin() + 2 * 200 + 1, lines.begin() + 2 * 200 + 3);  // card 200 deleted
    lines.insert(lines.begin() + 2 * 100 + 1, {"Q-Something else entirely", "A-Yes"});
    f.Load(lines);
    ASSERT_TRUE(f.Start());
    ASSERT_EQ(f.review.cards.size(), 300u);
    for (std::size_t i = 0; i < f.review.cards.size(); ++i) {
        EXPECT_EQ(f.review.HasProgress(f.review.cards[i].key), i != 100) << "card " << i;
        if (i != 100) {
            // Its own: the card it was before the new one went in at 100
            // and card 200 went.
            const std::size_t was = i > 100 && i <= 200 ? i - 1 : i;
            EXPECT_EQ(f.review.due[i], graded[was]) << "card " << i;
        }
    }
    // Everything graded Easy is days away: the new card is the one due.
    EXPECT_EQ(f.ShownQuestion(), "Q-Something else entirely");

    const SeenStudy noted = f.store->ReadSeenStudy("study");
    ASSERT_TRUE(noted.whole);
    ASSERT_EQ(noted.keys.size(), f.review.cards.size());
    for (std::size_t i = 0; i < noted.keys.size(); ++i) {
        ASSERT_EQ(noted.keys[i], f.review.cards[i].key) << "card " << i;
        ASSERT_EQ(noted.dues[i], f.review.due[i]) << "card " << i;
    }
    EXPECT_EQ(noted.prints, ReadStudyCards(f.state.List1).prints);
}

// On a disk too full to note a study edited across, review goes on, and a
// card edited since is graded from the progress it took over, though the
// store could not keep that yet.
TEST_F(ReviewTest, ACardThatTookOverProgressTheStoreCouldNotNoteIsGradedFromIt) {
    std::vector<std::string> lines = {"TOPICS:"};
    for (int i = 0; i < 2000; ++i) {
        lines.push_back("Q-Question number " + std::to_string(i) + " about the topic");
        lines.push_back("A-Answer " + std::to_string(i));
    }
    f.Load(lines);
    ASSERT_TRUE(f.Start());
    ASSERT_EQ(f.StepAndGrade(Grade::Again), GradeOutcome::Recorded);
    StopReview(f.state, f.review);
    f.store.reset();
    // A card at the top moves every card's place, and the first is edited.
    lines[2] += "!";
    lines.insert(lines.begin() + 1, {"Q-A new first card", "A-New"});
    f.Load(lines);
    f.platform.nowMs += 10 * kMinuteMs;
    const std::string failed = RunInChild([&](ChildChecks& checks) {
        f.store = ProgressStore::Open(f.program.path(), 0);
        ::signal(SIGXFSZ, SIG_IGN);
        // Room for a grade in the log, not for the notes of 2,000 cards moved.
        const rlim_t limit = 64 * 1024;
        const rlimit small{limit, limit};
        checks.Expect(::setrlimit(RLIMIT_FSIZE, &small) == 0, "the file size limit is set");
        checks.Expect(f.Start(), "review goes on");
        checks.Expect(
            f.platform.messages.size() == 1 &&
                f.platform.messages[0].text.find("could not be noted") != std::string::npos,
            "a box says the cards could not be noted");
        checks.Expect(f.ShownQuestion() == "Q-Question number 0 about the topic",
                      "the edited card is due first: " + f.ShownQuestion());
        checks.Expect(f.StepAndGrade(Grade::Good) == GradeOutcome::Recorded, "it is graded");
        const std::vector<LoggedReview> log = f.store->ReviewLog();
        checks.Expect(log.size() == 2 && log[1].before == CardState::Learning,
                      "graded from the progress it took over");
    });
    EXPECT_EQ(failed, "");
}

// A study reviewed by a program of the first schema, whose database held a
// row for each card of it: after the upgrade each card keeps its progress,
// and a card edited since takes over the progress of the card it was.
TEST_F(ReviewTest, AStudyReviewedUnderTheFirstSchemaKeepsItsProgress) {
    const std::vector<std::string> before = {"GEOGRAPHY:", "Q-What is the capital of Frnace",
                                             "A-Paris", "Q-Which river flows through Paris",
                                             "A-The Seine"};
    f.Load(before);
    const std::vector<StudyCard> cards = CardsOf(f.state.List1);
    f.store.reset();
    const fs::path file = f.program / std::string(kProgressFileName);
    fs::remove(file);
    std::string sql = kSchemaVersion1;
    for (std::size_t i = 0; i < cards.size(); ++i) {
        const std::string key = "X'" + cards[i].key.Hex() + "'";
        sql += "INSERT INTO progress VALUES (" + key +
               ", 2, 1800000000000, 12.5, 4.25, 3, 12, 0, 4, 1, 1799000000000); INSERT INTO "
               "study_card VALUES ('geo', " +
               std::to_string(i) + ", " + key + ", '" +
               NormalisedCardText(f.state.List1, cards[i]) +
               "'); INSERT INTO review_log VALUES (NULL, " + key +
               ", 'geo', 1799000000000, 3, 12, 1, 2);";
    }
    const TempFolder home;
    ASSERT_EQ(RunProgram(SQLITE3, {file.string(), sql}, home.path(), home.path()).status, 0);

    f.store = ProgressStore::Open(f.program.path(), 0);
    ASSERT_EQ(f.store->HowItOpened(), ProgressStore::Opening::Ready) << f.store->WhyNot();
    std::vector<std::string> after = before;
    after[1] = "Q-What is the capital of France";
    f.Load(after);
    ASSERT_TRUE(f.Start("geo"));
    ASSERT_EQ(f.review.cards.size(), 2u);
    EXPECT_TRUE(f.review.HasProgress(f.review.cards[0].key));
    EXPECT_TRUE(f.review.HasProgress(f.review.cards[1].key));
    EXPECT_EQ(f.store->ProgressOf(f.review.cards[0].key), f.store->ProgressOf(cards[0].key));
    EXPECT_EQ(AskSqlite(file,
                        "PRAGMA user_version; SELECT cards FROM study_seen WHERE study = 'geo'; "
                        "SELECT count(*) FROM review_log; SELECT text FROM study_card WHERE "
                        "position = 0;"),
              std::to_string(kProgressSchemaVersion) +
                  "\n2\n2\nq what is the capital of france\na paris\n");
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
