#include "ImportSource.h"

#include "AccessImportSource.h"
#include "SqliteImportSource.h"

#include "core/DatabaseFileReader.h"
#include "core/OwnFiles.h"

#include <QDir>

namespace
{
enum class FileKind { Unknown, Sqlite, Access };

// Read through SQLite's file layer: the file chosen may be one this program has open.
FileKind kindOf(const QString &path)
{
    DatabaseFileReader f(path);
    const QByteArray head = f.read(0, 32);
    if (head.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return FileKind::Sqlite;
    // Jet 3 and Jet 4 files say "Standard Jet DB" at offset 4, Access 2007 and later "Standard ACE DB".
    const QByteArray tag = head.mid(4, 15);
    if (tag == "Standard Jet DB" || tag == "Standard ACE DB")
        return FileKind::Access;
    return FileKind::Unknown;
}
}

Result<std::shared_ptr<ImportSource>> ImportSource::open(const QString &path)
{
    using R = Result<std::shared_ptr<ImportSource>>;
    // libmdb opens and closes the file it is given, and a close() anywhere in the process
    // ends the locks SQLite holds on it: none of the program's own files goes to it.
    if (const QString refused = OwnFiles::refusal(path, OwnFiles::Use::ImportSource); !refused.isEmpty())
        return R::failure(refused);
    switch (kindOf(path)) {
    case FileKind::Sqlite: {
        auto source = std::make_shared<SqliteImportSource>(path);
        if (!source->isOpen())
            return R::failure(unreadableFileMessage(path));
        return R(std::move(source));
    }
    case FileKind::Access: {
        auto source = std::make_shared<AccessImportSource>(path);
        if (!source->isOpen())
            return R::failure(unreadableFileMessage(path));
        return R(std::move(source));
    }
    case FileKind::Unknown:
        break;
    }
    return R::failure(unreadableFileMessage(path));
}

QString ImportSource::findTable(const QString &name) const
{
    for (const QString &t : tables())
        if (t.compare(name, Qt::CaseInsensitive) == 0)
            return t;
    return {};
}

int ImportSource::findColumn(const QStringList &columns, const QString &name)
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString ImportSource::unreadableFileMessage(const QString &path)
{
    return QStringLiteral("无法读取数据库文件“%1”，请选择一个 Access 数据库文件。").arg(QDir::toNativeSeparators(path));
}

QString ImportSource::unreadableTableMessage(const QString &table)
{
    return QStringLiteral("无法读取数据表“%1”。").arg(table);
}
