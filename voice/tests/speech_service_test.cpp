// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "voice/speech_service.h"

#include <thread>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "voice/tests/fake_speech_engine.h"

namespace larkspan {

namespace {

using namespace std::chrono_literals;
using Ms = std::chrono::milliseconds;

// The speech service on the fake engine, its deadlines on the fake clock.
class SpeechServiceTest : public ::testing::Test {
protected:
    void SetUp() override { fake->clock = &clock; }

    void TearDown() override {
        fake->Thaw();
        service.reset();
    }

    void StartReady() {
        service->Start(QString(), 0);
        ASSERT_TRUE(ready.wait(30'000));
    }

    // Delivers what the worker has told the window so far: the worker tells
    // before it makes its next call, so once the fake has seen `calls`
    // calls, everything told before them has been posted.
    void Deliver(std::size_t calls) {
        (void)fake->CallsOnce(calls);
        QCoreApplication::processEvents();
    }

    // The calls to the fake, without the start's.
    std::vector<EngineCall> SaidAndCut(std::size_t count) {
        std::vector<EngineCall> calls = fake->CallsOnce(kStartCalls + count);
        calls.erase(calls.begin(), calls.begin() + kStartCalls);
        return calls;
    }

    // open, voice, rate, sounds
    static constexpr std::size_t kStartCalls = 4;

    std::shared_ptr<FakeSpeechService> fake = std::make_shared<FakeSpeechService>();
    FakeSpeechClock clock;
    std::unique_ptr<SpeechService> service = std::make_unique<SpeechService>(
        [fake = fake] { return std::make_unique<FakeSpeechEngine>(fake); }, clock);
    QSignalSpy ready{service.get(), &SpeechService::Ready};
    QSignalSpy unavailable{service.get(), &SpeechService::Unavailable};
    QSignalSpy finished{service.get(), &SpeechService::Finished};
    QSignalSpy failed{service.get(), &SpeechService::Failed};
};

TEST_F(SpeechServiceTest, StartsWithTheVoicesOfTheUsersLanguageAndItsCountrysFirst) {
    StartReady();
    EXPECT_EQ(ready[0][0].toStringList(),
              (QStringList{"English (America)", "English (Great Britain)"}));
    EXPECT_EQ(ready[0][1].toString(), "English (America)");
    const std::vector<EngineCall> calls = fake->CallsOnce(kStartCalls);
    EXPECT_EQ(calls[1].what + " " + calls[1].words, "voice English (America)");
}

TEST_F(SpeechServiceTest, NewWordsCutTheOldShortFirstAndTheirEndIsNotTheNewOnes) {
    StartReady();
    service->Say("first card");
    service->Say("second card");
    const std::vector<EngineCall> calls = SaidAndCut(3);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], (EngineCall{"say", "first card", 1, 0ms}));
    EXPECT_EQ(calls[1], (EngineCall{"cancel", "", -1, 0ms}));
    EXPECT_EQ(calls[2], (EngineCall{"say", "second card", 2, 0ms}));
    // The cancel ended the first card, at once: that is not the second's end.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.size(), 0);
    fake->End(2);
    ASSERT_TRUE(finished.wait(30'000));
    EXPECT_EQ(finished.size(), 1);
}

TEST_F(SpeechServiceTest, AnEndOnItsWayWhenNewWordsAreGivenIsNotTheirs) {
    fake->cancelEnds = false;  // the first card is said to its end, not cut
    StartReady();
    service->Say("first card");
    (void)SaidAndCut(1);
    // The first card ends just as the second is given: the worker tells the
    // window before it hands the second to the service, and the window
    // hears of the end only after it gave the second.
    fake->End(1);
    service->Say("second card");
    Deliver(kStartCalls + 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.size(), 0);
    fake->End(2);
    ASSERT_TRUE(finished.wait(30'000));
    EXPECT_EQ(finished.size(), 1);
}

TEST_F(SpeechServiceTest, StopCutsOnlyItsOwnWordsAndTheirEndTellsNothing) {
    StartReady();
    service->Say("card");
    service->Stop();
    const std::vector<EngineCall> calls = SaidAndCut(2);
    EXPECT_EQ(calls[1].what, "cancel");
    Deliver(kStartCalls + 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.size(), 0);
    EXPECT_EQ(failed.size(), 0);
}

// A service that freezes (stopped, or deadlocked) answers nothing more.
TEST_F(SpeechServiceTest, AFrozenServiceIsGivenUpOnWhenItHasNotTakenTheWordsIn2000Ms) {
    StartReady();
    fake->Freeze();
    service->Say("card");
    clock.Advance(SpeechService::kTakesWordsWithin - 1ms);
    QCoreApplication::processEvents();
    EXPECT_EQ(failed.size(), 0);
    clock.Advance(1ms);
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed[0][0].toString(), "The speech service stopped answering.");
    EXPECT_EQ(clock.Now(), 2000ms);
}

TEST_F(SpeechServiceTest, AServiceThatHasGoneIsNoticedAtOnceAndSoIsEveryLaterWord) {
    StartReady();
    service->Say("card");
    (void)SaidAndCut(1);
    fake->Lose();
    ASSERT_TRUE(failed.wait(30'000));
    EXPECT_EQ(clock.Now(), 0ms);
    EXPECT_EQ(failed[0][0].toString(), "The speech service has ended.");
    service->Say("next card");
    ASSERT_TRUE(failed.wait(30'000));
    EXPECT_EQ(clock.Now(), 0ms);
    EXPECT_EQ(failed.size(), 2);
    EXPECT_EQ(SaidAndCut(1).size(), 1u);  // the next card never reached it
}

TEST_F(SpeechServiceTest, WordsNotSaidWithinTenSecondsAndAQuarterSecondACharacterAreGivenUpOn) {
    StartReady();
    service->Say("abcd");
    // The worker tells that the service took the words once its call has
    // returned: waited for, so that the clock moves on only after it.
    ASSERT_TRUE(QTest::qWaitFor([this] { return service->SayingWords(); }, 30'000));
    clock.Advance(10'000ms + 4 * 250ms - 1ms);
    EXPECT_EQ(failed.size(), 0);
    clock.Advance(1ms);
    EXPECT_EQ(failed.size(), 1);
}

TEST_F(SpeechServiceTest, AServiceThatDoesNotAnswerAtStartIsUnavailableAfter30S) {
    fake->Freeze();
    service->Start(QString(), 0);
    clock.Advance(SpeechService::kAnswersWithin - 1ms);
    EXPECT_EQ(unavailable.size(), 0);
    clock.Advance(1ms);
    ASSERT_EQ(unavailable.size(), 1);
    EXPECT_EQ(unavailable[0][0].toString(), "The speech service does not answer.");
}

TEST_F(SpeechServiceTest, WithoutASoundServerItIsUnavailableBeforeTheFirstWord) {
    fake->sounds = false;
    service->Start(QString(), 0);
    ASSERT_TRUE(unavailable.wait(30'000));
    EXPECT_TRUE(unavailable[0][0].toString().contains("no sound server"));
    service->Say("card");
    QCoreApplication::processEvents();
    EXPECT_EQ(fake->CallsOnce(kStartCalls).size(), kStartCalls);
    EXPECT_EQ(ready.size(), 0);
}

TEST_F(SpeechServiceTest, AServiceThatRefusesIsUnavailableWithItsReason) {
    fake->refuses = "Error: Can't connect to unix socket";
    service->Start(QString(), 0);
    ASSERT_TRUE(unavailable.wait(30'000));
    EXPECT_EQ(unavailable[0][0].toString(), "Error: Can't connect to unix socket");
}

}  // namespace

}  // namespace larkspan
