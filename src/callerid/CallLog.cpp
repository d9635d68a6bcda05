#include "CallLog.h"

#include "CustomerPhoneLookup.h"
#include "core/ChangeNotices.h"
#include "core/Database.h"
#include "core/SharedHelpers.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlRecord>

namespace
{
const char *const kCallColumns = "id, DateTime, CallerID, UserNO, CidName, Contant, WavFile";

QVariant nullable(const QVariant &v)
{
    return v.isNull() ? QVariant() : QVariant(v.toString());
}

CallRecord recordFrom(const QSqlQuery &q)
{
    CallRecord r;
    r.id = q.value(0).toLongLong();
    r.dateTime = q.value(1).toString();
    r.callerId = q.value(2).toString();
    r.userNo = nullable(q.value(3));
    r.cidName = nullable(q.value(4));
    r.contant = nullable(q.value(5));
    r.wavFile = nullable(q.value(6));
    return r;
}

std::optional<CallRecord> firstCall(const QSqlDatabase &db, const QString &where, const QVariantList &values)
{
    QSqlQuery q = Db::run(
        db, QStringLiteral("select %1 from Tv_Cidlist where %2").arg(QLatin1String(kCallColumns), where), values);
    if (!q.next())
        return std::nullopt;
    return recordFrom(q);
}
}

QDateTime CallRecord::moment() const
{
    QDateTime m = QDateTime::fromString(dateTime, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!m.isValid())
        m = QDateTime::fromString(dateTime, Qt::ISODate);
    return m;
}

namespace CallLog
{

std::optional<CallRecord> callById(const QSqlDatabase &db, qint64 id)
{
    if (id <= 0)
        return std::nullopt;
    return firstCall(db, QStringLiteral("id = ?"), { id });
}

std::optional<CallRecord> newestCallOf(const QSqlDatabase &db, const QString &number)
{
    if (number.isEmpty())
        return std::nullopt;
    return firstCall(db, QStringLiteral("CallerID = ? order by id desc limit 1"), { number });
}

std::pair<QString, QString> dayBounds(const QDate &day)
{
    // Bare dates: every stored moment of the day sorts at or after the day's date and
    // before the next day's, whatever its time part looks like.
    return { isoDate(day), isoDate(day.addDays(1)) };
}

QList<DayCall> dayCalls(const QSqlDatabase &db, const Operator &op, const QDate &day)
{
    QList<DayCall> out;
    if (!day.isValid())
        return out;
    const bool withRecordings = op.may(QStringLiteral("b_work"));
    const auto [from, to] = dayBounds(day);
    QSqlQuery q = Db::run(db,
        QStringLiteral("select %1 from Tv_Cidlist where DateTime >= ? and DateTime < ? "
                       "order by DateTime desc, id desc")
            .arg(QLatin1String(kCallColumns)),
        { from, to });
    QStringList numbers;
    while (q.next()) {
        DayCall row;
        row.call = recordFrom(q);
        if (!withRecordings)
            row.call.wavFile = QVariant();
        numbers.append(row.call.callerId.trimmed());
        out.append(row);
    }
    Db::checkRead(q);
    q.finish();
    // The customers of all the day's numbers in one pass, not one lookup a row.
    QHash<QString, std::optional<PhoneMatch>> matches;
    try {
        matches = CustomerPhoneLookup(db).findAll(numbers);
    } catch (const DbError &e) {
        // A lookup that fails leaves the calls with the stranger's name.
        qWarning("customers of the day's calls not read: %s", qPrintable(e.message()));
    }
    for (int i = 0; i < out.size(); ++i) {
        const std::optional<PhoneMatch> match = matches.value(numbers.at(i));
        out[i].customerName = match ? match->name : QString::fromUtf8(kStrangerName);
        out[i].customerId = match ? match->id : 0;
        out[i].customerKey = match ? match->key : QString();
    }
    return out;
}

void warmDay(const QSqlDatabase &db, const QDate &day)
{
    (void)dayCalls(db, Operator {}, day);
}

NoteOutcome saveNote(const QSqlDatabase &db, qint64 id, const QString &note)
{
    if (id <= 0)
        return NoteOutcome::NotFound;
    QSqlQuery q = Db::run(db, QStringLiteral("update Tv_Cidlist set Contant = ? where id = ?"), { note, id });
    if (q.numRowsAffected() < 1)
        return NoteOutcome::NotFound;
    emit notices().callChanged(id);
    return NoteOutcome::Saved;
}

DeleteResult deleteCall(const QSqlDatabase &db, const Operator &op, const QString &recordingFolder, qint64 id)
{
    DeleteResult result;
    if (!op.may(QStringLiteral("b_work"))) {
        result.outcome = DeleteOutcome::Denied;
        return result;
    }
    if (id <= 0)
        return result;
    {
        Db::Transaction tx(db);
        QSqlQuery q = Db::run(db, QStringLiteral("select WavFile from Tv_Cidlist where id = ?"), { id });
        if (!q.next())
            return result;
        result.recording = q.value(0).toString();
        q.finish();
        Db::exec(db, QStringLiteral("delete from Tv_Cidlist where id = ?"), { id });
        tx.commit();
    }
    result.outcome = DeleteOutcome::Deleted;
    // The row is gone for good; the file follows when it is one of the program's own
    // recordings. A name the program never gives (a row written by someone else) names
    // no file the program may delete.
    const QString path
        = isRecordingFileName(result.recording) ? recordingPath(recordingFolder, result.recording) : QString();
    if (!path.isEmpty() && QFile::exists(path))
        result.fileRemoved = QFile::remove(path);
    emit notices().callDeleted(id);
    return result;
}

QString recordingFileName(const QDateTime &offHook, const QString &number, int channel)
{
    return offHook.toString(QStringLiteral("yyMMddHHmmss")) + QLatin1Char('-') + number + QLatin1Char('-')
        + QString::number(channel) + QStringLiteral(".wav");
}

bool isRecordingFileName(const QString &name)
{
    // yymmddhhmmss, the cleaned caller number (digits, "X" after a short one; empty when
    // none was pending), the channel 0 to 32.
    static const QRegularExpression shape(QStringLiteral("^[0-9]{12}-[0-9]*X?-([0-9]|[12][0-9]|3[0-2])\\.wav$"));
    return shape.match(name).hasMatch();
}

bool isBareRecordingName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String("."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() == 0)
            return false;
    }
    return !name.contains(QLatin1String(".."));
}

QString recordingPath(const QString &folder, const QString &name)
{
    if (!isBareRecordingName(name) || folder.isEmpty())
        return {};
    return QDir(folder).filePath(name);
}

bool nameRecording(const QSqlDatabase &db, qint64 rowId, const QString &number, const QString &fileName)
{
    if (rowId > 0)
        return Db::run(db, QStringLiteral("update Tv_Cidlist set WavFile = ? where id = ?"), { fileName, rowId })
                   .numRowsAffected()
            > 0;
    if (number.isEmpty())
        return false;
    return Db::run(db,
               QStringLiteral("update Tv_Cidlist set WavFile = ? where id = "
                              "(select max(id) from Tv_Cidlist where CallerID = ?)"),
               { fileName, number })
               .numRowsAffected()
        > 0;
}

}
