#include "BenchLoad.h"
#include "BenchSteps.h"
#include "callerid/CallIntake.h"
#include "callerid/CallLog.h"
#include "core/AppState.h"
#include "core/ChangeNotices.h"
#include "core/Database.h"
#include "core/HomeSetup.h"
#include "core/ListPaging.h"
#include "core/Rights.h"
#include "core/Seams.h"
#include "core/SharedHelpers.h"
#include "customers/CustomerList.h"
#include "ui/callerid/CallerIdButton.h"
#include "ui/callerid/QmMain.h"
#include "ui/core/WindowRegistry.h"
#include "ui/mainwindow/frmMain.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeWidget>
#include <algorithm>
#include <array>
#include <cstdio>
#include <deque>
#include <sqlite3.h>

namespace
{
// The floor of one call: the settings row, the customer through the index of phone
// endings, and the call-log row, as the intake runs them. The lists take the new row as
// it was logged, so they add no row work of their own.
void bareCall(Bare &bare, const QString &number, const QString &now)
{
    bare.rows(QString::fromUtf8(FloorSql::kSettings));
    bare.rows(QString::fromUtf8(FloorSql::kCaller), { number, number });
    bare.rows(QString::fromUtf8(FloorSql::kCall), { now, number, QStringLiteral("客户"), QStringLiteral("system") });
}

// The floor of a day's list: the day's calls and the customers of their numbers.
void bareDay(Bare &bare, const QDate &day)
{
    QStringList numbers;
    {
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(bare.handle(),
            "select id, DateTime, CallerID, UserNO, CidName, Contant, WavFile from Tv_Cidlist where DateTime >= ? "
            "and DateTime < ? order by DateTime desc, id desc",
            -1, &s, nullptr);
        const QByteArray from = isoDay(day).toUtf8(), to = isoDay(day.addDays(1)).toUtf8();
        sqlite3_bind_text(s, 1, from.constData(), int(from.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 2, to.constData(), int(to.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(s) == SQLITE_ROW) {
            for (int c = 0; c < 7; ++c)
                (void)sqlite3_column_text(s, c);
            numbers.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 2))).trimmed());
        }
        sqlite3_finalize(s);
    }
    numbers.removeDuplicates();
    QJsonArray wanted;
    for (const QString &n : std::as_const(numbers))
        wanted.append(n);
    bare.rows(QStringLiteral("select j.value, c.id, c.company_key, c.company_name from json_each(?) j left join "
                             "company c on c.id = (select min(s.id) from company_phone_suffix s where s.suffix >= "
                             "lower(j.value) and s.suffix < lower(j.value) || char(1114111))"),
        { QString::fromUtf8(QJsonDocument(wanted).toJson(QJsonDocument::Compact)) });
}

// What the program does beside the login window: where the file stands noted on the
// window's connection (open since the login), then the day's calls and their customers
// read once and kept on a thread with a connection of its own.
void readDayAhead(const QString &path, const QDate &day)
{
    quint64 mark = 0;
    if (const Result<quint64> marked = CallLog::markDayAhead(Db::main(), day))
        mark = marked.value();
    else
        std::fprintf(stderr, "the day was not marked: %s\n", qPrintable(marked.error()));
    QThread *t = QThread::create([path, mark] {
        if (const Status read = CallLog::readDayAhead(Db::connection(path), mark); !read)
            std::fprintf(stderr, "the day was not read ahead: %s\n", qPrintable(read.error()));
        Db::closeAll();
    });
    t->start();
    t->wait();
    delete t;
}

// The callers of the program's calls, in turn.
QString nextCaller(int customers)
{
    static int n = 0;
    return callerNumber(n++, customers);
}

QString nowText(const BenchContext &ctx)
{
    return ctx.clock->now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
}

QmMain *callWindow(const BenchContext &ctx)
{
    // The program as it runs after login: the main window (today's calls, labels) and the
    // call-record window it loads hidden, both following the notices.
    if (QmMain *calls = WindowRegistry::instance().find<QmMain>())
        return calls;
    auto *main = new frmMain;
    main->setParent(ctx.owner, main->windowFlags());
    QmMain *calls = WindowRegistry::instance().find<QmMain>();
    if (calls)
        calls->setParent(ctx.owner, calls->windowFlags());
    else
        std::fprintf(stderr, "the call-record window was not loaded\n");
    return calls;
}

