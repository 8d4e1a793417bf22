// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "study/file_access.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <random>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "study/huge_pages.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

// O_NONBLOCK keeps open() from waiting for the other end of a FIFO; on a
// regular file it changes nothing. `info` gets what fstat says of the file.
FileDescriptor OpenRegularForReading(const fs::path& path, struct stat& info) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return FileDescriptor();
    }
    return fd;
}

ssize_t ReadSome(int fd, char* buffer, std::size_t size) {
    ssize_t count;
    do {
        count = ::read(fd, buffer, size);
    } while (count < 0 && errno == EINTR);
    return count;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t count = ::write(fd, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

bool CopyContent(int from, int to) {
    std::array<char, 1 << 16> buffer;
    for (;;) {
        const ssize_t count = ReadSome(from, buffer.data(), buffer.size());
        if (count == 0) {
            return true;
        }
        if (count < 0 ||
            !WriteAll(to, std::string_view(buffer.data(), static_cast<std::size_t>(count)))) {
            return false;
        }
    }
}

// Temporary files are named ".larkspan-" and eight letters or digits, then
// ".tmp": hidden, so that no listing of studies ever shows one, and short,
// so that a study's name of any length can be written through one.
constexpr std::string_view kTemporaryPrefix = ".larkspan-";
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr std::string_view kTemporaryLetters = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr std::size_t kTemporaryRandomLetters = 8;

bool IsTemporaryName(std::string_view name) {
    if (name.size() !=
            kTemporaryPrefix.size() + kTemporaryRandomLetters + kTemporarySuffix.size() ||
        !name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporarySuffix)) {
        return false;
    }
    const std::string_view letters = name.substr(kTemporaryPrefix.size(), kTemporaryRandomLetters);
    return letters.find_first_not_of(kTemporaryLetters) == std::string_view::npos;
}

// A new temporary file beside `target`. It stays locked while it is being
// written, which tells RemoveLeftoverTemporaryFiles to leave it alone; the
// lock goes with the process, so a killed copy's file is fair game.
std::pair<FileDescriptor, fs::path> CreateTemporaryBeside(const fs::path& target) {
    static std::minstd_rand generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> letter(0, kTemporaryLetters.size() - 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name(kTemporaryPrefix);
        for (std::size_t i = 0; i < kTemporaryRandomLetters; ++i) {
            name += kTemporaryLetters[letter(generator)];
        }
        name += kTemporarySuffix;
        fs::path candidate = target.parent_path() / name;
        FileDescriptor fd(::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (fd.valid()) {
            ::flock(fd.get(), LOCK_EX | LOCK_NB);
            return {std::move(fd), std::move(candidate)};
        }
        if (errno != EEXIST) {
            break;
        }
    }
    return {FileDescriptor(), fs::path()};
}

// Makes a finished rename survive a power cut as well as a crash.
void SyncFolder(const fs::path& folder) {
    FileDescriptor fd(
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid()) {
        ::fsync(fd.get());
    }
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool NamesSomething(const fs::path& path) {
    std::error_code error;
    return fs::symlink_status(path, error).type() != fs::file_type::not_found && !error;
}

std::optional<std::string> ReadRegularFile(const fs::path& path, std::size_t mostBytes) {
    struct stat info {};
    const FileDescriptor fd = OpenRegularForReading(path, info);
    if (!fd.valid() || static_cast<std::uintmax_t>(info.st_size) > mostBytes) {
        return std::nullopt;
    }
    // The size is a hint only: the file may grow or shrink while it is read.
    // One byte more than it says shows whether it grew.
    const auto size = static_cast<std::size_t>(info.st_size);
    std::string content;
    content.reserve(size + 1);
    AskForHugePages(content.data(), content.capacity());
    content.resize(size + 1);
    std::size_t filled = 0;
    for (;;) {
        if (filled == content.size()) {
            if (filled > mostBytes) {
                return std::nullopt;
            }
            content.resize(std::min(content.size() * 2, mostBytes + 1));
        }
        const ssize_t count = ReadSome(fd.get(), content.data() + filled, content.size() - filled);
        if (count < 0) {
            return std::nullopt;
        }
        if (count == 0) {
            break;
        }
        filled += static_cast<std::size_t>(count);
    }
    if (filled > mostBytes) {
        return std::nullopt;
    }
    content.resize(filled);
    return content;
}

ReadFailure WhyNotRead(const fs::path& path, std::size_t mostBytes) {
    using Why = ReadFailure::Why;
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (status.type() == fs::file_type::not_found) {
        return {Why::Missing, ""};
    }
    if (error) {
        return {Why::Refused, error.message()};
    }
    if (fs::is_directory(status)) {
        return {Why::Folder, ""};
    }
    if (!fs::is_regular_file(status)) {
        return {Why::NotAFile, ""};
    }
    const std::uintmax_t size = fs::file_size(path, error);
    if (!error && size > mostBytes) {
        return {Why::TooBig, ""};
    }
    errno = 0;
    struct stat info {};
    const FileDescriptor fd = OpenRegularForReading(path, info);
    return {Why::Refused, fd.valid() || errno == 0 ? "" : std::generic_category().message(errno)};
}

bool TouchFile(const fs::path& path) {
    // O_NOFOLLOW: a link is never followed to create a file somewhere else;
    // a link that leads to a file needs no creating anyway.
    const int fd = ::open(
        path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0666);
    return fd >= 0 && ::close(fd) == 0;
}

bool CopyFileAtomically(const fs::path& from, const fs::path& to) {
    struct stat info {};
    const FileDescriptor source = OpenRegularForReading(from, info);
    if (!source.valid()) {
        return false;
    }
    auto [temporary, temporaryPath] = CreateTemporaryBeside(to);
    if (!temporary.valid()) {
        return false;
    }
    // Renamed while still open, so that it is locked for as long as it
    // carries its temporary name.
    const bool written = CopyContent(source.get(), temporary.get()) &&
                         ::fsync(temporary.get()) == 0 &&
                         ::rename(temporaryPath.c_str(), to.c_str()) == 0;
    if (!written) {
        ::unlink(temporaryPath.c_str());
        return false;
    }
    SyncFolder(to.parent_path());
    return true;
}

bool MoveFileByCopy(const fs::path& from, const fs::path& to) {
    return CopyFileAtomically(from, to) && ::unlink(from.c_str()) == 0;
}

bool MoveFileSafely(const fs::path& from, const fs::path& to) {
    struct stat name {
    }, file{}, existing{};
    // `name` is the entry itself, `file` what it leads to: the same unless
    // `from` is a link. A link that leads nowhere fails here and stays.
    if (::lstat(from.c_str(), &name) != 0 || ::stat(from.c_str(), &file) != 0 ||
        !S_ISREG(file.st_mode)) {
        return false;
    }
    if (::lstat(to.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) &&
        SameFile(file, existing)) {
        // Renaming one name of a file over another does nothing at all, and
        // copying a file over itself through a link would empty it.
        return ::unlink(from.c_str()) == 0;
    }
    // Renaming a link would put the link into the library, where a relative
    // one leads somewhere else and one into the library may lead to itself.
    if (S_ISREG(name.st_mode)) {
        if (::rename(from.c_str(), to.c_str()) == 0) {
            return true;
        }
        if (errno != EXDEV) {
            return false;
        }
    }
    return MoveFileByCopy(from, to);
}

void RemoveLeftoverTemporaryFiles(const fs::path& folder) {
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const fs::path& path = it->path();
        if (!IsTemporaryName(path.filename().native())) {
            continue;
        }
        // A copy that is still running holds the lock; one that was killed
        // holds nothing any more.
        FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
        struct stat info {};
        if (fd.valid() && ::fstat(fd.get(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) {
            ::unlink(path.c_str());
        }
    }
}

}  // namespace larkspan
