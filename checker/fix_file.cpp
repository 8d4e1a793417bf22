// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "checker/fix_file.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "checker/quoted_text.h"
#include "study/file_access.h"

namespace larkspan {

namespace fs = std::filesystem;

WrittenStudy WriteFixedStudy(const fs::path& file, std::string_view bytes) {
    std::error_code error;
    fs::path target = file;
    if (fs::is_symlink(fs::symlink_status(file, error))) {
        const fs::path resolved = fs::canonical(file, error);
        const fs::path folder =
            fs::weakly_canonical(fs::absolute(file, error).parent_path(), error);
        if (error || resolved.parent_path() != folder) {
            return {false,
                    "it is a symbolic link to " +
                        (error ? std::string("nothing that can be reached")
                               : Quote(resolved.string(), kMostQuotedPathCharacters)) +
                        ", outside the link's own folder, which --fix does not write through; fix "
                        "that file itself"};
        }
        target = resolved;
    }
    struct stat info {};
    if (::stat(target.c_str(), &info) != 0) {
        return {false, std::string("it cannot be looked at (") + std::strerror(errno) + ")"};
    }
    if (info.st_nlink > 1) {
        return {false,
                "it has other names (hard links), which a file written anew would part from it"};
    }
    // Made with no more permission than the file had, then given exactly
    // its mode: the new file is never readable by more people than the old
    // one was, even for an instant.
    const mode_t mode = info.st_mode & 07777;
    const mode_t before = ::umask(~mode & 0777);
    const bool written = WriteFileAtomically(target, bytes);
    ::umask(before);
    if (!written) {
        return {false,
                std::string("it cannot be written (") + std::strerror(errno ? errno : EIO) + ")"};
    }
    ::chmod(target.c_str(), mode);
    if (info.st_uid != ::getuid() || info.st_gid != ::getgid()) {
        // Only root may give a file away; anyone else keeps a copy of their own.
        (void)::chown(target.c_str(), info.st_uid, info.st_gid);
        ::chmod(target.c_str(), mode);
    }
    if (target == file) {
        return {true, ""};
    }
    return {true, "written to the file the link leads to, " +
                      Quote(target.string(), kMostQuotedPathCharacters)};
}

}  // namespace larkspan
