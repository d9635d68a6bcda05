#include "BenchSteps.h"

#include "callerid/CallLog.h"
#include "core/AppState.h"
#include "core/ChangeNotices.h"
#include "core/Database.h"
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
#include <QTreeWidget>
#include <cstdio>
#include <sqlite3.h>

namespace
{

// The floor of one call: the settings row, the customer through the index of phone
// endings, and the call-log row, as the intake runs them. The lists take the new row as
// it was logged, so they add no row work of their own.
void bareCall(Bare &bare, const QString &number, const QString &now)
{
    bare.rows(QStringLiteral("select Workmodel, WorkPath, DelRecDay, RecPath, RecordFlag, OutLine, FlterChar, isPop, "
                             "kh_name, kh_add, kh_tel, des1, des2, Prtfontsize, Serno, Sys_alert, alertpl, StarSMS "
                             "from DriveInfo order by id limit 1"));
    bare.rows(QStringLiteral("select id, company_key, company_name from company where id = (select min(s.id) from "
                             "company_phone_suffix s where s.suffix >= lower(?) and s.suffix < lower(?) || "
                             "char(1114111))"),
        { number, number });
    bare.rows(QStringLiteral("insert into Tv_Cidlist (DateTime, CallerID, UserNO, CidName) values (?, ?, ?, ?)"),
        { now, number, QStringLiteral("客户"), QStringLiteral("system") });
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

long statusKilobytes(const QString &statusText, const char *key)
{
    for (const QString &line : statusText.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String(key)))
            return line.mid(int(qstrlen(key))).trimmed().split(QLatin1Char(' ')).value(0).toLong();
    return -1;
}

}

void addCallCases(const BenchContext &ctx, QVector<BenchCase> &cases)
{
    // The program as it runs after login: the main window (today's calls, labels) and the
    // call-record window it loads hidden, both following the notices.
    auto *main = new frmMain;
    main->setParent(ctx.owner, main->windowFlags());
    QmMain *calls = WindowRegistry::instance().find<QmMain>();
    if (!calls) {
        std::fprintf(stderr, "the call-record window was not loaded\n");
        return;
    }
    calls->setParent(ctx.owner, calls->windowFlags());
    Bare *bare = ctx.bare;
    const int customers = ctx.size.customers;
    // Callers in turn: mobiles, landlines with and without their area code, strangers.
    auto number = [customers] {
        static int n = 0;
        const int i = n++;
        const int c = (i * 7919) % customers;
        switch (i % 4) {
        case 0:
            return customerPhone(c);
        case 1:
            return customerPhone(c).mid(4);
        case 2:
            return QStringLiteral("136%1").arg(i % 100000000, 8, 10, QLatin1Char('0'));
        default:
            return customerMobile(c);
        }
    };
    const QString now = ctx.clock->now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    cases.append({ QStringLiteral("1a incoming call, call window hidden"),
        [calls, number] {
            calls->LogIncomingCall(number());
            QApplication::processEvents();
        },
        [bare, number, now] { bareCall(*bare, number(), now); }, [calls] { calls->hide(); }, 0, 2 });
    cases.append({ QStringLiteral("1b incoming call, today's list shown"),
        [calls, number] {
            calls->LogIncomingCall(number());
            QApplication::processEvents();
        },
        [bare, number, now] { bareCall(*bare, number(), now); },
        [calls] {
            if (!calls->isVisible()) {
                calls->show();
                QApplication::processEvents();
            }
        },
        0, 2 });
    const QDate today = ctx.today;
    cases.append({ QStringLiteral("1c call-record day (\"当天\", 3,000 calls)"),
        [calls] {
            calls->showToday();
            QApplication::processEvents();
        },
        [bare, today] { bareDay(*bare, today); }, {}, 50, 0 });
    cases.append({ QStringLiteral("1d call-record day before (\"上一天\")"),
        [calls] {
            calls->image14->click();
            QApplication::processEvents();
        },
        [bare, today] { bareDay(*bare, today.addDays(-1)); }, [calls] { calls->showToday(); }, 50, 0 });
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
            bare->rows(paging.count().sql, paging.count().values);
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

int reportStartup(const BenchContext &ctx)
{
    // A separate process, so its memory is its own, with a runtime folder of its own, so
    // that no other copy of the program holds its single-instance socket.
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    auto runOnce = [&](const QString &mode, QString *errors) -> QString {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TAVDESK_BENCH"), mode);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        if (env.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty())
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(TAVDESK_EXE), { QStringLiteral("--home"), ctx.home });
        if (!p.waitForFinished(120000))
            p.kill();
        if (errors)
            *errors = QString::fromUtf8(p.readAllStandardError());
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    QVector<double> startMs;
    QString errors;
    const int runs = ctx.smoke ? 1 : 7;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        const QString out = runOnce(QStringLiteral("login-shown"), &errors);
        if (out.contains(QLatin1String("login-shown")))
            startMs.append(t.nsecsElapsed() / 1e6);
    }
    const QString after = runOnce(QStringLiteral("after-login"), &errors);
    const long peak = statusKilobytes(after, "VmHWM:");
    if (startMs.size() != runs || peak < 0) {
        // Not measured: said plainly, and the run fails.
        std::fprintf(stderr, "start-up could not be measured (%lld of %d starts reached the login window; %s)\n%s\n",
            qint64(startMs.size()), runs, peak < 0 ? "no memory figures after login" : "memory read",
            qPrintable(errors.left(2000)));
        return -1;
    }
    std::sort(startMs.begin(), startMs.end());
    const double median = startMs.at(startMs.size() / 2);
    const bool slow = median >= 500, large = peak / 1024.0 >= 200;
    std::printf("%-50s %9.1f ms (median of %d starts)  target < 500 ms  %s\n", "8 start-up to the login window", median,
        runs, slow ? "OVER" : "ok");
    std::printf(
        "%-50s %9.1f MB  target < 200 MB  %s\n", "8 peak memory after login", peak / 1024.0, large ? "OVER" : "ok");
    return int(slow) + int(large);
}
