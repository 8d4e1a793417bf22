// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QObject>
#include <QPointer>

class QSocketNotifier;
class QWidget;

namespace larkspan {

class Form1;

// One window for each program folder. Two windows on one program folder
// would share its current study and settings, each writing over what the
// other chose, so a second start of the program for the same folder hands
// the studies it was given to the window already running and ends.
// Portable copies in folders of their own keep their files apart and stay
// separate programs.
//
// The copies meet at a local socket in the user's runtime folder
// ($XDG_RUNTIME_DIR, which the desktop keeps for the user alone, on a file
// system of its own that goes with the session), named for the program
// folder. A lock file beside it makes the choice between answering and
// serving one at a time: the lock goes with its process, so a copy that
// was killed leaves a socket that nobody answers, which the next start
// takes over. Where no runtime folder can be trusted, each start is a
// window of its own, as before.
class SingleInstance {
public:
    explicit SingleInstance(const std::filesystem::path& programFolder);
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;
    ~SingleInstance();

    // Hands `studies`, named from the current folder, to the window running
    // for the program folder, and gives the exit status this start ends
    // with; nothing when there is no such window, and this start is to be
    // it: it listens from then on. Waits for no display and for no
    // application object.
    std::optional<int> HandOver(const std::vector<std::string>& studies);

    // The running window takes what later starts hand over from here on:
    // it opens the first study as the command line does, and comes to the
    // front.
    void Serve(Form1& window);

private:
    std::optional<std::filesystem::path> place_;
    int listening_ = -1;
};

namespace single_instance {

// Where the copies of the program for `programFolder` meet, without the
// ".socket" and ".lock" of the two files there: in `runtimeFolder`, named
// for the folder's bytes, so that the name is the same for every build and
// short enough for a socket's address.
std::filesystem::path MeetingPlace(const std::filesystem::path& runtimeFolder,
                                   const std::filesystem::path& programFolder);

// The user's runtime folder for the copies of `programFolder` to meet in:
// $XDG_RUNTIME_DIR when it is a folder of the user's own that nobody else
// may enter; else a folder of the same kind made for the user in the
// temporary folder, or in /tmp. Only one whose meeting place's name fits a
// socket's address, which holds 107 bytes: a deep runtime folder would
// otherwise leave every start a window of its own. Nothing when none can
// be had.
std::optional<std::filesystem::path> RuntimeFolder(const std::filesystem::path& programFolder);

// What one start asks of the running window.
struct Request {
    // The studies, named from `namedFrom`, the folder the start was in.
    std::vector<std::string> studies;
    std::filesystem::path namedFrom;
    // The tokens the desktop gave the start to bring a window to the front
    // with (Wayland's xdg-activation, X11's startup notification).
    std::string activationToken;
    std::string startupId;
    friend bool operator==(const Request&, const Request&) = default;
};

// A request as it goes over the socket, and back; nothing for bytes that
// are not one (yet).
std::string Encode(const Request& request);
std::optional<Request> Decode(const std::string& bytes);

// What the running window says once it has a request whole.
inline constexpr std::string_view kTaken = "taken\n";

// The window's end of the socket: reads each start's request, answers it,
// brings the window to the front and opens what it names. While a box is
// open over the window, the studies wait until it is closed, as the
// window's own events do: the start that sent them is answered at once.
class Server : public QObject {
    Q_OBJECT
public:
    Server(int listening, const std::filesystem::path& socket, Form1& window);
    ~Server() override;

signals:
    // A start's request was read and answered; the window is on its way to
    // the front.
    void Taken();
    // A request was carried out: its studies opened, or nothing to open.
    void Handled();

private:
    void Accept();
    void Take(Request request);
    void OpenWaiting();

    const int listening_;
    const std::filesystem::path socket_;
    QPointer<Form1> window_;
    QSocketNotifier* notifier_;
    std::vector<Request> waiting_;
    QPointer<QWidget> waitingFor_;
};

}  // namespace single_instance

}  // namespace larkspan
