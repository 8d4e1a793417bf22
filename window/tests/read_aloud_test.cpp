// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QMenu>

#include "testing/speech_stack.h"
#include "voice/speech_service.h"
#include "voice/speech_settings.h"
#include "voice/tests/fake_speech_engine.h"
#include "window/tests/window_fixture.h"

namespace larkspan {

namespace {

using namespace form1_layout;
using namespace std::chrono_literals;
using Clock = SinkRecorder::Clock;

constexpr const char* kGeography = "GEOGRAPHY:\r\nQ-What is the capital of France\r\nA-Paris\r\n";

// A generous deadline that only a broken service reaches, for what the
// service does in its own time.
constexpr int kServiceWithinMs = 50'000;

class ReadAloudWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The user's own screen reader, if one runs, is none of these
        // tests' business: the window sees no session bus.
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
    }

    void OpenActive(std::string_view study) {
        Open(study);
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    QAction* Item(const char* name) const {
        auto* item = form->findChild<QAction*>(QString::fromLatin1(name));
        EXPECT_NE(item, nullptr) << name;
        return item;
    }

    QMenu* Voices() const { return Item("Voice")->menu(); }

    void PressCtrlR() const {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::ControlModifier);
    }

    // On Step, which has the focus when the window opens.
    void PressEnter() const { QTest::keyClick(Find(kStep), Qt::Key_Return); }

    // Until what the last step shows has been said to its end.
    bool WaitUntilSaid(
        std::chrono::milliseconds within = std::chrono::milliseconds(kServiceWithinMs)) const {
        return QTest::qWaitFor([this] { return !form->State().ReadAloud.speaking; },
                               static_cast<int>(within.count()));
    }

    bool WaitForVoices() const {
        return QTest::qWaitFor(
            [this] {
                return !Voices()->actions().isEmpty() && Voices()->actions()[0]->isCheckable();
            },
            kServiceWithinMs);
    }

    // Nothing at the address, and nothing for the library to start there:
    // it would start the user's own speech-dispatcher.
    void ReachNoService() {
        ::setenv("SPEECHD_ADDRESS",
                 ("unix_socket:" + (program / "no-such-socket").string()).c_str(), 1);
        ::setenv("SPEECHD_CMD", (program / "no-speech-dispatcher").c_str(), 1);
    }
};

// With the desktop's own stack, apart from the desktop's, heard at its sink.
class ReadAloudSoundTest : public ReadAloudWindowTest {
protected:
    void SetUp() override {
        ReadAloudWindowTest::SetUp();
        if (!LARKSPAN_TEST_SPEECH) {
            GTEST_SKIP() << "built without speech";
        }
        if (const std::vector<std::string> missing = SpeechStack::Missing(); !missing.empty()) {
            std::string names;
            for (const std::string& name : missing) {
                names += " " + name;
            }
            GTEST_SKIP() << "the speech stack is not installed:" << names;
        }
        stack = std::make_unique<SpeechStack>(servers.path());
        ASSERT_EQ(stack->Error(), "");
        ::setenv("SPEECHD_ADDRESS", stack->SpeechAddress().c_str(), 1);
        sink = std::make_unique<SinkRecorder>(*stack);
        ASSERT_TRUE(sink->WaitUntilRecording(std::chrono::milliseconds(kServiceWithinMs)));
    }

    void TearDown() override {
        form.reset();
        sink.reset();
        stack.reset();
    }

    TempFolder servers;
    std::unique_ptr<SpeechStack> stack;
    std::unique_ptr<SinkRecorder> sink;
};

