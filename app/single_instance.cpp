// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "app/single_instance.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QSocketNotifier>
#include <QWidget>
#include <QWindow>

#include "study/file_access.h"
#include "window/form1.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace single_instance {

namespace {

// The first field of a request: a later version that asks for more can
// tell an older window by it.
constexpr std::string_view kGreeting = "larkspan 1";
constexpr std::string_view kFromKey = "from=";
constexpr std::string_view kActivationKey = "activation=";
constexpr std::string_view kStartupKey = "startup=";
constexpr std::string_view kStudyKey = "study=";

// A request is a few names; anything bigger is not one.
constexpr std::size_t kMostRequestBytes = 1 << 20;

// How long a start waits for the running window's answer. The window
// answers from its event loop, also while a box is open; only a window
// that is stuck does not, and the start then says so rather than open a
// second window on the same files. Twenty-five seconds is what D-Bus gives
// a call on the desktop before it gives up.
constexpr std::chrono::milliseconds kAnswerWait{25000};

bool SafeFolder(const fs::path& folder) {
    struct stat seen {};
    return ::lstat(folder.c_str(), &seen) == 0 && S_ISDIR(seen.st_mode) &&
           seen.st_uid == ::geteuid() && (seen.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

sockaddr_un SocketAddress(const fs::path& socket) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socket.c_str(), socket.native().size() + 1);
    return address;
}

bool FitsAnAddress(const fs::path& socket) {
    return socket.native().size() < sizeof(sockaddr_un::sun_path);
}

FileDescriptor Connect(const fs::path& socket) {
    FileDescriptor peer(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const sockaddr_un address = SocketAddress(socket);
    while (peer.valid() && ::connect(peer.get(), reinterpret_cast<const sockaddr*>(&address),
                                     sizeof address) != 0) {
        if (errno != EINTR) {
            return FileDescriptor();
        }
    }
    return peer;
}

bool SendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

enum class Answer { Taken, Gone, Silent };

// Waits for the window's answer. A window that ends between taking the
// connection and reading it closes it unanswered: it is gone.
Answer AwaitAnswer(int fd) {
    const auto deadline = std::chrono::steady_clock::now() + kAnswerWait;
    std::string answer;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return Answer::Silent;
        }
        pollfd watched{fd, POLLIN, 0};
        const int ready = ::poll(&watched, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return ready == 0 ? Answer::Silent : Answer::Gone;
        }
        char buffer[64];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return Answer::Gone;
        }
        answer.append(buffer, static_cast<std::size_t>(got));
        if (answer.starts_with(kTaken)) {
            return Answer::Taken;
        }
        if (answer.size() >= kTaken.size()) {
            return Answer::Gone;
        }
    }
}

// Listens at `socket` in place of whatever a killed copy left there: only
// a start that holds the lock comes here, after nobody answered at it.
int Listen(const fs::path& socket) {
    struct stat seen {};
    if (::lstat(socket.c_str(), &seen) == 0) {
        if (!S_ISSOCK(seen.st_mode) || ::unlink(socket.c_str()) != 0) {
            return -1;
        }
    }
    const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const sockaddr_un address = SocketAddress(socket);
    if (listening < 0) {
        return -1;
    }
    if (::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listening, SOMAXCONN) != 0) {
        ::close(listening);
        return -1;
    }
    return listening;
}

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

fs::path MeetingPlace(const fs::path& runtimeFolder, const fs::path& programFolder) {
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray::fromStdString(programFolder.native()),
                                 QCryptographicHash::Sha256)
            .toHex()
            .left(32);
    return runtimeFolder / ("larkspan-" + digest.toStdString());
}

namespace {

// A folder of the user's own among the temporary files in `temporary`,
// made when missing; nothing when it cannot be trusted.
std::optional<fs::path> OwnFolderIn(const fs::path& temporary) {
    const fs::path own = temporary / ("larkspan-runtime-" + std::to_string(::geteuid()));
    if (::mkdir(own.c_str(), S_IRWXU) != 0 && errno != EEXIST) {
        return std::nullopt;
    }
    if (!SafeFolder(own)) {
        return std::nullopt;
    }
    return own;
}

}  // namespace

