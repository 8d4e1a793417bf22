// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

// The engine of a copy built without speech: there is none.

#include "voice/speech_engine.h"

namespace larkspan {

std::unique_ptr<SpeechEngine> MakeSpeechEngine() {
    return nullptr;
}

std::string WhySpeechEngineIsUnavailable() {
    return "This copy of Larkspan was built without speech.";
}

}  // namespace larkspan
