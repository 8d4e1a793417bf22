// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

// Larkspan as it is, which writes a line to standard output for each event
// that the tests of a second start wait for:
//   instance_probe [--box] [--close-boxes] [--playing] [--minimized] [--behind]
//                  [LARKSPAN ARGUMENTS]...
//   "shown": the window is up (with --box, once its box is open too);
//   "box TEXT": a message box opened, its lines joined by blanks;
//   "taken TITLE": a later start's request was answered, while the window
//   showed TITLE;
//   "handled TITLE playing|stopped normal|minimized": it was carried out;
//   "active": the window became the active one;
//   "closed": the box of --box has closed.
// --box: the About box is open over the window until a request is taken.
// --close-boxes: every other box is closed once it has been written.
// --playing: the study plays by itself at the shortest interval.
// --minimized: the window is minimized once it is shown.
// --behind: another window is in front of it, and active ("shown" once
// the window is no longer the active one).

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "app/run_larkspan.h"
#include "app/single_instance.h"
#include "window/form1.h"

namespace {

using namespace larkspan;

void Say(const QString& line) {
    std::fputs((line + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

class Watcher : public QObject {
public:
    Watcher(Form1& window, bool box, bool closeBoxes)
        : window_(window), waitForBox_(box), closeBoxes_(closeBoxes) {}

    void KeepOpenUntilTaken(QMessageBox* box) { kept_ = box; }

    QString Title() const { return window_.findChild<QLabel*>(QStringLiteral("Label2"))->text(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                Say(QStringLiteral("box ") + box->text().replace(QLatin1Char('\n'), ' '));
                if (waitForBox_) {
                    waitForBox_ = false;
                    kept_ = box;
                    connect(box, &QObject::destroyed, this, [] { Say(QStringLiteral("closed")); });
                    Say(QStringLiteral("shown"));
                } else if (closeBoxes_) {
                    QTimer::singleShot(0, box, [box] { box->accept(); });
                }
            }
        } else if (event->type() == QEvent::WindowActivate && watched == &window_) {
            Say(QStringLiteral("active"));
        } else if (event->type() == QEvent::WindowDeactivate && watched == &window_ &&
                   waitForBehind_) {
            waitForBehind_ = false;
            Say(QStringLiteral("shown"));
        }
        return QObject::eventFilter(watched, event);
    }

public:
    Form1& window_;
    bool waitForBox_;
    bool closeBoxes_;
    bool waitForBehind_ = false;
    QPointer<QMessageBox> kept_;
};

}  // namespace

int main(int argc, char* argv[]) {
    bool box = false;
    bool closeBoxes = false;
    bool playing = false;
    bool minimized = false;
    bool behind = false;
    std::vector<char*> larkspanArgv{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--box") {
            box = true;
        } else if (argument == "--close-boxes") {
            closeBoxes = true;
        } else if (argument == "--playing") {
            playing = true;
        } else if (argument == "--minimized") {
            minimized = true;
        } else if (argument == "--behind") {
            behind = true;
        } else {
            larkspanArgv.push_back(argv[i]);
        }
    }
    larkspanArgv.push_back(nullptr);

    return RunLarkspan(
        static_cast<int>(larkspanArgv.size()) - 1, larkspanArgv.data(), [=](Form1& form1) {
            auto* watcher = new Watcher(form1, box, closeBoxes);
            watcher->setParent(&form1);
            qApp->installEventFilter(watcher);
            auto* server = form1.findChild<single_instance::Server*>();
            if (!server) {
                Say(QStringLiteral("not serving"));
                return;
            }
            QObject::connect(server, &single_instance::Server::Taken, watcher, [watcher] {
                Say(QStringLiteral("taken ") + watcher->Title());
                if (watcher->kept_) {
                    QTimer::singleShot(0, watcher->kept_,
                                       [kept = watcher->kept_] { kept->accept(); });
                }
            });
            QObject::connect(server, &single_instance::Server::Handled, watcher, [watcher] {
                const bool playingNow = watcher->window_.findChild<QTimer*>() &&
                                        watcher->window_.findChild<QTimer*>()->isActive();
                Say(QStringLiteral("handled %1 %2 %3")
                        .arg(watcher->Title(), QLatin1String(playingNow ? "playing" : "stopped"),
                             QLatin1String(watcher->window_.isMinimized() ? "minimized"
                                                                          : "normal")));
            });
            if (playing) {
                auto* speed = form1.findChild<QComboBox*>(QStringLiteral("Combo1"));
                speed->setCurrentIndex(speed->count() - 1);
                form1.findChild<QPushButton*>(QStringLiteral("Command2"))->click();
            }
            if (minimized) {
                form1.showMinimized();
            }
            if (behind) {
                watcher->waitForBehind_ = true;
                auto* front = new QWidget(&form1, Qt::Window);
                front->setWindowTitle(QStringLiteral("in front"));
                front->show();
                front->activateWindow();
            } else if (box) {
                QTimer::singleShot(0, &form1, [&form1] {
                    form1.findChild<QAction*>(QStringLiteral("About"))->trigger();
                });
            } else {
                Say(QStringLiteral("shown"));
            }
        });
}