std::optional<fs::path> RuntimeFolder(const fs::path& programFolder) {
    const auto fits = [&programFolder](const fs::path& folder) {
        return FitsAnAddress(fs::path(MeetingPlace(folder, programFolder).native() + ".socket"));
    };
    if (const std::string given = Variable("XDG_RUNTIME_DIR");
        !given.empty() && fs::path(given).is_absolute() && SafeFolder(given) && fits(given)) {
        return fs::path(given);
    }
    // As Qt and GLib do without one: a folder of the user's own among the
    // temporary files; in /tmp when the temporary folder's name is too long
    // for a socket's address, as a runtime folder's may be too.
    std::error_code ignored;
    for (const fs::path& temporary : {fs::temp_directory_path(ignored), fs::path("/tmp")}) {
        if (temporary.empty() || !fits(temporary / "larkspan-runtime-4294967295")) {
            continue;
        }
        if (const std::optional<fs::path> own = OwnFolderIn(temporary)) {
            return own;
        }
    }
    return std::nullopt;
}

std::string Encode(const Request& request) {
    std::string bytes;
    const auto field = [&bytes](std::string_view key, std::string_view value) {
        bytes.append(key).append(value).push_back('\0');
    };
    field(kGreeting, "");
    field(kFromKey, request.namedFrom.native());
    field(kActivationKey, request.activationToken);
    field(kStartupKey, request.startupId);
    for (const std::string& study : request.studies) {
        field(kStudyKey, study);
    }
    bytes.push_back('\0');
    return bytes;
}

std::optional<Request> Decode(const std::string& bytes) {
    const std::size_t end = bytes.find(std::string_view("\0\0", 2));
    if (end == std::string::npos || end + 2 != bytes.size()) {
        return std::nullopt;
    }
    Request request;
    std::string_view rest(bytes.data(), end + 1);
    bool greeted = false;
    while (!rest.empty()) {
        const std::size_t stop = rest.find('\0');
        const std::string_view field = rest.substr(0, stop);
        rest.remove_prefix(stop + 1);
        if (!greeted) {
            if (field != kGreeting) {
                return std::nullopt;
            }
            greeted = true;
        } else if (field.starts_with(kFromKey)) {
            request.namedFrom = std::string(field.substr(kFromKey.size()));
        } else if (field.starts_with(kActivationKey)) {
            request.activationToken = field.substr(kActivationKey.size());
        } else if (field.starts_with(kStartupKey)) {
            request.startupId = field.substr(kStartupKey.size());
        } else if (field.starts_with(kStudyKey)) {
            request.studies.emplace_back(field.substr(kStudyKey.size()));
        }
        // Any other field is one a later version sends; it is left alone.
    }
    if (!greeted) {
        return std::nullopt;
    }
    return request;
}

namespace {

// One start's connection, read as it comes.
class Connection : public QObject {
public:
    Connection(int fd, QObject* parent, std::function<void(Request)> taken)
        : QObject(parent), fd_(fd), taken_(std::move(taken)) {
        auto* notifier = new QSocketNotifier(fd_.get(), QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this, notifier] {
            if (!Read()) {
                notifier->setEnabled(false);
                deleteLater();
            }
        });
    }

private:
    // False once the connection is done with.
    bool Read() {
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(fd_.get(), buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                return true;
            }
            if (got <= 0) {
                return false;
            }
            bytes_.append(buffer, static_cast<std::size_t>(got));
            if (bytes_.size() > kMostRequestBytes) {
                return false;
            }
            if (bytes_.find(std::string_view("\0\0", 2)) != std::string::npos) {
                if (std::optional<Request> request = Decode(bytes_)) {
                    // Answered before the window acts, so that the start
                    // ends at once, whatever the window then does.
                    SendAll(fd_.get(), kTaken);
                    taken_(std::move(*request));
                }
                return false;
            }
        }
    }

    FileDescriptor fd_;
    std::function<void(Request)> taken_;
    std::string bytes_;
};

