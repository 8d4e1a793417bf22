// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include <cstdio>
#include <cstdlib>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QMenu>

#include "testing/speech_stack.h"
#include "voice/speech_settings.h"
#include "window/tests/window_fixture.h"

namespace larkspan {

namespace {

using namespace form1_layout;
using namespace std::chrono_literals;
using Clock = SinkRecorder::Clock;

constexpr const char* kGeography = "GEOGRAPHY:\r\nQ-What is the capital of France\r\nA-Paris\r\n";

class ReadAloudWindowTest : public WindowTest {
protected:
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
    bool WaitUntilSaid(std::chrono::milliseconds within = 20s) const {
        return QTest::qWaitFor([this] { return !form->State().ReadAloud.speaking; },
                               static_cast<int>(within.count()));
    }

    bool WaitForVoices() const {
        return QTest::qWaitFor(
            [this] {
                return !Voices()->actions().isEmpty() && Voices()->actions()[0]->isCheckable();
            },
            20'000);
    }

    void ReachNoService() {
        ::setenv("SPEECHD_ADDRESS",
                 ("unix_socket:" + (program / "no-such-socket").string()).c_str(), 1);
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
        ASSERT_TRUE(sink->WaitUntilRecording(10s));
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

    PressCtrlR();
    ASSERT_FALSE(Item("ReadAloud")->isChecked());
    Click(kStepBack);
    QTest::qWait(500);
    const Clock::time_point silent = Clock::now();
    Click(kStep);
    ASSERT_EQ(form->State().TxtCurrentListIndex, 1);
    QTest::qWait(3000);
    EXPECT_EQ(sink->LoudSince(silent), 0);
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
    ASSERT_TRUE(QTest::qWaitFor([this] { return form->State().TxtCurrentListIndex == 3; }, 60'000));
    const Clock::time_point next = Clock::now();
    // Read at once, before the next question can reach the sink.
    const std::optional<Clock::time_point> first = sink->FirstLoudSince(answer);
    const std::optional<Clock::time_point> last = sink->LastLoudSince(answer);
    ASSERT_TRUE(first && last);
    // The answer takes several of the one-second intervals to say ...
    EXPECT_GT(*last - *first, 3s);
    // ... and the next step comes one interval after its last sound.
    EXPECT_GE(next - *last, 900ms);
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return !closer.boxes.empty(); }, 30'000));
    PressEnter();
    PressEnter();
    QTest::qWait(500);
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return !closer.boxes.empty(); }, 40'000));
    EXPECT_TRUE(closer.boxes[0].text.endsWith("The speech service stopped answering."))
        << closer.boxes[0].text.toStdString();
    EXPECT_FALSE(Item("ReadAloud")->isChecked());
    EXPECT_TRUE(QTest::qWaitFor([this] { return form->State().TxtCurrentListIndex == 3; }, 5000));
    EXPECT_EQ(closer.boxes.size(), 1u);
    // Let its thread go before the window closes, as a service that answers at
    // last would.
    stack->ResumeSpeechService();
    QTest::qWait(200);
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
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return sink->FirstLoudSince(question).has_value(); }, 10'000));
    QTest::qWait(500);

    // The program's end as it is: the event loop quits, and the C library
    // flushes every stream it has before the process ends.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QApplication::exec();
    const Clock::time_point ended = Clock::now();
    EXPECT_EQ(std::fflush(nullptr), 0);
    QTest::qWait(2000);
    const std::optional<Clock::time_point> last = sink->LastLoudSince(question);
    ASSERT_TRUE(last);
    EXPECT_LT(*last - ended, 500ms);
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
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Item("ReadAloud")->isEnabled(); }, 20'000));
    QTest::qWait(200);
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
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Item("ReadAloud")->isEnabled(); }, 20'000));
    QTest::qWait(200);
    EXPECT_TRUE(closer.boxes.empty());
    EXPECT_FALSE(Item("ReadAloud")->isChecked());
    EXPECT_FALSE(form->State().ReadAloud.checked);
}

TEST_F(ReadAloudWindowTest, WithoutASpeechPluginTheItemIsDisabledFromTheStart) {
    // Where Qt looks for its plugins, the speech plugin among them: nowhere.
    QCoreApplication::setLibraryPaths({QString::fromStdString(program.path().string())});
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

}  // namespace

}  // namespace larkspan
