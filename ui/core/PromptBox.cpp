#include "PromptBox.h"

#include "WindowRegistry.h"
#include "core/AppState.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QScreen>
#include <QSpacerItem>

#include <algorithm>

namespace
{
// A caption's icon and its three buttons, with the caption's own margins.
constexpr int kCaptionControls = 120;
// What a message box gives its icon and margins beside the text.
constexpr int kBesideText = 140;

// A message box wraps every line longer than half the screen (500 pixels at most), and a
// Chinese line breaks between any two characters, inside a word too ("写" | "入"). Each
// line is kept whole up to the widest the box may grow to: only a longer one wraps.
void keepLinesWhole(QMessageBox *box, QWidget *parent)
{
    auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    if (!label)
        return;
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const int screenWidth = screen->availableGeometry().width();
    // The box's own limit (QMessageBox: the screen less 480, at most 1000; a small screen whole).
    const int boxLimit = screenWidth <= 1024 ? screenWidth : std::min(screenWidth - 480, 1000);
    const QFontMetrics metrics(label->font());
    int widest = 0;
    for (const QString &line : label->text().split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    label->setMinimumWidth(std::min(widest + 2, boxLimit - kBesideText));
}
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
    keepLinesWhole(box.get(), parent);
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
