/*
 * Lays out an empty customer form and adds what it holds as a new customer. load prepares the
 * form, at construction and again after saveAndNew. Both saving buttons go through store, which
 * checks, asks if need be, then writes; the key it returns decides what follows. With a key, save
 * closes the window and saveAndNew loads it again; an empty key leaves the window and its input
 * alone.
 */
#include "frmCustAdd.h"

#include "customers/NewCustomerSave.h"

#include "core/AppState.h"
#include "core/Database.h"
#include "core/Rights.h"
#include "core/Seams.h"
#include "core/SharedHelpers.h"
#include "ui/core/ListHelpers.h"
#include "ui/core/OnceAction.h"
#include "ui/core/Twips.h"

using Twips::place;

namespace
{
// The figures' second line, in twips.
constexpr int kFigureLine = 360;
}

frmCustAdd::frmCustAdd(QWidget *parent)
    : CustomerFormWindow(parent)
{
    setObjectName(QStringLiteral("frmCustAdd"));
    setWindowTitle(QStringLiteral("新增客户资料"));
    // The design's height, and a line more for the figures (below).
    setFixedDialog(5580, 4755 + kFigureLine);

    setadd = new QComboBox(this);
    setadd->setObjectName(QStringLiteral("setadd"));
    setadd->setEditable(false);

    addLabel(QStringLiteral("客户名称"), 120, 480);
    place(companyname, 960, 480, 1815, 285);
    addLabel(QStringLiteral("客户分类"), 2880, 480);
    place(CustType, 3720, 480, 1575, 300);
    addLabel(QStringLiteral("送餐地址1"), 120, 840, 855);
    place(company_address, 960, 840, 4335, 285);
    addLabel(QStringLiteral("送餐地址2"), 120, 1200, 855);
    place(company_fax, 960, 1200, 2535, 285);
    place(setadd, 3720, 1200, 1575, 300);
    addLabel(QStringLiteral("电    话"), 120, 1560);
    place(tel, 960, 1560, 4335, 285);
    addLabel(QStringLiteral("手    机"), 120, 1920);
    place(mobil, 960, 1920, 1815, 285);
    addLabel(QStringLiteral("配送员"), 2880, 1920);
    place(Custhy, 3720, 1920, 1575, 300);
    addLabel(QStringLiteral("备    注"), 120, 2400, 855);
    place(descript, 960, 2280, 4335, 375);
    addLabel(QStringLiteral("客户状态"), 120, 2760);
    place(CustZt, 960, 2760, 1455, 300);
    addLabel(QStringLiteral("客户来源"), 2760, 2760);
    place(custLy, 3600, 2760, 1695, 300);
    // Each figure box holds the largest number a box takes, which four in one line of the
    // frame do not leave room for: two lines of two, the window a line taller.
    place(Frame1, 120, 3120, 5295, 615 + kFigureLine);
    addLabel(QStringLiteral("帐户余额"), 100, 290, 735, 255, Frame1);
    place(ZHYE, 840, 240, 495, 285);
    addLabel(QStringLiteral("可用积分"), 2740, 290, 735, 255, Frame1);
    place(income, 3480, 240, 495, 285);
    // The second line adds kFigureLine to both tops: the caption moves from 290 to 650 and the box
    // from 240 to 600.
    addLabel(QStringLiteral("累计积分"), 100, 290 + kFigureLine, 735, 255, Frame1);
    place(ZGRS, 840, 240 + kFigureLine, 495, 285);
    addLabel(QStringLiteral("累计消费"), 2740, 290 + kFigureLine, 735, 255, Frame1);
    place(XYD, 3480, 240 + kFigureLine, 495, 285);
    // Comes after the boxes are placed, since placing them sets the width to 495 again.
    for (NumberEdit *figure : { ZHYE, income, ZGRS, XYD })
        figure->fitLargest();
    place(GK, 240, 3840 + kFigureLine, 735, 255);
    command2 = addButton(QStringLiteral("command2"), QStringLiteral("保存并新建"), 1800, 3840 + kFigureLine, 1200, 330);
    command1 = addButton(QStringLiteral("command1"), QStringLiteral("保存"), 3120, 3840 + kFigureLine, 735, 330);
    command3 = addButton(QStringLiteral("command3"), QStringLiteral("关闭"), 3960, 3840 + kFigureLine, 735, 330);

    OnceAction::connect(command1, [this] { save(); });
    OnceAction::connect(command2, [this] { saveAndNew(); });
    connect(command3, &QPushButton::clicked, this, &QWidget::close);
    // activated comes only from the user's choice, so the resets in load do not touch the address.
    // The entry is appended without a separator, and choosing the same one twice appends it twice.
    connect(setadd, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            company_address->setText(company_address->text() + setadd->itemText(index));
    });

    // Comes last because it fills controls created above, setadd among them.
    load();
}

void frmCustAdd::load()
{
    // Blanks what the previous customer left in the boxes when saveAndNew loads again; it must
    // precede the presets below, or it would wipe them.
    fillForm({});
    CustType->clear();
    Custhy->clear();
    custLy->clear();
    CustZt->clear();
    setadd->clear();
    // The four shared lists and setadd are all read first, and their failures are told together;
    // loading goes on either way.
    TellListFailures({ fillLists(), FillListFromTable(QStringLiteral("chargetype"), setadd) });
    setadd->setCurrentIndex(-1);
    FollowListTable(QStringLiteral("chargetype"), setadd);
    // The number is preset as the name too, so a customer saved without typing a name is stored
    // under the number.
    companyname->setText(app().PhoneID);
    tel->setText(app().PhoneID);
}

bool frmCustAdd::save()
{
    const QString key = store();
    if (key.isEmpty())
        return false;
    close();
    return true;
}

QString frmCustAdd::store()
{
    // Read once, so the check and the save work on the same values even with a question between
    // them.
    const CustomerForm form = readForm();
    const QSqlDatabase db = Db::main();
    if (const QString why = Db::openFailure(db); !why.isEmpty()) {
        prompts().critical(why, windowTitle());
        return {};
    }
    NewCustomerSave saver(db, appClock());
    const Result<NewCustomerSave::Check> check = saver.check(form);
    // An error means the check itself could not be made; input it objects to comes back as a Check
    // value below.
    if (!check) {
        prompts().critical(check.error(), windowTitle());
        return {};
    }
    switch (*check) {
    case NewCustomerSave::Check::AddressMissing:
        prompts().message(NewCustomerSave::addressMissingText());
        return {};
    case NewCustomerSave::Check::FigureRefused:
        // The check result carries no text, so the same form is converted again for its message.
        prompts().message(CustomerFields::columns(form).error());
        return {};
    // A number already on file only raises a question: Ok goes on to the save, any other answer
    // stores nothing.
    case NewCustomerSave::Check::DuplicatePhone: {
        const PromptAnswer answer = prompts().ask({ NewCustomerSave::duplicateQuestion(),
            NewCustomerSave::duplicateTitle(), PromptIcon::None, PromptButtons::OkCancel });
        if (answer != PromptAnswer::Ok)
            return {};
        break;
    }
    case NewCustomerSave::Check::Ok:
        break;
    }
    const auto saved = saver.save(Operator::current(), form);
    // A failed write also gives an empty key, so both callers keep the window open with its input.
    if (!saved) {
        prompts().critical(saved.error(), windowTitle());
        return {};
    }
    return saved->key;
}

void frmCustAdd::saveAndNew()
{
    // A refused save keeps the typed input; a stored one gives a fresh form, loaded anew
    // with the caller's number, as a newly opened window would be.
    const QString key = store();
    if (key.isEmpty())
        return;
    load();
}
