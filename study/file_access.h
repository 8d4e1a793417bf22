// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace larkspan {

// File operations that never wait on something that is not a regular file
// and never leave a study half-written. Every one reports failure by its
// result; none throws.

// Owns a file descriptor; -1 owns nothing.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor();

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

private:
    int fd_;
};

// Whether anything at all is at `path`, a link that leads nowhere included.
bool AnythingIsAt(const std::filesystem::path& path);

// The whole content of a regular file (a link to one counts) of at most
// `mostBytes`. A folder, FIFO, socket or device, a bigger file, or a file
// that cannot be opened gives nothing, at once.
std::optional<std::string> ReadRegularFile(const std::filesystem::path& path,
                                           std::size_t mostBytes);

// Where ReadRegularFileInParts puts what it reads, as it reads it.
class FileParts {
public:
    virtual ~FileParts() = default;
    // Once, before anything is read: the size the file says it has, which
    // it may not keep.
    virtual void Expect(std::uint64_t bytes) = 0;
    // Where the next bytes go: room for at least one.
    virtual std::span<char> Room() = 0;
    // `bytes` more were read into the room last given.
    virtual void Took(std::size_t bytes) = 0;
};

// Reads what ReadRegularFile reads, and fails where it gives nothing, but a
// part at a time into `parts`, for a reader that needs not hold the whole
// file: false for a file it gives nothing for, of which `parts` may then
// have taken some bytes.
bool ReadRegularFileInParts(const std::filesystem::path& path, std::size_t mostBytes,
                            FileParts& parts);

// Why ReadRegularFile(path, mostBytes) gave nothing, asked once it has.
struct ReadFailure {
    enum class Why { Missing, Folder, NotAFile, TooBig, Refused };
    Why why;
    std::string detail;  // for Refused, the system's words when it gave any
};
ReadFailure WhyNotRead(const std::filesystem::path& path, std::size_t mostBytes);

// Creates an empty file when there is none; an existing file is not changed,
// and a symbolic link is left alone.
bool TouchFile(const std::filesystem::path& path);

// Replaces `to` with a copy of the regular file `from` (or of the file a
// link there leads to) so that, whatever happens meanwhile, `to` holds
// either its old content or all of the new. The copy is written to a file
// that has no name until it is complete and flushed to disk, and is then
// renamed over `to`; holes in a sparse file stay holes. A file bigger than
// kLargestStudyBytes, the largest study, is not copied at all.
bool CopyFileAtomically(const std::filesystem::path& from, const std::filesystem::path& to);

// Replaces `to` with a file that holds `content`, as CopyFileAtomically
// replaces it with a copy: whatever happens meanwhile, `to` holds either its
// old content or all of the new.
bool WriteFileAtomically(const std::filesystem::path& to, std::string_view content);

// Writes new files that are each, whatever happens meanwhile, either whole
// under their name or not there at all, with one flush to disk for many of
// them instead of two for each: for the many files an import writes at
// once, where those flushes took three quarters of its time. No file is
// ever written over anything already at its name.
//
// Files belong to groups (an import's input file, say), and a file is
// named only after the files of its group added before it, so that a study
// added after its pictures never names one that is not there; once a file
// of a group cannot be named, the rest of that group is dropped.
class NewFiles {
public:
    NewFiles();
    NewFiles(const NewFiles&) = delete;
    NewFiles& operator=(const NewFiles&) = delete;
    // Files added and not yet named are dropped, as a crash would drop them.
    ~NewFiles();

    // Writes `content` for `to`, not yet under its name. False when it
    // could not be written (a full disk, a folder that cannot be written);
    // the rest of its group is then dropped too. Every so many files the
    // ones added so far are named, so that the files held open stay few.
    bool Add(const std::filesystem::path& to, std::string_view content, int group = 0);

    // Flushes every file added to the disk, then names each in the order
    // they were added. The groups of which a file could not be written or
    // named (something came to be at its name, the flush failed), since the
    // batch was made; the batch is empty afterwards.
    std::set<int> Name();

private:
    void NameWaiting();

    struct Pending;
    std::vector<Pending> pending_;
    std::set<int> failed_;
};

// What a copy did, for a caller that tells the user.
enum class CopyOutcome { Copied, TooBig, Failed };

// CopyFileAtomically, saying whether a copy that was not made was too big
// to try or failed.
CopyOutcome CopyFileWithOutcome(const std::filesystem::path& from, const std::filesystem::path& to);

// Removes the temporary files that a copy killed half-way left in `folder`:
// only names of the program's own pattern, no link, and none that a copy
// still running is writing: a running copy holds its file locked from
// before it has a name, and a file not a minute old is kept as well, for a
// file system on which a file can only be made with its name.
void RemoveLeftoverTemporaryFiles(const std::filesystem::path& folder);

}  // namespace larkspan
