#include "RecordingPurge.h"

#include "CallLog.h"
#include "core/Database.h"
#include "core/SharedHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRegularExpression>

std::optional<int> RecordingPurge::days(const QString &delRecDay)
{
    static const QRegularExpression digits(QStringLiteral("^\\+?[0-9]{1,5}$"));
    const QString t = delRecDay.trimmed();
    if (!digits.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const int n = t.toInt(&ok);
    if (!ok || n < 0 || n > 32767)
        return std::nullopt;
    return n;
}

QString RecordingPurge::cutOff(const QDate &today, int days)
{
    return isoMoment(QDateTime(today.addDays(-days), QTime(0, 0)));
}

bool RecordingPurge::isBareName(const QString &folder, const QString &name)
{
    if (name.trimmed().isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return false;
    if (name.trimmed() == QLatin1String("..") || name.trimmed() == QLatin1String("."))
        return false;
    const QString base = QDir(folder).absolutePath();
    const QFileInfo target(QDir(base).filePath(name));
    return target.absolutePath() == base && target.fileName() == name;
}

RecordingPurge::Outcome RecordingPurge::run(
    const QSqlDatabase &db, const QString &delRecDay, const QString &folder, const QDate &today)
{
    Outcome out;
    const std::optional<int> n = days(delRecDay);
    if (!n || folder.trimmed().isEmpty())
        return out;
    struct Row {
        qint64 id;
        QString name;
        bool ours; // a recording the program named, so its file may go
    };
    QList<Row> rows;
    try {
        // "WavFile <> ''" lets the partial index of recorded calls serve the search.
        QSqlQuery q
            = Db::run(db, QStringLiteral("select id, WavFile from Tv_Cidlist where WavFile <> '' and DateTime <= ?"),
                { cutOff(today, *n) });
        while (q.next()) {
            const QString name = q.value(1).toString();
            if (name.trimmed().isEmpty())
                continue; // blanks only: untouched
            // The row may have been written by anyone who can write the file (on a share,
            // any PC): only a name of the program's own shape, inside the folder, is deleted.
            const bool ours = CallLog::isRecordingFileName(name) && isBareName(folder, name);
            if (!ours)
                ++out.skipped;
            rows.append({ q.value(0).toLongLong(), name, ours });
        }
        Db::checkRead(q);
        out.ran = true;
        if (rows.isEmpty())
            return out;
        Db::Transaction tx(db);
        for (const Row &r : std::as_const(rows))
            Db::exec(db, QStringLiteral("update Tv_Cidlist set WavFile = '' where id = ?"), { r.id });
        tx.commit();
        out.rowsCleared = int(rows.size());
    } catch (const DbError &) {
        return out; // nothing cleared, so no file is deleted either
    }
    const QDir dir(folder);
    for (const Row &r : std::as_const(rows)) {
        if (r.ours && QFile::remove(dir.filePath(r.name)))
            ++out.filesDeleted;
    }
    return out;
}
