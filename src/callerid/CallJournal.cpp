#include "CallJournal.h"

#include "core/AppPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace
{
const QString kKind = QStringLiteral("k");
const QString kId = QStringLiteral("id");

// One record: a JSON object, written out directly. A call writes three of them while it
// is taken; a document built for each cost the intake more than the writes did.
class Record
{
public:
    explicit Record(const char *kind)
    {
        m_bytes.reserve(160);
        m_bytes += "{\"k\":\"";
        m_bytes += kind;
        m_bytes += '"';
    }
    Record &text(const char *key, const QString &value)
    {
        name(key);
        m_bytes += '"';
        // UTF-8 as it stands; quotes, backslashes and control characters escaped, so that
        // a record is one line and holds no zero byte (the end of the records).
        for (const char ch : value.toUtf8()) {
            const auto c = static_cast<unsigned char>(ch);
            if (c == '"' || c == '\\') {
                m_bytes += '\\';
                m_bytes += ch;
            } else if (c < 0x20) {
                static const char kHex[] = "0123456789abcdef";
                m_bytes += "\\u00";
                m_bytes += kHex[c >> 4];
                m_bytes += kHex[c & 0xf];
            } else {
                m_bytes += ch;
            }
        }
        m_bytes += '"';
        return *this;
    }
    Record &number(const char *key, qint64 value)
    {
        name(key);
        m_bytes += QByteArray::number(value);
        return *this;
    }
    Record &null(const char *key)
    {
        name(key);
        m_bytes += "null";
        return *this;
    }
    QByteArray bytes() const { return m_bytes + '}'; }

private:
    void name(const char *key)
    {
        m_bytes += ",\"";
        m_bytes += key;
        m_bytes += "\":";
    }
    QByteArray m_bytes;
};

// A new file's name is on the disk only once its folder is synced.
void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
}

CallJournal::CallJournal(const QString &path)
    : m_file(path)
{
}

CallJournal::~CallJournal()
{
    // Closing the file lets go of its lock.
    m_file.close();
}

QString CallJournal::defaultPath()
{
    return AppPaths::callJournal();
}

bool CallJournal::fail(const QString &what)
{
    m_error = QStringLiteral("来电记录文件 %1 %2").arg(QDir::toNativeSeparators(m_file.fileName()), what);
    return false;
}

QList<CallLogQueue::Entry> CallJournal::readCalls(const QByteArray &complete)
{
    QList<QString> order;
    QHash<QString, CallLogQueue::Entry> calls;
    QSet<QString> written;
    for (const QByteArray &line : complete.split('\n')) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        const QString kind = o.value(kKind).toString();
        const QString id = o.value(kId).toString();
        if (id.isEmpty())
            continue;
        if (kind == QLatin1String("call")) {
            // A later record of the same call is the intake's, with what the first (written
            // as the call was handed over) did not know: it takes its place, in its turn.
            auto it = calls.find(id);
            if (it == calls.end()) {
                it = calls.insert(id, CallLogQueue::Entry {});
                it->id = id;
                order.append(id);
            }
            CallLogQueue::Entry &e = *it;
            e.moment = o.value(QStringLiteral("at")).toString();
            e.callerId = o.value(QStringLiteral("no")).toString();
            const QJsonValue user = o.value(QStringLiteral("user"));
            e.userNo = user.isString() ? QVariant(user.toString()) : QVariant(QMetaType(QMetaType::QString));
            e.cidName = o.value(QStringLiteral("op")).toString();
            e.line = o.value(QStringLiteral("line")).toInt(-1);
            if (const QString wav = o.value(QStringLiteral("wav")).toString(); !wav.isEmpty())
                e.wavFile = wav;
            e.customerUnread = o.value(QStringLiteral("unread")).toInt() == 1;
            e.journaled = true;
        } else if (kind == QLatin1String("wav")) {
            if (auto it = calls.find(id); it != calls.end())
                it->wavFile = o.value(QStringLiteral("file")).toString();
        } else if (kind == QLatin1String("row")) {
            // Only the last attempt can have committed: every earlier one was followed
            // by another because it failed.
            if (auto it = calls.find(id); it != calls.end())
                it->journalRow = qint64(o.value(QStringLiteral("row")).toDouble());
        } else if (kind == QLatin1String("done")) {
            written.insert(id);
        }
    }
    QList<CallLogQueue::Entry> out;
    for (const QString &id : std::as_const(order))
        if (!written.contains(id))
            out.append(calls.value(id));
    return out;
}

qsizetype CallJournal::completePart(const QByteArray &all)
{
    // The records end at the first zero byte (the room kept for those to come); a last
    // line without its end was cut by a crash: that record never counted.
    qsizetype used = all.indexOf('\0');
    if (used < 0)
        used = all.size();
    return used > 0 ? all.lastIndexOf('\n', used - 1) + 1 : 0;
}

QList<CallLogQueue::Entry> CallJournal::callsIn(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = file.readAll();
    return readCalls(all.left(completePart(all)));
}

bool CallJournal::isOpen() const
{
    QMutexLocker locked(&m_lock);
    return m_file.isOpen();
}

QString CallJournal::error() const
{
    QMutexLocker locked(&m_lock);
    return m_error;
}

int CallJournal::outstandingCount() const
{
    QMutexLocker locked(&m_lock);
    return int(m_open.size());
}

bool CallJournal::holds(const QString &id) const
{
    QMutexLocker locked(&m_lock);
    return m_open.contains(id);
}

