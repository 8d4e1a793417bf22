#include "window/program_folder.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

std::filesystem::path ChooseProgramFolder(const std::filesystem::path& executableFolder) {
    if (::access(executableFolder.c_str(), W_OK) == 0) {
        return executableFolder;
    }
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(data);
    return QFile::encodeName(data).toStdString();
}
