#include "frmCustDetail.h"

#include "customers/CustomerDetail.h"
#include "customers/CustomerTabs.h"

#include "core/AppState.h"
#include "core/ChangeNotices.h"
#include "core/Database.h"
#include "core/Rights.h"
#include "core/Seams.h"
#include "ui/core/ListHelpers.h"
#include "ui/core/OnceAction.h"
#include "ui/core/Twips.h"
#include "ui/core/WindowOpeners.h"
#include "ui/core/WindowRegistry.h"

#include <QMouseEvent>
#include <QVBoxLayout>
#include <algorithm>

using Twips::place;

frmCustDetail::frmCustDetail(QWidget *parent)
    : CustomerFormWindow(parent, QStringLiteral("Image2"), QStringLiteral("Image3"))
{
    setObjectName(QStringLiteral("frmCustDetail"));
    setWindowTitle(QStringLiteral("客户资料"));
    setFixedDialog(7410, 6435);

    addLabel(QStringLiteral("客户名称"), 120, 480);
    place(companyname, 960, 480, 1815, 285);
    addLabel(QStringLiteral("客户分类"), 2880, 480);
    place(CustType, 3720, 480, 1575, 300);
    place(Frame1, 5400, 480, 1935, 1455);
    addLabel(QStringLiteral("帐户余额"), 240, 360, 735, 255, Frame1);
    place(ZHYE, 1020, 360, 615, 285);
    addLabel(QStringLiteral("可用积分"), 240, 600, 735, 255, Frame1);
    place(income, 1020, 600, 615, 285);
    addLabel(QStringLiteral("累计积分"), 240, 840, 735, 255, Frame1);
    place(ZGRS, 1020, 840, 615, 285);
    addLabel(QStringLiteral("累计消费"), 240, 1080, 735, 255, Frame1);
    place(XYD, 1020, 1080, 615, 285);
    // Each figure box holds the largest number a box takes; the frame, at the window's
    // right, and the window grow for them, keeping the frame's margin beside the boxes.
    int boxesEnd = 0;
    for (NumberEdit *figure : { ZHYE, income, ZGRS, XYD }) {
        figure->fitLargest();
        boxesEnd = std::max(boxesEnd, figure->geometry().right() + 1);
    }
    if (const int grow = boxesEnd + FormSkin::px(300) - Frame1->width(); grow > 0) {
        Frame1->resize(Frame1->width() + grow, Frame1->height());
        setFixedSize(width() + grow, height());
        centreOnScreen();
    }
    addLabel(QStringLiteral("送餐地址1"), 120, 840, 855);
    place(company_address, 960, 840, 4335, 285);
    addLabel(QStringLiteral("送餐地址2"), 120, 1200, 855);
    place(company_fax, 960, 1200, 4335, 285);
    addLabel(QStringLiteral("电    话"), 120, 1560);
    place(tel, 960, 1560, 4335, 285);
    addLabel(QStringLiteral("手    机"), 120, 1920);
    place(mobil, 960, 1920, 1815, 285);
    addLabel(QStringLiteral("配送员"), 2880, 1920);
    place(Custhy, 3720, 1920, 1575, 300);
    KH_ID = new QLineEdit(this);
    KH_ID->setObjectName(QStringLiteral("KH_ID"));
    place(KH_ID, 6480, 1920, 735, 285);
    KH_ID->hide();
    place(GK, 5400, 2040, 735, 255);
    addLabel(QStringLiteral("备    注"), 120, 2400, 855);
    place(descript, 960, 2280, 4335, 375);
    command1 = addButton(QStringLiteral("command1"), QStringLiteral("修改"), 5400, 2520, 735, 330);
    image1 = addButton(QStringLiteral("image1"), QStringLiteral("立即配送"), 6120, 2520, 1200, 330);
    addLabel(QStringLiteral("客户状态"), 120, 2760);
    place(CustZt, 960, 2760, 1455, 300);
    addLabel(QStringLiteral("客户来源"), 2760, 2760);
    place(custLy, 3600, 2760, 1695, 300);

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    place(SSTab1, 120, 3120, 7215, 2775);
    auto tab = [this](const QString &caption, const QString &gridName) {
        auto *page = new QWidget(SSTab1);
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins(FormSkin::px(60), FormSkin::px(60), FormSkin::px(60), FormSkin::px(60));
        auto *grid = new ListGrid(page);
        grid->setObjectName(gridName);
        layout->addWidget(grid);
        SSTab1->addTab(page, caption);
        // Empty lists too: a double-click there opens the window that adds a record.
        grid->viewport()->installEventFilter(this);
        if (gridName != QLatin1String("DataGrid7")) {
            grid->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(grid, &QWidget::customContextMenuRequested, this,
                [this, grid](const QPoint &at) { emit customerMenuWanted(grid->viewport()->mapToGlobal(at)); });
        }
        return grid;
    };
    DataGrid1 = tab(QStringLiteral("相关交往"), QStringLiteral("DataGrid1"));
    DataGrid3 = tab(QStringLiteral("积分兑换"), QStringLiteral("DataGrid3"));
    DataGrid4 = tab(QStringLiteral("订餐记录"), QStringLiteral("DataGrid4"));
    DataGrid5 = tab(QStringLiteral("订餐明细"), QStringLiteral("DataGrid5"));
    DataGrid6 = tab(QStringLiteral("相关反馈"), QStringLiteral("DataGrid6"));
    DataGrid7 = tab(QStringLiteral("来电记录"), QStringLiteral("DataGrid7"));
    // A customer with very many calls: the number in the tip once their count has come.
    connect(DataGrid7, &ListGrid::rowTotalChanged, this, [this](int rows, bool counting) {
        if (!counting)
            DataGrid7->setToolTip(CustomerTabs::callCountTooltip(rows));
    });
    for (QWidget *surface : { static_cast<QWidget *>(this), static_cast<QWidget *>(Frame1) }) {
        surface->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(surface, &QWidget::customContextMenuRequested, this,
            [this, surface](const QPoint &at) { emit customerMenuWanted(surface->mapToGlobal(at)); });
    }
    SSTab1->setCurrentIndex(0);
    connect(SSTab1, &QTabWidget::currentChanged, this, &frmCustDetail::fillTab);

    OnceAction::connect(command1, [this] { save(); });
    connect(image1, &QPushButton::clicked, this, &frmCustDetail::deliverNow);

    // Records added, changed or deleted in other windows appear in the tabs at once.
    ChangeNotices &n = notices();
    const auto follow = [this](int tab) { return [this, tab] { readTabAgain(tab); }; };
    const auto orders = [this] {
        readTabAgain(CustomerTabs::Orders);
        readTabAgain(CustomerTabs::OrderLines);
    };
    connect(&n, &ChangeNotices::interactionAdded, this, follow(CustomerTabs::Interactions));
    connect(&n, &ChangeNotices::interactionChanged, this, follow(CustomerTabs::Interactions));
    connect(&n, &ChangeNotices::interactionDeleted, this, follow(CustomerTabs::Interactions));
    // A redemption uses points and an order charges the balance and adds points: the
    // figures follow together with the tab that lists the new row.
    connect(&n, &ChangeNotices::redemptionAdded, this, [this] {
        readTabAgain(CustomerTabs::Redemptions);
        readFiguresAgain();
    });
    connect(&n, &ChangeNotices::redemptionDeleted, this, follow(CustomerTabs::Redemptions));
    connect(&n, &ChangeNotices::orderSaved, this, [this, orders] {
        orders();
        readFiguresAgain();
    });
    connect(&n, &ChangeNotices::orderChanged, this, orders);
    connect(&n, &ChangeNotices::orderDeleted, this, orders);
    connect(&n, &ChangeNotices::serviceAdded, this, follow(CustomerTabs::Feedback));
    connect(&n, &ChangeNotices::serviceChanged, this, follow(CustomerTabs::Feedback));
    connect(&n, &ChangeNotices::serviceDeleted, this, follow(CustomerTabs::Feedback));
    connect(&n, &ChangeNotices::callLogged, this, follow(CustomerTabs::Calls));
    connect(&n, &ChangeNotices::callChanged, this, follow(CustomerTabs::Calls));
    connect(&n, &ChangeNotices::callWritten, this, follow(CustomerTabs::Calls));
    connect(&n, &ChangeNotices::callDeleted, this, follow(CustomerTabs::Calls));

    load();
}

