#include <QApplication>
#include <QFile>

#include "window/build_info.h"
#include "window/form1.h"
#include "window/program_folder.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Larkspan"));
    QApplication::setApplicationVersion(QString::fromLatin1(build_info::kVersion));

    const QByteArray executableFolder = QFile::encodeName(QApplication::applicationDirPath());
    Form1 form1(ChooseProgramFolder(executableFolder.toStdString()));
    form1.show();
    return QApplication::exec();
}