TEST_F(ReadAloudSoundTest, OnAStepOntoAQuestionIsHeardAndOffTheSameStepIsSilent) {
    OpenActive(kGeography);
    PressCtrlR();
    ASSERT_TRUE(Item("ReadAloud")->isChecked());

    const Clock::time_point title = Clock::now();
    PressEnter();
    ASSERT_EQ(form->State().TxtCurrentListIndex, 0);
    ASSERT_TRUE(WaitUntilSaid());
    EXPECT_GT(sink->LoudSince(title), 0) << "the title was not heard";

    const Clock::time_point question = Clock::now();
    PressEnter();
    ASSERT_EQ(form->State().TxtCurrentListIndex, 1);
    ASSERT_TRUE(WaitUntilSaid());
    // A tenth of a second of sound at least; "What is the capital" alone is more.
    EXPECT_GT(sink->LoudSince(question), SpeechStack::kSampleRate / 10);

    // Off, a step says nothing: the next sound is the next step's, taken
    // with Read Aloud on again.
    PressCtrlR();
    ASSERT_FALSE(Item("ReadAloud")->isChecked());
    Click(kStepBack);
    const Clock::time_point silent = Clock::now();
    Click(kStep);
    ASSERT_EQ(form->State().TxtCurrentListIndex, 1);
    QCoreApplication::processEvents();
    PressCtrlR();
    const Clock::time_point spoken = Clock::now();
    PressEnter();
    ASSERT_EQ(form->State().TxtCurrentListIndex, 2);
    ASSERT_TRUE(WaitUntilSaid());
    const std::optional<Clock::time_point> heard = sink->FirstLoudSince(silent);
    ASSERT_TRUE(heard);
    EXPECT_GE(*heard, spoken);
}

TEST_F(ReadAloudSoundTest, AutoPlayNeverCutsAnAnswerShort) {
    OpenActive(
        "HISTORY:\r\nQ-Who signed it\r\n"
        "A-Fifty-six delegates of the thirteen colonies, John Hancock first and largest\r\n"
        "Q-When\r\n");
    Find<QComboBox>(kSpeedList)->setCurrentIndex(Find<QComboBox>(kSpeedList)->findText("1"));
    PressCtrlR();
    Click(kStart);
    ASSERT_TRUE(QTest::qWaitFor([this] { return form->State().TxtCurrentListIndex == 2; }, 60'000));
    const Clock::time_point answer = Clock::now();
    // The end of the answer's words comes while the answer is shown ...
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return !form->State().ReadAloud.speaking; }, kServiceWithinMs));
    EXPECT_EQ(form->State().TxtCurrentListIndex, 2);
    const std::optional<Clock::time_point> last = sink->LastLoudSince(answer);
    ASSERT_TRUE(last);
    // ... and the next question is heard only after the answer's last sound,
    // though the answer takes several of the one-second intervals to say.
    ASSERT_TRUE(QTest::qWaitFor([this] { return form->State().TxtCurrentListIndex == 3; },
                                kServiceWithinMs));
    const Clock::time_point next = Clock::now();
    EXPECT_GT(next, *last);
    const std::optional<Clock::time_point> first = sink->FirstLoudSince(answer);
    ASSERT_TRUE(first);
    EXPECT_LT(*first, *last);
    const std::optional<Clock::time_point> question = sink->FirstLoudSince(*last + 1ms);
    EXPECT_TRUE(!question || *question > next);
}

TEST_F(ReadAloudSoundTest, TheChoiceTheVoiceAndTheRateAreKeptInTheProgramsOwnSettings) {
    OpenActive(kGeography);
    const std::string currentStudy = ReadFile(program / "default.ini");
    PressCtrlR();
    ASSERT_TRUE(WaitForVoices());
    const QList<QAction*> voices = Voices()->actions();
    ASSERT_GE(voices.size(), 2);
    // The user's language is English in the C locale the tests run in.
    const auto checked = std::find_if(voices.begin(), voices.end(),
                                      [](const QAction* voice) { return voice->isChecked(); });
    ASSERT_NE(checked, voices.end());
    EXPECT_TRUE((*checked)->text().startsWith("English")) << (*checked)->text().toStdString();
    QAction* other = voices[0] == *checked ? voices[1] : voices[0];
    other->trigger();
    Item("Slower")->trigger();
    const QString voice = other->text();
    form.reset();

    EXPECT_EQ(ReadFile(program / "default.ini"), currentStudy);
    const SpeechSettings kept = LoadSpeechSettings(program.path());
    EXPECT_TRUE(kept.readAloud);
    EXPECT_EQ(kept.voice, voice.toStdString());
    EXPECT_EQ(kept.rate, SpeechRate::Slower);

    OpenActive(kGeography);
    EXPECT_TRUE(Item("ReadAloud")->isChecked());
    EXPECT_TRUE(Item("Slower")->isChecked());
    ASSERT_TRUE(WaitForVoices());
    QStringList chosen;
    for (const QAction* each : Voices()->actions()) {
        if (each->isChecked()) {
            chosen << each->text();
        }
    }
    EXPECT_EQ(chosen, QStringList{voice});
}

