/*
 * Sorts a database failure into a kind and turns the kind into a sentence for the operator. The
 * overloads that take a QSqlError unpack it and hand over to the ones that take a code, a kind and
 * a text, so both routes end in the same wording. No state is kept between calls.
 */
#include "DbErrorText.h"

#include <QSqlError>

namespace DbErrorText
{

// The code decides first, and the text is searched only when the code names none of the listed
// kinds. An extended code such as 266 (10 + 256) is masked to 10 and gives IoError.
Kind classify(int sqliteCode, const QString &driverText)
{
    // The low byte of an extended result code is its primary code.
    switch (sqliteCode & 0xff) {
    case 13: // SQLITE_FULL
        return Kind::DiskFull;
    case 8: // SQLITE_READONLY
        return Kind::ReadOnly;
    case 5: // SQLITE_BUSY
    case 6: // SQLITE_LOCKED
    case 15: // SQLITE_PROTOCOL: another process holds the write-ahead log's index
        return Kind::Locked;
    case 11: // SQLITE_CORRUPT
    case 26: // SQLITE_NOTADB
        return Kind::Damaged;
    case 14: // SQLITE_CANTOPEN
        return Kind::CannotOpen;
    case 10: // SQLITE_IOERR
        return Kind::IoError;
    case 19: // SQLITE_CONSTRAINT
        return Kind::Conflict;
    default:
        break;
    }
    // Lower case makes the search independent of the driver's capitals. The first match wins, so
    // the order of these tests counts when a text holds two of the phrases.
    const QString t = driverText.toLower();
    if (t.contains(QLatin1String("disk is full")))
        return Kind::DiskFull;
    if (t.contains(QLatin1String("readonly")) || t.contains(QLatin1String("read-only")))
        return Kind::ReadOnly;
    if (t.contains(QLatin1String("locked")) || t.contains(QLatin1String("busy"))
        || t.contains(QLatin1String("locking protocol")))
        return Kind::Locked;
    if (t.contains(QLatin1String("malformed")) || t.contains(QLatin1String("not a database")))
        return Kind::Damaged;
    if (t.contains(QLatin1String("unable to open")))
        return Kind::CannotOpen;
    if (t.contains(QLatin1String("disk i/o")))
        return Kind::IoError;
    if (t.contains(QLatin1String("constraint")))
        return Kind::Conflict;
    return Kind::Other;
}

Kind classify(const QSqlError &error)
{
    bool ok = false;
    // A native code that is empty or not a number becomes 0, which matches no case and leaves the
    // decision to the text.
    const int code = error.nativeErrorCode().toInt(&ok);
    return classify(ok ? code : 0, error.text());
}

QString lockWaitSentence()
{
    return QStringLiteral("数据库正被另一个程序或另一台电脑使用（已锁定），正在等待……");
}

QString sentence(Kind kind)
{
    switch (kind) {
    case Kind::DiskFull:
        return QStringLiteral("磁盘已满，无法写入数据库。请清理磁盘空间后再试。");
    case Kind::ReadOnly:
        return QStringLiteral(
            "数据库文件是只读的（或所在文件夹不允许写入），无法写入。请检查文件和共享目录的写入权限。");
    case Kind::Locked:
        return QStringLiteral("数据库正被另一个程序或另一台电脑使用（已锁定），请稍后再试。");
    case Kind::Damaged:
        return QStringLiteral("数据库文件已损坏。请退出程序，用备份恢复。");
    case Kind::CannotOpen:
        return QStringLiteral("无法打开数据库文件，请检查文件和共享目录能否访问。");
    case Kind::IoError:
        return QStringLiteral("读写数据库文件出错（磁盘或网络故障），请检查后再试。");
    case Kind::Conflict:
        return QStringLiteral("数据与已有记录冲突，没有写入。");
    case Kind::Other:
        break;
    }
    return QStringLiteral("数据库操作失败。");
}

QString describe(Kind kind, const QString &driverText)
{
    // Line breaks and runs of spaces fold into single spaces, so the detail stays on one line; a
    // text of blanks alone counts as none.
    const QString detail = driverText.simplified();
    if (detail.isEmpty())
        return sentence(kind);
    return sentence(kind) + QStringLiteral("\n（详情：") + detail + QStringLiteral("）");
}

QString describe(const QSqlError &error)
{
    return describe(classify(error), error.text());
}

}
