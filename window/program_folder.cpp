#include "window/program_folder.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

std::filesystem::path FindProgramFolder() {
    const QByteArray beside = QFile::encodeName(QCoreApplication::applicationDirPath());
    if (::access(beside.constData(), W_OK) == 0) {
        return beside.toStdString();
    }
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(data);
    return QFile::encodeName(data).toStdString();
}
