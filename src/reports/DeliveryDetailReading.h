#pragma once
// The delivery detail list as it stood at one moment. Its lines are copied, in list order,
// into a private file of the reading's own, inside one read of the shop's file (a file that
// other PCs share is read in short pieces instead, as no read there may hold back their
// saves for long), and the count and the totals are taken from that copy: the count, the totals row and every line
// shown agree, whatever is deleted, changed or saved afterwards on this PC or another. The
// shop's file is read once; no read of it stays open while the list is on screen (an open
// read of a shared file would hold back every other PC's saves). A page is then one read
// by position in the copy, which costs the same wherever it lies.
//
// The copy is kept on disk, not in memory: a year of a large shop is a million lines.

#include "DeliveryDetailQuery.h"
#include "core/JobControl.h"
#include "core/Result.h"

#include <QMutex>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

class DeliveryDetailReading
{
public:
    using Made = Result<std::shared_ptr<DeliveryDetailReading>>;

    // Reads the lines of `filter` from the database file at `shopPath` on the calling
    // thread (a job's). `firstPage` gets the first `firstPageSize` lines of the same
    // reading as soon as they are read, before the rest is copied, on this thread. Gives
    // the reading, or the operator's message. A stop of `job` (its window closes, the
    // program ends) ends the reading where it stands, also a wait for another PC's lock.
    static Made make(const QString &shopPath, const DeliveryDetailFilter &filter, int firstPageSize,
        const std::function<void(const QList<DeliveryDetailLine> &)> &firstPage, JobControl &job);

    // The copies of readings whose program is gone (killed while a list was open): removed
    // at the start, before any reading of this run. Gives how many went.
    static int removeLeftovers();
    // The start of the name of each reading's folder in the temporary folder, before the
    // process id of its program.
    static constexpr const char *kFolderPrefix = "tavdesk-detail-";

    ~DeliveryDetailReading();
    DeliveryDetailReading(const DeliveryDetailReading &) = delete;
    DeliveryDetailReading &operator=(const DeliveryDetailReading &) = delete;

    const DeliveryDetailTotals &totals() const { return m_totals; }
    qint64 count() const { return m_totals.lines; }
    // Lines `first` to `first + n - 1` (from 0) as they were read; the operator's message
    // when the copy cannot be read. Each thread that reads has a connection of its own.
    Result<QList<DeliveryDetailLine>> lines(qint64 first, int n) const;
    // The copy's file, in a folder of the reading's own that goes with it.
    QString file() const { return m_file; }

    // What the operator reads when the list could not be read, or a part of it.
    static QString failedMessage(const QString &reason)
    {
        return QStringLiteral("销售明细没有读出，报表没有生成。\n%1").arg(reason);
    }
    static QString pageFailedMessage(qint64 first, qint64 last, const QString &reason)
    {
        return QStringLiteral("销售明细第 %1 至 %2 行没有读出。请重新生成报表。\n%3").arg(first).arg(last).arg(reason);
    }

private:
    DeliveryDetailReading() = default;
    QString connectionName() const;

    std::unique_ptr<QTemporaryDir> m_folder; // private to the user, removed with the reading
    QString m_file;
    QString m_name; // this reading's connections are named after it
    DeliveryDetailTotals m_totals;
    mutable QMutex m_threadsLock;
    mutable QStringList m_connections; // the readers' connections, closed with the reading
};