frmCustDetail *frmCustDetail::openCurrent()
{
    WindowRegistry &registry = WindowRegistry::instance();
    if (frmCustDetail *open = registry.find<frmCustDetail>()) {
        WindowRegistry::bringToFront(open);
        return open;
    }
    auto *w = new frmCustDetail;
    if (!w->isLoaded()) {
        // No such customer: the window goes again without being shown. A customer that
        // could not be read is not shown either, but the reason is told.
        const QString why = w->m_readFailure;
        delete w;
        if (!why.isEmpty())
            prompts().critical(why, QStringLiteral("客户资料"));
        return nullptr;
    }
    registry.add(w);
    registry.present(w);
    return w;
}

QString frmCustDetail::getCaption(const QWidget *window)
{
    return window ? window->windowTitle() : QString();
}

void frmCustDetail::load()
{
    const Status lists = fillLists();
    const Result<std::optional<StoredCustomer>> read = CustomerDetail(Db::main()).load(app().CurrentRecordId);
    // A customer that cannot be read is told by the opener; the lists failed with it.
    if (!read)
        m_readFailure = read.error();
    else
        TellListFailures({ lists });
    if (!read || !*read)
        return;
    const std::optional<StoredCustomer> &found = *read;
    m_id = found->id;
    KH_ID->setText(found->key);
    setWindowTitle(found->key);
    fillForm(found->form);
    m_shown = readForm();
    fillInteractions();
}

