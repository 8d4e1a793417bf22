// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "testing/speech_stack.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "testing/temp_folder.h"

extern char** environ;

namespace larkspan {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr const char* kEspeakModule = "/usr/lib/speech-dispatcher-modules/sd_espeak-ng";

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string_view folders = path ? path : "/usr/bin:/bin";
    while (!folders.empty()) {
        const std::size_t colon = folders.find(':');
        const fs::path candidate = fs::path(folders.substr(0, colon)) / program;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return true;
        }
        folders = colon == std::string_view::npos ? std::string_view{} : folders.substr(colon + 1);
    }
    return false;
}

// This process's environment with `settings` in place of its own.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& settings) {
    std::vector<std::string> all = settings;
    for (char** setting = environ; *setting != nullptr; ++setting) {
        const std::string_view name(*setting, std::strcspn(*setting, "="));
        bool replaced = false;
        for (const std::string& own : settings) {
            replaced = replaced || own.compare(0, name.size() + 1, std::string(name) + "=") == 0;
        }
        if (!replaced) {
            all.emplace_back(*setting);
        }
    }
    return all;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& string : strings) {
        pointers.push_back(string.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// Starts `argv` with its output in `log` and, when `output` is given, its
// standard output into that pipe end instead. -1 when it could not start.
// A test that crashes takes the servers with it: setpriv has the kernel end
// the program with its parent, and then becomes it, keeping its id.
pid_t Start(std::vector<std::string> argv, std::vector<std::string> environment,
            const fs::path& log, int output = -1) {
    if (OnPath("setpriv")) {
        argv.insert(argv.begin(), {"setpriv", "--pdeathsig", "TERM", "--"});
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (output >= 0) {
        posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0644);
    }
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    std::vector<char*> args = Pointers(argv);
    std::vector<char*> env = Pointers(environment);
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
}

// Asks the process to end, and makes it after a while.
void End(pid_t& pid) {
    if (pid <= 0) {
        return;
    }
    ::kill(pid, SIGTERM);
    ::kill(pid, SIGCONT);  // a paused server ends too
    for (int i = 0; i < 300; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            return;
        }
        std::this_thread::sleep_for(10ms);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
}

bool Answers(const fs::path& socket) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socket.native().size() >= sizeof(address.sun_path)) {
        return false;
    }
    std::strcpy(address.sun_path, socket.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool answered =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return answered;
}

// Waits for the server at `socket` to take connections, while it runs: a
// minute, which only a broken server takes, however busy the machine.
bool WaitForServer(pid_t pid, const fs::path& socket) {
    const auto deadline = std::chrono::steady_clock::now() + 50s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (Answers(socket)) {
            return true;
        }
        if (::waitpid(pid, nullptr, WNOHANG) == pid) {
            return false;
        }
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

}  // namespace

std::vector<std::string> SpeechStack::Missing() {
    std::vector<std::string> missing;
    for (const char* program : {"pulseaudio", "parec", "speech-dispatcher"}) {
        if (!OnPath(program)) {
            missing.emplace_back(program);
        }
    }
    if (::access(kEspeakModule, X_OK) != 0) {
        missing.emplace_back("speech-dispatcher-espeak-ng");
    }
    return missing;
}

SpeechStack::SpeechStack(const fs::path& folder, Sound sound)
    : folder_(fs::absolute(folder)),
      soundSocket_(folder_ / "sound"),
      speechSocket_(folder_ / "speech") {
    // A socket's path has room for 107 bytes.
    if (speechSocket_.native().size() >= sizeof(sockaddr_un{}.sun_path)) {
        error_ = "the folder's path is too long for a socket: " + folder_.string();
        return;
    }
    fs::create_directories(folder_ / "home");
    fs::create_directories(folder_ / "runtime");
    fs::create_directories(folder_ / "speech-dispatcher");
    // A sink of its own that plays into nothing, and nothing else: no
    // hardware, no session bus, no other client's sound.
    WriteFile(folder_ / "sound.pa",
              "load-module module-null-sink sink_name=" + std::string(kSink) +
                  " rate=" + std::to_string(kSampleRate) + "\nset-default-sink " + kSink +
                  "\nload-module module-native-protocol-unix auth-anonymous=1 socket=" +
                  soundSocket_.string() + "\n");
    WriteFile(folder_ / "speech-dispatcher" / "speechd.conf",
              "AudioOutputMethod \"pulse\"\n"
              "AddModule \"espeak-ng\" \"sd_espeak-ng\" \"espeak-ng.conf\"\n"
              "DefaultModule espeak-ng\n"
              "LogLevel 2\n");

    sound_ = Start(
        {"pulseaudio", "--daemonize=no", "-n", "-F", (folder_ / "sound.pa").string(),
         "--exit-idle-time=-1", "--use-pid-file=no", "--disallow-exit", "--log-target=stderr"},
        ClientEnvironment(), folder_ / "sound.log");
    if (sound_ < 0 || !WaitForServer(sound_, soundSocket_)) {
        error_ = "pulseaudio did not start: see " + (folder_ / "sound.log").string();
        return;
    }
    std::vector<std::string> speechEnvironment = ClientEnvironment();
    if (sound == Sound::None) {
        speechEnvironment = EnvironmentWith({"PULSE_SERVER=unix:" + (folder_ / "no-sound").string(),
                                             "SPEECHD_ADDRESS=" + SpeechAddress(),
                                             "HOME=" + (folder_ / "home").string(),
                                             "XDG_RUNTIME_DIR=" + (folder_ / "runtime").string()});
    }
    speech_ =
        Start({"speech-dispatcher", "--run-single", "--timeout", "0", "--communication-method",
               "unix_socket", "--socket-path", speechSocket_.string(), "--config-dir",
               (folder_ / "speech-dispatcher").string(), "--log-dir",
               (folder_ / "speech-dispatcher").string(), "--pid-file",
               (folder_ / "speech-dispatcher" / "pid").string()},
              speechEnvironment, folder_ / "speech.log");
    if (speech_ < 0 || !WaitForServer(speech_, speechSocket_)) {
        error_ = "speech-dispatcher did not start: see " + (folder_ / "speech.log").string();
    }
}

SpeechStack::~SpeechStack() {
    // The speech-dispatcher ends its voice's process with it.
    End(speech_);
    End(sound_);
}

void SpeechStack::PauseSpeechService() const {
    ::kill(speech_, SIGSTOP);
}

void SpeechStack::ResumeSpeechService() const {
    ::kill(speech_, SIGCONT);
}

void SpeechStack::KillSpeechService() {
    if (speech_ > 0) {
        ::kill(speech_, SIGKILL);
        ::waitpid(speech_, nullptr, 0);
        speech_ = -1;
    }
}

std::vector<std::string> SpeechStack::ClientEnvironment() const {
    return EnvironmentWith({"HOME=" + (folder_ / "home").string(),
                            "XDG_RUNTIME_DIR=" + (folder_ / "runtime").string(),
                            "PULSE_RUNTIME_PATH=" + (folder_ / "runtime").string(),
                            "PULSE_SERVER=" + SoundServer(), "SPEECHD_ADDRESS=" + SpeechAddress()});
}

SinkRecorder::SinkRecorder(const SpeechStack& stack) {
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        return;
    }
    // A short latency, so that each stretch arrives as it is played.
    parec_ = Start({"parec", "--device=" + std::string(SpeechStack::kSink) + ".monitor", "--raw",
                    "--format=s16le", "--rate=" + std::to_string(SpeechStack::kSampleRate),
                    "--channels=1", "--latency-msec=10"},
                   stack.ClientEnvironment(), "/dev/null", pipe[1]);
    ::close(pipe[1]);
    if (parec_ < 0) {
        ::close(pipe[0]);
        return;
    }
    reader_ = std::thread([this, from = pipe[0]] { Read(from); });
}

