// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

// Larkspan as it is, which quits by File > Exit a while after its window is
// shown, the way a user would. The tests of its end run it:
//   quit_probe [--after MS] [--playing] [--copied] [--busy-worker] [LARKSPAN ARGUMENTS]...
// --after: how long after the window is shown it quits (default 200 ms).
// --playing: it plays the study by itself at the shortest interval, so that
// the window is drawn again and again.
// --copied: text has been copied to the clipboard as it quits.
// --busy-worker: a task of Qt's global thread pool is still busy for a
// minute as it quits, as a decode that cannot be interrupted would be.
// Writes "quitting" to standard output as it quits, and "quitting while a
// picture decodes" when one does.

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QThreadPool>
#include <QTimer>

#include "app/run_larkspan.h"
#include "picture/picture_decoder.h"
#include "window/form1.h"

int main(int argc, char* argv[]) {
    using namespace larkspan;
    int afterMs = 200;
    bool busyWorker = false;
    bool playing = false;
    bool copied = false;
    std::vector<char*> larkspanArgv{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--after" && i + 1 < argc) {
            afterMs = std::stoi(argv[++i]);
        } else if (argument == "--playing") {
            playing = true;
        } else if (argument == "--copied") {
            copied = true;
        } else if (argument == "--busy-worker") {
            busyWorker = true;
        } else {
            larkspanArgv.push_back(argv[i]);
        }
    }
    larkspanArgv.push_back(nullptr);

    return RunLarkspan(
        static_cast<int>(larkspanArgv.size()) - 1, larkspanArgv.data(), [=](Form1& form1) {
            if (playing) {
                auto* speed = form1.findChild<QComboBox*>(QStringLiteral("Combo1"));
                speed->setCurrentIndex(speed->count() - 1);
                form1.findChild<QPushButton*>(QStringLiteral("Command2"))->click();
            }
            QTimer::singleShot(afterMs, &form1, [&form1, busyWorker, copied] {
                if (copied) {
                    QGuiApplication::clipboard()->setText(QStringLiteral("ANSWER"));
                }
                if (busyWorker) {
                    QThreadPool::globalInstance()->start(
                        [] { std::this_thread::sleep_for(std::chrono::minutes(1)); });
                }
                std::fputs(PictureDecoder::BusyThreads() > 0 ? "quitting while a picture decodes\n"
                                                             : "quitting\n",
                           stdout);
                std::fflush(stdout);
                form1.findChild<QAction*>(QStringLiteral("Exit"))->trigger();
            });
        });
}