// As far as the desktop lets a program bring its own window forward: a
// compositor that follows xdg-activation takes the token the desktop gave
// the start, which Qt hands on when it asks for the window to be active.
void BringToFront(QWidget& window, const Request& request) {
    if (!request.activationToken.empty()) {
        ::setenv("XDG_ACTIVATION_TOKEN", request.activationToken.c_str(), 1);
    }
    if (window.isMinimized()) {
        window.showNormal();
    }
    window.show();
    window.raise();
    window.activateWindow();
}

}  // namespace

Server::Server(int listening, const fs::path& socket, Form1& window)
    : QObject(&window),
      listening_(listening),
      socket_(socket),
      window_(&window),
      notifier_(new QSocketNotifier(listening, QSocketNotifier::Read, this)) {
    setObjectName(QStringLiteral("SingleInstanceServer"));
    connect(notifier_, &QSocketNotifier::activated, this, &Server::Accept);
    // The program ends without tearing anything down: the socket goes
    // first, so that a start in the meantime finds nobody and serves.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        notifier_->setEnabled(false);
        ::unlink(socket_.c_str());
        ::close(listening_);
    });
}

Server::~Server() = default;

void Server::Accept() {
    for (;;) {
        const int peer = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (peer < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        new Connection(peer, this, [this](Request request) { Take(std::move(request)); });
    }
}

void Server::Take(Request request) {
    if (!window_) {
        return;
    }
    BringToFront(*window_, request);
    emit Taken();
    waiting_.push_back(std::move(request));
    OpenWaiting();
}

void Server::OpenWaiting() {
    while (window_ && !waiting_.empty()) {
        // A box runs its own event loop, in which the start's request came;
        // the studies are opened when it has closed, as the window's events
        // would be.
        if (QWidget* box = QApplication::activeModalWidget()) {
            if (waitingFor_ != box) {
                waitingFor_ = box;
                connect(box, &QObject::destroyed, this, [this] {
                    QMetaObject::invokeMethod(this, &Server::OpenWaiting, Qt::QueuedConnection);
                });
            }
            return;
        }
        const Request request = std::move(waiting_.front());
        waiting_.erase(waiting_.begin());
        if (!request.studies.empty()) {
            window_->OpenStudies(request.studies, request.namedFrom);
        }
        emit Handled();
    }
}

}  // namespace single_instance

SingleInstance::SingleInstance(const fs::path& programFolder) {
    const fs::path folder = fs::weakly_canonical(programFolder);
    if (const std::optional<fs::path> runtime = single_instance::RuntimeFolder(folder)) {
        place_ = single_instance::MeetingPlace(*runtime, folder);
    }
}

SingleInstance::~SingleInstance() = default;

std::optional<int> SingleInstance::HandOver(const std::vector<std::string>& studies) {
    using namespace single_instance;
    if (!place_) {
        return std::nullopt;
    }
    const fs::path socket = place_->native() + ".socket";
    const FileDescriptor lock(::open((place_->native() + ".lock").c_str(),
                                     O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR));
    int locked = -1;
    while (lock.valid() && (locked = ::flock(lock.get(), LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (locked != 0) {
        return std::nullopt;
    }

    Request request;
    request.studies = studies;
    std::error_code ignored;
    request.namedFrom = fs::current_path(ignored);
    request.activationToken = Variable("XDG_ACTIVATION_TOKEN");
    request.startupId = Variable("DESKTOP_STARTUP_ID");
    // A window that ends as the request reaches it is gone by the next try.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const FileDescriptor peer = Connect(socket);
        if (!peer.valid()) {
            break;
        }
        if (!SendAll(peer.get(), Encode(request))) {
            continue;
        }
        switch (AwaitAnswer(peer.get())) {
            case Answer::Taken:
                return 0;
            case Answer::Gone:
                continue;
            case Answer::Silent:
                std::cerr << "larkspan: the Larkspan window already open on this library does "
                             "not answer; end it, or wait until it does\n";
                return 1;
        }
    }
    listening_ = Listen(socket);
    return std::nullopt;
}

void SingleInstance::Serve(Form1& window) {
    if (listening_ >= 0) {
        new single_instance::Server(listening_, place_->native() + ".socket", window);
    }
}

}  // namespace larkspan
