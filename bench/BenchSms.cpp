// The SMS compose window's "全选": every customer's mobile number into the recipient box,
// beside its floor, and the calls ringing while it runs.
#include "BenchSteps.h"

#include "ui/core/WindowOpeners.h"
#include "ui/sms/SMSsend.h"

#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <cstdio>
#include <memory>
#include <sqlite3.h>
#include <string>

namespace
{
SMSsend *smsWindow()
{
    return qobject_cast<SMSsend *>(WindowOpeners::open(QStringLiteral("SMSsend")));
}

// An empty recipient box, "全选" not ticked.
void clearBox(SMSsend *w)
{
    w->Text1->clear();
    w->Check1->setChecked(false);
}

// Ticked as the operator ticks it; done once the numbers are in the box and painted.
void tickAll(SMSsend *w)
{
    w->Check1->click();
    while (w->gathering())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QApplication::processEvents();
}

// The numbers in the box: each is followed by ";".
qint64 numbersIn(const SMSsend *w)
{
    return w->Text1->toPlainText().count(QLatin1Char(';'));
}

// The least work that gives the box's text: the mobile numbers of the operator's customers
// (every customer: the benchmark's operator sees all) newest first, the blank ones left
// out, each followed by ";". The number of them.
qint64 bareNumbers(Bare &bare)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(bare.handle(), "select company_mobil from company order by id desc", -1, &st, nullptr)
        != SQLITE_OK)
        return -1;
    std::string text;
    qint64 n = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const auto *mobile = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
        if (!mobile)
            continue;
        std::string number(mobile);
        const auto first = number.find_first_not_of(' ');
        if (first == std::string::npos)
            continue;
        text.append(number, first, number.find_last_not_of(' ') - first + 1);
        text += ';';
        ++n;
    }
    sqlite3_finalize(st);
    return text.empty() ? 0 : n;
}
}

void addSmsCases(const BenchContext &ctx, QVector<BenchCase> &cases)
{
    SMSsend *w = smsWindow();
    if (!w) {
        std::fprintf(stderr, "the SMS window did not open\n");
        return;
    }
    Bare *bare = ctx.bare;
    auto floorNumbers = std::make_shared<qint64>(0);
    BenchCase k { QStringLiteral("19 SMS select-all (全选), the numbers shown"), [w] { tickAll(w); },
        // The numbers are read on a job's own connection, opened for the reading: the
        // floor opens a fresh one too.
        [bare, floorNumbers] {
            bare->close();
            *floorNumbers = bareNumbers(*bare);
        },
        [w] { clearBox(w); }, 0, 0 };
    k.reportScreen = true;
    k.after = [w, floorNumbers] {
        tickAll(w);
        if (numbersIn(w) != *floorNumbers)
            failRun(QStringLiteral("19: the box holds %1 numbers, its floor %2").arg(numbersIn(w)).arg(*floorNumbers));
        clearBox(w);
    };
    cases.append(k);
}

int reportIntakeDuringSms(const BenchContext &ctx, Cache cache)
{
    SMSsend *w = smsWindow();
    if (!w) {
        std::fprintf(stderr, "19: the SMS window did not open\n");
        return 1;
    }
    clearBox(w);
    const int prompts = promptsShown();
    const int over = reportIntakeDuring(
        ctx, cache, QStringLiteral("19"), QStringLiteral("SMS select-all (全选)"), [w] { w->Check1->click(); },
        [w] { return !w->gathering(); }, 10);
    const bool filled = numbersIn(w) > 0;
    clearBox(w);
    if (!filled || promptsShown() > prompts) {
        std::fprintf(stderr, "19: the select-all %s\n",
            filled ? qPrintable(QStringLiteral("failed: ") + lastPrompt()) : "added no number");
        return over + 1;
    }
    return over;
}
