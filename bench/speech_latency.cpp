// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "bench/speech_latency.h"

#include <cstdlib>
#include <memory>

#include <QAction>
#include <QApplication>
#include <QtTest/QTest>

#include "testing/speech_stack.h"
#include "testing/temp_folder.h"
#include "window/form1.h"
#include "window/form1_layout.h"

#if LARKSPAN_BENCH_SPEECH
#include <atomic>
#include <libspeechd.h>
#endif

namespace larkspan {

namespace fs = std::filesystem;

#if LARKSPAN_BENCH_SPEECH

using namespace std::chrono_literals;

namespace {

constexpr const char* kQuestion = "What is the capital of France";

// Keeps the window's events flowing while it waits, as the program's own
// loop would, until `done` holds or `within` has passed.
template <typename Done>
bool Await(Done done, std::chrono::milliseconds within) {
    const auto deadline = Clock::now() + within;
    while (!done()) {
        if (Clock::now() > deadline) {
            return false;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 2);
        QTest::qSleep(1);
    }
    return true;
}

// Seconds from `start` to the first sound after it, and then, once the
// words have been said, a moment of silence before the next run.
template <typename Said>
double HeardAfter(const SinkRecorder& sink, Clock::time_point start, Said said) {
    std::optional<Clock::time_point> heard;
    if (!Await([&] { return (heard = sink.FirstLoudSince(start)).has_value(); }, 10s) ||
        !Await(said, 30s)) {
        return NAN;
    }
    QTest::qWait(300);
    return std::chrono::duration<double>(*heard - start).count();
}

std::unique_ptr<Form1> OpenOn(const fs::path& folder, bool readAloud) {
    fs::create_directories(folder / "QNA");
    std::string study = "GEOGRAPHY:\r\n";
    for (int i = 0; i < 200; ++i) {
        study.append("Q-").append(kQuestion).append("\r\n");
    }
    WriteFile(folder / "default.ini", study);
    WriteFile(folder / "settings.ini", readAloud ? "read-aloud=on\n" : "read-aloud=off\n");
    auto form = std::make_unique<Form1>(folder);
    form->show();
    (void)QTest::qWaitForWindowExposed(form.get());
    return form;
}

QWidget* StepButton(Form1& form) {
    return form.findChild<QWidget*>(QString::fromLatin1(form1_layout::kStep.name));
}

// The baseline's speech-dispatcher client: the library's own, with nothing
// between it and the service. Its one message at a time ends here.
std::atomic<bool> bareSaid = true;

void BareEnded(std::size_t, std::size_t, SPDNotificationType) {
    bareSaid = true;
}

}  // namespace

SpeechFigures MeasureSpeech(const fs::path& work, int runs) {
    SpeechFigures figures;
    if (const std::vector<std::string> missing = SpeechStack::Missing(); !missing.empty()) {
        figures.skipped = "the speech stack is not installed (" + missing.front() + ")";
        return figures;
    }
    fs::remove_all(work);
    fs::create_directories(work / "servers");
    const SpeechStack stack(work / "servers");
    if (!stack.Error().empty()) {
        figures.skipped = stack.Error();
        return figures;
    }
    ::setenv("SPEECHD_ADDRESS", stack.SpeechAddress().c_str(), 1);
    const SinkRecorder sink(stack);
    if (!sink.WaitUntilRecording(10s)) {
        figures.skipped = "parec records nothing";
        return figures;
    }

    {
        // The window as it opens with Read Aloud left on; the first step
        // waits for the service, and is not measured.
        const std::unique_ptr<Form1> window = OpenOn(work / "latency", true);
        Form1& form = *window;
        QWidget* step = StepButton(form);
        const auto said = [&] { return !form.State().ReadAloud.speaking; };
        QTest::mouseClick(step, Qt::LeftButton);
        (void)HeardAfter(sink, Clock::now(), said);

        // The same words in the same voice, said straight to speech-dispatcher.
        char* error = nullptr;
        SPDConnection* bare =
            spd_open2("larkspan-bench", "bare", nullptr, SPD_MODE_THREADED, nullptr, 0, &error);
        std::free(error);
        if (!bare) {
            figures.skipped = "speech-dispatcher could not be reached";
            return figures;
        }
        bare->callback_end = bare->callback_cancel = &BareEnded;
        spd_set_notification_on(bare, SPD_END);
        spd_set_notification_on(bare, SPD_CANCEL);
        spd_set_synthesis_voice(bare, "English (America)");
        const std::string words = std::string("Question: ") + kQuestion;
        figures.latency = Alternate(
            runs,
            [&] {
                const Clock::time_point start = Clock::now();
                QTest::mouseClick(step, Qt::LeftButton);
                return HeardAfter(sink, start, said);
            },
            [&] {
                bareSaid = false;
                const Clock::time_point start = Clock::now();
                spd_say(bare, SPD_TEXT, words.c_str());
                return HeardAfter(sink, start, [&] { return bareSaid.load(); });
            });
        spd_close(bare);
    }

    // Each run a window of its own, since the service is reached once.
    int window = 0;
    const auto firstClick = [&](bool readAloud) {
        const std::unique_ptr<Form1> form = OpenOn(work / std::to_string(window++), readAloud);
        QWidget* step = StepButton(*form);
        if (readAloud) {
            form->findChild<QAction*>(QStringLiteral("ReadAloud"))->trigger();
        }
        const double seconds = Time([&] { QTest::mouseClick(step, Qt::LeftButton); });
        Await([&] { return !form->State().ReadAloud.speaking; }, 30s);
        return seconds;
    };
    figures.firstStep = Alternate(
        runs, [&] { return firstClick(true); }, [&] { return firstClick(false); });
    ::unsetenv("SPEECHD_ADDRESS");
    return figures;
}

#else

SpeechFigures MeasureSpeech(const fs::path&, int) {
    SpeechFigures figures;
    figures.skipped = "built without speech";
    return figures;
}

#endif

}  // namespace larkspan
