/*
 * Reads, annotates and deletes the rows of Tv_Cidlist, and turns a DbError thrown by the database
 * layer into a failed Result. A day's list comes from one of two paths: dayCalls takes the rows
 * kept by the read-ahead while the file still stands as it did at the mark, and otherwise reads
 * them through readDay. The read-ahead needs its order: markDayAhead on the connection that will
 * show the day, then readDayAhead with the mark it gave, then dayCalls. These share one kept day
 * under dayAheadMutex. Saving a note or deleting a call announces the change once the database has
 * taken it.
 */
#include "CallLog.h"

#include "CustomerPhoneLookup.h"
#include "core/ChangeNotices.h"
#include "core/Database.h"
#include "core/SharedHelpers.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlRecord>

#include <sqlite3.h>

namespace
{
// recordFrom reads these by position, 0 to 6, so a column added or moved here must be changed
// there too.
const char *const kCallColumns = "id, DateTime, CallerID, UserNO, CidName, Contant, WavFile";

// Keeps null apart from the empty text: for a recording, null means never recorded and "" means
// purged.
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

// The day read ahead and the state of the file when it was marked.
struct DayAhead {
    quint64 mark = 0;
    QString connection;
    QDate day;
    // Both counters are taken at the mark, before the rows are read, so a write that falls into
    // the read-ahead also makes the kept rows stale.
    qint64 dataVersion = -1;
    qint64 ownChanges = -1;
    // False from the mark until the read-ahead has finished; until then dayCalls reads the day
    // itself and leaves the mark standing.
    bool ready = false;
    QList<DayCall> calls;
};
// Guards the three variables below, which the read-ahead and the window both use.
QMutex dayAheadMutex;
DayAhead dayAhead;
// Never set back when the kept day is dropped, so a late read-ahead cannot take a newer mark for
// its own.
quint64 lastMark = 0;
int givenAhead = 0;

// The connection carries its mark as a function of its own: a connection opened anew
// under the same name (whose counters start afresh) does not have it.
void giveMark(sqlite3_context *, int, sqlite3_value **) { }
// The number is part of the name, as in tav_day_ahead_3, so a function left on the connection by
// an earlier mark does not pass for the present one.
QByteArray markFunction(quint64 mark)
{
    return "tav_day_ahead_" + QByteArray::number(mark);
}

// Where the file stands for this connection: the commits of every other connection
// (data_version) and the rows this one changed.
std::pair<qint64, qint64> fileState(const QSqlDatabase &db, sqlite3 *h)
{
    // data_version does not move for this connection's own commits, which the change count covers.
    // Neither number can be compared with one from another connection.
    return { Db::scalar(db, QStringLiteral("pragma data_version"), {}, -1).toLongLong(), sqlite3_total_changes64(h) };
}

bool carriesMark(sqlite3 *h, quint64 mark)
{
    sqlite3_stmt *st = nullptr;
    // Preparing is enough: SQLite looks up function names when it compiles a statement, so an
    // unknown one fails here and nothing has to run.
    const bool has = sqlite3_prepare_v2(h, "select " + markFunction(mark) + "()", -1, &st, nullptr) == SQLITE_OK;
    sqlite3_finalize(st);
    return has;
}

// The kept day for this connection's read of `day`, when nothing was written since the
// mark; a kept day found stale is dropped.
std::optional<QList<DayCall>> takeDayAhead(const QSqlDatabase &db, const QDate &day)
{
    QMutexLocker lock(&dayAheadMutex);
    // A read of another day or on another connection leaves the kept rows for the one they were
    // marked for.
    if (!dayAhead.ready || dayAhead.day != day || dayAhead.connection != db.connectionName())
        return std::nullopt;
    sqlite3 *h = Db::handleOf(db);
    // The mark is tested before the counters, since those of a reopened connection could agree by
    // chance.
    const bool unchanged = h && carriesMark(h, dayAhead.mark)
        && fileState(db, h) == std::pair { dayAhead.dataVersion, dayAhead.ownChanges };
    std::optional<QList<DayCall>> out;
    if (unchanged) {
        out = std::move(dayAhead.calls);
        ++givenAhead;
    }
    // Dropped in both cases: the rows are given once, and stale ones cannot become current again.
    dayAhead = DayAhead {};
    return out;
}

// `where` goes into the statement as it stands and may carry an order and a limit, so callers pass
// fixed text and bind the values. Throws DbError, which the callers turn into a failure.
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
    // Also accepts the ISO form with a "T" between date and time; text that fits neither gives an
    // invalid moment.
    if (!m.isValid())
        m = QDateTime::fromString(dateTime, Qt::ISODate);
    return m;
}

