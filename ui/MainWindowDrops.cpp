#include "ui/MainWindow.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

namespace {

// The one circuit file a drag carries, or nothing: several files, a folder,
// a file of another kind or a remote one are refused.
QString droppedCircuit(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return {};
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.constFirst().isLocalFile())
        return {};
    const QFileInfo file(urls.constFirst().toLocalFile());
    if (!file.isFile() || file.suffix().compare(QLatin1String("orv"), Qt::CaseInsensitive) != 0)
        return {};
    return file.absoluteFilePath();
}

} // namespace

bool MainWindow::handleDrag(QEvent *event)
{
    auto *drag = static_cast<QDropEvent *>(event);
    // A text dragged into a field stays the field's, as in any line edit;
    // files are the window's, so their names are never typed into a field.
    if (!drag->mimeData() || !drag->mimeData()->hasUrls())
        return false;
    const QString path = droppedCircuit(drag->mimeData());
    // Copied, never moved: the file stays where it was.
    if (path.isEmpty() || !(drag->possibleActions() & Qt::CopyAction)) {
        drag->ignore();
        return true;
    }
    drag->setDropAction(Qt::CopyAction);
    drag->accept();
    // Opened once the drop is over: Open's confirmation must not keep the
    // program the file came from waiting.
    if (event->type() == QEvent::Drop)
        QTimer::singleShot(0, this, [this, path] { FormDropFile(path); });
    return true;
}
