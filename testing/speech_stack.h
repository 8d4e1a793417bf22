// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace larkspan {

// The desktop's speech stack, apart from the desktop's: a PulseAudio of its
// own whose one sink plays into nothing and can be recorded, and a
// speech-dispatcher of its own with the espeak-ng voices, speaking into it.
// A client reaches it by setting SPEECHD_ADDRESS to SpeechAddress().
class SpeechStack {
public:
    static constexpr const char* kSink = "larkspan_sink";
    static constexpr int kSampleRate = 22050;

    // What the stack needs that is not installed; empty when all of it is.
    static std::vector<std::string> Missing();

    // Without a sound server, the speech-dispatcher's voice has nowhere to
    // play, as on a desktop whose sound server is gone.
    enum class Sound { Recorded, None };

    // Starts both servers in `folder`, which must exist; Error() says why
    // when they did not come up. Each is waited for until its socket
    // answers, for as long as only a broken server takes.
    explicit SpeechStack(const std::filesystem::path& folder, Sound sound = Sound::Recorded);
    SpeechStack(const SpeechStack&) = delete;
    SpeechStack& operator=(const SpeechStack&) = delete;
    // Ends both, each by its own process id.
    ~SpeechStack();

    const std::string& Error() const { return error_; }

    // Stops the speech-dispatcher where it is, as a hung one would be, and
    // lets it go on.
    void PauseSpeechService() const;
    void ResumeSpeechService() const;
    // Kills the speech-dispatcher, as the system may when it runs short of
    // memory.
    void KillSpeechService();
    std::string SpeechAddress() const { return "unix_socket:" + speechSocket_.string(); }
    std::string SoundServer() const { return "unix:" + soundSocket_.string(); }
    // The environment of a client of the sound server.
    std::vector<std::string> ClientEnvironment() const;

private:
    std::filesystem::path folder_;
    std::filesystem::path soundSocket_;
    std::filesystem::path speechSocket_;
    pid_t sound_ = -1;
    pid_t speech_ = -1;
    std::string error_;
};

// Records the stack's sink through parec, noting when each stretch of sound
// arrived, so that a test or a benchmark can tell when something was heard.
class SinkRecorder {
public:
    using Clock = std::chrono::steady_clock;

    // A sample louder than this, of 32767, is heard: some 30 dB below the
    // loudest, where the sink plays exact silence when nothing speaks.
    static constexpr int kLoud = 1000;

    explicit SinkRecorder(const SpeechStack& stack);
    SinkRecorder(const SinkRecorder&) = delete;
    SinkRecorder& operator=(const SinkRecorder&) = delete;
    // Ends parec by its own process id.
    ~SinkRecorder();

    // Whether sound has started to come in, within `within`.
    bool WaitUntilRecording(std::chrono::milliseconds within) const;

    // Loud samples played from `from` on.
    long LoudSince(Clock::time_point from) const;

    // When the first loud sample from `from` on was played, once one has.
    std::optional<Clock::time_point> FirstLoudSince(Clock::time_point from) const;

    // When the last loud sample from `from` on was played, if any was.
    std::optional<Clock::time_point> LastLoudSince(Clock::time_point from) const;

    // Whether the sink has played `samples` samples, loud or silent, from
    // `from` on, within `within`: the sink's own clock, for a test that
    // must hear what comes after an event.
    bool WaitUntilPlayed(Clock::time_point from, long samples,
                         std::chrono::milliseconds within) const;

private:
    // What one read from parec brought: its samples were played up to `end`,
    // one every 1/kSampleRate seconds.
    struct Stretch {
        Clock::time_point end;
        long samples = 0;
        long loud = 0;
        long firstLoud = -1;  // index within the stretch
        long lastLoud = -1;
    };
    void Read(int from);
    Clock::time_point PlayedAt(const Stretch& stretch, long index) const;

    pid_t parec_ = -1;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::vector<Stretch> stretches_;
};

}  // namespace larkspan