namespace CallLog
{

Result<std::optional<CallRecord>> callById(const QSqlDatabase &db, qint64 id)
{
    if (id <= 0)
        return std::optional<CallRecord>();
    try {
        return firstCall(db, QStringLiteral("id = ?"), { id });
    } catch (const DbError &e) {
        return Result<std::optional<CallRecord>>::failure(e.message());
    }
}

Result<std::optional<CallRecord>> newestCallOf(const QSqlDatabase &db, const QString &number)
{
    // Without this, an empty number would find calls stored with an empty CallerID.
    if (number.isEmpty())
        return std::optional<CallRecord>();
    try {
        return firstCall(db, QStringLiteral("CallerID = ? order by id desc limit 1"), { number });
    } catch (const DbError &e) {
        return Result<std::optional<CallRecord>>::failure(e.message());
    }
}

// For 31 March 2024 the bounds are "2024-03-31" and "2024-04-01": "2024-03-31 23:59:59" sorts
// between them, while "2024-04-01 00:00:00" sorts after the second and is left out.
std::pair<QString, QString> dayBounds(const QDate &day)
{
    // Bare dates: every stored moment of the day sorts at or after the day's date and
    // before the next day's, whatever its time part looks like.
    return { isoDate(day), isoDate(day.addDays(1)) };
}

namespace
{
    // `complete` is false when the customers could not be read (the calls then stand with
    // the stranger's name).
    QList<DayCall> readDay(const QSqlDatabase &db, const QDate &day, bool withRecordings, bool *complete = nullptr)
    {
        // Calls that cannot be read throw DbError; a failed customer lookup only clears
        // `complete`. So dayCalls still shows such a day, while readDayAhead does not keep it.
        QList<DayCall> out;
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
            // Runs parallel to `out`, one number a row. Trimmed for the lookup only; the call
            // keeps its number as stored.
            numbers.append(row.call.callerId.trimmed());
            out.append(std::move(row));
        }
        // next() is also false when a read breaks off, so the end of the loop alone does not prove
        // the day complete.
        Db::checkRead(q);
        q.finish();
        // The customers of all the day's numbers in one pass, not one lookup a row.
        QHash<QString, std::optional<PhoneMatch>> matches;
        if (Result<QHash<QString, std::optional<PhoneMatch>>> found = CustomerPhoneLookup(db).findAll(numbers)) {
            matches = std::move(found.value());
        } else {
            // A lookup that fails leaves the calls with the stranger's name.
            qWarning("customers of the day's calls not read: %s", qPrintable(found.error()));
            if (complete)
                *complete = false;
        }
        for (int i = 0; i < out.size(); ++i) {
            const std::optional<PhoneMatch> match = matches.value(numbers.at(i));
            out[i].customerName = match ? match->name : QString::fromUtf8(kStrangerName);
            out[i].customerId = match ? match->id : 0;
            out[i].customerKey = match ? match->key : QString();
        }
        return out;
    }
}

Result<QList<DayCall>> dayCalls(const QSqlDatabase &db, const Operator &op, const QDate &day)
{
    if (!day.isValid())
        return QList<DayCall>();
    const bool withRecordings = op.may(QStringLiteral("b_work"));
    if (std::optional<QList<DayCall>> kept = takeDayAhead(db, day)) {
        // The read-ahead always keeps the recording names, so they are taken out here for an
        // operator without the right.
        if (!withRecordings) {
            for (DayCall &c : *kept)
                c.call.wavFile = QVariant();
        }
        return *kept;
    }
    try {
        return readDay(db, day, withRecordings);
    } catch (const DbError &e) {
        return Result<QList<DayCall>>::failure(e.message());
    }
}

Result<quint64> markDayAhead(const QSqlDatabase &shownOn, const QDate &day)
{
    if (const QString why = Db::openFailure(shownOn); !why.isEmpty())
        return Result<quint64>::failure(why);
    sqlite3 *h = Db::handleOf(shownOn);
    if (!h)
        return Result<quint64>::failure(
            DbError(QStringLiteral("无法打开数据库文件"), DbErrorText::Kind::CannotOpen).message());
    std::pair<qint64, qint64> state;
    try {
        state = fileState(shownOn, h);
    } catch (const DbError &e) {
        return Result<quint64>::failure(e.message());
    }
    QMutexLocker lock(&dayAheadMutex);
    DayAhead next;
    next.mark = ++lastMark;
    next.connection = shownOn.connectionName();
    next.day = day;
    std::tie(next.dataVersion, next.ownChanges) = state;
    // If this registration fails, carriesMark finds no function later and the day is simply read
    // again.
    sqlite3_create_function_v2(
        h, markFunction(next.mark).constData(), 0, SQLITE_UTF8, nullptr, giveMark, nullptr, nullptr, nullptr);
    // Replaces any earlier kept day; a read-ahead still running for the old mark then finds that
    // its mark no longer matches.
    dayAhead = std::move(next);
    return dayAhead.mark;
}

Status readDayAhead(const QSqlDatabase &db, quint64 mark)
{
    QDate day;
    {
        QMutexLocker lock(&dayAheadMutex);
        if (dayAhead.mark != mark)
            return {};
        // Only the day is copied under the lock, which is released during the read so that the
        // window's dayCalls does not wait for it.
        day = dayAhead.day;
    }
    bool complete = true;
    QList<DayCall> calls;
    try {
        calls = readDay(db, day, true, &complete);
    } catch (const DbError &e) {
        return Status::failure(e.message());
    }
    QMutexLocker lock(&dayAheadMutex);
    // Checked again because a new mark may have come during the read. A day without its customers
    // is not kept either, and the next dayCalls tries them afresh.
    if (dayAhead.mark != mark || !complete)
        return {};
    dayAhead.calls = std::move(calls);
    dayAhead.ready = true;
    return {};
}

