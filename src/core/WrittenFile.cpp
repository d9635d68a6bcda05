/*
 * Opens a written file through the launcher; on failure the message still gives its path, for
 * opening by hand.
 */
#include "WrittenFile.h"

#include "core/Seams.h"

#include <QDir>

namespace WrittenFile
{

QString notOpenedText(const QString &path)
{
    return QStringLiteral("文件已写入：\n%1\n\n没有找到能打开它的程序，请用其它程序打开这个文件。")
        .arg(QDir::toNativeSeparators(path));
}

Status open(const QString &path)
{
    if (!launcher().openFile(path))
        return Status::failure(notOpenedText(path));
    return {};
}

}