SinkRecorder::~SinkRecorder() {
    End(parec_);
    if (reader_.joinable()) {
        reader_.join();  // parec's end closes the pipe
    }
}

void SinkRecorder::Read(int from) {
    char buffer[8192];
    std::size_t carried = 0;  // an odd byte waiting for its sample's other half
    for (;;) {
        const ssize_t count = ::read(from, buffer + carried, sizeof(buffer) - carried);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            break;
        }
        Stretch stretch{Clock::now()};
        const std::size_t bytes = carried + static_cast<std::size_t>(count);
        stretch.samples = static_cast<long>(bytes / 2);
        for (long i = 0; i < stretch.samples; ++i) {
            const auto low = static_cast<unsigned char>(buffer[2 * i]);
            const auto high = static_cast<unsigned char>(buffer[2 * i + 1]);
            const int sample = static_cast<std::int16_t>(low | (high << 8));
            if (sample > kLoud || sample < -kLoud) {
                ++stretch.loud;
                stretch.lastLoud = i;
                if (stretch.firstLoud < 0) {
                    stretch.firstLoud = i;
                }
            }
        }
        carried = bytes % 2;
        if (carried) {
            buffer[0] = buffer[bytes - 1];
        }
        const std::lock_guard lock(mutex_);
        stretches_.push_back(stretch);
    }
    ::close(from);
}

