#include "ui/MainWindow.h"

#include "filesystem/Paths.h"
#include "text/FileNames.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

namespace {

// The file a local URL names, from the bytes its path carries
// percent-encoded: QUrl::toLocalFile reads them as UTF-8 and loses those
// that are not.
QString localFileOf(const QUrl &url)
{
    if (!url.host().isEmpty())
        return url.toLocalFile(); // as Qt names a file on another host
    return FileNameFromBytes(
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

// The one circuit file a drag carries, or nothing: several files, a folder,
// a file of another kind or a remote one are refused.
QString droppedCircuit(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return {};
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.constFirst().isLocalFile())
        return {};
    const QString file = localFileOf(urls.constFirst());
    // Only the name's suffix is read through QFileInfo: the text alone.
    if (KindOf(file) != PathKind::File
        || QFileInfo(file).suffix().compare(QLatin1String("orv"), Qt::CaseInsensitive) != 0)
        return {};
    return AbsolutePath(file);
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
