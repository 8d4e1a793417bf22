// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <filesystem>

namespace larkspan {

// Moves the study at `from` to `to`, replacing `to`, so that `to` ends up a
// regular file of its own with the study's content:
// - a regular file is given the name `to` where it can be, and copied
//   across file systems;
// - a link's content is copied;
// - when `from` is the file `to` already is (a link or a second name for
//   it), `to` is kept as it is;
// - a link that leads nowhere, anything but a file, and a file bigger than
//   kLargestStudyBytes stay where they are.
// Only then is the name `from` removed, and only while it still leads to
// what was moved. What is moved is what was opened, so a file swapped for
// another, or for a link, in the middle of the move is never moved in its
// place. On failure `from` stays where it was.
bool MoveFileSafely(const std::filesystem::path& from, const std::filesystem::path& to);

// The copying half of MoveFileSafely, on its own so it can be exercised on
// a single file system.
bool MoveFileByCopy(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace larkspan
