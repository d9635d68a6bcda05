#include "PromptBox.h"

#include "WindowRegistry.h"
#include "core/AppState.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>

namespace
{
// A caption's icon and its three buttons, with the caption's own margins.
constexpr int kCaptionControls = 120;
}

namespace PromptBox
{

int widthForTitle(const QString &title)
{
    // Window managers set captions in a bold face, often a point or two larger.
    QFont captionFont = QApplication::font();
    captionFont.setBold(true);
    captionFont.setPointSizeF(captionFont.pointSizeF() + 2);
    return QFontMetrics(captionFont).horizontalAdvance(title) + kCaptionControls;
}

QWidget *ownerWindow()
{
    if (QWidget *active = QApplication::activeWindow())
        return active;
    return WindowRegistry::instance().mainWindow();
}

std::unique_ptr<QMessageBox> build(const PromptRequest &r, QWidget *parent)
{
    auto box = std::make_unique<QMessageBox>(parent);
    const QString title = r.title.isEmpty() ? QString::fromUtf8(kProgramTitle) : r.title;
    box->setWindowTitle(title);
    box->setText(r.text);
    switch (r.icon) {
    case PromptIcon::None:
        box->setIcon(QMessageBox::NoIcon);
        break;
    case PromptIcon::Information:
        box->setIcon(QMessageBox::Information);
        break;
    case PromptIcon::Warning:
        box->setIcon(QMessageBox::Warning);
        break;
    case PromptIcon::Critical:
        box->setIcon(QMessageBox::Critical);
        break;
    case PromptIcon::Question:
        box->setIcon(QMessageBox::Question);
        break;
    }
    switch (r.buttons) {
    case PromptButtons::Ok:
        box->setStandardButtons(QMessageBox::Ok);
        break;
    case PromptButtons::OkCancel:
        box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case PromptButtons::YesNo:
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case PromptButtons::YesNoCancel:
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    // A short message makes a narrow box whose caption the window manager cuts ("澜… 统");
    // QMessageBox ignores a minimum width, but a spacer across its grid holds it open.
    if (auto *grid = qobject_cast<QGridLayout *>(box->layout()))
        grid->addItem(new QSpacerItem(widthForTitle(title), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
            grid->rowCount(), 0, 1, grid->columnCount());
    return box;
}

PromptAnswer answerOf(int button)
{
    switch (button) {
    case QMessageBox::Yes:
        return PromptAnswer::Yes;
    case QMessageBox::No:
        return PromptAnswer::No;
    case QMessageBox::Cancel:
        return PromptAnswer::Cancel;
    default:
        return PromptAnswer::Ok;
    }
}

}