frmMain *mainWindow(const BenchContext &ctx)
{
    callWindow(ctx);
    // The newest: an older one may have lost its call-record window to a path that
    // loads the main window anew.
    const QList<frmMain *> windows = ctx.owner->findChildren<frmMain *>(QString(), Qt::FindDirectChildrenOnly);
    return windows.isEmpty() ? nullptr : windows.last();
}

void takeCall(const BenchContext &ctx)
{
    if (QmMain *calls = callWindow(ctx))
        calls->LogIncomingCall(nextCaller(ctx.size.customers));
}

double callFloorMs(const BenchContext &ctx)
{
    QVector<double> ms;
    for (int i = 0; i < 15; ++i) {
        QElapsedTimer t;
        t.start();
        bareCall(*ctx.bare, nextCaller(ctx.size.customers), nowText(ctx));
        ms.append(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms.at(ms.size() / 2);
}

IntakeDuring runWithCalls(
    const BenchContext &ctx, const std::function<void()> &start, const std::function<bool()> &done, int ringEveryMs)
{
    IntakeDuring out;
    callWindow(ctx);
    PeakMemory memory;
    QElapsedTimer t;
    using Steady = std::chrono::steady_clock;
    const auto msSince = [](Steady::time_point from) {
        return std::chrono::duration<double, std::milli>(Steady::now() - from).count();
    };
    // The calls taken without their row yet, by when they rang, oldest first: they are
    // written in that order.
    std::deque<Steady::time_point> waiting;
    const QMetaObject::Connection written
        = QObject::connect(&notices(), &ChangeNotices::callWritten, &notices(), [&](const LoggedCall &) {
              if (waiting.empty())
                  return;
              out.rowLatenciesMs.append(msSince(waiting.front()));
              waiting.pop_front();
          });
    Ringer *ringing = nullptr;
    // Halfway between two calls, the floor of a call under the same load (on a thread of
    // its own beside the ringer's; read once the ringer has stopped).
    FloorCall floor(ctx.databasePath, nowText(ctx), ctx.size.customers);
    Ringer ringer(
        [&] {
            takeCall(ctx);
            if (qsizetype(CallIntake::instance().waitingCalls()) > qsizetype(waiting.size()))
                waiting.push_back(ringing->servingRung());
            else
                out.rowLatenciesMs.append(msSince(ringing->servingRung()));
        },
        ringEveryMs, [&] { out.floorMs.append(floor.takeMs()); });
    ringing = &ringer;
    t.start();
    start();
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    out.workMs = t.nsecsElapsed() / 1e6;
    ringer.stop();
    out.floorKept = floor.kept();
    ringer.drain();
    // The calls still waiting are written once the work has given the file back.
    QElapsedTimer drained;
    drained.start();
    while (!waiting.empty() && drained.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QObject::disconnect(written);
    out.peakMb = memory.growthMb();
    out.latenciesMs = ringer.latenciesMs();
    return out;
}

int reportIntakeDuring(const BenchContext &ctx, Cache cache, const QString &path, const QString &what,
    const std::function<void()> &start, const std::function<bool()> &done, int ringEveryMs)
{
    const double floorMs = callFloorMs(ctx);
    if (cache == Cache::Cold)
        ctx.makeCold();
    const IntakeDuring during = runWithCalls(ctx, start, done, ringEveryMs);
    const QString suffix = cache == Cache::Cold ? QStringLiteral(" (cold)") : QString();
    std::printf("%-50s %9.2f ms, %d calls rang meanwhile\n",
        qPrintable(QStringLiteral("%1 %2, calls ringing%3").arg(path, what, suffix)), during.workMs,
        int(during.latenciesMs.size()));
    return printIntakeRow(
               QStringLiteral("%1 call intake meanwhile%2").arg(path, suffix), during, floorMs, cache == Cache::Warm)
        ? 1
        : 0;
}

bool printIntakeRow(const QString &name, const IntakeDuring &during, double idleFloorMs, bool withTarget)
{
    QVector<double> ms = during.latenciesMs;
    if (ms.isEmpty()) {
        std::printf("%-50s no call rang while it ran (%.1f ms)\n", qPrintable(name), during.workMs);
        return false;
    }
    std::sort(ms.begin(), ms.end());
    const Timing t { ms.at(ms.size() / 2), ms.first(), ms.last() };
    // Beside the least work of a call in the same minutes and under the same load, where it
    // was measured (the disk's syncs and the processors are shared with the work); the
    // floor measured with nothing else running follows, for comparison.
    QVector<double> floors = during.floorMs;
    std::sort(floors.begin(), floors.end());
    const double floorMs = floors.isEmpty() ? idleFloorMs : floors.at(floors.size() / 2);
    const Timing floor { floorMs, floorMs, floorMs };
    // A median of a few calls says little: work over before ten calls rang (a small shop's
    // analysis) is shown, not judged.
    constexpr int kJudged = 10;
    const bool judged = withTarget && ms.size() >= kJudged;
    const bool over = judged && t.median > 2 * floorMs;
    printRow(name, t, &floor, int(ms.size()), during.peakMb,
        judged ? QStringLiteral("<= 2x floor (from the ring to the call taken)  %1").arg(over ? "OVER" : "ok")
            : withTarget
            ? QStringLiteral("(from the ring to the call taken; fewer than %1 calls: not judged)").arg(kJudged)
            : QStringLiteral("(from the ring to the call taken)"));
    if (!floors.isEmpty()) {
        const Timing idle { idleFloorMs, idleFloorMs, idleFloorMs };
        printRow(QStringLiteral("   its floor meanwhile (between the calls)"),
            { floorMs, floors.first(), floors.last() }, &idle, int(floors.size()), 0,
            QStringLiteral("(beside the floor with nothing else running; %1 found the write lock held)")
                .arg(during.floorKept));
    }
    QVector<double> rows = during.rowLatenciesMs;
    if (!rows.isEmpty()) {
        std::sort(rows.begin(), rows.end());
        printRow(QStringLiteral("   the call's row in the log"),
            { rows.at(rows.size() / 2), rows.first(), rows.last() }, &floor, int(rows.size()), during.peakMb,
            QStringLiteral("(from the ring; a call taken behind a long write is written when it gives way)"));
    }
    return over;
}

void addCallCases(const BenchContext &ctx, QVector<BenchCase> &cases)
{
    callWindow(ctx);
    Bare *bare = ctx.bare;
    const int customers = ctx.size.customers;
    const QString now = nowText(ctx);
    const BenchContext *c = &ctx;
    cases.append({ QStringLiteral("1a incoming call, call window hidden"),
        [c] {
            takeCall(*c);
            QApplication::processEvents();
        },
        [bare, customers, now] { bareCall(*bare, nextCaller(customers), now); }, [c] { callWindow(*c)->hide(); }, 0,
        2 });
    cases.append({ QStringLiteral("1b incoming call, today's list shown"),
        [c] {
            takeCall(*c);
            QApplication::processEvents();
        },
        [bare, customers, now] { bareCall(*bare, nextCaller(customers), now); },
        [c] {
            QmMain *calls = callWindow(*c);
            if (!calls->isVisible()) {
                calls->show();
                QApplication::processEvents();
            }
        },
        0, 2 });
    const QDate today = ctx.today;
    BenchCase day { QStringLiteral("1c call-record day (\"当天\", 3,000 calls)"),
        [c] {
            callWindow(*c)->showToday();
            QApplication::processEvents();
        },
        [bare, today] { bareDay(*bare, today); }, {}, 50, 0 };
    // The first day read after start-up finds the file cold as well, but for what the
    // program read ahead while the login window was up.
    day.coldLimitMs = 50;
    const QString path = ctx.databasePath;
    // How many cold runs' first day was the one read ahead.
    struct Taken {
        int runs = 0, taken = 0, last = 0;
        void settle()
        {
            if (runs > 0 && CallLog::daysGivenAhead() > last)
                ++taken;
        }
    };
    auto taken = std::make_shared<Taken>();
    day.afterCold = [path, today, taken] {
        taken->settle();
        readDayAhead(path, today);
        ++taken->runs;
        taken->last = CallLog::daysGivenAhead();
    };
    day.after = [taken] {
        taken->settle();
        if (taken->runs > 0)
            std::printf("   the day read ahead was taken by %d cold runs of the program\n", taken->taken);
        *taken = {};
    };
    day.coldNote = QStringLiteral("(the program's day read ahead and kept beside the login window; the floor reads "
                                  "cold)");
    cases.append(day);
    cases.append({ QStringLiteral("   its read-ahead beside the login window"),
        [path, today] { readDayAhead(path, today); }, [bare, today] { bareDay(*bare, today); }, {}, 0, 0 });
    cases.append({ QStringLiteral("1d call-record day before (\"上一天\")"),
        [c] {
            callWindow(*c)->image14->click();
            QApplication::processEvents();
        },
        [bare, today] { bareDay(*bare, today.addDays(-1)); }, [c] { callWindow(*c)->showToday(); }, 50, 0 });
}

void addMainWindowCase(const BenchContext &ctx, QVector<BenchCase> &cases)
{
    Bare *bare = ctx.bare;
    const QDate today = ctx.today;
    QWidget *owner = ctx.owner;
    cases.append({ QStringLiteral("7 main window ready after login"),
        [owner] {
            auto *w = new frmMain;
            w->show();
            QApplication::processEvents();
            delete WindowRegistry::instance().find<QmMain>();
            delete w;
            (void)owner;
        },
        [bare, today] {
            const ListQuery q = CustomerList::query(Operator::current(), CustomerListForm::WithoutDineIn);
            const ListPaging paging(q.sql(), q.values);
            const ListPaging::Statement count = leastCount(*bare, paging.count());
            bare->rows(count.sql, count.values);
            for (const ListPaging::Statement &st : paging.pageAfter({}, false))
                bare->rows(st.sql, st.values, 200);
            bare->rows(QStringLiteral("select * from DriveInfo order by id limit 1"));
            bareDay(*bare, today);
            bare->rows(QStringLiteral("select DateTime, CallerID, id from Tv_Cidlist where DateTime >= ? order by "
                                      "DateTime desc, id desc"),
                { isoDay(today) });
        },
        [] {
            // The run before left no window behind.
            delete WindowRegistry::instance().find<QmMain>();
        },
        200, 0 });
}

namespace
{
// A home's files as a start of the program reads them (the program's own binary and
// libraries are left in the OS cache).
QStringList homeFiles(const QString &home)
{
    const QDir dir(home);
    QStringList files;
    for (const QString &db :
        { dir.filePath(QStringLiteral("tavio/tavio.tvd")), dir.filePath(QStringLiteral("tavio/SMS.mdb")) })
        files << db << db + QStringLiteral("-wal") << db + QStringLiteral("-shm");
    return files << dir.filePath(QStringLiteral("MobilDB.mdb")) << dir.filePath(QStringLiteral("tavdesk.ini"));
}

double medianOf(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? -1 : v.at(v.size() / 2);
}
}

int reportStartup(const BenchContext &ctx)
{
    // The program started beside the benchmark must find the benchmark's connections on
    // the shop's file as it would find another copy's: without their locks it takes the
    // file for unused, and deletes its log under them when it ends. (In WAL a connection
    // holds its shared lock from its first read on.)
    const QSqlDatabase db = Db::main();
    (void)Db::scalar(db, QStringLiteral("select count(*) from sqlite_master"));
    const bool wal = Db::scalar(db, QStringLiteral("pragma journal_mode"))
                         .toString()
                         .compare(QLatin1String("wal"), Qt::CaseInsensitive)
        == 0;
    if (wal && !holdsSharedLock(ctx.databasePath)) {
        std::fprintf(stderr, "the benchmark's connections lost their locks on %s\n", qPrintable(ctx.databasePath));
        return -1;
    }
    // A separate process, so its memory is its own, with a runtime folder of its own, so
    // that no other copy of the program holds its single-instance socket.
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QString errors;
    auto runOnce = [&](const QString &home, const QString &mode) -> QString {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TAVDESK_BENCH"), mode);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        if (env.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty())
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(TAVDESK_EXE), { QStringLiteral("--home"), home });
        // After login it waits for the check of the files, which reads them whole.
        if (!p.waitForFinished(900000))
            p.kill();
        errors = QString::fromUtf8(p.readAllStandardError());
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    // An empty home, made as a first start makes it, to start against.
    QTemporaryDir emptyHome;
    const QString folder = app().ProgramFolder;
    const bool made = HomeSetup::ensureHome(emptyHome.path(), { false }).ok();
    app().ProgramFolder = folder;
    if (!made) {
        std::fprintf(stderr, "could not make an empty home\n");
        return -1;
    }
    const QString homes[2] = { emptyHome.path(), ctx.home };
    // Starts to the login window, the two homes in turn (cold: each home's files dropped
    // before its start): the median of each in ms, or -1.
    auto starts = [&](int runs, bool cold) -> std::array<double, 2> {
        std::array<QVector<double>, 2> ms;
        for (int i = 0; i < runs; ++i)
            for (int h = 0; h < 2; ++h) {
                if (cold)
                    dropFromOsCache(homeFiles(homes[h]));
                QElapsedTimer t;
                t.start();
                if (runOnce(homes[h], QStringLiteral("login-shown")).contains(QLatin1String("login-shown")))
                    ms[h].append(t.nsecsElapsed() / 1e6);
            }
        return { ms[0].size() == runs ? medianOf(ms[0]) : -1, ms[1].size() == runs ? medianOf(ms[1]) : -1 };
    };
    // Memory after login once the check of the files has ended, the two homes in turn:
    // the medians of the peak and of the resident size then (MB), and of the check's end
    // after the login (ms); -1 when not read.
    struct Memory {
        double peakMb = -1, residentMb = -1, checkMs = -1;
    };
    auto memory = [&](int runs) -> std::array<Memory, 2> {
        std::array<QVector<double>, 2> peak, resident, check;
        for (int i = 0; i < runs; ++i)
            for (int h = 0; h < 2; ++h) {
                const QString out = runOnce(homes[h], QStringLiteral("after-login"));
                const long hwm = statusKilobytes(out, "VmHWM:"), rss = statusKilobytes(out, "VmRSS:");
                const long ended = statusKilobytes(out, "check-ended-ms:");
                if (hwm < 0 || rss < 0 || ended < 0)
                    continue;
                peak[h].append(hwm / 1024.0);
                resident[h].append(rss / 1024.0);
                check[h].append(double(ended));
            }
        std::array<Memory, 2> m;
        for (int h = 0; h < 2; ++h)
            if (peak[h].size() == runs)
                m[h] = { medianOf(peak[h]), medianOf(resident[h]), medianOf(check[h]) };
        return m;
    };
    const int runs = ctx.smoke ? 1 : 7, coldRuns = ctx.smoke ? 1 : 5, memoryRuns = ctx.smoke ? 1 : 3;
    // Untimed first starts: the program's own files into the OS cache, and each home's
    // number-to-place file made as a first start makes it.
    (void)starts(1, false);
    const std::array<double, 2> warm = starts(runs, false);
    const std::array<double, 2> cold = starts(coldRuns, true);
    const std::array<Memory, 2> after = memory(memoryRuns);
    if (warm[0] < 0 || warm[1] < 0 || cold[0] < 0 || cold[1] < 0 || after[0].peakMb < 0 || after[1].peakMb < 0) {
        // Not measured: said plainly, and the run fails.
        std::fprintf(stderr, "start-up could not be measured (%s)\n%s\n",
            after[0].peakMb < 0 || after[1].peakMb < 0 ? "no memory figures after login"
                                                       : "a start did not reach the login window",
            qPrintable(errors.left(2000)));
        return -1;
    }
    // The memory after login must not grow with the shop: its peak at most a quarter over
    // an empty home's.
    const bool slow = warm[1] > 1.3 * warm[0], slowCold = cold[1] >= 2000,
               large = after[1].peakMb > 1.25 * after[0].peakMb;
    const Timing emptyWarm { warm[0], warm[0], warm[0] }, emptyCold { cold[0], cold[0], cold[0] };
    printRow(QStringLiteral("8 start-up to the login window"), { warm[1], warm[1], warm[1] }, &emptyWarm, runs, 0,
        QStringLiteral("<= 1.3x an empty home's (the floor column)  %1").arg(slow ? "OVER" : "ok"));
    printRow(QStringLiteral("8 start-up to the login window (cold)"), { cold[1], cold[1], cold[1] }, &emptyCold,
        coldRuns, 0,
        QStringLiteral("< 2000 ms  %1  (the floor column: an empty home's, its files dropped too)")
            .arg(slowCold ? "OVER" : "ok"));
    std::printf("%-50s %9.1f MB  (an empty home's %.1f MB: %.2fx), resident then %.1f MB (%.1f MB); the check ended "
                "%.0f ms after the login (%.0f ms)  target <= 1.25x an empty home's peak  %s\n",
        "8 peak memory after login, the check done", after[1].peakMb, after[0].peakMb,
        after[1].peakMb / after[0].peakMb, after[1].residentMb, after[0].residentMb, after[1].checkMs, after[0].checkMs,
        large ? "OVER" : "ok");
    std::fflush(stdout);
    return int(slow) + int(slowCold) + int(large);
}
