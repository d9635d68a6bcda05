#include "Harness.h"

#include "core/Database.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>

namespace
{
double once(const BenchCase &c, const std::function<void()> &work)
{
    if (c.before)
        c.before();
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() / 1e6;
}

Timing summary(QVector<double> ms)
{
    if (ms.isEmpty())
        return {};
    std::sort(ms.begin(), ms.end());
    return { ms.at(ms.size() / 2), ms.first(), ms.last() };
}
}

void printHeader()
{
    std::printf("%-50s %9s %9s %9s %9s %6s  %s\n", "path", "median", "min", "max", "floor", "ratio", "target");
}

Verdict runCases(const QVector<BenchCase> &cases, int runs, int warmups)
{
    Verdict v;
    for (const BenchCase &c : cases) {
        for (int i = 0; i < warmups; ++i) {
            once(c, c.system);
            if (c.baseline)
                once(c, c.baseline);
        }
        QVector<double> sys, base;
        for (int i = 0; i < runs; ++i) {
            sys.append(once(c, c.system));
            if (c.baseline)
                base.append(once(c, c.baseline));
        }
        if (c.after)
            c.after();
        const Timing s = summary(sys);
        const Timing b = summary(base);
        const double ratio = b.median > 0 ? s.median / b.median : 0;
        QString target;
        bool over = false;
        if (c.limitMs > 0) {
            target = QStringLiteral("< %1 ms").arg(c.limitMs);
            over = over || s.median >= c.limitMs;
        }
        if (c.limitRatio > 0) {
            target += QStringLiteral("%1<= %2x floor")
                          .arg(target.isEmpty() ? QString() : QStringLiteral(", "))
                          .arg(c.limitRatio);
            over = over || ratio > c.limitRatio;
        }
        if (!target.isEmpty())
            target += over ? QStringLiteral("  OVER") : QStringLiteral("  ok");
        ++v.cases;
        v.over += over ? 1 : 0;
        if (c.baseline)
            std::printf("%-50s %9.2f %9.2f %9.2f %9.2f %6.2f  %s\n", qPrintable(c.name), s.median, s.min, s.max,
                b.median, ratio, qPrintable(target));
        else
            std::printf("%-50s %9.2f %9.2f %9.2f %9s %6s  %s\n", qPrintable(c.name), s.median, s.min, s.max, "-", "-",
                qPrintable(target));
        std::fflush(stdout);
    }
    return v;
}

Bare::Bare(const QString &path)
{
    sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(m_db, 5000);
    exec("pragma synchronous=FULL");
    exec(Db::kPageCachePragma); // the program's own connection settings
}

Bare::~Bare()
{
    sqlite3_close(m_db);
}

void Bare::exec(const char *sql)
{
    sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
}

int Bare::rows(const QString &sql, const QVariantList &binds, int limit)
{
    sqlite3_stmt *s = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &s, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "floor query failed: %s\n  %s\n", sqlite3_errmsg(m_db), text.constData());
        return -1;
    }
    for (int i = 0; i < binds.size(); ++i) {
        const QVariant &v = binds.at(i);
        if (v.isNull()) {
            sqlite3_bind_null(s, i + 1);
        } else if (v.typeId() == QMetaType::Double) {
            sqlite3_bind_double(s, i + 1, v.toDouble());
        } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
            sqlite3_bind_int64(s, i + 1, v.toLongLong());
        } else {
            const QByteArray u = v.toString().toUtf8();
            sqlite3_bind_text(s, i + 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        }
    }
    int n = 0;
    while (n < limit && sqlite3_step(s) == SQLITE_ROW) {
        // Every column is read, as a grid reads its cells.
        for (int c = 0; c < sqlite3_column_count(s); ++c)
            (void)sqlite3_column_text(s, c);
        ++n;
    }
    sqlite3_finalize(s);
    return n;
}
