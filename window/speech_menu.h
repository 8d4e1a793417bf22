// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <filesystem>
#include <string_view>

#include <QObject>
#include <QString>
#include <QStringList>

#include "stepping/form1_state.h"
#include "voice/speech_service.h"
#include "voice/speech_settings.h"
#include "window/qt_platform_services.h"

class QAction;
class QActionGroup;
class QMenu;

namespace larkspan {

// The Speech menu and what stands behind it: the Read Aloud switch, the
// voice and the rate, kept in the program's own settings file, and the
// speech service, reached only once Read Aloud is wanted or the menu is
// opened, so that nobody who never uses it waits for it.
class SpeechMenu : public QObject {
    Q_OBJECT
public:
    explicit SpeechMenu(std::filesystem::path programFolder, QObject* parent = nullptr);

    void BuildMenu(QMenu* menu);

    // Whether Read Aloud was on when the program last ended, and can be now.
    bool StartsOn() const;

    // Shows the record's switch.
    void Draw(const ReadAloudItem& item);

    // What the platform services do to speak.
    bool Speak(std::string_view words);
    void StopSpeaking();

signals:
    // Read Aloud is turned on or off: by the user, or off because nothing
    // can be said.
    void Switched(bool on);
    // What was given last to Speak has been said to its end.
    void Finished();
    // The voice failed while Read Aloud was on.
    void Failed(const QString& why);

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
    QString unavailable_;  // why nothing can be said; empty while it may
    bool asked_ = false;   // the user turned Read Aloud on in this run

    QAction* readAloud_ = nullptr;
    QMenu* voices_ = nullptr;
    QActionGroup* voiceGroup_ = nullptr;
    QMenu* rates_ = nullptr;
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
