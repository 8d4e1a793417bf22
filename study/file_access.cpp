#include "study/file_access.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "study/huge_pages.h"

namespace fs = std::filesystem;

namespace {

// Owns a file descriptor for the length of one operation.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd& operator=(Fd&&) = delete;
    ~Fd() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }

    int get() const { return fd_; }
    int Release() { return std::exchange(fd_, -1); }
    bool valid() const { return fd_ >= 0; }

    // Closing can report a failed write-back, so the callers that write check it.
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// O_NONBLOCK keeps open() from waiting for the other end of a FIFO; on a
// regular file it changes nothing. `size`, when given, gets the file's size.
Fd OpenRegularForReading(const fs::path& path, off_t* size = nullptr) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return Fd(-1);
    }
    if (size) {
        *size = info.st_size;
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

// A new, hidden file beside `target`. Hidden so that no listing of study
// files ever shows it, even for the moment it exists.
std::pair<Fd, fs::path> CreateTemporaryBeside(const fs::path& target) {
    static std::minstd_rand generator{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on
        // "." + std::string when optimising.
        std::string name = ".";
        name += target.filename().string();
        name += '.';
        name += std::to_string(::getpid());
        name += '.';
        name += std::to_string(generator());
        name += ".tmp";
        fs::path candidate = target;
        candidate.replace_filename(name);
        Fd fd(::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (fd.valid()) {
            return {std::move(fd), std::move(candidate)};
        }
        if (errno != EEXIST) {
            break;
        }
    }
    return {Fd(-1), fs::path()};
}

// Makes a finished rename survive a power cut as well as a crash.
void SyncFolder(const fs::path& folder) {
    Fd fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid()) {
        ::fsync(fd.get());
    }
}

}  // namespace

int OpenRegularFile(const fs::path& path) {
    Fd fd = OpenRegularForReading(path);
    return fd.Release();
}

std::optional<std::string> ReadRegularFile(const fs::path& path) {
    off_t size = 0;
    const Fd fd = OpenRegularForReading(path, &size);
    if (!fd.valid()) {
        return std::nullopt;
    }
    std::string content;
    // The size is a hint only: the file may grow or shrink while it is read.
    content.reserve(static_cast<std::size_t>(size) + 1);
    AskForHugePages(content.data(), content.capacity());
    content.resize(static_cast<std::size_t>(size) + 1);
    std::size_t filled = 0;
    for (;;) {
        if (filled == content.size()) {
            content.resize(content.size() * 2);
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
    content.resize(filled);
    return content;
}

bool TouchFile(const fs::path& path) {
    // O_NOFOLLOW: a link is never followed to create a file somewhere else;
    // a link that leads to a file needs no creating anyway.
    Fd fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC,
                 0666));
    return fd.valid() && fd.Close();
}

bool CopyFileAtomically(const fs::path& from, const fs::path& to) {
    const Fd source = OpenRegularForReading(from);
    if (!source.valid()) {
        return false;
    }
    auto [temporary, temporaryPath] = CreateTemporaryBeside(to);
    if (!temporary.valid()) {
        return false;
    }
    const bool written = CopyContent(source.get(), temporary.get()) &&
                         ::fsync(temporary.get()) == 0 && temporary.Close();
    if (!written || ::rename(temporaryPath.c_str(), to.c_str()) != 0) {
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
    if (::rename(from.c_str(), to.c_str()) == 0) {
        return true;
    }
    return errno == EXDEV && MoveFileByCopy(from, to);
}