void frmCustDetail::fillInteractions()
{
    // At load the interactions come in stored order; choosing the tab shows them newest first.
    const ListQuery q = CustomerTabs::interactions(KH_ID->text(), false);
    BindListGrid(DataGrid1, q.sql(), q.values, CustomerTabs::columns(CustomerTabs::Interactions));
}

void frmCustDetail::readTabAgain(int index)
{
    if (!isLoaded())
        return;
    if (m_readTabs.contains(index))
        fillTab(index);
    else if (index == CustomerTabs::Interactions)
        fillInteractions(); // as the load read them, in stored order
}

void frmCustDetail::readFiguresAgain()
{
    if (!isLoaded())
        return;
    const Result<std::optional<StoredCustomer>> read = CustomerDetail(Db::main()).load(m_id);
    if (!read || !*read) {
        // The figures keep what was read before; they are not shown as gone.
        qWarning("customer figures not read again: %s", qPrintable(read ? QStringLiteral("no row") : read.error()));
        return;
    }
    const CustomerForm &stored = (**read).form;
    const auto follow = [](QLineEdit *box, QString &shown, const QString &now) {
        // A figure the operator is changing keeps the typed text, which 修改 stores.
        if (box->text() == shown)
            box->setText(now);
        shown = now;
    };
    follow(ZHYE, m_shown.ZHYE, stored.ZHYE);
    follow(income, m_shown.income, stored.income);
    follow(ZGRS, m_shown.ZGRS, stored.ZGRS);
    follow(XYD, m_shown.XYD, stored.XYD);
}

ListGrid *frmCustDetail::grid(int index) const
{
    switch (index) {
    case CustomerTabs::Interactions:
        return DataGrid1;
    case CustomerTabs::Redemptions:
        return DataGrid3;
    case CustomerTabs::Orders:
        return DataGrid4;
    case CustomerTabs::OrderLines:
        return DataGrid5;
    case CustomerTabs::Feedback:
        return DataGrid6;
    case CustomerTabs::Calls:
        return DataGrid7;
    default:
        return nullptr;
    }
}

