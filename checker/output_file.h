// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <array>
#include <streambuf>

namespace larkspan {

// A stream buffer over a file descriptor that remembers why a write
// failed: a pipe closed by its reader (`| head -1`) is no failure worth a
// word, a full disk is.
class OutputFile : public std::streambuf {
public:
    explicit OutputFile(int fd);
    ~OutputFile() override;

    // The errno of the first write that failed; 0 while none has.
    int Error() const { return error_; }

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    bool Drain();

    int fd_;
    int error_ = 0;
    std::array<char, 8192> buffer_{};
};

}  // namespace larkspan
