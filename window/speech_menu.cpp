// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "window/speech_menu.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QProxyStyle>
#include <QShortcut>

namespace larkspan {

namespace {

// The service's rate for each, about three quarters and one and a half
// times the normal pace as speech-dispatcher's espeak-ng voices speak.
double RateValue(SpeechRate rate) {
    switch (rate) {
        case SpeechRate::Slower:
            return -0.45;
        case SpeechRate::Normal:
            break;
        case SpeechRate::Faster:
            return 0.3;
    }
    return 0;
}

constexpr struct {
    SpeechRate rate;
    const char* text;
    const char* name;
} kRates[] = {
    {SpeechRate::Slower, "&Slower", "Slower"},
    {SpeechRate::Normal, "&Normal", "Normal"},
    {SpeechRate::Faster, "&Faster", "Faster"},
};

QString MenuText(QString name) {
    return name.replace(QLatin1Char('&'), QLatin1String("&&"));
}

// The arrow keys pass over a disabled item in most styles, so that a
// screen reader never comes upon it and its reason; in the Speech menu they
// stop on it, and the item says why it cannot be chosen.
class ReachableWhenDisabled : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        if (hint == SH_Menu_AllowActiveAndDisabled) {
            return 1;
        }
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

// Opened from the keyboard, a menu shows its first item as the current one,
// and a screen reader reads it; the Voice menu shows the voice chosen, in
// the same event, so that it is the one read. Watches the menu the Voice
// menu hangs from, whose keys open it.
class OpensOnTheChosenVoice : public QObject {
public:
    OpensOnTheChosenVoice(QMenu* voices, QActionGroup* group, QObject* parent)
        : QObject(parent), voices_(voices), group_(group) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* menu = qobject_cast<QMenu*>(watched);
        if (handling_ || !menu || event->type() != QEvent::KeyPress ||
            menu->activeAction() != voices_->menuAction()) {
            return false;
        }
        const int key = static_cast<QKeyEvent*>(event)->key();
        const int opens = menu->isRightToLeft() ? Qt::Key_Left : Qt::Key_Right;
        if (key != opens && key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space) {
            return false;
        }
        handling_ = true;
        QCoreApplication::sendEvent(menu, event);
        handling_ = false;
        QAction* chosen = group_->checkedAction();
        if (voices_->isVisible() && chosen && voices_->activeAction() != chosen) {
            voices_->setActiveAction(chosen);
        }
        return true;
    }

private:
    QMenu* voices_;
    QActionGroup* group_;
    bool handling_ = false;
};

// Qt's offscreen and minimal platforms, the tests' and the benchmarks',
// tell assistive technology nothing: no screen reader hears the window.
bool HasAssistiveTechnology() {
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

constexpr auto kScreenReaderLeadsIn = std::chrono::milliseconds(300);
constexpr auto kScreenReaderPerCharacter = std::chrono::milliseconds(75);

}  // namespace

SpeechMenu::SpeechMenu(std::filesystem::path programFolder, QObject* parent)
    : QObject(parent),
      programFolder_(std::move(programFolder)),
      settings_(LoadSpeechSettings(programFolder_)),
      presence_(HasAssistiveTechnology()),
      unavailable_(SpeechService::WhyUnavailable()) {
    screenReaderSpeaking_.setSingleShot(true);
    connect(&screenReaderSpeaking_, &QTimer::timeout, this, &SpeechMenu::Finished);
    connect(&presence_, &ScreenReaderPresence::Changed, this, [this](bool running) {
        // Whatever Read Aloud was saying gives way at once, and what the
        // screen reader was taken to be saying is its own business now.
        if (running) {
            service_.Stop();
        }
        emit ScreenReaderChanged(running);
    });
    connect(&service_, &SpeechService::Ready, this, &SpeechMenu::ShowVoices);
    connect(&service_, &SpeechService::Unavailable, this, &SpeechMenu::BecomeUnavailable);
    connect(&service_, &SpeechService::Finished, this, &SpeechMenu::Finished);
    connect(&service_, &SpeechService::Failed, this, [this](const QString& why) {
        if (readAloud_ && readAloud_->isChecked()) {
            emit Failed(why);
        }
    });
    // The program ends without tearing its window down. Leaving the service
    // takes a few milliseconds, or as long as reaching it still takes when
    // the program ends while it does.
    if (const QCoreApplication* application = QCoreApplication::instance()) {
        connect(application, &QCoreApplication::aboutToQuit, this,
                [this] { service_.Close(std::chrono::milliseconds(3000)); });
    }
    if (StartsOn()) {
        StartService();
    }
}

void SpeechMenu::BuildMenu(QMenu* menu) {
    menu->setToolTipsVisible(true);
    auto* reachable = new ReachableWhenDisabled;
    reachable->setParent(menu);
    menu->setStyle(reachable);
    readAloud_ = menu->addAction(QStringLiteral("Read &Aloud"));
    readAloud_->setObjectName(QStringLiteral("ReadAloud"));
    readAloud_->setCheckable(true);
    readAloud_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    connect(readAloud_, &QAction::triggered, this, [this](bool on) {
        settings_.readAloud = on;
        Save();
        // While a screen reader runs the service is not needed, and its
        // start says a moment of silence to learn whether it is heard.
        if (on) {
            asked_ = true;
            if (!presence_.Running()) {
                StartService();
            }
        }
        emit Switched(on);
    });

    // A disabled item's shortcut does nothing: this one says why instead.
    if (QWidget* window = menu->parentWidget() ? menu->parentWidget()->window() : nullptr) {
        refused_ = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), window);
        refused_->setEnabled(false);
        connect(refused_, &QShortcut::activated, this, [this] {
            const QString cannot = QStringLiteral("Read Aloud cannot speak: ");
            emit Tell(unavailable_.startsWith(cannot) ? unavailable_ : cannot + unavailable_);
        });
    }

    voices_ = menu->addMenu(QStringLiteral("&Voice"));
    voices_->menuAction()->setObjectName(QStringLiteral("Voice"));
    voices_->setToolTipsVisible(true);
    voiceGroup_ = new QActionGroup(voices_);
    voices_->addAction(QStringLiteral("Looking for voices..."))->setEnabled(false);
    menu->installEventFilter(new OpensOnTheChosenVoice(voices_, voiceGroup_, menu));

    rates_ = menu->addMenu(QStringLiteral("&Rate"));
    rates_->menuAction()->setObjectName(QStringLiteral("Rate"));
    auto* rateGroup = new QActionGroup(rates_);
    for (const auto& each : kRates) {
        QAction* item = rates_->addAction(QString::fromLatin1(each.text));
        item->setObjectName(QString::fromLatin1(each.name));
        item->setCheckable(true);
        item->setChecked(each.rate == settings_.rate);
        rateGroup->addAction(item);
        connect(item, &QAction::triggered, this, [this, rate = each.rate] { ChooseRate(rate); });
    }

    // The voices are listed once the service answers, which the menu's
    // opening asks of it.
    connect(menu, &QMenu::aboutToShow, this, [this] {
        if (unavailable_.isEmpty()) {
            StartService();
        }
    });
    Describe();
}

