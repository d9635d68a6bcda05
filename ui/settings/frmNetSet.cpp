/*
 * Edits this PC's work mode, stored as "1" for workstation, "2" for server and "3" for standalone,
 * together with the shared folder a workstation uses. The constructor builds the controls and ends
 * with load(), which picks the option, enables the share controls to match and keeps the read row
 * in m_row. A click on an option goes through optionClicked(), which sets the same three controls
 * again. save() turns the chosen option back into its digit and writes it with the share text,
 * against the row that load() saw.
 */
#include "frmNetSet.h"

#include "core/AppPaths.h"
#include "core/Database.h"
#include "core/Seams.h"
#include "settings/WorkModeSetting.h"
#include "ui/core/OnceAction.h"
#include "ui/core/UnreadRow.h"

#include <QButtonGroup>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

using FormSkin::px;

namespace
{
// Adjacent literals join into one string, so only the written \n breaks a line; the other source
// breaks just continue a paragraph. The bytes are read as UTF-8 when the text box is filled.
const char *const kHelp = "联网操作说明\n"
                          "1、一个网络中只能设置一台服务器，否则数据的存放和共享会发生混乱。\n"
                          "2、在服务器电脑上，把安装目录下的 tavio 文件夹共享出来（例如用 Samba 或 NFS），"
                          "并允许工作站的用户读写该文件夹；服务器的防火墙要放行这项共享。\n"
                          "3、在每台工作站上把服务器的共享挂载为本机的一个文件夹，例如 /mnt/tavio"
                          "（可写入 /etc/fstab，开机自动挂载）。\n"
                          "4、工作站安装同一程序，设置为工作站，在共享目录中输入或用“浏览”选择挂载的文件夹；"
                          "先做连接测试，测试成功后保存，下次启动并登录后生效。\n"
                          "5、更换服务器或更改其共享后，每台工作站都要重新挂载并重新设置。\n"
                          "6、启动时若共享目录无法访问，程序会提示，可选择本次以本机运行方式启动。";
}

