/*
 * Takes the path of the Access file to import and passes control to the field-mapping window.
 * browse() only fills the path box; next() tests the ending, then has a new inpordatnex read the
 * file before this window hides. The second step gets a pointer to this window and reads the path
 * through sourcePath(), so this window is hidden and not closed.
 */
#include "inpordat.h"

#include "inpordatnex.h"

#include "core/Seams.h"
#include "ui/core/Twips.h"
#include "ui/core/WindowRegistry.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using Twips::place;

inpordat::inpordat(QWidget *parent)
    : SkinnedWindow(parent)
{
    setObjectName(QStringLiteral("inpordat"));
    setWindowTitle(QStringLiteral("选择数据库"));
    setFixedDialog(4680, 3195);
    // No buttons in the title bar: the window closes by its own button.
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint);

    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    place(Text1, 960, 600, 2655, 375);
    Command1 = new QPushButton(QStringLiteral("浏览"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    place(Command1, 3720, 600, 735, 375);

    Label1 = new QLabel(QStringLiteral("注：请先把Excel文件转成Access数据库文件再导入"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(FormSkin::songTi(10.5));
    Label1->setWordWrap(true);
    Label1->setStyleSheet(QStringLiteral("background: transparent; color: #0000ff;"));
    place(Label1, 360, 1320, 3975, 615);

    command2 = new QPushButton(QStringLiteral("下一步"), this);
    command2->setObjectName(QStringLiteral("command2"));
    command2->setCursor(Qt::PointingHandCursor);
    place(command2, 1440, 2040, 1200, 330);
    command3 = new QPushButton(QStringLiteral("关闭"), this);
    command3->setObjectName(QStringLiteral("command3"));
    command3->setCursor(Qt::PointingHandCursor);
    place(command3, 3000, 2040, 735, 330);

    connect(Command1, &QPushButton::clicked, this, &inpordat::browse);
    connect(command2, &QPushButton::clicked, this, &inpordat::next);
    connect(command3, &QPushButton::clicked, this, &QWidget::close);
    Text1->setFocus();
}

QString inpordat::sourcePath() const
{
    return Text1->text().trimmed();
}

bool inpordat::acceptedPath(const QString &path)
{
    // The test is case-sensitive and ignores blanks around the path: " kh.mdb " passes, "kh.MDB"
    // is refused with a message in next().
    return path.trimmed().endsWith(QLatin1String(".mdb"));
}

void inpordat::browse()
{
    // The dialog starts in the folder of the path already entered; an empty result leaves that
    // path as it was.
    const QString folder = sourcePath().isEmpty() ? QString() : QFileInfo(sourcePath()).path();
    const QString chosen = fileDialogs().openFile(
        QStringLiteral("选择数据库"), folder, QStringLiteral("Access Files(*.mdb);;All Files(*.*)"));
    if (!chosen.isEmpty())
        Text1->setText(chosen);
}

void inpordat::next()
{
    if (!acceptedPath(Text1->text())) {
        prompts().message(notAccessMessage());
        return;
    }
    WindowRegistry &registry = WindowRegistry::instance();
    // A second step can still be open here: its back() brings this window forward, but its close
    // is refused while an import runs. That window is shown again instead of another being made.
    if (inpordatnex *open = registry.find<inpordatnex>()) {
        hide();
        WindowRegistry::bringToFront(open);
        return;
    }
    auto *step2 = new inpordatnex(this);
    // A file that cannot be read lists nothing: the message is shown and this step stays.
    if (!step2->load()) {
        delete step2;
        return;
    }
    hide();
    // Registered only after a successful load, so the registry is never given a window that was
    // deleted above.
    registry.add(step2);
    step2->show();
}