bool dayAheadKept()
{
    QMutexLocker lock(&dayAheadMutex);
    // May be true for rows already stale: the state of the file is compared only when they are
    // taken.
    return dayAhead.ready;
}

int daysGivenAhead()
{
    QMutexLocker lock(&dayAheadMutex);
    return givenAhead;
}

Status warmDay(const QSqlDatabase &db, const QDate &day)
{
    if (!day.isValid())
        return {};
    try {
        (void)readDay(db, day, false); // read only to bring its pages into the cache
    } catch (const DbError &e) {
        return Status::failure(e.message());
    }
    return {};
}

Result<NoteOutcome> saveNote(const QSqlDatabase &db, qint64 id, const QString &note)
{
    if (id <= 0)
        return NoteOutcome::NotFound;
    try {
        QSqlQuery q = Db::run(db, QStringLiteral("update Tv_Cidlist set Contant = ? where id = ?"), { note, id });
        // SQLite counts the rows matched, not those whose value differs, so saving an unchanged
        // note still counts as Saved.
        if (q.numRowsAffected() < 1)
            return NoteOutcome::NotFound;
    } catch (const DbError &e) {
        return Result<NoteOutcome>::failure(e.message());
    }
    emit notices().callChanged(id);
    return NoteOutcome::Saved;
}

Result<DeleteResult> deleteCall(const QSqlDatabase &db, const Operator &op, const QString &recordingFolder, qint64 id)
{
    DeleteResult result;
    if (!op.may(QStringLiteral("b_work"))) {
        result.outcome = DeleteOutcome::Denied;
        return result;
    }
    if (id <= 0)
        return result;
    try {
        // The name is read and the row deleted in one transaction, so the name belongs to the row
        // that goes.
        Db::Transaction tx(db);
        QSqlQuery q = Db::run(db, QStringLiteral("select WavFile from Tv_Cidlist where id = ?"), { id });
        if (!q.next())
            return result;
        result.recording = q.value(0).toString();
        q.finish();
        Db::exec(db, QStringLiteral("delete from Tv_Cidlist where id = ?"), { id });
        tx.commit();
    } catch (const DbError &e) {
        return Result<DeleteResult>::failure(e.message());
    }
    result.outcome = DeleteOutcome::Deleted;
    // The row is gone for good; the file follows when it is one of the program's own
    // recordings. A name the program never gives (a row written by someone else) names
    // no file the program may delete.
    const QString path
        = isRecordingFileName(result.recording) ? recordingPath(recordingFolder, result.recording) : QString();
    // Runs only after the commit, so a failed delete never costs the recording. If the file cannot
    // be removed, the outcome stays Deleted with fileRemoved false.
    if (!path.isEmpty() && QFile::exists(path))
        result.fileRemoved = QFile::remove(path);
    emit notices().callDeleted(id);
    return result;
}

// An off-hook on 5 March 2024 at 14:07:09 from 5551234 on channel 2 gives
// "240305140709-5551234-2.wav". A change of this shape must also go into isRecordingFileName, or
// deleteCall leaves the new files behind.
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
    // "240305140709--0.wav" passes, with no number; channel "33" or "02" does not.
    return shape.match(name).hasMatch();
}

// Wider than isRecordingFileName: any name will do that cannot lead out of the recording folder.
bool isBareRecordingName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String("."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() == 0)
            return false;
    }
    // Refuses two dots anywhere, so "a..wav" is turned down as well.
    return !name.contains(QLatin1String(".."));
}

QString recordingPath(const QString &folder, const QString &name)
{
    // An empty folder would make QDir use the working directory.
    if (!isBareRecordingName(name) || folder.isEmpty())
        return {};
    return QDir(folder).filePath(name);
}

Result<bool> nameRecording(const QSqlDatabase &db, qint64 rowId, const QString &number, const QString &fileName)
{
    if (rowId <= 0 && number.isEmpty())
        return false;
    try {
        // A given row is the only one tried: when it is gone the result is false, with no fallback
        // to the number.
        if (rowId > 0)
            return Db::run(db, QStringLiteral("update Tv_Cidlist set WavFile = ? where id = ?"), { fileName, rowId })
                       .numRowsAffected()
                > 0;
        // With no call of this number max(id) is NULL, which equals no id, so no row changes and
        // the result is false.
        return Db::run(db,
                   QStringLiteral("update Tv_Cidlist set WavFile = ? where id = "
                                  "(select max(id) from Tv_Cidlist where CallerID = ?)"),
                   { fileName, number })
                   .numRowsAffected()
            > 0;
    } catch (const DbError &e) {
        return Result<bool>::failure(e.message());
    }
}

}
