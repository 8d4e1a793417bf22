#pragma once

#include <filesystem>
#include <optional>
#include <string>

// File operations that never wait on something that is not a regular file
// and never leave a study half-written. Every one reports failure by its
// result; none throws.

// The whole content of a regular file (a link to one counts). A folder, FIFO,
// socket or device, or a file that cannot be opened, gives nothing, at once.
std::optional<std::string> ReadRegularFile(const std::filesystem::path& path);

// Opens a regular file (or a link to one) for reading without waiting on a
// FIFO; -1 for anything else. The caller closes the descriptor.
int OpenRegularFile(const std::filesystem::path& path);

// Creates an empty file when there is none; an existing file is not changed,
// and a symbolic link is left alone.
bool TouchFile(const std::filesystem::path& path);

// Replaces `to` with a copy of the regular file `from` so that, whatever
// happens meanwhile, `to` holds either its old content or all of the new: the
// copy goes to a temporary file beside `to`, is flushed to disk, and is then
// renamed over it. On failure the temporary file is removed.
bool CopyFileAtomically(const std::filesystem::path& from, const std::filesystem::path& to);

// Moves `from` to `to`, replacing `to`. Renames where it can; across file
// systems copies atomically and deletes the source only once the copy is
// complete. On failure `from` stays where it was.
bool MoveFileSafely(const std::filesystem::path& from, const std::filesystem::path& to);

// The cross-file-system half of MoveFileSafely, on its own so it can be
// exercised on a single file system.
bool MoveFileByCopy(const std::filesystem::path& from, const std::filesystem::path& to);
