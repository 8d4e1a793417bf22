// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace larkspan {

// One voice of the speech service, as the service names it.
struct EngineVoice {
    std::string name;      // "English (America)", or "English (America)+Annie" for a variant
    std::string language;  // "en-US"
};

// What Read Aloud needs of a speech service: speech-dispatcher in the
// program, a fake in the tests. Every call is made from the speech thread
// and may block there for as long as the service takes; what the service
// reports later comes through the Events, from any thread.
class SpeechEngine {
public:
    using MessageId = long;

    struct Events {
        std::function<void(MessageId)> begun;
        // The message was said to its end, or was cut short: by Cancel, or
        // by another client's speech that the service put before it.
        std::function<void(MessageId)> ended;
        // The connection to the service has ended: nothing more will come.
        std::function<void()> lost;
    };

    virtual ~SpeechEngine() = default;

    // Reaches the service; why it cannot be reached, empty when it was.
    virtual std::string Open(Events events) = 0;
    virtual std::vector<EngineVoice> Voices() = 0;
    virtual void SetVoice(const std::string& name) = 0;
    // From -100 (slowest) to 100.
    virtual void SetRate(int rate) = 0;
    // Whether what the service says reaches a sound server: it says a moment
    // of silence and waits up to `within` for its end. A service whose sound
    // goes nowhere begins a message and never ends it.
    virtual bool Sounds(std::chrono::milliseconds within) = 0;
    // Queues `words` below a screen reader's own speech, so that its
    // messages cut them short and never wait behind them; the message's id,
    // or -1 when the service did not take them.
    virtual MessageId Say(const std::string& words) = 0;
    // Cuts short this client's own messages, and nobody else's.
    virtual bool Cancel() = 0;
    virtual void Close() = 0;
};

// The engine of this build: speech-dispatcher's, or none in a build without
// speech.
std::unique_ptr<SpeechEngine> MakeSpeechEngine();

// Why the build's engine cannot speak at all, as far as can be known without
// reaching the service: empty when it is worth trying.
std::string WhySpeechEngineIsUnavailable();

}  // namespace larkspan
