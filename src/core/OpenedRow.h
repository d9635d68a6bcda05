#pragma once
// The stored row an edit window opened, as its save sees it. Only a row that was read
// may be written back: after a failed read the window's boxes are empty, not the row's
// values, and a save would write them over the row.

#include "Result.h"

#include <QString>

class OpenedRow
{
public:
    // Nothing read yet: refused like a failed read.
    OpenedRow() = default;

    // The row `id` after its read; a read that found no row still counts as read (the
    // save then finds nothing to write).
    template <class T> static OpenedRow after(qint64 id, const Result<T> &read)
    {
        OpenedRow row;
        if (read) {
            row.m_id = id;
            row.m_read = true;
        } else {
            row.m_readFailure = read.error();
        }
        return row;
    }

    qint64 id() const { return m_id; }
    bool wasRead() const { return m_read; }
    // Why the row was not read, and so why no save is made over it.
    QString refusal() const
    {
        const QString text = QStringLiteral("这条记录没有读出，不能保存。请关闭窗口，稍后重新打开。");
        return m_readFailure.isEmpty() ? text : text + QLatin1Char('\n') + m_readFailure;
    }

private:
    qint64 m_id = 0;
    bool m_read = false;
    QString m_readFailure;
};