bool SpeechMenu::StartsOn() const {
    return settings_.readAloud && unavailable_.isEmpty();
}

void SpeechMenu::Draw(const ReadAloudItem& item) {
    if (readAloud_ && readAloud_->isChecked() != item.checked) {
        readAloud_->setChecked(item.checked);
    }
}

bool SpeechMenu::Speak(std::string_view words) {
    if (presence_.Running()) {
        service_.Stop();
        screenReaderSpeaking_.start(ScreenReaderSays(words));
        return true;
    }
    screenReaderSpeaking_.stop();
    if (!unavailable_.isEmpty()) {
        return false;
    }
    StartService();
    service_.Say(QString::fromUtf8(words.data(), static_cast<qsizetype>(words.size())));
    return true;
}

void SpeechMenu::StopSpeaking() {
    screenReaderSpeaking_.stop();
    service_.Stop();
}

std::chrono::milliseconds SpeechMenu::ScreenReaderSays(std::string_view words) {
    const qsizetype characters = QString::fromUtf8(words.data(), qsizetype(words.size())).size();
    return kScreenReaderLeadsIn + kScreenReaderPerCharacter * characters;
}

void SpeechMenu::StartService() {
    service_.Start(QString::fromStdString(settings_.voice), RateValue(settings_.rate));
}

void SpeechMenu::ShowVoices(const QStringList& voices, const QString& voice) {
    voices_->clear();
    for (const QString& name : voices) {
        QAction* item = voices_->addAction(MenuText(name));
        item->setCheckable(true);
        item->setChecked(name == voice);
        voiceGroup_->addAction(item);
        connect(item, &QAction::triggered, this, [this, name] {
            settings_.voice = name.toStdString();
            Save();
            service_.SetVoice(name);
        });
    }
}

// Turned on from the menu, the user waits to hear something and is told why
// not; left on from a run before, the item says why, and no box comes up
// at every start until the service is installed.
void SpeechMenu::BecomeUnavailable(const QString& why) {
    unavailable_ = QStringLiteral("Read Aloud cannot speak: %1").arg(why);
    Describe();
    if (readAloud_ && readAloud_->isChecked()) {
        if (asked_) {
            emit Failed(why);
        } else {
            emit Switched(false);
        }
    }
}

// A disabled item says why, in its tip and in the status line, for the
// mouse and for a screen reader alike.
void SpeechMenu::Describe() {
    if (!readAloud_) {
        return;
    }
    const bool available = unavailable_.isEmpty();
    for (QAction* item : {readAloud_, voices_->menuAction(), rates_->menuAction()}) {
        item->setEnabled(available);
        item->setToolTip(unavailable_);
        item->setStatusTip(unavailable_);
    }
    if (refused_) {
        refused_->setEnabled(!available);
    }
    if (available) {
        const QString tip = QStringLiteral("Says each step aloud as it is shown");
        readAloud_->setToolTip(tip);
        readAloud_->setStatusTip(tip);
    }
}

void SpeechMenu::ChooseRate(SpeechRate rate) {
    settings_.rate = rate;
    Save();
    service_.SetRate(RateValue(rate));
}

// A settings file that cannot be kept keeps the choices for this run, and
// is left as it was.
void SpeechMenu::Save() {
    const std::string why = SaveSpeechSettings(programFolder_, settings_);
    if (!why.empty() && !std::exchange(toldCannotKeep_, true)) {
        emit CannotKeep(QStringLiteral("Your Speech choices are kept for this run only: %1")
                            .arg(QString::fromStdString(why)));
    }
}

}  // namespace larkspan