TEST_F(ReadAloudSoundTest, AServiceThatGoesAwayIsToldOfOnceAndReadAloudTurnsOff) {
    OpenActive(kGeography);
    PressCtrlR();
    PressEnter();
    ASSERT_TRUE(WaitUntilSaid());
    stack.reset();  // the speech-dispatcher ends

    BoxCloser closer;
    PressEnter();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !closer.boxes.empty(); }, kServiceWithinMs));
    PressEnter();
    PressEnter();
    QCoreApplication::processEvents();
    ASSERT_EQ(closer.boxes.size(), 1u);
    EXPECT_EQ(closer.boxes[0].title, "READ ALOUD:");
    EXPECT_TRUE(closer.boxes[0].text.startsWith(
        "Read Aloud has been turned off, because the speech service failed:\n"));
    EXPECT_FALSE(Item("ReadAloud")->isChecked());
    EXPECT_FALSE(form->State().ReadAloud.speaking);
    EXPECT_EQ(form->State().TxtCurrentListIndex, -1);  // past the last line: stepping goes on
}

TEST_F(ReadAloudSoundTest, AServiceThatHangsIsGivenUpOnAndAutoPlayGoesOn) {
    OpenActive("T\r\nQ-a\r\nA-b\r\nQ-c\r\nA-d\r\n");
    Find<QComboBox>(kSpeedList)->setCurrentIndex(Find<QComboBox>(kSpeedList)->findText("1"));
    PressCtrlR();
    PressEnter();
    ASSERT_TRUE(WaitUntilSaid());

    stack->PauseSpeechService();
    BoxCloser closer;
    Click(kStart);
    EXPECT_EQ(form->State().TxtCurrentListIndex, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !closer.boxes.empty(); }, kServiceWithinMs));
    EXPECT_TRUE(closer.boxes[0].text.endsWith("The speech service stopped answering."))
        << closer.boxes[0].text.toStdString();
    EXPECT_FALSE(Item("ReadAloud")->isChecked());
    EXPECT_TRUE(QTest::qWaitFor([this] { return form->State().TxtCurrentListIndex == 3; },
                                kServiceWithinMs));
    EXPECT_EQ(closer.boxes.size(), 1u);
    // Its thread, held in a call, goes once the service answers at last.
    stack->ResumeSpeechService();
}

// speech-dispatcher killed while auto-play reads a card aloud: the box comes
// before auto-play could have stepped twice, and the steps go on at their
// interval after it.
TEST_F(ReadAloudSoundTest, AKilledServiceIsToldOfAtOnceAndAutoPlayKeepsItsInterval) {
    OpenActive(
        "T\r\nQ-A question long enough to be still being said when its voice is killed, as "
        "it goes on and on for some ten seconds or more\r\nA-b\r\nQ-c\r\nA-d\r\nQ-e\r\n");
    Find<QComboBox>(kSpeedList)->setCurrentIndex(Find<QComboBox>(kSpeedList)->findText("1"));
    PressCtrlR();
    PressEnter();
    ASSERT_TRUE(WaitUntilSaid());
    Click(kStart);
    const Clock::time_point question = Clock::now();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sink->FirstLoudSince(question).has_value(); },
                                kServiceWithinMs));
    std::vector<Clock::time_point> steps;
    BoxCloser closer;
    const long before = form->State().TxtCurrentListIndex;
    const Clock::time_point killed = Clock::now();
    stack->KillSpeechService();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (!closer.boxes.empty() && steps.empty()) {
                steps.push_back(Clock::now());
            }
            return !closer.boxes.empty();
        },
        kServiceWithinMs));
    const Clock::time_point box = Clock::now();
    EXPECT_EQ(form->State().TxtCurrentListIndex, before);
    long index = before;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (form->State().TxtCurrentListIndex != index) {
                index = form->State().TxtCurrentListIndex;
                steps.push_back(Clock::now());
            }
            return steps.size() >= 4;
        },
        kServiceWithinMs));
    EXPECT_EQ(closer.boxes.size(), 1u);
    // From the kill to the box takes less than any interval after it.
    const auto first = steps[2] - steps[1];
    const auto second = steps[3] - steps[2];
    EXPECT_LT(box - killed, std::min(first, second));
    std::printf("killed to box %.3f s; steps after it %.3f s and %.3f s apart\n",
                std::chrono::duration<double>(box - killed).count(),
                std::chrono::duration<double>(first).count(),
                std::chrono::duration<double>(second).count());
}