SinkRecorder::Clock::time_point SinkRecorder::PlayedAt(const Stretch& stretch, long index) const {
    const auto before = std::chrono::duration<double>(double(stretch.samples - 1 - index) /
                                                      SpeechStack::kSampleRate);
    return stretch.end - std::chrono::duration_cast<Clock::duration>(before);
}

bool SinkRecorder::WaitUntilRecording(std::chrono::milliseconds within) const {
    const auto deadline = Clock::now() + within;
    while (Clock::now() < deadline) {
        {
            const std::lock_guard lock(mutex_);
            if (!stretches_.empty()) {
                return true;
            }
        }
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

bool SinkRecorder::WaitUntilPlayed(Clock::time_point from, long samples,
                                   std::chrono::milliseconds within) const {
    const auto deadline = Clock::now() + within;
    while (Clock::now() < deadline) {
        long played = 0;
        {
            const std::lock_guard lock(mutex_);
            for (const Stretch& stretch : stretches_) {
                if (stretch.end >= from) {
                    played += stretch.samples;
                }
            }
        }
        if (played >= samples) {
            return true;
        }
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

long SinkRecorder::LoudSince(Clock::time_point from) const {
    const std::lock_guard lock(mutex_);
    long loud = 0;
    for (const Stretch& stretch : stretches_) {
        if (stretch.loud > 0 && PlayedAt(stretch, stretch.lastLoud) >= from) {
            loud += stretch.loud;
        }
    }
    return loud;
}

std::optional<SinkRecorder::Clock::time_point> SinkRecorder::FirstLoudSince(
    Clock::time_point from) const {
    const std::lock_guard lock(mutex_);
    for (const Stretch& stretch : stretches_) {
        if (stretch.loud > 0 && PlayedAt(stretch, stretch.lastLoud) >= from) {
            return std::max(from, PlayedAt(stretch, stretch.firstLoud));
        }
    }
    return std::nullopt;
}

std::optional<SinkRecorder::Clock::time_point> SinkRecorder::LastLoudSince(
    Clock::time_point from) const {
    const std::lock_guard lock(mutex_);
    std::optional<Clock::time_point> last;
    for (const Stretch& stretch : stretches_) {
        if (stretch.loud > 0 && PlayedAt(stretch, stretch.lastLoud) >= from) {
            last = PlayedAt(stretch, stretch.lastLoud);
        }
    }
    return last;
}

}  // namespace larkspan
