// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <QTextBrowser>

class QWidget;

namespace larkspan {

// The user's guide, the README with its pictures, in a window of its own
// beside the main window. It is built into the program, so that every copy
// shows the guide of its own version, wherever it was installed or copied.
class UserGuide : public QTextBrowser {
    Q_OBJECT
public:
    // Where the guide and its pictures lie among the program's resources.
    static constexpr char kFolder[] = ":/larkspan/guide";

    explicit UserGuide(QWidget* window);

    // Shows the guide of `window`, made the first time, brought to the
    // front after.
    static UserGuide* Show(QWidget* window);

private:
    void Follow(const QUrl& link);
    // Scrolls to the heading that a link within the guide names, such as
    // "#where-the-library-lives", as the page on the web does.
    bool ScrollToHeading(const QString& anchor);
};

}  // namespace larkspan
