// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>

#include "testing/temp_folder.h"

namespace larkspan {

// An X display of the test's own (Xvfb, which picks a free display), and on
// it, when asked for, a clipboard manager of the test's own
// (testing/clipboard_manager.py) that says what it was handed. Both end
// with it, by their own process ids. Where Xvfb cannot be started, nothing
// is, and WhyNot says why.
class XDisplay {
public:
    XDisplay();
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    bool Started() const { return !name_.empty(); }
    const std::string& WhyNot() const { return whyNot_; }
    // As DISPLAY names it: ":1".
    const std::string& Name() const { return name_; }

    // Starts the clipboard manager and waits until it owns the display's
    // CLIPBOARD_MANAGER selection.
    bool StartClipboardManager();
    // What the clipboard manager has said: "saved TEXT" for each clipboard
    // that a program handed it as it ended.
    std::string ClipboardManagerSaid() const;

private:
    TempFolder place_;
    pid_t server_ = -1;
    pid_t manager_ = -1;
    int managerInput_ = -1;
    std::string name_;
    std::string whyNot_;
};

}  // namespace larkspan