TEST_F(ReadAloudSoundTest, TheProgramsEndSilencesTheVoiceAndWaitsOnNothing) {
    OpenActive(
        "T\r\nQ-A question long enough to be still being said when the program ends, as "
        "it goes on and on for some ten seconds or more\r\n");
    PressCtrlR();
    PressEnter();
    ASSERT_TRUE(WaitUntilSaid());
    const Clock::time_point question = Clock::now();
    PressEnter();
    // Half a second of its words heard first.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return sink->LoudSince(question) > SpeechStack::kSampleRate / 2; },
                        kServiceWithinMs));
    const long before = sink->LoudSince(question);

    // The program's end as it is: the event loop quits, and the C library
    // flushes every stream it has before the process ends.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QApplication::exec();
    const Clock::time_point ended = Clock::now();
    EXPECT_EQ(std::fflush(nullptr), 0);
    // Two seconds of what the sink played since, silence or not: cut at
    // the end, the voice says less after it than it had said before it,
    // where the rest of the question would take many times as long.
    ASSERT_TRUE(sink->WaitUntilPlayed(ended, 2 * SpeechStack::kSampleRate,
                                      std::chrono::milliseconds(kServiceWithinMs)));
    EXPECT_LT(sink->LoudSince(ended), before);
}

TEST_F(ReadAloudWindowTest, WithoutASpeechDispatcherTurningItOnSaysWhyOnceAndDisablesIt) {
    if (!LARKSPAN_TEST_SPEECH) {
        GTEST_SKIP() << "built without speech: there is no service to reach";
    }
    ReachNoService();
    OpenActive(kGeography);
    BoxCloser closer;
    PressCtrlR();
    PressEnter();
    EXPECT_EQ(form->State().TxtCurrentListIndex, 0);  // the step did not wait for the service
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return !Item("ReadAloud")->isEnabled(); }, kServiceWithinMs));
    QCoreApplication::processEvents();
    PressEnter();
    ASSERT_EQ(closer.boxes.size(), 1u);
    EXPECT_EQ(closer.boxes[0].title, "READ ALOUD:");
    EXPECT_TRUE(closer.boxes[0].text.contains("speech-dispatcher"))
        << closer.boxes[0].text.toStdString();
    const QAction* item = Item("ReadAloud");
    EXPECT_FALSE(item->isChecked());
    EXPECT_TRUE(item->toolTip().startsWith("Read Aloud cannot speak: "))
        << item->toolTip().toStdString();
    EXPECT_EQ(item->statusTip(), item->toolTip());
    EXPECT_FALSE(Item("Voice")->isEnabled());
    EXPECT_FALSE(Item("Rate")->isEnabled());
    EXPECT_FALSE(form->State().ReadAloud.speaking);
    EXPECT_EQ(form->State().TxtCurrentListIndex, 1);
    // The user's choice stays for a run that has the service.
    EXPECT_TRUE(LoadSpeechSettings(program.path()).readAloud);
}

TEST_F(ReadAloudWindowTest, LeftOnWithoutASpeechDispatcherTheWindowOpensWithItDisabledAndNoBox) {
    if (!LARKSPAN_TEST_SPEECH) {
        GTEST_SKIP() << "built without speech: there is no service to reach";
    }
    ReachNoService();
    WriteFile(program / "settings.ini", "read-aloud=on\n");
    BoxCloser closer;
    OpenActive(kGeography);
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return !Item("ReadAloud")->isEnabled(); }, kServiceWithinMs));
    QCoreApplication::processEvents();
    EXPECT_TRUE(closer.boxes.empty());
    EXPECT_FALSE(Item("ReadAloud")->isChecked());
    EXPECT_FALSE(form->State().ReadAloud.checked);
}

