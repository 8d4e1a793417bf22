// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <filesystem>
#include <string_view>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "stepping/form1_state.h"
#include "voice/screen_reader_presence.h"
#include "voice/speech_service.h"
#include "voice/speech_settings.h"
#include "window/qt_platform_services.h"

class QAction;
class QActionGroup;
class QMenu;
class QShortcut;

namespace larkspan {

// The Speech menu and what stands behind it: the Read Aloud switch, the
// voice and the rate, kept in the program's own settings file, and the
// speech service, reached only once Read Aloud is wanted or the menu is
// opened, so that nobody who never uses it waits for it. While a screen
// reader runs, Read Aloud gives way to it: one voice reads the cards, and
// it is the screen reader's.
class SpeechMenu : public QObject {
    Q_OBJECT
public:
    explicit SpeechMenu(std::filesystem::path programFolder, QObject* parent = nullptr);

    void BuildMenu(QMenu* menu);

    // Whether Read Aloud was on when the program last ended, and can be now.
    bool StartsOn() const;

    // Shows the record's switch.
    void Draw(const ReadAloudItem& item);

    bool ScreenReaderRuns() const { return presence_.Running(); }

    // What the platform services do to speak. While a screen reader runs it
    // says the words itself, as the window announces them, and the words are
    // taken to have been said once a screen reader's voice would have said
    // them, so that auto-play keeps to the pace of speech either way.
    bool Speak(std::string_view words);
    void StopSpeaking();

    // How long a screen reader takes to say `words` at its usual pace, a
    // little more rather than less: measured with espeak-ng at Orca's
    // default rate, some 14 characters a second.
    static std::chrono::milliseconds ScreenReaderSays(std::string_view words);

signals:
    // Read Aloud is turned on or off: by the user, or off because nothing
    // can be said.
    void Switched(bool on);
    // What was given last to Speak has been said to its end.
    void Finished();
    // The voice failed while Read Aloud was on.
    void Failed(const QString& why);
    // A screen reader has started or stopped.
    void ScreenReaderChanged(bool running);
    // Words for a screen reader, at once: why Read Aloud cannot be turned on.
    void Tell(const QString& words);
    // The choices cannot be kept in the settings file: told once a run.
    void CannotKeep(const QString& why);

private:
    void StartService();
    void ShowVoices(const QStringList& voices, const QString& voice);
    void BecomeUnavailable(const QString& why);
    void Describe();
    void ChooseRate(SpeechRate rate);
    void Save();

    const std::filesystem::path programFolder_;
    SpeechSettings settings_;
    SpeechService service_;
    ScreenReaderPresence presence_;
    QTimer screenReaderSpeaking_;  // until a screen reader has said the words
    QString unavailable_;          // why nothing can be said; empty while it may
    bool asked_ = false;           // the user turned Read Aloud on in this run
    bool toldCannotKeep_ = false;  // that the choices cannot be kept

    QAction* readAloud_ = nullptr;
    QMenu* voices_ = nullptr;
    QActionGroup* voiceGroup_ = nullptr;
    QMenu* rates_ = nullptr;
    QShortcut* refused_ = nullptr;  // Ctrl+R while Read Aloud cannot speak
};

// The platform services, with the window's voice.
class SpeakingPlatformServices final : public QtPlatformServices {
public:
    SpeakingPlatformServices(QWidget* window, SpeechMenu& speechMenu)
        : QtPlatformServices(window), speechMenu_(speechMenu) {}

    bool Speak(std::string_view words) override { return speechMenu_.Speak(words); }
    void StopSpeaking() override { speechMenu_.StopSpeaking(); }

private:
    SpeechMenu& speechMenu_;
};

}  // namespace larkspan
