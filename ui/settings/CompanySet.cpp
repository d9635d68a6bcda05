/*
 * Builds the ticket settings dialog, fills it from the stored settings row and writes the boxes
 * back when 保存 is pressed. The constructor creates every control and only then calls load(), which
 * writes into those boxes and keeps what the read returned in m_row. save() passes that same m_row
 * back along with the box texts, so a load has to come before any save. Both go through
 * Db::main().
 */
#include "CompanySet.h"

#include "core/Database.h"
#include "core/Seams.h"
#include "core/SettingsRow.h"
#include "settings/TicketPrintSettings.h"
#include "ui/core/OnceAction.h"
#include "ui/core/UnreadRow.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

using FormSkin::px;

CompanySet::CompanySet(QWidget *parent)
    : SkinnedWindow(parent)
{
    setObjectName(QStringLiteral("CompanySet"));
    // Qt deletes the window once it has closed, so no pointer to it or to its boxes may be kept
    // past close().
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("套打格式设置"));
    setFixedDialog(5955, 4965);
    setFont(FormSkin::songTi());

    // Positions are the window's; the frame's children are placed relative to it.
    const int fx = 600, fy = 360;
    Frame1 = new QGroupBox(QStringLiteral("使用者信息"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setStyleSheet(QStringLiteral("QGroupBox { background-color: #EFF7FF; }"));
    Frame1->setGeometry(px(fx), px(fy), px(4815), px(3855));

    // Takes window twips and subtracts the frame's origin; the extra 40 lowers the caption towards
    // the middle of its taller box. A label at 720, 720 lands at 120, 400 in the frame, while its
    // box at 1920, 720 lands at 1320, 360.
    auto label = [&](const QString &text, int x, int y) {
        auto *l = new QLabel(text, Frame1);
        l->setGeometry(px(x - fx), px(y - fy + 40), px(1200), px(300));
    };
    auto box = [&](const QString &name, int x, int y, int w) {
        auto *b = new QLineEdit(Frame1);
        b->setObjectName(name);
        b->setGeometry(px(x - fx), px(y - fy), px(w), px(375));
        return b;
    };
    label(QStringLiteral("使用者名称："), 720, 720);
    kh_name = box(QStringLiteral("kh_name"), 1920, 720, 2655);
    label(QStringLiteral("使用者地址："), 720, 1200);
    KH_add = box(QStringLiteral("KH_add"), 1920, 1200, 2655);
    label(QStringLiteral("使用者电话："), 720, 1680);
    kh_tel = box(QStringLiteral("kh_tel"), 1920, 1680, 2655);
    label(QStringLiteral("其它说明1："), 720, 2160);
    des1 = box(QStringLiteral("des1"), 1920, 2160, 2655);
    label(QStringLiteral("其它说明2："), 720, 2640);
    des2 = box(QStringLiteral("des2"), 1920, 2640, 2655);
    label(QStringLiteral("打印字号："), 720, 3120);
    Prtfontsize = box(QStringLiteral("Prtfontsize"), 1920, 3120, 615);
    Prtfontsize->setAlignment(Qt::AlignCenter);
    label(QStringLiteral("打印"), 3120, 3120);
    Serno = box(QStringLiteral("Serno"), 3600, 3120, 495);
    Serno->setAlignment(Qt::AlignCenter);
    label(QStringLiteral("联"), 4200, 3120);

    command2 = new QPushButton(QStringLiteral("保存"), Frame1);
    command2->setObjectName(QStringLiteral("command2"));
    command2->setGeometry(px(1920 - fx), px(3720 - fy), px(735), px(330));
    command1 = new QPushButton(QStringLiteral("关闭"), Frame1);
    command1->setObjectName(QStringLiteral("command1"));
    command1->setGeometry(px(3240 - fx), px(3720 - fy), px(735), px(330));
    OnceAction::connect(command2, [this] { save(); });
    connect(command1, &QPushButton::clicked, this, &QWidget::close);

    load();
}

void CompanySet::load()
{
    const Result<std::optional<TicketPrintSettings::Values>> read = TicketPrintSettings::load(Db::main());
    m_row = OpenedRow::after(0, read);
    // Unreadable: the boxes keep their design texts, which are never saved over the row.
    offerNoSaveOverUnreadRow(m_row, windowTitle(), { command2 });
    // Two cases stop here: the read failed, or it succeeded and found no row. The failure is
    // tested first, because only a successful result holds an optional to look into.
    if (!read || !*read)
        return;
    const std::optional<TicketPrintSettings::Values> &stored = *read;
    kh_name->setText(stored->shopName);
    KH_add->setText(stored->shopAddress);
    kh_tel->setText(stored->shopTel);
    des1->setText(stored->footer1);
    des2->setText(stored->footer2);
    Prtfontsize->setText(stored->fontSize);
    Serno->setText(stored->copies);
}

void CompanySet::save()
{
    // The braces fill the values by position, and all seven are text, so two swapped boxes would
    // still compile and store each other's content. Font size and copies go as typed; nothing here
    // checks that they are numbers.
    const Status saved = TicketPrintSettings::save(Db::main(), m_row,
        { kh_name->text(), KH_add->text(), kh_tel->text(), des1->text(), des2->text(), Prtfontsize->text(),
            Serno->text() });
    if (!saved) {
        // Not reported as done when the row kept its old values; the window stays open.
        prompts().critical(saved.error());
        return;
    }
    prompts().message(TicketPrintSettings::savedMessage());
    close();
}
