// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

#include "testing/temp_folder.h"

namespace larkspan {

// A share that stops answering: a folder of its own mounted through FUSE by
// testing/stuck_share.py, where a read of a file named stuck waits until
// the test lets it go. Where no FUSE mount can be had (no /dev/fuse, no
// python3-fusepy, no right to mount, as for an ordinary user where
// fusermount3 cannot open /dev/fuse), nothing is mounted and WhyNot says
// why.
class StuckShare {
public:
    // `directIo`: every read goes to the share, as on a network share whose
    // pages the kernel does not keep, and a reader waits for its answer
    // even when told to end.
    explicit StuckShare(const std::vector<std::string>& stuck, bool directIo = false);
    // Lets every read go, unmounts, and waits for the share to end.
    ~StuckShare();
    StuckShare(const StuckShare&) = delete;
    StuckShare& operator=(const StuckShare&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& WhyNot() const { return whyNot_; }

    // Where the files are written, and the same files as the share gives them.
    const std::filesystem::path& Folder() const { return folder_; }
    std::filesystem::path operator/(const std::string& name) const { return mountPoint_ / name; }

    // Waits until a read of `name` waits; false when none comes.
    bool WaitUntilStuck(const std::string& name);
    // The reads of `name` that wait go on, and later ones do not wait.
    void Release(const std::string& name);

private:
    bool WaitForLine(const std::string& line);
    void Say(const std::string& line);

    TempFolder place_;
    std::filesystem::path folder_;
    std::filesystem::path mountPoint_;
    pid_t server_ = -1;
    int commands_ = -1;  // the server's standard input
    int said_ = -1;      // its standard output
    std::string unread_;
    bool mounted_ = false;
    std::string whyNot_;
};

}  // namespace larkspan
