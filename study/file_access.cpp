// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "study/file_access.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <set>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <time.h>
#include <unistd.h>

#include "study/file_access_detail.h"
#include "study/huge_pages.h"
#include "study/study_text.h"

namespace larkspan {

namespace fs = std::filesystem;
using namespace file_access_detail;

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

// Writes all of `bytes` at `offset` of `fd`.
bool WriteAllAt(int fd, std::string_view bytes, off_t offset) {
    while (!bytes.empty()) {
        const ssize_t count = ::pwrite(fd, bytes.data(), bytes.size(), offset);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(count));
        offset += count;
    }
    return true;
}

// Copies up to `length` bytes at `offset` of `from` to the same place in
// `to`: in the kernel where it can, by reading and writing where it cannot
// (across some file systems). Gives how many bytes it copied, fewer only
// when `from` ended first; -1 when the copy failed.
off_t CopyRange(int from, int to, off_t offset, off_t length) {
    std::array<char, 1 << 16> buffer;
    bool inKernel = true;
    off_t done = 0;
    while (done < length) {
        const auto want = static_cast<std::size_t>(length - done);
        ssize_t count;
        if (inKernel) {
            off_t in = offset + done;
            off_t out = in;
            count = ::copy_file_range(from, &in, to, &out, want, 0);
            if (count < 0 && errno != EINTR) {
                // Any refusal is tried again the plain way, which reports
                // what is truly wrong (a full disk) by itself.
                inKernel = false;
                continue;
            }
        } else {
            count = ::pread(from, buffer.data(), std::min(want, buffer.size()), offset + done);
            if (count > 0 &&
                !WriteAllAt(to, std::string_view(buffer.data(), static_cast<std::size_t>(count)),
                            offset + done)) {
                return -1;
            }
        }
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        if (count == 0) {
            break;
        }
        done += count;
    }
    return done;
}

// Copies the content of `from`, which fstat said holds `size` bytes, into
// the empty file `to`. Only the data is copied: a hole stays a hole, so a
// sparse file costs no more room or time than its data. A file that grew
// meanwhile is copied as far as it now goes, within the largest study; one
// that has grown past it, before or while the rest is copied, is too big,
// and its copy stops there.
CopyOutcome CopyContent(int from, off_t size, int to) {
    constexpr auto kMostBytes = static_cast<off_t>(kLargestStudyBytes);
    off_t offset = 0;
    off_t end = size;
    bool shrank = false;
    while (offset < size && !shrank) {
        off_t data = ::lseek(from, offset, SEEK_DATA);
        off_t hole = size;
        if (data < 0) {
            if (errno == ENXIO) {
                break;  // nothing but a hole from here to the end
            }
            data = offset;  // a file system that cannot tell: all of it is data
        } else if (const off_t next = ::lseek(from, data, SEEK_HOLE); next >= 0) {
            hole = std::min(next, size);
        }
        if (data >= size) {
            break;
        }
        const off_t copied = CopyRange(from, to, data, hole - data);
        if (copied < 0) {
            return CopyOutcome::Failed;
        }
        if (copied < hole - data) {
            end = data + copied;
            shrank = true;
        }
        offset = hole;
    }
    if (!shrank) {
        // Past the size fstat gave: a file that grew meanwhile, or one of
        // the kernel's files, which say they are empty. What is already
        // known to be too big is not copied up to the limit first.
        if (struct stat now{}; ::fstat(from, &now) == 0 && BiggerThanAnyStudy(now)) {
            return CopyOutcome::TooBig;
        }
        const off_t more = CopyRange(from, to, size, kMostBytes + 1 - size);
        if (more < 0) {
            return CopyOutcome::Failed;
        }
        end = size + more;
        if (end > kMostBytes) {
            return CopyOutcome::TooBig;
        }
    }
    return ::ftruncate(to, end) == 0 ? CopyOutcome::Copied : CopyOutcome::Failed;
}

