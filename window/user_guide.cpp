// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "window/user_guide.h"

#include <QDesktopServices>
#include <QFile>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QUrl>

#include "study/build_info.h"

namespace larkspan {

namespace {

// A heading's anchor as the web page of the guide names it: lower case,
// blanks as hyphens, and only letters, digits, hyphens and underscores.
QString AnchorOf(const QString& heading) {
    QString anchor = heading.toLower();
    anchor.replace(QLatin1Char(' '), QLatin1Char('-'));
    anchor.remove(QRegularExpression(QStringLiteral("[^\\w-]")));
    return anchor;
}

}  // namespace

UserGuide::UserGuide(QWidget* window) : QTextBrowser(window) {
    setObjectName(QStringLiteral("UserGuide"));
    setWindowFlag(Qt::Window);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Larkspan User Guide"));
    resize(760, 640);
    // Pictures are named relative to the guide, as they are in the
    // repository.
    setSearchPaths({QString::fromLatin1(kFolder)});
    setOpenLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &UserGuide::Follow);

    QFile readme(QString::fromLatin1(kFolder) + QStringLiteral("/README.md"));
    if (readme.open(QIODevice::ReadOnly)) {
        setMarkdown(QString::fromUtf8(readme.readAll()));
    }
}

UserGuide* UserGuide::Show(QWidget* window) {
    auto* guide = window->findChild<UserGuide*>(QString(), Qt::FindDirectChildrenOnly);
    if (!guide) {
        guide = new UserGuide(window);
    }
    guide->show();
    guide->raise();
    guide->activateWindow();
    return guide;
}

void UserGuide::Follow(const QUrl& link) {
    if (link.isRelative() && link.path().isEmpty()) {
        ScrollToHeading(link.fragment());
        return;
    }
    // Another file of the repository, such as the developers' guide, is
    // read where the program is published.
    const QUrl target =
        link.isRelative()
            ? QUrl(QString::fromUtf8(build_info::kWebAddress) + QLatin1Char('/')).resolved(link)
            : link;
    QDesktopServices::openUrl(target);
}

bool UserGuide::ScrollToHeading(const QString& anchor) {
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() > 0 && AnchorOf(block.text()) == anchor) {
            QTextCursor cursor(block);
            setTextCursor(cursor);
            // At the top of the window, not merely somewhere in it.
            verticalScrollBar()->setValue(verticalScrollBar()->maximum());
            ensureCursorVisible();
            return true;
        }
    }
    return false;
}

}  // namespace larkspan
