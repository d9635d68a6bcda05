/*
 * Builds the window that chooses this PC's work mode and links its controls to the local settings
 * row. The constructor creates and connects the controls, then calls load() to set them from the
 * stored mode. A click on a mode goes through one shared handler, which keeps a single button on
 * and lets optionClicked() enable or disable the share box and the test button. Testing looks at
 * the share as typed and stores nothing; saving turns the buttons into a mode text through
 * chosenMode() and announces the change once it has succeeded.
 */
#include "frmNetSet.h"

#include "WorkModeSetting.h"
#include "core/AppPaths.h"
#include "core/ChangeNotices.h"
#include "core/Database.h"
#include "core/Seams.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

using FormSkin::px;

namespace
{
const char *const kHelp = "联网操作说明\n"
                          "1、一个网络中只能设置一台服务器，否则数据的存放和共享会发生混乱。\n"
                          "2、在服务器电脑上，把安装目录下的 tavio 文件夹完全共享，共享名为 tavio$（末尾的 $ "
                          "使共享不出现在其他用户的网上邻居中，但工作站的程序仍可访问），并允许网络用户更改该文件夹；"
                          "同时关闭防火墙。\n"
                          "3、其它电脑安装同一程序，设置为工作站，共享目录写成两个反斜杠、服务器的计算机名或IP地址、"
                          "一个反斜杠和 tavio$；先做连接测试，测试成功后保存，下次启动并登录后生效。\n"
                          "4、设置完成后不要再更改服务器的网络设置（计算机名、协议等），否则工作站无法登录。\n"
                          "5、更换服务器后，每台工作站都要重新设置。\n"
                          "6、联网使用要求每台工作站都能在网上邻居中看到服务器电脑。";
}

