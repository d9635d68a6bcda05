#include "OwnFileDialog.h"

#include "core/Seams.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QStyle>
#include <QTreeView>

namespace
{

// Asked by the file system model's own thread for each entry it lists: the icons are made
// once on the window's thread, and a type comes from the file's name, never its content.
class NameOnlyIconProvider : public QAbstractFileIconProvider
{
public:
    NameOnlyIconProvider()
    {
        const QStyle *style = QApplication::style();
        m_folder = style->standardIcon(QStyle::SP_DirIcon);
        m_file = style->standardIcon(QStyle::SP_FileIcon);
        m_drive = style->standardIcon(QStyle::SP_DriveHDIcon);
        m_computer = style->standardIcon(QStyle::SP_ComputerIcon);
        m_network = style->standardIcon(QStyle::SP_DriveNetIcon);
        m_trash = style->standardIcon(QStyle::SP_TrashIcon);
    }

    QIcon icon(IconType type) const override
    {
        switch (type) {
        case Computer:
            return m_computer;
        case Desktop:
        case Folder:
            return m_folder;
        case Trashcan:
            return m_trash;
        case Network:
            return m_network;
        case Drive:
            return m_drive;
        case File:
            break;
        }
        return m_file;
    }

    QIcon icon(const QFileInfo &info) const override
    {
        if (info.isRoot())
            return m_drive;
        return info.isDir() ? m_folder : m_file;
    }

    QString type(const QFileInfo &info) const override
    {
        if (info.isRoot())
            return QStringLiteral("驱动器");
        if (info.isDir())
            return QStringLiteral("文件夹");
        // By the name's patterns alone (the default would read the file to decide).
        const QList<QMimeType> byName = m_mimes.mimeTypesForFileName(info.fileName());
        if (!byName.isEmpty() && !byName.first().comment().isEmpty())
            return byName.first().comment();
        const QString suffix = info.suffix();
        return suffix.isEmpty() ? QStringLiteral("文件") : QStringLiteral("%1 文件").arg(suffix.toUpper());
    }

private:
    QIcon m_folder, m_file, m_drive, m_computer, m_network, m_trash;
    QMimeDatabase m_mimes;
};

// The dialog that names a file to write. A name with a wildcard in it is no name here: Qt's
// dialog hands "*" back as the name typed, and the export would write "*.pdf" into the
// folder shown.
class SaveFileDialog : public QFileDialog
{
public:
    using QFileDialog::QFileDialog;

    void accept() override
    {
        auto *nameBox = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        const QString name = nameBox ? QFileInfo(nameBox->text().trimmed()).fileName() : QString();
        if (OwnFileDialog::hasWildcard(name)) {
            // The dialog stays, with the name to mend.
            prompts().warning(OwnFileDialog::wildcardNameMessage(name), windowTitle());
            nameBox->setFocus();
            return;
        }
        QFileDialog::accept();
    }
};

}

namespace OwnFileDialog
{

bool hasWildcard(const QString &name)
{
    // Only these make Qt's dialog filter the folder instead of choosing a file; "[" and "]"
    // are a name's own characters, as in "清单[1].pdf".
    return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

QString wildcardNameMessage(const QString &name)
{
    return QStringLiteral("“%1”不能作文件名：文件名中不能有 * 或 ? 这两个字符。请另起一个文件名。").arg(name);
}

QAbstractFileIconProvider *iconProvider()
{
    // Kept to the end: a dialog's model thread may still ask it while the dialog goes.
    static NameOnlyIconProvider *const provider = new NameOnlyIconProvider;
    return provider;
}

std::unique_ptr<QFileDialog> make(
    Kind kind, QWidget *parent, const QString &caption, const QString &start, const QString &filter)
{
    // Qt's widget dialog, whatever the desktop offers: a platform dialog reads files in
    // this process as it likes. Asked before the dialog is made, which is when Qt picks
    // the platform's dialog.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
    std::unique_ptr<QFileDialog> dialog = kind == Kind::SaveFile
        ? std::make_unique<SaveFileDialog>(parent, caption, start, filter)
        : std::make_unique<QFileDialog>(parent, caption, start, filter);
    QFileDialog::Options options = QFileDialog::DontUseNativeDialog | QFileDialog::DontUseCustomDirectoryIcons;
    switch (kind) {
    case Kind::OpenFile:
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
        break;
    case Kind::SaveFile:
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        break;
    case Kind::Folder:
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::Directory);
        options |= QFileDialog::ShowDirsOnly;
        break;
    }
    dialog->setOptions(options);
    // Before the window's thread runs again: the model asks its provider there, for the
    // entries its own thread has listed since the dialog was made.
    dialog->setIconProvider(iconProvider());
    // The details (size, type, date) whole, whatever their length in the locale's words.
    if (auto *details = dialog->findChild<QTreeView *>(QStringLiteral("treeView"))) {
        for (int column = 1; column < details->header()->count(); ++column)
            details->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    dialog->resize(dialog->size().expandedTo(QSize(820, 460)));
    return dialog;
}

QString run(Kind kind, QWidget *parent, const QString &caption, const QString &start, const QString &filter)
{
    const std::unique_ptr<QFileDialog> dialog = make(kind, parent, caption, start, filter);
    if (dialog->exec() != QDialog::Accepted)
        return {};
    return dialog->selectedFiles().value(0);
}

}
