#include "files/CircuitDialogs.h"

#include "filesystem/Paths.h"
#include "sheet/Messages.h"
#include "text/FileNames.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QIcon>
#include <QIdentityProxyModel>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QTreeView>

namespace {

// Qt's file system model gives its first column's header a new image each
// time the header is painted; every one becomes a pixmap of its own in the
// pixmap cache, which grew by about 0.75 KB each time a dialog was shown.
// The same picture, made once, draws the header the same and adds nothing.
class SteadyHeaderModel : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        const QVariant data = QIdentityProxyModel::headerData(section, orientation, role);
        if (role != Qt::DecorationRole || data.typeId() != QMetaType::QImage)
            return data;
        if (m_decoration.isNull())
            m_decoration = QIcon(QPixmap::fromImage(data.value<QImage>()));
        return m_decoration;
    }

private:
    mutable QIcon m_decoration;
};

// Qt's dialog starts in the working directory as Qt names it, which for a
// folder whose name is not UTF-8 is no folder at all, and it then reads every
// name it is given against nothing. Such a dialog starts in the nearest
// folder above that Qt can name.
void startWhereQtCanReach(QFileDialog &dialog)
{
    QString folder = CurrentFolder(); // empty where the folder was removed
    if (folder.isEmpty() || KindOf(dialog.directory().absolutePath()) == PathKind::Folder)
        return;
    while (folder.size() > 1 && (HoldsStrayBytes(folder) || KindOf(folder) != PathKind::Folder))
        folder = FolderOf(folder);
    dialog.setDirectory(folder);
}

// Qt's dialog gives its detail columns the widths of sample texts
// ("128.88 GB", "mp3Folder") narrower than what they show ("721 bytes",
// "plain text document", a date and time in the user's format), which it
// then cuts in the middle. Size, type and date take the width of what they
// show; the name takes the rest, and grows with the dialog.
void showColumnsWhole(QFileDialog &dialog)
{
    auto *details = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!details)
        return;
    QHeaderView *header = details->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < header->count(); ++column)
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
}

void configureCommon(QFileDialog &dialog)
{
    // Qt's own dialog: the desktop's would differ in what it offers and
    // remembers from one desktop to the next.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setNameFilters(
        {QString::fromLatin1(kCircuitFilesFilter), QString::fromLatin1(kAllFilesFilter)});
    dialog.selectNameFilter(QString::fromLatin1(kCircuitFilesFilter));
    dialog.setSizeGripEnabled(true);
    dialog.setProxyModel(new SteadyHeaderModel(&dialog));
    startWhereQtCanReach(dialog);
    showColumnsWhole(dialog);
}

// Qt's own dialog has no call to read or empty its name field, nor to drop
// what was picked in its list; its widgets go by these names.
QLineEdit *nameField(const QFileDialog &dialog)
{
    return dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
}

// Puts name (a name in the dialog's folder, or nothing) in the name field,
// with nothing else left picked in the list: what is picked there wins over
// what is typed.
void showName(QFileDialog &dialog, const QString &name)
{
    if (!name.isEmpty()) {
        dialog.selectFile(name); // drops the list's pick first
        return;
    }
    if (QLineEdit *field = nameField(dialog))
        field->clear();
    // The list and the detail view share one selection.
    if (auto *list = dialog.findChild<QAbstractItemView *>(QStringLiteral("listView")))
        list->clearSelection();
}

// What a cancel must leave as it was.
struct DialogPlace
{
    explicit DialogPlace(const QFileDialog &dialog)
        : directory(dialog.directory().absolutePath())
        , filter(dialog.selectedNameFilter())
        , name(nameField(dialog) ? nameField(dialog)->text() : QString())
    { }
    // Only what changed, the name last: choosing a filter also gives a typed
    // name that filter's extension.
    void restore(QFileDialog &dialog) const
    {
        if (dialog.directory().absolutePath() != directory)
            dialog.setDirectory(directory);
        if (dialog.selectedNameFilter() != filter)
            dialog.selectNameFilter(filter);
        showName(dialog, name);
    }

    QString directory;
    QString filter;
    QString name;
};

// The dialog's answer; with Qt's own dialog this is where the default
// suffix is added to a name typed without one, for a user and a test alike.
std::optional<QString> runDialog(QFileDialog &dialog)
{
    if (!RunFileDialog(dialog))
        return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || files.constFirst().isEmpty())
        return std::nullopt;
    return files.constFirst();
}

// The dialog reopens showing the chosen file in its folder, however the
// user gave it: Qt moves the dialog only for a folder entered in it, and
// leaves a typed path or name in the field as typed, to be read against
// the old folder next time. A folder that cannot be entered (a save into a
// missing folder) keeps the old one, the field showing the whole path.
void rememberChoice(QFileDialog &dialog, const QString &path)
{
    dialog.selectFile(path);
}

} // namespace

void FollowChosenFile(const QString &path)
{
    EnterFolder(FolderOf(AbsolutePath(path)));
}

void ConfigureSaveDialog(QFileDialog &dialog)
{
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setWindowTitle(QStringLiteral("Save As"));
    configureCommon(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog.setDefaultSuffix(QString::fromLatin1(kCircuitFileSuffix));
}

void ConfigureOpenDialog(QFileDialog &dialog)
{
    dialog.setObjectName(QStringLiteral("OpenDialog1"));
    dialog.setWindowTitle(QStringLiteral("Open"));
    configureCommon(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // A typed name that does not exist is not refused here: opening it then
    // reports "File not found" like any other failed open.
    dialog.setFileMode(QFileDialog::AnyFile);
}

QFileDialog *CreateSaveDialog(QWidget *window)
{
    auto *dialog = new QFileDialog(window);
    ConfigureSaveDialog(*dialog);
    return dialog;
}

QFileDialog *CreateOpenDialog(QWidget *window)
{
    auto *dialog = new QFileDialog(window);
    ConfigureOpenDialog(*dialog);
    return dialog;
}

QString CreatePromptText(const QString &path)
{
    return ShownFileName(path) + QStringLiteral(" does not exist. Do you want to create it?");
}

QString ReplacePromptText(const QString &path)
{
    return ShownFileName(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1))
        + QStringLiteral(" already exists.\nDo you want to replace it?");
}

namespace {

// Whether the save may go on to path, once asked what Qt's dialog left
// unasked.
bool confirmSave(QWidget *parent, const QString &path)
{
    if (KindOf(path) == PathKind::Missing)
        return ShowConfirmation(parent, CreatePromptText(path));
    // Qt's dialog asked already, for every name it can read.
    if (!HoldsStrayBytes(path))
        return true;
    return ShowConfirmation(parent, ReplacePromptText(path));
}

} // namespace

std::optional<QString> ChooseSavePath(QFileDialog &saveDialog, QWidget *parent)
{
    const DialogPlace before(saveDialog);
    std::optional<QString> path = runDialog(saveDialog);
    // No to a question goes back to the dialog to choose again, as the
    // question would inside a dialog that asks it itself.
    while (path && !confirmSave(parent, *path))
        path = runDialog(saveDialog);
    if (!path) {
        before.restore(saveDialog);
        return std::nullopt;
    }
    rememberChoice(saveDialog, *path);
    FollowChosenFile(*path);
    return path;
}

std::optional<QString> ChooseOpenPath(QFileDialog &openDialog)
{
    const DialogPlace before(openDialog);
    const std::optional<QString> path = runDialog(openDialog);
    if (!path) {
        before.restore(openDialog);
        return std::nullopt;
    }
    rememberChoice(openDialog, *path);
    FollowChosenFile(*path);
    return path;
}