// Temporary files are named ".larkspan-" and eight letters or digits, then
// ".tmp": hidden, so that no listing of studies ever shows one, and short,
// so that a study's name of any length can be written through one. A stray
// study being moved is set aside under the same kind of name ending in
// kAsideSuffix instead.
constexpr std::string_view kTemporaryPrefix = ".larkspan-";
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr std::string_view kTemporaryLetters = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr std::size_t kTemporaryRandomLetters = 8;

// How old an unlocked temporary file must be before the clean-up removes
// it. Where a file cannot be made without a name, a copy's file has one for
// the instant before it is locked; an abandoned file is at least this old.
constexpr std::chrono::seconds kAbandonedTemporaryAge{60};

bool IsTemporaryName(std::string_view name) {
    if (name.size() !=
            kTemporaryPrefix.size() + kTemporaryRandomLetters + kTemporarySuffix.size() ||
        !name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporarySuffix)) {
        return false;
    }
    const std::string_view letters = name.substr(kTemporaryPrefix.size(), kTemporaryRandomLetters);
    return letters.find_first_not_of(kTemporaryLetters) == std::string_view::npos;
}

// The path through which the kernel names the file open as `fd`, for
// linkat to give that very file a name.
std::string OpenFilePath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

}  // namespace

namespace file_access_detail {

fs::path RandomNameIn(const fs::path& folder, std::string_view suffix) {
    // One for each thread: copies made on two threads at once must not
    // share it.
    thread_local std::minstd_rand generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> letter(0, kTemporaryLetters.size() - 1);
    std::string name(kTemporaryPrefix);
    for (std::size_t i = 0; i < kTemporaryRandomLetters; ++i) {
        name += kTemporaryLetters[letter(generator)];
    }
    name += suffix;
    return folder / name;
}

fs::path FolderOf(const fs::path& path) {
    return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

fs::path LinkUnderTemporaryName(int fd, const fs::path& folder) {
    const std::string open = OpenFilePath(fd);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        fs::path candidate = RandomNameIn(folder, kTemporarySuffix);
        if (::linkat(AT_FDCWD, open.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            return candidate;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    return {};
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool BiggerThanAnyStudy(const struct stat& info) {
    return static_cast<std::uintmax_t>(info.st_size) > kLargestStudyBytes;
}

}  // namespace file_access_detail

namespace {

// A new file beside which a copy is written, locked before anyone can see
// it: RemoveLeftoverTemporaryFiles leaves a locked file alone, and the lock
// goes with the process, so a killed copy's file is fair game.
struct Temporary {
    FileDescriptor fd;
    fs::path path;  // empty while the file has no name
};

Temporary CreateTemporaryIn(const fs::path& folder) {
    // Made without a name, then locked, then named once it is complete;
    // naming it goes through /proc, so that has to be there.
    if (FileDescriptor fd(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
        fd.valid()) {
        if (::access(OpenFilePath(fd.get()).c_str(), F_OK) == 0) {
            ::flock(fd.get(), LOCK_EX | LOCK_NB);
            return {std::move(fd), fs::path()};
        }
    }
    // A file system without files that have no name: the file is named as
    // it is made, and the clean-up's age rule covers the instant before the
    // lock.
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        fs::path candidate = RandomNameIn(folder, kTemporarySuffix);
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
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid()) {
        ::fsync(fd.get());
    }
}

// Replaces `to` with the file that `fill` writes into the empty file it is
// given, as CopyFileAtomically describes: `to` holds either its old content
// or all of the new.
template <typename Fill>
CopyOutcome ReplaceFileWith(const fs::path& to, const Fill& fill) {
    const fs::path folder = FolderOf(to);
    Temporary temporary = CreateTemporaryIn(folder);
    if (!temporary.fd.valid()) {
        return CopyOutcome::Failed;
    }
    CopyOutcome outcome = fill(temporary.fd.get());
    if (outcome == CopyOutcome::Copied && ::fsync(temporary.fd.get()) != 0) {
        outcome = CopyOutcome::Failed;
    }
    if (outcome == CopyOutcome::Copied) {
        // A file made without a name gets one only now, for the instant
        // before the rename, so a copy killed before leaves nothing behind.
        // Renamed while still open, so that it is locked for as long as it
        // carries its temporary name.
        if (temporary.path.empty()) {
            temporary.path = LinkUnderTemporaryName(temporary.fd.get(), folder);
        }
        if (temporary.path.empty() || ::rename(temporary.path.c_str(), to.c_str()) != 0) {
            outcome = CopyOutcome::Failed;
        }
    }
    if (outcome != CopyOutcome::Copied) {
        if (!temporary.path.empty()) {
            ::unlink(temporary.path.c_str());
        }
        return outcome;
    }
    SyncFolder(folder);
    return CopyOutcome::Copied;
}

}  // namespace

CopyOutcome file_access_detail::CopyOpenFile(int from, const struct stat& info,
                                             const fs::path& to) {
    if (BiggerThanAnyStudy(info)) {
        return CopyOutcome::TooBig;
    }
    return ReplaceFileWith(
        to, [from, &info](int temporary) { return CopyContent(from, info.st_size, temporary); });
}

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

bool AnythingIsAt(const fs::path& path) {
    std::error_code error;
    return fs::symlink_status(path, error).type() != fs::file_type::not_found && !error;
}

std::optional<std::string> ReadRegularFile(const fs::path& path, std::size_t mostBytes) {
    struct stat info {};
    const FileDescriptor fd = OpenRegularForReading(path, info);
    if (!fd.valid() || static_cast<std::uintmax_t>(info.st_size) > mostBytes) {
        return std::nullopt;
    }
    std::string content;
    // One byte more than the limit shows that a file went past it, so the
    // limit leaves room for that byte, also when it is no limit at all.
    const std::size_t limit = std::min(mostBytes, content.max_size() - 1);
    if (static_cast<std::uintmax_t>(info.st_size) > limit) {
        return std::nullopt;
    }
    // The size is a hint only: the file may grow or shrink while it is read.
    // One byte more than it says shows whether it grew.
    const auto size = static_cast<std::size_t>(info.st_size);
    content.reserve(size + 1);
    AskForHugePages(content.data(), content.capacity());
    content.resize(size + 1);
    std::size_t filled = 0;
    for (;;) {
        if (filled == content.size()) {
            if (filled > limit) {
                return std::nullopt;
            }
            content.resize(std::min(content.size() * 2, limit + 1));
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
    if (filled > limit) {
        return std::nullopt;
    }
    content.resize(filled);
    return content;
}

bool ReadRegularFileInParts(const fs::path& path, std::size_t mostBytes, FileParts& parts) {
    struct stat info {};
    const FileDescriptor fd = OpenRegularForReading(path, info);
    const std::size_t limit = std::min(mostBytes, std::string().max_size() - 1);
    if (!fd.valid() || static_cast<std::uintmax_t>(info.st_size) > limit) {
        return false;
    }
    parts.Expect(static_cast<std::uint64_t>(info.st_size));
    std::size_t filled = 0;
    for (;;) {
        const std::span<char> room = parts.Room();
        const ssize_t count = ReadSome(fd.get(), room.data(), room.size());
        if (count < 0) {
            return false;
        }
        if (count == 0) {
            return true;
        }
        filled += static_cast<std::size_t>(count);
        // The file grew past the limit while it was read.
        if (filled > limit) {
            return false;
        }
        parts.Took(static_cast<std::size_t>(count));
    }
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

CopyOutcome CopyFileWithOutcome(const fs::path& from, const fs::path& to) {
    struct stat info {};
    const FileDescriptor source = OpenRegularForReading(from, info);
    if (!source.valid()) {
        return CopyOutcome::Failed;
    }
    return CopyOpenFile(source.get(), info, to);
}

bool CopyFileAtomically(const fs::path& from, const fs::path& to) {
    return CopyFileWithOutcome(from, to) == CopyOutcome::Copied;
}

bool WriteFileAtomically(const fs::path& to, std::string_view content) {
    return ReplaceFileWith(to, [content](int temporary) {
               return WriteAllAt(temporary, content, 0) ? CopyOutcome::Copied : CopyOutcome::Failed;
           }) == CopyOutcome::Copied;
}

struct NewFiles::Pending {
    fs::path to;
    int group;
    Temporary temporary;
};

namespace {

// How many files a batch holds open before it names them: well within the
// descriptors a process has, and enough that flushing costs little a file.
constexpr std::size_t kMostWaitingFiles = 256;

}  // namespace

NewFiles::NewFiles() = default;

NewFiles::~NewFiles() {
    for (const Pending& file : pending_) {
        if (!file.temporary.path.empty()) {
            ::unlink(file.temporary.path.c_str());
        }
    }
}

bool NewFiles::Add(const fs::path& to, std::string_view content, int group) {
    if (failed_.contains(group)) {
        return false;
    }
    Temporary temporary = CreateTemporaryIn(FolderOf(to));
    bool written = temporary.fd.valid() && WriteAllAt(temporary.fd.get(), content, 0);
    if (!written) {
        if (!temporary.path.empty()) {
            ::unlink(temporary.path.c_str());
        }
        failed_.insert(group);
        return false;
    }
    pending_.push_back({to, group, std::move(temporary)});
    if (pending_.size() >= kMostWaitingFiles) {
        NameWaiting();
    }
    return true;
}

void NewFiles::NameWaiting() {
    std::vector<Pending> pending = std::exchange(pending_, {});
    // One flush of each file system for every file: each must be on the
    // disk before it has its name, so that a crash leaves it whole or
    // absent. syncfs reports a failed write of any file on its file system,
    // and is then taken as a failure of every one there.
    std::set<dev_t> flushed;
    std::set<dev_t> failedDevices;
    std::vector<dev_t> deviceOf;
    for (const Pending& file : pending) {
        struct stat info {};
        const bool known = ::fstat(file.temporary.fd.get(), &info) == 0;
        deviceOf.push_back(known ? info.st_dev : 0);
        if (!known) {
            failedDevices.insert(0);
        } else if (flushed.insert(info.st_dev).second && ::syncfs(file.temporary.fd.get()) != 0) {
            failedDevices.insert(info.st_dev);
        }
    }
    std::set<fs::path> folders;
    for (std::size_t i = 0; i < pending.size(); ++i) {
        Pending& file = pending[i];
        // Named without replacing anything: a link fails where a name is
        // taken, where a rename would write over it.
        bool named = false;
        if (!failed_.contains(file.group) && !failedDevices.contains(deviceOf[i])) {
            named = file.temporary.path.empty()
                        ? ::linkat(AT_FDCWD, OpenFilePath(file.temporary.fd.get()).c_str(),
                                   AT_FDCWD, file.to.c_str(), AT_SYMLINK_FOLLOW) == 0
                        : ::link(file.temporary.path.c_str(), file.to.c_str()) == 0;
        }
        if (!file.temporary.path.empty()) {
            ::unlink(file.temporary.path.c_str());
        }
        if (named) {
            folders.insert(FolderOf(file.to));
        } else {
            failed_.insert(file.group);
        }
    }
    for (const fs::path& folder : folders) {
        SyncFolder(folder);
    }
}

std::set<int> NewFiles::Name() {
    NameWaiting();
    return std::exchange(failed_, {});
}

void RemoveLeftoverTemporaryFiles(const fs::path& folder) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const fs::path& path = it->path();
        if (!IsTemporaryName(path.filename().native())) {
            continue;
        }
        // A copy that is still running holds the lock; one that was killed
        // holds nothing any more. The name is removed only while it is still
        // the file that was judged.
        FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
        struct stat info {
        }, named{};
        if (fd.valid() && ::fstat(fd.get(), &info) == 0 && S_ISREG(info.st_mode) &&
            now.tv_sec - info.st_mtim.tv_sec >= kAbandonedTemporaryAge.count() &&
            ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &named) == 0 &&
            SameFile(info, named)) {
            ::unlink(path.c_str());
        }
    }
}

}  // namespace larkspan
