// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

// Larkspan as it is, which quits by File > Exit a while after its window is
// shown, the way a user would. The tests of its end run it:
//   quit_probe [--after MS] [--playing] [--copied] [--stuck-pictures]
//              [--stuck-study] [LARKSPAN ARGUMENTS]...
// --after: how long after the window is shown it quits (default 200 ms).
// --playing: it plays the study by itself at the shortest interval, so that
// the window is drawn again and again.
// --copied: text has been copied to the clipboard as it quits.
// --stuck-pictures: every picture's read never returns, as on a share that
// stopped answering.
// --stuck-study: so does the read of the study named on the command line.
// Writes "quitting" to standard output as it quits, and "quitting while a
// picture decodes" when one does; and "ended through Qt's teardown" when it
// ends that way, handing the clipboard over.

#include <atomic>
#include <cstdio>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QTimer>

#include "app/run_larkspan.h"
#include "picture/picture_decoder.h"
#include "testing/sanitizers.h"
#include "window/form1.h"

#ifdef LARKSPAN_ADDRESS_SANITIZER
// Ended through Qt's teardown, the process is checked for leaks, and
// libdbus (Qt's way to the accessibility bus) leaves what it allocated
// for its connection.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
#endif

namespace {

using namespace larkspan;

// A read that never returns.
class StuckReads : public DecodeSeam {
public:
    DecodedPicture Decode(const std::string&, QSize, const std::atomic<bool>&) override {
        for (;;) {
            ::pause();
        }
    }
};

}  // namespace

int main(int argc, char* argv[]) {
    int afterMs = 200;
    bool playing = false;
    bool copied = false;
    bool stuckPictures = false;
    bool stuckStudy = false;
    std::vector<char*> larkspanArgv{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--after" && i + 1 < argc) {
            afterMs = std::stoi(argv[++i]);
        } else if (argument == "--playing") {
            playing = true;
        } else if (argument == "--copied") {
            copied = true;
        } else if (argument == "--stuck-pictures") {
            stuckPictures = true;
        } else if (argument == "--stuck-study") {
            stuckStudy = true;
        } else {
            larkspanArgv.push_back(argv[i]);
        }
    }
    larkspanArgv.push_back(nullptr);
    if (stuckPictures) {
        UseDecodeSeam(std::make_shared<StuckReads>());
    }
    StudyOpener open;  // the program's own
    if (stuckStudy) {
        open = [](const std::filesystem::path&, const std::filesystem::path&) -> OpenedStudy {
            for (;;) {
                ::pause();
            }
        };
    }

    const int status = RunLarkspan(
        static_cast<int>(larkspanArgv.size()) - 1, larkspanArgv.data(),
        [=](Form1& form1) {
            if (playing) {
                auto* speed = form1.findChild<QComboBox*>(QStringLiteral("Combo1"));
                speed->setCurrentIndex(speed->count() - 1);
                form1.findChild<QPushButton*>(QStringLiteral("Command2"))->click();
            }
            QTimer::singleShot(afterMs, &form1, [&form1, copied] {
                if (copied) {
                    QGuiApplication::clipboard()->setText(QStringLiteral("ANSWER"));
                }
                std::fputs(PictureDecoder::BusyThreads() > 0 ? "quitting while a picture decodes\n"
                                                             : "quitting\n",
                           stdout);
                std::fflush(stdout);
                form1.findChild<QAction*>(QStringLiteral("Exit"))->trigger();
            });
        },
        open);
    std::fputs("ended through Qt's teardown\n", stdout);
    std::fflush(stdout);
    return status;
}