frmNetSet::frmNetSet(QWidget *parent)
    : SkinnedWindow(parent)
{
    setObjectName(QStringLiteral("frmNetSet"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("工作模式设置"));
    setFixedDialog(10290, 5325);
    const QString skin = QStringLiteral("background-color: #EFF7FF;");

    Frame1 = new QGroupBox(QStringLiteral("本机工作模式"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setStyleSheet(QStringLiteral("QGroupBox, QRadioButton { %1 }").arg(skin));
    Frame1->setGeometry(px(240), px(960), px(4440), px(900));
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
    // Radio buttons in one parent normally exclude each other, and Qt then does not let the last
    // checked one be cleared. With this off, the click handler below has to keep the choice
    // single.
    group->setExclusive(false);
    for (QRadioButton *o : { Option1, Option2, Option3 }) {
        group->addButton(o);
        // In a group that is not exclusive, clicking a checked button unchecks it, so the clicked
        // one is checked again first. Clicking 工作站 twice therefore leaves it chosen. setChecked()
        // does not emit clicked, so clearing the others does not run this handler again.
        connect(o, &QRadioButton::clicked, this, [this, o] {
            o->setChecked(true);
            for (QRadioButton *other : { Option1, Option2, Option3 })
                if (other != o)
                    other->setChecked(false);
            optionClicked();
        });
    }

    Frame2 = new QGroupBox(QStringLiteral("请输入服务器的计算机名称和共享目录名称"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setStyleSheet(QStringLiteral("QGroupBox, QLabel { %1 }").arg(skin));
    Frame2->setGeometry(px(240), px(2040), px(4440), px(1800));
    // The design text stays in the box unless load() finds mode "1", the only mode whose stored
    // path is shown.
    Text1 = new QLineEdit(designShare(), Frame2);
    Text1->setObjectName(QStringLiteral("Text1"));
    QFont f = Text1->font();
    f.setPointSize(12);
    Text1->setFont(f);
    // The box leaves room for the 浏览 button that picks the mounted folder.
    Text1->setGeometry(px(240), px(360), px(3060), px(420));
    cmdBrowse = new QPushButton(QStringLiteral("浏览"), Frame2);
    cmdBrowse->setObjectName(QStringLiteral("cmdBrowse"));
    cmdBrowse->setGeometry(px(3420), px(360), px(780), px(420));
    Label1 = new QLabel(
        QStringLiteral("如服务器的数据目录 tavio 已挂载到本机的 /mnt/tavio 文件夹，则输入：/mnt/tavio"), Frame2);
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
    // Testing and browsing use plain click connections; saving goes through OnceAction, as in the
    // other settings windows with a save button.
    OnceAction::connect(command2, [this] { save(); });
    connect(cmdBrowse, &QPushButton::clicked, this, &frmNetSet::browse);

    load();
}

namespace
{
// Always the PC's own file: on a workstation this window still edits the local row.
// Closed when it cannot be opened (nothing is read from or written to it then).
QSqlDatabase localFile()
{
    return Db::connection(AppPaths::localMainDatabase());
}
}

void frmNetSet::load()
{
    const Result<std::optional<WorkModeSetting::Stored>> read = WorkModeSetting::load(localFile());
    // Keeps the outcome of the read itself, before the standalone default below replaces a missing
    // or failed one, so save() still knows what was really found.
    m_row = OpenedRow::after(0, read);
    // A file without its row, or one that cannot be read, shows standalone; the mode shown
    // then is no stored one, and is not saved over a row that was not read.
    const WorkModeSetting::Stored stored
        = read && *read ? **read : WorkModeSetting::Stored { QStringLiteral("3"), QString() };
    // A stored mode other than these three checks no option, and chosenMode() then returns an
    // empty string until the user clicks one.
    const QString mode = stored.workModel;
    if (mode == QLatin1String("1")) {
        Option1->setChecked(true);
        Text1->setText(stored.workPath);
    } else if (mode == QLatin1String("2")) {
        Option2->setChecked(true);
    } else if (mode == QLatin1String("3")) {
        Option3->setChecked(true);
    }
    // Asks whether server or standalone is chosen, not whether workstation is. Mode "2" or "3"
    // disables the share controls, while an unknown mode, with nothing checked, leaves them
    // enabled.
    const bool share = !(Option2->isChecked() || Option3->isChecked());
    Text1->setEnabled(share);
    command1->setEnabled(share);
    cmdBrowse->setEnabled(share);
    offerNoSaveOverUnreadRow(m_row, windowTitle(), { command2 });
}

void frmNetSet::optionClicked()
{
    // The share box keeps its text while it is disabled.
    const bool share = Option1->isChecked();
    // The path box, the connection test and the browse button only matter to a workstation, so
    // they switch together; load() sets the same three.
    Text1->setEnabled(share);
    command1->setEnabled(share);
    cmdBrowse->setEnabled(share);
}

void frmNetSet::browse()
{
    // The dialog is given the current box text. An empty answer leaves that text as it was, and a
    // chosen folder only fills the box; nothing is stored until save().
    const QString chosen = fileDialogs().chooseFolder(QStringLiteral("选择共享目录"), Text1->text());
    if (!chosen.isEmpty())
        Text1->setText(QDir::toNativeSeparators(chosen));
}

QString frmNetSet::chosenMode() const
{
    if (Option1->isChecked())
        return QStringLiteral("1");
    if (Option2->isChecked())
        return QStringLiteral("2");
    if (Option3->isChecked())
        return QStringLiteral("3");
    return {};
}

void frmNetSet::testConnection()
{
    // Tries the path as typed, not the stored one, so a folder can be tested before it is saved.
    // The call is direct, so the window waits for its answer.
    if (WorkModeSetting::test(Text1->text()))
        prompts().information(QStringLiteral("测试成功"), WorkModeSetting::title());
    else
        prompts().critical(QStringLiteral("测试失败"), WorkModeSetting::title());
}

void frmNetSet::save()
{
    const Status saved = WorkModeSetting::save(localFile(), m_row, chosenMode(), Text1->text());
    if (!saved) {
        // The kind of failure is recognised by its text: a missing share path is a plain message
        // to the user, and every other error is shown as critical. The comparison works only while
        // save() returns exactly the text of emptyShareMessage().
        if (saved.error() == WorkModeSetting::emptyShareMessage())
            prompts().message(saved.error());
        else
            prompts().critical(saved.error());
        return;
    }
    // Unlike the ticket settings, this window does not close after saving.
    prompts().message(WorkModeSetting::savedMessage());
}
