// The floor of --export and --picture: a process that builds an empty
// QCoreApplication and ends. It links Qt Core alone. Given a file and a
// path, it also writes the file's bytes there safely (SafeWrite.h): the
// floor of a picture, its bytes written.
//
//   calvex-empty-core [FILE OUT]
#include "SafeWrite.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

int main(int argc, char *argv[])
{
    const QCoreApplication app(argc, argv);
    if (argc < 3)
        return 0;
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray bytes = file.readAll();
    const QFileInfo out(QString::fromLocal8Bit(argv[2]));
    return SafeWrite(QFile::encodeName(out.absolutePath()).constData(),
                     QFile::encodeName(out.fileName()).constData(), bytes.constData(),
                     std::size_t(bytes.size()))
            == 0
        ? 0
        : 1;
}
