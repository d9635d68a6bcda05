/*
 * Shows one stored customer in an editable window and writes the edits back. The constructor
 * builds the widgets and then loads the customer named by CurrentRecordId; openCurrent() shows the
 * window only if that worked. Loading keeps a snapshot of the fields, which save() passes on
 * together with their present content. Both ways out, saving and ordering a delivery, close the
 * window first and then hand over to another part of the program.
 */
#include "frmCustDetail.h"

#include "CustomerDetail.h"
#include "CustomerList.h"

#include "core/AppState.h"
#include "core/Database.h"
#include "core/Seams.h"
#include "core/WindowOpeners.h"
#include "core/WindowRegistry.h"

#include <QTableView>
#include <QVBoxLayout>

frmCustDetail::frmCustDetail(QWidget *parent)
    : CustomerFormWindow(parent, QStringLiteral("imgTop"), QStringLiteral("imgBottom"))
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
    place(ZHYE, 1080, 360, 615, 285);
    addLabel(QStringLiteral("可用积分"), 240, 600, 735, 255, Frame1);
    place(income, 1080, 600, 615, 285);
    addLabel(QStringLiteral("累计积分"), 240, 840, 735, 255, Frame1);
    place(ZGRS, 1080, 840, 615, 285);
    addLabel(QStringLiteral("累计消费"), 240, 1080, 735, 255, Frame1);
    place(XYD, 1080, 1080, 615, 285);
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
    // Never shown, but it carries the customer's key from load() to fillInteractions() and
    // deliverNow().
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
    // Adds one page holding a single grid and returns the grid, so that each tab's member can be
    // set in one line.
    auto tab = [this](const QString &caption, const QString &gridName) {
        auto *page = new QWidget(SSTab1);
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins(FormSkin::px(60), FormSkin::px(60), FormSkin::px(60), FormSkin::px(60));
        QTableView *grid = CustomerGrid::create(page, gridName);
        layout->addWidget(grid);
        SSTab1->addTab(page, caption);
        return grid;
    };
    DataGrid1 = tab(QStringLiteral("相关交往"), QStringLiteral("DataGrid1"));
    DataGrid3 = tab(QStringLiteral("积分兑换"), QStringLiteral("DataGrid3"));
    DataGrid4 = tab(QStringLiteral("订餐记录"), QStringLiteral("DataGrid4"));
    DataGrid5 = tab(QStringLiteral("订餐明细"), QStringLiteral("DataGrid5"));
    DataGrid6 = tab(QStringLiteral("相关反馈"), QStringLiteral("DataGrid6"));
    DataGrid7 = tab(QStringLiteral("来电记录"), QStringLiteral("DataGrid7"));
    SSTab1->setCurrentIndex(0);

    connect(command1, &QPushButton::clicked, this, [this] { save(); });
    connect(image1, &QPushButton::clicked, this, &frmCustDetail::deliverNow);

    // Has to come last, as it fills the widgets created above. A constructor cannot return a
    // failure, so the caller asks isLoaded() afterwards.
    load();
}

frmCustDetail *frmCustDetail::openCurrent()
{
    WindowRegistry &registry = WindowRegistry::instance();
    // An open window keeps the customer it was loaded with; CurrentRecordId is read only while a
    // new one is being built.
    if (frmCustDetail *open = registry.find<frmCustDetail>()) {
        WindowRegistry::bringToFront(open);
        return open;
    }
    auto *w = new frmCustDetail;
    if (!w->isLoaded()) {
        // No such customer: the window goes again without being shown.
        delete w;
        return nullptr;
    }
    // Registered only once a customer is loaded, so find() above never meets a window that is
    // about to be deleted.
    registry.add(w);
    w->show();
    return w;
}

QString frmCustDetail::getCaption(const QWidget *window)
{
    return window ? window->windowTitle() : QString();
}

void frmCustDetail::load()
{
    // The choices are filled in before fillForm() sets the customer's own values.
    fillLists();
    std::optional<StoredCustomer> found;
    try {
        found = CustomerDetail(Db::main()).load(app().CurrentRecordId);
    } catch (const DbError &) {
        found.reset();
    }
    // A missing row and a database error end alike: m_id stays 0, which isLoaded() reports as not
    // loaded.
    if (!found)
        return;
    m_id = found->id;
    KH_ID->setText(found->key);
    setWindowTitle(found->key);
    fillForm(found->form);
    // Read back from the widgets instead of copied from found->form, so that both sides of the
    // later comparison come from readForm() and a value the widgets show differently does not
    // count as an edit. It must follow fillForm().
    m_shown = readForm();
    fillInteractions();
}

void frmCustDetail::fillInteractions()
{
    // Needs the key already in KH_ID. The heading and width pairs follow the order of the selected
    // columns, so a change to one list has to be made in the other.
    CustomerGrid::bind(DataGrid1,
        QStringLiteral("select id,BeginTime,ActionTitle,ActionType,Action_Connect,Action_Discription"
                       " from KH_ACT where company_key = ? order by id"),
        { KH_ID->text() },
        { { QStringLiteral("id"), 0 }, { QStringLiteral("交往时间"), 1000 }, { QStringLiteral("交往主题"), 2000 },
            { QStringLiteral("交往类型"), 1000 }, { QStringLiteral("联系人"), 1000 },
            { QStringLiteral("细节"), 3000 } });
}

bool frmCustDetail::save()
{
    CustomerDetail::SaveResult result;
    try {
        // Passes the loaded and the present fields; a thrown error is put into the same result, so
        // one prompt below serves every outcome.
        result = CustomerDetail(Db::main()).save(m_id, m_shown, readForm());
    } catch (const DbError &e) {
        result.outcome = CustomerDetail::Outcome::Failed;
        result.error = e.message();
    }
    prompts().ask(result.prompt());
    // The window stays open with what was typed, and m_shown is unchanged, so another attempt
    // compares with the same loaded values.
    if (result.outcome != CustomerDetail::Outcome::Saved)
        return false;
    close();
    CustomerList::refreshMainWindow(CustomerListForm::All);
    return true;
}

void frmCustDetail::deliverNow()
{
    // The key of the customer this window loaded, whichever window is active.
    app().CurrentCustomerKey = KH_ID->text();
    // The key has been copied out of KH_ID by now; nothing after close() uses the window's
    // widgets.
    close();
    WindowOpeners::open(QStringLiteral("SalesAdd"));
}
