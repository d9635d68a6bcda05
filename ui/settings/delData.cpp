#include "delData.h"

#include "core/Database.h"
#include "core/JobRunner.h"
#include "core/Rights.h"
#include "core/Seams.h"
#include "orders/OrderPurge.h"
#include "ui/core/JobProgressBox.h"

#include <QPushButton>

using FormSkin::px;

delData::delData(QWidget *parent)
    : SkinnedWindow(parent)
{
    setObjectName(QStringLiteral("delData"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("数据维护"));
    setFixedDialog(4680, 2730);
    m_runner = new JobRunner(this);

    const QFont song = FormSkin::songTi();

    auto *l1 = new QLabel(QStringLiteral("清除："), this);
    l1->setStyleSheet(QStringLiteral("background: transparent;"));
    l1->setGeometry(px(480), px(660), px(720), px(300));
    // Read as typed: a text that names no day is refused with its message.
    Text1 = new DateBox(DateBox::Holds::AnyText, this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setFont(song);
    Text1->setGeometry(px(1200), px(600), px(1455), px(375));
    auto *l2 = new QLabel(QStringLiteral("之前的订餐数据"), this);
    l2->setFont(song);
    l2->setStyleSheet(QStringLiteral("background: transparent;"));
    l2->setGeometry(px(2760), px(660), px(1800), px(300));
    // The day shows whole in the box's larger font beside its calendar button: the box
    // grows, and the caption after it and the window with it.
    if (const int grown = FormSkin::fitBox(Text1, FormSkin::Usual::Date); grown > 0) {
        l2->move(l2->x() + grown, l2->y());
        setFixedSize(width() + grown, height());
        centreOnScreen();
    }

    Command1 = new QPushButton(QStringLiteral("确认清除"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(px(960), px(1560), px(1455), px(375));
    Command2 = new QPushButton(QStringLiteral("取消"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setGeometry(px(2520), px(1560), px(735), px(375));
    connect(Command1, &QPushButton::clicked, this, &delData::purge);
    connect(Command2, &QPushButton::clicked, this, &QWidget::close);

    Text1->setText(OrderPurge::dayText(OrderPurge::defaultDay(appClock().today())));
}

void delData::purge()
{
    if (m_runner->busy())
        return;
    // Refused before asking; the purge checks the right again itself.
    if (!HasRight(QStringLiteral("per"))) {
        prompts().critical(OrderPurge::noRightMessage(), OrderPurge::title());
        return;
    }
    // The day is read before asking, so a box that holds no date deletes nothing.
    const auto day = OrderPurge::parseDay(Text1->text());
    if (!day) {
        prompts().critical(OrderPurge::badDateMessage(), OrderPurge::title());
        return;
    }
    if (prompts().ask({ OrderPurge::questionMessage(), QString(), PromptIcon::None, PromptButtons::OkCancel })
        != PromptAnswer::Ok)
        return;
    // The file in use must open here: the purge itself opens it again on its own thread.
    if (!Db::main().isOpen()) {
        prompts().critical(OrderPurge::failedMessage(), OrderPurge::title());
        return;
    }
    // The purge runs beside this window with its own connection, resting between its
    // batches; this window only shows its progress, so the telephone and the other windows
    // go on meanwhile. A stop takes effect between two batches and keeps what is deleted,
    // whole orders only.
    const Operator op = Operator::current();
    const QDate chosen = *day;
    OrderPurge::Steps steps;
    steps.restBetween = true;
    const bool started = m_runner->run<OrderPurge::Ended>(
        Db::mainPath(),
        [op, chosen, steps](
            const QSqlDatabase &db, JobControl &job) { return OrderPurge::runJob(db, op, chosen, job, steps); },
        [this](JobEnd<OrderPurge::Ended> end) {
            // The progress box has closed itself, so the message stands alone.
            Command1->setEnabled(true);
            if (!end.result) {
                if (!end.cancelled)
                    prompts().critical(end.result.error(), OrderPurge::title());
            } else if (end.cancelled)
                prompts().message(OrderPurge::partlyDoneMessage(end.result->outcome.orders));
            else
                prompts().message(OrderPurge::doneMessage());
        });
    if (!started)
        return; // a purge already runs: its box is up
    Command1->setEnabled(false);
    auto *progress = new JobProgressBox(m_runner, OrderPurge::progressText(), OrderPurge::cancelText(), this);
    progress->setWindowTitle(OrderPurge::title());
}

bool delData::purging() const
{
    return m_runner->busy();
}
