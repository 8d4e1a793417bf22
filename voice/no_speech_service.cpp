// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

// The speech service of a copy built without speech: there is none.

#include "voice/speech_service.h"

namespace larkspan {

SpeechService::SpeechService(QObject* parent) : QObject(parent) {}

SpeechService::~SpeechService() = default;

QString SpeechService::WhyUnavailable() {
    return QStringLiteral("This copy of Larkspan was built without speech.");
}

void SpeechService::Start(const QString&, double) {}

void SpeechService::Say(const QString&) {}

void SpeechService::Stop() {}

void SpeechService::Close(std::chrono::milliseconds) {}

void SpeechService::SetVoice(const QString&) {}

void SpeechService::SetRate(double) {}

}  // namespace larkspan