void frmCustDetail::fillTab(int index)
{
    ListGrid *target = grid(index);
    if (!target)
        return;
    m_readTabs.insert(index);
    // The numbers as they stand in the boxes now, saved or not.
    const Operator op = Operator::current();
    const ListQuery q = CustomerTabs::query(index, op, { KH_ID->text(), tel->text(), mobil->text() });
    const bool bound = BindListGrid(target, q.sql(), q.values, CustomerTabs::columns(index));
    const int hidden = CustomerTabs::hiddenColumn(op, index);
    if (bound && hidden >= 0)
        target->setColumnHidden(hidden, true);
    if (index == CustomerTabs::Orders || index == CustomerTabs::OrderLines) {
        QString tip = QStringLiteral("消费累计:0");
        if (bound) {
            const Result<QString> total = CustomerTabs::spendingTooltipFor(Db::main(), index, KH_ID->text());
            if (total)
                tip = *total;
            else
                qWarning("spending total not read: %s", qPrintable(total.error())); // the tip stays at 0
        }
        target->setToolTip(tip);
    } else if (index == CustomerTabs::Calls && bound && !target->rowsCounting()) {
        // (A count still running gives the tip when it comes.)
        target->setToolTip(CustomerTabs::callCountTooltip(target->rowTotal()));
    }
}

void frmCustDetail::gridDoubleClicked(int index)
{
    ListGrid *source = grid(index);
    if (!source || index == CustomerTabs::OrderLines)
        return;
    openRow(index, source->currentId());
}

QString frmCustDetail::openRow(int tab, const QVariant &id)
{
    using namespace CustomerTabs;

    const bool empty = id.isNull() || id.toString().isEmpty();
    const auto open = [](const char *name) {
        const QString window = QString::fromLatin1(name);
        WindowOpeners::open(window);
        return window;
    };
    const auto openRecord = [&](const char *name) -> QString {
        app().CurrentRecordId = id.toInt();
        if (app().CurrentRecordId == 0)
            return {};
        return open(name);
    };
    switch (tab) {
    case Interactions:
        return empty ? open("ActionAdd") : openRecord("ActionDetal");
    case Redemptions:
        return empty ? open("AddChance") : QString(); // no window edits a redemption
    case Orders:
        if (empty) {
            // A new order of no particular customer: no key left over from elsewhere.
            app().CurrentCustomerKey.clear();
            return open("SalesAdd");
        }
        return openRecord("SalesDetail");
    case Feedback:
        return empty ? open("ServiceAdd") : openRecord("ServiceDetal");
    case Calls:
        if (empty)
            return {};
        app().CurrentRecordId = id.toInt();
        if (app().CurrentRecordId == 0)
            return {};
        // The row id names the call; a number clicked in another list must not win.
        app().SelectedCallerNumber.clear();
        return open("frmComeing");
    default:
        return {};
    }
}

bool frmCustDetail::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        for (int i = 0; i < SSTab1->count(); ++i) {
            if (grid(i) && grid(i)->viewport() == watched) {
                // The press before it has already made the clicked row current.
                gridDoubleClicked(i);
                break;
            }
        }
    }
    return CustomerFormWindow::eventFilter(watched, event);
}

bool frmCustDetail::save()
{
    const CustomerDetail::SaveResult result
        = CustomerDetail(Db::main()).save(Operator::current(), m_id, m_shown, readForm());
    prompts().ask(result.prompt());
    if (result.outcome != CustomerDetail::Outcome::Saved)
        return false;
    close();
    return true;
}

void frmCustDetail::deliverNow()
{
    // The key of the customer this window loaded, whichever window is active, handed to
    // the order window itself: a key left waiting would go to whichever order opens next.
    const QString key = KH_ID->text();
    close();
    WindowOpeners::openFor(QStringLiteral("SalesAdd"), key);
}
