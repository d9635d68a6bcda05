/*
 * Takes one redemption of a customer's points for a gift and hands it to PointsRedemption. The
 * constructor lays out the boxes, fills in today's date and takes over the customer of a visible
 * customer window. The picker button can replace that customer, writing the name box and the
 * hidden key box together. save() copies the boxes into a RedemptionForm and closes the window
 * only when the outcome says it was saved.
 */
#include "AddChance.h"

#include "core/Database.h"
#include "core/Seams.h"
#include "core/SharedHelpers.h"
#include "followups/PointsRedemption.h"
#include "ui/core/OnceAction.h"

namespace
{
// Names and places a control in one call. Position and size are in design units, which
// FormSkin::px turns into pixels, and the pointer comes back in its own type for direct assignment
// to the member.
template <class W> W *placed(W *w, const char *name, int x, int y, int width, int height)
{
    w->setObjectName(QLatin1String(name));
    w->setGeometry(FormSkin::px(x), FormSkin::px(y), FormSkin::px(width), FormSkin::px(height));
    return w;
}
}

AddChance::AddChance(QWidget *parent)
    : SkinnedWindow(parent)
{
    setObjectName(QStringLiteral("AddChance"));
    setWindowTitle(QStringLiteral("新建兑换记录"));
    setFixedDialog(4830, 3825);
    setWindowFlag(Qt::Tool, true); // not shown in the taskbar
    QFont song(QStringLiteral("宋体"));
    song.setPointSizeF(10.5);

    auto label = [&](const QString &text, int y, int x = 360, int w = 1000) {
        // RecordWindowParts::label adds 3 pixels to y, so the 2 taken off here leave the caption 1
        // pixel below the top of its box.
        QLabel *l = RecordWindowParts::label(text, this, FormSkin::px(x), FormSkin::px(y) - 2, FormSkin::px(w));
        l->setFont(song);
    };
    salesdate = placed(new QLineEdit(this), "salesdate", 1440, 360, 1935, 285);
    label(QStringLiteral("兑换时间"), 360);
    GK = placed(new QCheckBox(QStringLiteral("公开"), this), "GK", 3480, 360, 855, 255);
    GK->setFont(song);
    Chance_No = placed(new QLineEdit(this), "Chance_No", 1440, 720, 855, 285);
    Chance_No->setFont(song);
    label(QStringLiteral("使用积分"), 720);
    // The unit stands just right of the points box, which ends at 1440 + 855 = 2295; 2360 leaves a
    // gap of 65 units.
    label(QStringLiteral("分"), 720, 2360, 300);
    chance_title = placed(new QLineEdit(this), "chance_title", 1440, 1080, 2775, 285);
    chance_title->setFont(song);
    label(QStringLiteral("兑换礼品"), 1080);
    CustName = placed(new CustomerBox(this), "CustName", 1440, 1440, 2295, 285);
    CustName->setToolTip(QStringLiteral("双击客户名称调出客户资料"));
    label(QStringLiteral("客户姓名"), 1440);
    command3 = RecordWindowParts::pickerButton(QStringLiteral("command3"), this);
    command3->setGeometry(FormSkin::px(3840), FormSkin::px(1440), FormSkin::px(360), FormSkin::px(360));
    QtContent = placed(new QLineEdit(this), "QtContent", 1440, 1920, 2895, 855);
    QtContent->setFont(song);
    // The box is taller than its single line of text, which would otherwise sit in the vertical
    // middle.
    QtContent->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label(QStringLiteral("备 注"), 1920);
    KH_ID = new QLineEdit(this);
    KH_ID->setObjectName(QStringLiteral("KH_ID"));
    KH_ID->hide();
    Command1 = RecordWindowParts::pictureButton(QStringLiteral("Command1"), QStringLiteral("保存"), this);
    Command1->setGeometry(FormSkin::px(1920), FormSkin::px(2880), FormSkin::px(735), FormSkin::px(330));
    Command2 = RecordWindowParts::pictureButton(QStringLiteral("Command2"), QStringLiteral("关闭"), this);
    Command2->setGeometry(FormSkin::px(3000), FormSkin::px(2880), FormSkin::px(735), FormSkin::px(330));

    // With no visible customer window both boxes stay empty until the user picks or types a
    // customer.
    RecordWindowParts::takeOpenCustomer(KH_ID, CustName);
    salesdate->setText(FormatShortDate(appClock().today()));

    // The tool tip promises the customer's window, so the double-click opens it.
    connect(
        CustName, &CustomerBox::doubleClicked, this, [this] { OpenCustomerDetail(CustName->text(), KH_ID->text()); });
    connect(command3, &QPushButton::clicked, this, [this] { RecordWindowParts::pickCustomer(this, KH_ID, CustName); });
    OnceAction::connect(Command1, [this] { save(); });
    connect(Command2, &QPushButton::clicked, this, &QWidget::close);
}

void AddChance::save()
{
    RedemptionForm f;
    f.customerKey = KH_ID->text();
    f.customerName = CustName->text();
    // The points go over as the text typed; nothing is converted or checked in this window.
    f.points = Chance_No->text();
    f.gift = chance_title->text();
    f.date = salesdate->text();
    f.remarks = QtContent->text();
    f.isPublic = GK->isChecked();
    const FollowUpOutcome o = PointsRedemption::redeem(Db::main(), Operator::current(), f);
    RecordWindowParts::tell(o);
    // After a refusal the window stays open with its entries, so the user can correct them and
    // save again.
    if (!o.saved)
        return;
    close();
}
