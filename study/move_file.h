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
//
// Two things guard against another program that renames files in the
// program folder during the move, a sync tool that swaps a stray for a link
// to its library copy, say. No library file ever becomes a link, because
// what is linked or copied into the library is the file that was opened,
// never the name, and a link is opened as the file it leads to. And the
// name `from` is removed only while it leads to what was moved: no single
// call removes a name on that condition, so the name is first renamed to
// one of the program's own in the same folder (SetAside), looked at there,
// where no other program changes it, and removed only if it is what was
// moved. Anything else swapped in meanwhile is moved in its turn, once, or
// else given its name back (PutBack). Given back alone, it would often find
// its name taken again by the program that swapped it and keep the hidden
// name it was set aside under: the race test's swapper left 89 to 117
// studies so in 4,000 starts, and none with the second move. The simpler
// removals are not safe: removing `from` outright, or after a look at it,
// can remove a study whose only name it has just become, and renaming
// `from` into the library moves whatever has the name by then, a link
// included.
bool MoveFileSafely(const std::filesystem::path& from, const std::filesystem::path& to);

// The copying half of MoveFileSafely, on its own so it can be exercised on
// a single file system.
bool MoveFileByCopy(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace larkspan