bool CallJournal::open()
{
    QMutexLocker locked(&m_lock);
    if (m_file.isOpen())
        return true;
    const bool existed = QFileInfo::exists(m_file.fileName());
    if (!m_file.open(QIODevice::ReadWrite | QIODevice::Unbuffered, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return fail(QStringLiteral("打不开：%1").arg(m_file.errorString()));
    if (::flock(m_file.handle(), LOCK_EX | LOCK_NB) != 0) {
        m_file.close();
        return fail(QStringLiteral("正由另一个 tavdesk 使用"));
    }
    if (!existed)
        syncFolder(QFileInfo(m_file.fileName()).absolutePath());

    m_file.seek(0);
    const QByteArray all = m_file.readAll();
    const qsizetype complete = completePart(all);
    m_read = readCalls(all.left(complete));
    m_open.clear();
    for (const CallLogQueue::Entry &e : std::as_const(m_read))
        m_open.insert(e.id);
    if (m_open.isEmpty()) {
        if (!startAfresh())
            return fail(QStringLiteral("无法清空：%1").arg(m_file.errorString()));
    } else {
        // What follows the last whole record (a record cut short, an older file's end) is
        // made room again, on the disk before any record goes after it.
        m_end = complete;
        qsizetype cut = all.size();
        while (cut > complete && all.at(cut - 1) == '\0')
            --cut;
        const bool cleared = zero(complete, cut - complete);
        if (cleared)
            keepRoom(m_end + kRoom / 2); // a help, not a need
        if (!cleared || ::fdatasync(m_file.handle()) != 0)
            return fail(QStringLiteral("无法截去不完整的记录：%1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    }
    m_error.clear();
    return true;
}

bool CallJournal::zero(qint64 at, qint64 bytes)
{
    static const QByteArray zeros(64 * 1024, '\0');
    while (bytes > 0) {
        const qint64 n = qMin<qint64>(bytes, zeros.size());
        if (::pwrite(m_file.handle(), zeros.constData(), size_t(n), off_t(at)) != n)
            return false;
        at += n;
        bytes -= n;
    }
    return true;
}

bool CallJournal::keepRoom(qint64 until)
{
    const qint64 size = m_file.size();
    if (size >= until)
        return true;
    // Room for the records to come, written out (not merely reserved), so that syncing a
    // record changes nothing but its bytes: the file system's own journal is not waited
    // for, which the program's other writers keep busy.
    if (zero(size, qMax(until, size + kRoom) - size))
        return true;
    // A disk nearly full: the room the record needs, no more.
    m_file.resize(size);
    return zero(size, until - size);
}

bool CallJournal::startAfresh()
{
    m_end = 0;
    if (!m_file.resize(0))
        return false;
    keepRoom(kRoom); // a help, not a need: each record makes the room it takes
    return true;
}

bool CallJournal::append(const QByteArray &line, bool sync)
{
    if (!m_file.isOpen())
        return fail(QStringLiteral("没有打开"));
    const QByteArray bytes = line + '\n';
    const int fd = m_file.handle();
    const bool ok = keepRoom(m_end + bytes.size())
        && ::pwrite(fd, bytes.constData(), size_t(bytes.size()), off_t(m_end)) == bytes.size()
        && (!sync || ::fdatasync(fd) == 0);
    if (ok) {
        m_end += bytes.size();
        return true;
    }
    const QString why = QString::fromLocal8Bit(std::strerror(errno));
    // Whatever part of the line got out is taken back, so the next record starts on a line of its own.
    zero(m_end, bytes.size());
    return fail(QStringLiteral("写不进：%1").arg(why));
}

QByteArray CallJournal::callRecord(const CallLogQueue::Entry &entry)
{
    Record r("call");
    r.text("id", entry.id).text("at", entry.moment).text("no", entry.callerId).text("op", entry.cidName);
    r.number("line", entry.line);
    const QString user = entry.userNo.toString();
    if (user.isNull())
        r.null("user");
    else
        r.text("user", user);
    if (!entry.wavFile.isEmpty())
        r.text("wav", entry.wavFile);
    if (entry.customerUnread)
        r.number("unread", 1);
    return r.bytes();
}

bool CallJournal::appendCall(const CallLogQueue::Entry &entry)
{
    QMutexLocker locked(&m_lock);
    if (!append(callRecord(entry), true))
        return false;
    m_open.insert(entry.id);
    return true;
}

bool CallJournal::appendRecording(const QString &id, const QString &fileName)
{
    QMutexLocker locked(&m_lock);
    return append(Record("wav").text("id", id).text("file", fileName).bytes(), true);
}

bool CallJournal::appendRows(
    const QList<std::pair<QString, qint64>> &rows, const QList<CallLogQueue::Entry> &calls, bool sync)
{
    if (rows.isEmpty() && calls.isEmpty())
        return true;
    QMutexLocker locked(&m_lock);
    QByteArray lines;
    for (const CallLogQueue::Entry &e : calls) {
        if (!lines.isEmpty())
            lines += '\n';
        lines += callRecord(e);
    }
    for (const auto &[id, row] : rows) {
        if (!lines.isEmpty())
            lines += '\n';
        lines += Record("row").text("id", id).number("row", row).bytes();
    }
    if (!append(lines, sync))
        return false;
    for (const CallLogQueue::Entry &e : calls)
        m_open.insert(e.id);
    return true;
}

bool CallJournal::appendWritten(const QStringList &ids)
{
    QMutexLocker locked(&m_lock);
    for (const QString &id : ids)
        m_open.remove(id);
    if (m_open.isEmpty() && m_end >= kRoom * 3 / 4) {
        if (startAfresh())
            return true;
        return fail(QStringLiteral("无法清空：%1").arg(m_file.errorString()));
    }
    QByteArray lines;
    for (const QString &id : ids) {
        if (!lines.isEmpty())
            lines += '\n';
        lines += Record("done").text("id", id).bytes();
    }
    return append(lines, false);
}