TEST_F(ReadAloudWindowTest, WithoutASpeechServiceTheItemIsDisabledFromTheStart) {
    // No address, no socket where the library looks, and nothing to start.
    ::unsetenv("SPEECHD_ADDRESS");
    ::setenv("XDG_RUNTIME_DIR", program.path().c_str(), 1);
    ::setenv("SPEECHD_CMD", (program / "no-speech-dispatcher").c_str(), 1);
    WriteFile(program / "settings.ini", "read-aloud=on\n");
    OpenActive(kGeography);
    const QAction* item = Item("ReadAloud");
    EXPECT_FALSE(item->isEnabled());
    EXPECT_FALSE(item->isChecked());
    EXPECT_EQ(item->toolTip(),
              LARKSPAN_TEST_SPEECH
                  ? "No speech service is installed: Read Aloud speaks through speech-dispatcher, "
                    "with a voice such as espeak-ng."
                  : "This copy of Larkspan was built without speech.");
    EXPECT_EQ(item->statusTip(), item->toolTip());
    EXPECT_FALSE(Item("Voice")->isEnabled());
    EXPECT_FALSE(Item("Rate")->isEnabled());
    PressCtrlR();
    EXPECT_FALSE(item->isChecked());
    PressEnter();
    EXPECT_EQ(form->State().TxtCurrentListIndex, 0);
    EXPECT_FALSE(form->State().ReadAloud.speaking);
}

// speech-dispatcher whose voice finds no sound server says nothing anyone
// hears: found out as Read Aloud is turned on, before its first word.
TEST_F(ReadAloudWindowTest, WithoutASoundServerItIsToldOfOnceBeforeTheFirstWordAndTurnsOff) {
    if (!LARKSPAN_TEST_SPEECH || !SpeechStack::Missing().empty()) {
        GTEST_SKIP() << "built without speech, or the speech stack is not installed";
    }
    const TempFolder servers;
    const SpeechStack stack(servers.path(), SpeechStack::Sound::None);
    ASSERT_EQ(stack.Error(), "");
    ::setenv("SPEECHD_ADDRESS", stack.SpeechAddress().c_str(), 1);
    OpenActive(kGeography);
    BoxCloser closer;
    PressCtrlR();
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return !Item("ReadAloud")->isEnabled(); }, kServiceWithinMs));
    QCoreApplication::processEvents();
    PressEnter();
    PressEnter();
    ASSERT_EQ(closer.boxes.size(), 1u);
    EXPECT_TRUE(closer.boxes[0].text.contains("no sound server"))
        << closer.boxes[0].text.toStdString();
    EXPECT_FALSE(Item("ReadAloud")->isChecked());
    EXPECT_FALSE(form->State().ReadAloud.speaking);
    form.reset();
}

