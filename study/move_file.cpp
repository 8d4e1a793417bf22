// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "study/move_file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "study/file_access.h"
#include "study/file_access_detail.h"

namespace larkspan {

namespace fs = std::filesystem;
using namespace file_access_detail;

namespace {

// A stray study, open: the file its name named when it was opened, or the
// file a link there led to.
struct OpenStray {
    FileDescriptor fd;
    struct stat info {};
    bool throughLink = false;
};

OpenStray OpenStrayFile(const fs::path& path) {
    OpenStray stray;
    // O_NOFOLLOW: whether the name is a link is decided by this open, not by
    // an earlier look that another program may have made untrue since.
    stray.fd = FileDescriptor(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (!stray.fd.valid() && errno == ELOOP) {
        stray.throughLink = true;
        stray.fd = FileDescriptor(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    } else if (!stray.fd.valid() && errno == EACCES) {
        // A file the user may not read can still be given another name, as
        // a rename would, though not copied.
        stray.fd = FileDescriptor(::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    }
    if (!stray.fd.valid() || ::fstat(stray.fd.get(), &stray.info) != 0 ||
        !S_ISREG(stray.info.st_mode)) {
        stray.fd = FileDescriptor();
    }
    return stray;
}

// Gives the stray's own file the name `to`, as a rename would, but the very
// file that was opened, whatever now has the stray's name.
enum class Linking { Linked, CannotLink, Failed };

Linking LinkStrayAs(const OpenStray& stray, const fs::path& to) {
    // Its temporary name, a second name of the stray, must be locked as
    // every temporary file is, or a clean-up would take it away.
    ::flock(stray.fd.get(), LOCK_EX | LOCK_NB);
    const fs::path temporary = LinkUnderTemporaryName(stray.fd.get(), FolderOf(to));
    if (temporary.empty()) {
        // Another file system, a file system without hard links, no /proc,
        // or a file the kernel will not link for us: a copy does instead.
        return errno == EEXIST ? Linking::Failed : Linking::CannotLink;
    }
    if (::rename(temporary.c_str(), to.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return Linking::Failed;
    }
    return Linking::Linked;
}

// Renames `from` to a new name in its own folder, where nothing else changes
// it and a relative link still leads where it led. Empty when `from` has no
// name to take.
fs::path SetAside(const fs::path& from) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        fs::path aside = RandomNameIn(FolderOf(from), kAsideSuffix);
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) {
            return aside;
        }
        if (errno == EINVAL) {
            // A file system that cannot rename without replacing: the
            // name is a fresh random one, so a plain rename replaces nothing
            // that is not brand new.
            struct stat there {};
            if (::lstat(aside.c_str(), &there) == 0) {
                continue;
            }
            if (::rename(from.c_str(), aside.c_str()) == 0) {
                return aside;
            }
        }
        if (errno != EEXIST) {
            break;
        }
    }
    return {};
}

// Gives what was set aside its name back, unless something else has that
// name by now.
bool PutBack(const fs::path& aside, const fs::path& from) {
    if (::renameat2(AT_FDCWD, aside.c_str(), AT_FDCWD, from.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    // link() does not replace either, and gives a link a name as a link.
    return errno == EINVAL && ::link(aside.c_str(), from.c_str()) == 0 &&
           ::unlink(aside.c_str()) == 0;
}

// A stray that another program swaps for another file at the moment of the
// move is moved in its turn, once; whatever is there after that waits for
// the next load.
constexpr int kSwappedStraysToMove = 1;

bool MoveStray(const fs::path& from, const fs::path& to, bool mayLink, int nextStraysToMove);

// Removes the name `from` if it still leads to the file `moved`, now in the
// library, and only then: another program may have given the name to
// something else meanwhile. That something is then a stray of its own,
// which is moved in its turn or put back.
bool RemoveStrayName(const fs::path& from, const struct stat& moved, const fs::path& to,
                     bool mayLink, int nextStraysToMove) {
    const fs::path aside = SetAside(from);
    if (aside.empty()) {
        return errno == ENOENT;  // gone already: nothing left to remove
    }
    struct stat now {};
    if (::stat(aside.c_str(), &now) == 0 && SameFile(now, moved)) {
        return ::unlink(aside.c_str()) == 0;
    }
    if (nextStraysToMove > 0 && MoveStray(aside, to, mayLink, nextStraysToMove - 1)) {
        return true;
    }
    // Neither moved nor given back, it keeps the name it was set aside
    // under, which the clean-up never removes: it is the user's.
    PutBack(aside, from);
    return false;
}

bool MoveStray(const fs::path& from, const fs::path& to, bool mayLink, int nextStraysToMove) {
    const OpenStray stray = OpenStrayFile(from);
    // A link that leads nowhere, and anything but a file, stay; and so does a
    // file too big to be a study, which is not worth moving or copying.
    if (!stray.fd.valid() || BiggerThanAnyStudy(stray.info)) {
        return false;
    }
    struct stat existing {};
    const bool alreadyThere = ::lstat(to.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) &&
                              SameFile(stray.info, existing);
    // Giving one name of a file to another does nothing at all, and copying
    // a file over itself would only waste the time; a link is copied, as a
    // link in the library would lead somewhere else or to itself.
    if (!alreadyThere) {
        const Linking linking =
            mayLink && !stray.throughLink ? LinkStrayAs(stray, to) : Linking::CannotLink;
        if (linking == Linking::Failed ||
            (linking == Linking::CannotLink &&
             CopyOpenFile(stray.fd.get(), stray.info, to) != CopyOutcome::Copied)) {
            return false;
        }
    }
    return RemoveStrayName(from, stray.info, to, mayLink, nextStraysToMove);
}

}  // namespace

bool MoveFileByCopy(const fs::path& from, const fs::path& to) {
    return MoveStray(from, to, false, kSwappedStraysToMove);
}

bool MoveFileSafely(const fs::path& from, const fs::path& to) {
    return MoveStray(from, to, true, kSwappedStraysToMove);
}

}  // namespace larkspan
