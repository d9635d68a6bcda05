#include "BenchSteps.h"

#include "callerid/QmMain.h"
#include "core/AppState.h"
#include "core/ChangeNotices.h"
#include "core/Database.h"
#include "core/SharedHelpers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTreeWidget>
#include <cstdio>
#include <sqlite3.h>

namespace
{

// The same row work as the intake with the C API: settings, customer by the phone
// index, the call-log row, then today's calls for the main window's list. A shown day
// list takes the new row as it was logged, so it adds no row work of its own.
void bareCall(sqlite3 *db, const QString &number, const QString &now, const QString &today, bool dayList)
{
    auto run = [&](const char *sql, std::initializer_list<QString> binds) {
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
        int i = 1;
        for (const QString &b : binds) {
            const QByteArray u = b.toUtf8();
            sqlite3_bind_text(s, i++, u.constData(), u.size(), SQLITE_TRANSIENT);
        }
        while (sqlite3_step(s) == SQLITE_ROW) { }
        sqlite3_finalize(s);
    };
    run("select OutLine, isPop, RecordFlag from DriveInfo order by id limit 1", {});
    run("select id, company_key, company_name from company where id in (select rowid from company_phone where "
        "company_phone match ?) and (instr(lower(company_tel), ?) > 0 or instr(lower(company_mobil), ?) > 0) "
        "order by id limit 1",
        { QStringLiteral("\"%1\"").arg(number), number, number });
    run("insert into Tv_Cidlist(DateTime, CallerID, UserNO, CidName) values(?, ?, ?, 'system')",
        { now, number, QStringLiteral("客户") });
    run("select id, DateTime, CallerID from Tv_Cidlist where DateTime >= ? order by DateTime desc, id desc", { today });
    (void)dayList;
}

long peakKilobytes(const QString &statusText)
{
    for (const QString &line : statusText.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("VmHWM:")))
            return line.mid(6).trimmed().split(QLatin1Char(' ')).value(0).toLong();
    return -1;
}

}

void addCallCases(const BenchContext &ctx, QVector<BenchCase> &cases)
{
    // The main window's side of a call: its labels and today's calls, as it does on the notice.
    auto *labels = new QLabel(ctx.owner);
    auto *today = new QTreeWidget(ctx.owner);
    QObject::connect(&notices(), &ChangeNotices::callLogged, labels, [labels, today](const LoggedCall &call) {
        labels->setText(call.number + call.moment.toString(QStringLiteral("HH:mm")) + call.customerName);
        LoadTodayCalls(today);
    });
    // One call-record window as the program has it: hidden for 1a, shown for 1b.
    auto *calls = new QmMain(ctx.owner);
    static sqlite3 *bare = nullptr;
    sqlite3_open_v2(ctx.databasePath.toUtf8().constData(), &bare, SQLITE_OPEN_READWRITE, nullptr);
    static int n = 0;
    const int customers = ctx.size.customers;
    auto number = [customers] { return customerMobile((n++ * 7919) % customers); };
    cases.append({ QStringLiteral("1a incoming call (call window hidden)"),
        [calls, number] { calls->LogIncomingCall(number()); },
        [number] {
            bareCall(bare, number(), QStringLiteral("2026-12-14 12:30:00"), QStringLiteral("2026-12-14"), false);
        },
        [calls] { calls->hide(); } });
    cases.append({ QStringLiteral("1b incoming call (day list shown)"),
        [calls, number] {
            calls->LogIncomingCall(number());
            QApplication::processEvents();
        },
        [number] {
            bareCall(bare, number(), QStringLiteral("2026-12-14 12:30:00"), QStringLiteral("2026-12-14"), true);
        },
        [calls] {
            calls->show();
            QApplication::processEvents();
        } });
}

void addStartupReport(const BenchContext &ctx)
{
    // A separate process, so its memory is its own: to the login window, then logged in.
    auto runOnce = [&](const QString &mode) -> QString {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TAVDESK_BENCH"), mode);
        if (env.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty())
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(TAVDESK_EXE), { QStringLiteral("--home"), ctx.home });
        if (!p.waitForFinished(60000))
            p.kill();
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    QVector<double> startMs;
    for (int i = 0; i < (ctx.smoke ? 1 : 5); ++i) {
        QElapsedTimer t;
        t.start();
        const QString out = runOnce(QStringLiteral("login-shown"));
        if (out.contains(QLatin1String("login-shown")))
            startMs.append(t.nsecsElapsed() / 1e6);
    }
    std::sort(startMs.begin(), startMs.end());
    const QString after = runOnce(QStringLiteral("after-login"));
    const long peak = peakKilobytes(after);
    std::printf("6 start-up to login window shown: median %.1f ms over %lld runs\n",
        startMs.isEmpty() ? -1.0 : startMs.at(startMs.size() / 2), qint64(startMs.size()));
    std::printf("6 peak memory after login: %.1f MB\n", peak < 0 ? -1.0 : peak / 1024.0);
}