// A settings file that cannot be kept keeps the choices for this run, and
// says so once.
TEST_F(ReadAloudWindowTest, ChoicesThatCannotBeKeptAreToldOfOnceAndHoldForTheRun) {
    ReachNoService();
    ASSERT_EQ(::mkfifo((program / "settings.ini").c_str(), 0600), 0);
    OpenActive(kGeography);
    BoxCloser closer;
    Item("Slower")->trigger();
    Item("Faster")->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(closer.boxes.size(), 1u);
    EXPECT_TRUE(closer.boxes[0].text.startsWith("Your Speech choices are kept for this run only: "))
        << closer.boxes[0].text.toStdString();
    EXPECT_TRUE(Item("Faster")->isChecked());
    struct stat status {};
    ASSERT_EQ(::stat((program / "settings.ini").c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

// The window on the fake engine, whose deadlines run on the fake clock and
// whose auto-play is ticked by hand: what happens when is decided here.
class ReadAloudFakeTest : public ReadAloudWindowTest {
protected:
    void SetUp() override {
        ReadAloudWindowTest::SetUp();
        fake->clock = &clock;
        SpeechService::UseInNewServices(
            [fake = fake] { return std::make_unique<FakeSpeechEngine>(fake); }, &clock);
        ::setenv("SPEECHD_ADDRESS", "unix_socket:/nonexistent", 1);
    }

    void TearDown() override {
        fake->Thaw();
        ReadAloudWindowTest::TearDown();
        SpeechService::UseInNewServices({}, nullptr);
    }

    // Auto-play at one second, Read Aloud on, its first step's words said.
    void StartAutoPlay() {
        OpenActive("T\r\nQ-a\r\nA-b\r\nQ-c\r\nA-d\r\nQ-e\r\nA-f\r\n");
        Find<QComboBox>(kSpeedList)->setCurrentIndex(Find<QComboBox>(kSpeedList)->findText("1"));
        PressCtrlR();
        Click(kStart);
        ASSERT_EQ(form->State().TxtCurrentListIndex, 0);
        const std::vector<EngineCall> calls = fake->CallsOnce(5);  // open voice rate sounds say
        ASSERT_EQ(calls.back().what, "say");
        fake->End(calls.back().id);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !form->State().ReadAloud.speaking; },
                                    kServiceWithinMs));
    }

    // Ticks until auto-play has stepped; the ticks it took.
    int TicksToStep() {
        const long index = form->State().TxtCurrentListIndex;
        for (int ticks = 1; ticks <= 30; ++ticks) {
            Tick();
            if (form->State().TxtCurrentListIndex != index) {
                return ticks;
            }
        }
        return -1;
    }

    std::shared_ptr<FakeSpeechService> fake = std::make_shared<FakeSpeechService>();
    FakeSpeechClock clock;
};

TEST_F(ReadAloudFakeTest, AKilledServiceBringsTheBoxAtOnceAndAutoPlayKeepsItsInterval) {
    StartAutoPlay();
    ASSERT_EQ(TicksToStep(), 1);
    ASSERT_TRUE(form->State().ReadAloud.speaking);
    BoxCloser closer;
    fake->Lose();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !closer.boxes.empty(); }, kServiceWithinMs));
    EXPECT_EQ(clock.Now(), 0ms);
    EXPECT_TRUE(closer.boxes[0].text.endsWith("The speech service has ended."))
        << closer.boxes[0].text.toStdString();
    EXPECT_FALSE(Item("ReadAloud")->isChecked());
    for (int step = 0; step < 3; ++step) {
        EXPECT_EQ(TicksToStep(), 1) << step;
    }
    EXPECT_EQ(closer.boxes.size(), 1u);
}

TEST_F(ReadAloudFakeTest, AFrozenServiceBringsTheBoxIn2000MsAndAutoPlayGoesOn) {
    StartAutoPlay();
    fake->Freeze();
    ASSERT_EQ(TicksToStep(), 1);
    BoxCloser closer;
    clock.Advance(1999ms);
    QCoreApplication::processEvents();
    EXPECT_TRUE(closer.boxes.empty());
    EXPECT_EQ(TicksToStep(), -1);  // waiting for the words, as long as they may take
    clock.Advance(1ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !closer.boxes.empty(); }, kServiceWithinMs));
    EXPECT_TRUE(closer.boxes[0].text.endsWith("The speech service stopped answering."));
    for (int step = 0; step < 3; ++step) {
        EXPECT_EQ(TicksToStep(), 1) << step;
    }
    EXPECT_EQ(closer.boxes.size(), 1u);
}

TEST_F(ReadAloudFakeTest, TheIntervalCountsFromTheEndOfTheWords) {
    StartAutoPlay();
    ASSERT_EQ(TicksToStep(), 1);
    for (int tick = 0; tick < 5; ++tick) {
        Tick();
    }
    EXPECT_EQ(form->State().TxtCurrentListIndex, 1);  // still saying the question
    const std::vector<EngineCall> calls = fake->CallsOnce(6);
    fake->End(calls.back().id);
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return !form->State().ReadAloud.speaking; }, kServiceWithinMs));
    EXPECT_EQ(TicksToStep(), 1);
}

}  // namespace

}  // namespace larkspan
