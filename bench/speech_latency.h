// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <filesystem>
#include <string>

#include "bench/measure.h"

namespace larkspan {

// Read Aloud's figures, on a speech stack of the benchmark's own.
struct SpeechFigures {
    std::string skipped;  // why nothing was measured; empty when it was
    // From a click on Step onto a question to its first sound at the sink,
    // in seconds; vs the same words given to speech-dispatcher by a bare
    // spd_say of its own library.
    Comparison latency;
    // A click on Step just after Read Aloud was turned on, while the speech
    // service is being reached, vs the same click with Read Aloud off.
    Comparison firstStep;
};

SpeechFigures MeasureSpeech(const std::filesystem::path& work, int runs);

}  // namespace larkspan