frmNetSet::frmNetSet(QWidget *parent)
    : SkinnedWindow(parent)
{
    setObjectName(QStringLiteral("frmNetSet"));
    // The window deletes itself when closed, so it must be created with new, and a plain pointer
    // kept to it dangles afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("工作模式设置"));
    setFixedDialog(10290, 5325);
    const QString skin = QStringLiteral("background-color: #EFF7FF;");

    Frame1 = new QGroupBox(QStringLiteral("本机工作模式"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setStyleSheet(QStringLiteral("QGroupBox, QRadioButton { %1 }").arg(skin));
    Frame1->setGeometry(px(240), px(960), px(4440), px(900));
    // The buttons are children of Frame1, so their positions count from the frame's corner, not
    // the window's.
    Option1 = new QRadioButton(QStringLiteral("工作站"), Frame1);
    Option1->setObjectName(QStringLiteral("Option1"));
    Option1->setGeometry(px(240), px(360), px(1200), px(360));
    Option2 = new QRadioButton(QStringLiteral("服务器"), Frame1);
    Option2->setObjectName(QStringLiteral("Option2"));
    Option2->setGeometry(px(1680), px(360), px(1200), px(360));
    Option3 = new QRadioButton(QStringLiteral("本机运行"), Frame1);
    Option3->setObjectName(QStringLiteral("Option3"));
    Option3->setGeometry(px(3000), px(360), px(1320), px(360));
    // One handler for all three; the group lets the load leave none chosen.
    auto *group = new QButtonGroup(this);
    // With exclusivity off, Qt no longer clears the other buttons; the click handler below has to
    // do it.
    group->setExclusive(false);
    for (QRadioButton *o : { Option1, Option2, Option3 }) {
        group->addButton(o);
        // clicked comes from the user's click and not from setChecked(), so neither load() nor the
        // handler's own changes run this again.
        connect(o, &QRadioButton::clicked, this, [this, o] {
            // In a group that is not exclusive, clicking a button that is already on turns it off;
            // this puts it back on.
            o->setChecked(true);
            for (QRadioButton *other : { Option1, Option2, Option3 })
                if (other != o)
                    other->setChecked(false);
            // Runs after the others are cleared: going from Option1 to Option2, it would otherwise
            // still find Option1 on and leave the share box enabled.
            optionClicked();
        });
    }

    Frame2 = new QGroupBox(QStringLiteral("请输入服务器的计算机名称和共享目录名称"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setStyleSheet(QStringLiteral("QGroupBox, QLabel { %1 }").arg(skin));
    Frame2->setGeometry(px(240), px(2040), px(4440), px(1800));
    // The design text stays in the box unless load() finds mode "1" and puts the stored share
    // there.
    Text1 = new QLineEdit(designShare(), Frame2);
    Text1->setObjectName(QStringLiteral("Text1"));
    QFont f = Text1->font();
    f.setPointSize(12);
    Text1->setFont(f);
    Text1->setGeometry(px(240), px(360), px(3960), px(420));
    Label1 = new QLabel(
        QStringLiteral("如服务器名称为server，其数据目录tavio共享为tavio$，则输入：\\\\server\\tavio$"), Frame2);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setGeometry(px(240), px(900), px(3960), px(780));

    Text2 = new QPlainTextEdit(QString::fromUtf8(kHelp), this);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setReadOnly(true);
    Text2->setGeometry(px(4920), px(960), px(5130), px(2880));

    command1 = new QPushButton(QStringLiteral("连接测试"), this);
    command1->setObjectName(QStringLiteral("command1"));
    command1->setGeometry(px(1200), px(4020), px(1200), px(400));
    command2 = new QPushButton(QStringLiteral("保存"), this);
    command2->setObjectName(QStringLiteral("command2"));
    command2->setGeometry(px(2640), px(4020), px(1200), px(400));
    connect(command1, &QPushButton::clicked, this, &frmNetSet::testConnection);
    connect(command2, &QPushButton::clicked, this, &frmNetSet::save);

    // Must come last, since load() sets the option buttons, Text1 and command1.
    load();
}

namespace
{
// Always the PC's own file: on a workstation this window still edits the local row.
// Invalid when it cannot be opened (nothing is read from or written to it then).
QSqlDatabase localFile()
{
    try {
        return Db::open(AppPaths::localMainDatabase());
    } catch (const DbError &) {
        return {};
    }
}
}

void frmNetSet::load()
{
    const WorkModeSetting::Stored stored = WorkModeSetting::load(localFile());
    // An unreadable local file shows standalone.
    const QString mode = stored.read ? stored.workModel : QStringLiteral("3");
    if (mode == QLatin1String("1")) {
        Option1->setChecked(true);
        Text1->setText(stored.workPath);
    } else if (mode == QLatin1String("2")) {
        Option2->setChecked(true);
    } else if (mode == QLatin1String("3")) {
        Option3->setChecked(true);
    }
    // With no option on, the share box and the test stay enabled here, because only modes "2" and
    // "3" disable them; optionClicked() instead asks for Option1.
    const bool share = !(Option2->isChecked() || Option3->isChecked());
    Text1->setEnabled(share);
    command1->setEnabled(share);
}

void frmNetSet::optionClicked()
{
    // The share box keeps its text while it is disabled.
    const bool share = Option1->isChecked();
    Text1->setEnabled(share);
    command1->setEnabled(share);
}

QString frmNetSet::chosenMode() const
{
    // The click handler leaves at most one button on, so the order of these tests does not matter.
    if (Option1->isChecked())
        return QStringLiteral("1");
    if (Option2->isChecked())
        return QStringLiteral("2");
    if (Option3->isChecked())
        return QStringLiteral("3");
    // No button is on, as after a load that found some other mode text; WorkModeSetting::save()
    // stores nothing for an empty mode.
    return {};
}

void frmNetSet::testConnection()
{
    if (WorkModeSetting::test(Text1->text()))
        prompts().information(QStringLiteral("测试成功"), WorkModeSetting::title());
    else
        prompts().critical(QStringLiteral("测试失败"), WorkModeSetting::title());
}

void frmNetSet::save()
{
    const Status saved = WorkModeSetting::save(localFile(), chosenMode(), Text1->text());
    if (!saved) {
        // The failure carries only its text, so the empty share is recognised by comparing
        // messages; it gets the plain box, every other failure the critical one.
        if (saved.error() == WorkModeSetting::emptyShareMessage())
            prompts().message(saved.error());
        else
            prompts().critical(saved.error());
        // Leaves before the notice, so listeners are not told of a change that failed, and the
        // typed text stays in the window for another try.
        return;
    }
    emit notices().settingsChanged(SettingsPart::WorkMode);
    prompts().message(WorkModeSetting::savedMessage());
}
