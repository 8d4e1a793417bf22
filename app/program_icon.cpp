// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "app/program_icon.h"

#include <QDir>

namespace larkspan {

QIcon ProgramIcon() {
    QIcon icon;
    const QDir icons(QStringLiteral(":/larkspan/icons"));
    for (const QString& file : icons.entryList(QDir::Files)) {
        icon.addFile(icons.filePath(file));
    }
    return icon;
}

}  // namespace larkspan
