// The floor of the window's memory for the largest circuit: a window of the
// editor's client size with the circuit file's texts in bare Qt controls of
// the same kinds and places, shown and painted, then idle until killed.
//
//   calvex-bare-controls LAYOUT CIRCUIT
#include "BareControls.h"
#include "FirstPaint.h"

#include <QApplication>
#include <QFile>
#include <QWidget>

#include <memory>

namespace {

QByteArray readAll(const char *path)
{
    QFile file(QString::fromLocal8Bit(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

int main(int argc, char *argv[])
{
    QuietPlatformNotices();
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QList<BareControl> controls = ReadBareControls(readAll(argv[1]), readAll(argv[2]));
    if (controls.isEmpty())
        return 1;
    const std::unique_ptr<QWidget> window(CreateBareControls(controls, QSize(986, 593)));
    ShowAndWaitForFirstPaint(window.get());
    return app.exec();
}
