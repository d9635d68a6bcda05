/*
 * Supplies the forms' pictures, fonts and colours, and makes boxes and columns wide enough for
 * their text. fitBox() measures texts in the box's own font, compares them with the room
 * textRoom() finds through the style, and widens by the shortfall; fitColumn() does the like for a
 * view's header section. Their Usual overloads take a sample from usualText(). SkinnedWindow
 * paints through PaintFormBackground(), which loads the pictures, gets their places from
 * layoutBanners() and draws them over the background colour.
 */
#include "FormSkin.h"

#include "core/AppPaths.h"
#include "core/NumberText.h"
#include "core/OwnFiles.h"
#include "core/SharedHelpers.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyleOptionSpinBox>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <cmath>

// Outside the namespace: the resource initialiser is a global function.
static void initPictureResources()
{
    // A resource linked in from a static library is not registered by itself; this call makes the
    // :/bmp/ paths resolve.
    Q_INIT_RESOURCE(pictures);
}

namespace FormSkin
{

// A file in the picture folder wins over the built-in picture of the same name. One that is
// refused or does not load falls through to the built-in, and a null pixmap comes back when
// neither loads, so callers test for that.
QPixmap picture(const QString &fileName)
{
    // The static initialiser registers the resource once, on the first call, before any path below
    // needs it.
    static const bool loaded = (initPictureResources(), true);
    Q_UNUSED(loaded);
    const QString own = AppPaths::join(AppPaths::pictureFolder(), fileName);
    QPixmap pix;
    if (!AppPaths::programFolder().isEmpty() && QFile::exists(own)) {
        // The image reader opens and closes the file, and a close() anywhere in the process
        // ends SQLite's locks on it: a picture that is (a link to) one of the program's own
        // files is never read.
        if (const QString refused = OwnFiles::refusal(own, OwnFiles::Use::Picture); !refused.isEmpty())
            qWarning("%s", qPrintable(refused));
        else if (pix.load(own))
            return pix;
    }
    if (pix.load(QStringLiteral(":/bmp/") + fileName))
        return pix;
    return {};
}

QStringList songTiFamilies()
{
    // heiTi() skips the first two entries and shares the rest as its fallbacks, so the two 宋体
    // names must stay together at the front.
    return { QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Zen Hei Mono"),
        QStringLiteral("Noto Sans Mono CJK SC"), QStringLiteral("WenQuanYi Zen Hei"),
        QStringLiteral("Noto Sans CJK SC") };
}

QFont songTi(double points)
{
    QFont f(QStringLiteral("宋体"));
    // Qt tries the families in list order, so the later ones serve PCs that lack the first.
    f.setFamilies(songTiFamilies());
    f.setPointSizeF(points);
    return f;
}

QFont heiTi(double points, bool bold)
{
    QFont f(QStringLiteral("黑体"));
    QStringList families { QStringLiteral("黑体"), QStringLiteral("SimHei") };
    families += songTiFamilies().mid(2);
    f.setFamilies(families);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

QFont designFont()
{
    return songTi(kDesignPoints);
}

// Puts a zero-width space after each hyphen, underscore and dot, which lets a wrapping label break
// a long name there. The result is for display only: "a-b.c" comes back with 7 characters instead
// of 5 and no longer equals the name.
QString breakableName(const QString &name)
{
    QString out;
    // Twice the length covers the worst case, a name made of separators alone.
    out.reserve(name.size() * 2);
    for (const QChar c : name) {
        out += c;
        if (c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char('.'))
            out += QChar(0x200B);
    }
    return out;
}

QString textColourRule(const QColor &colour)
{
    // name() gives #rrggbb, so red yields "color: #ff0000;" and any transparency is lost.
    return QStringLiteral("color: %1;").arg(colour.name());
}

// Relative luminance of the lighter colour over that of the darker, each raised by 0.05. The order
// of the arguments does not matter: equal colours give 1, and black with white gives 1.05 / 0.05 =
// 21.
double contrastRatio(const QColor &a, const QColor &b)
{
    const auto channel = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const auto luminance = [&](const QColor &c) {
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// These are samples to measure widths with, not data. Making one longer widens the boxes and
// columns fitted to it.
QString usualText(Usual content)
{
    switch (content) {
    case Usual::None:
        return {};
    case Usual::Mobile:
        return QStringLiteral("13812345678");
    case Usual::Telephone:
        return QStringLiteral("0518-12345678");
    case Usual::Date:
        // Month and day both have two digits, so the sample is not shorter than other dates.
        return FormatShortDate(QDate(2026, 12, 28), true);
    case Usual::Moment:
        return FormatShortDate(QDate(2026, 12, 28), true) + QStringLiteral(" 16:15:47");
    case Usual::OrderNumber:
        return QStringLiteral("261214-00007");
    case Usual::Total:
        return QStringLiteral("1234.5");
    case Usual::Balance:
        return QStringLiteral("12345.50");
    case Usual::Name:
        return QStringLiteral("欧阳建国");
    case Usual::Stock:
        return QStringLiteral("1234567");
    case Usual::Recording:
        return QStringLiteral("261228161547-051812345678-12.wav");
    case Usual::LargestNumber:
        return QString::number(NumberBox::kLargestWhole);
    }
    return {};
}

namespace
{
    int advance(const QFont &font, const QString &text)
    {
        // Rounded up, as a text 40.2 pixels wide would be cut off in 40.
        return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
    }
    // QLineEdit keeps two pixels between its contents rectangle and its text on each side.
    constexpr int kLineEditMargin = 2;

    // What a line edit's buttons (a date box's calendar button, a clear button) take from
    // its text: each its icon, three pixels either side and the style's margin, as the line
    // edit sets its text beside them.
    int sideButtonsWidth(const QLineEdit *edit)
    {
        int buttons = 0;
        // Buttons are counted by isVisibleTo(), so a box can be measured before its window is
        // shown.
        for (const QToolButton *b : edit->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly))
            if (b->isVisibleTo(edit))
                ++buttons;
        if (buttons == 0)
            return 0;
        const QStyle *style = edit->style();
        const int icon = style->pixelMetric(QStyle::PM_LineEditIconSize, nullptr, edit);
        const int margin = style->pixelMetric(QStyle::PM_LineEditIconMargin, nullptr, edit);
        // With a 16 pixel icon and a margin of 4 each button takes 26, so two take 52.
        return buttons * (icon + 6 + margin);
    }
}

// Gives the pixels left for text at the box's present size. The style options are filled in from
// the widget's own state, so that the style answers for this frame, these buttons and this
// editable state; a changed style or frame calls for measuring again.
int textRoom(const QWidget *box)
{
    QStyle *style = box->style();
    if (const auto *edit = qobject_cast<const QLineEdit *>(box)) {
        QStyleOptionFrame opt;
        opt.initFrom(edit);
        opt.rect = edit->rect();
        opt.lineWidth = edit->hasFrame() ? style->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit) : 0;
        opt.midLineWidth = 0;
        opt.state |= QStyle::State_Sunken;
        if (edit->isReadOnly())
            opt.state |= QStyle::State_ReadOnly;
        const QRect r = style->subElementRect(QStyle::SE_LineEditContents, &opt, edit);
        const QMargins m = edit->textMargins();
        return r.width() - m.left() - m.right() - 2 * kLineEditMargin - sideButtonsWidth(edit);
    }
    if (const auto *combo = qobject_cast<const QComboBox *>(box)) {
        QStyleOptionComboBox opt;
        opt.initFrom(combo);
        opt.editable = combo->isEditable();
        opt.frame = combo->hasFrame();
        opt.subControls = QStyle::SC_All;
        const QRect r = style->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
        return r.width() - 2 * kLineEditMargin;
    }
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(box)) {
        QStyleOptionSpinBox opt;
        opt.initFrom(spin);
        opt.frame = spin->hasFrame();
        opt.subControls = QStyle::SC_All;
        opt.buttonSymbols = spin->buttonSymbols();
        const QRect r = style->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxEditField, spin);
        return r.width() - 2 * kLineEditMargin;
    }
    // Any other widget is taken as its contents rectangle less the same side margins.
    return box->contentsRect().width() - 2 * kLineEditMargin;
}

// Widens the box so that the longest of the texts fits, and returns the pixels added, 0 when it
// was wide enough. A text of 90 in a box 80 wide with room for 70 lacks 20, so the box becomes 100
// wide. The box's font must be set beforehand, since the texts are measured in it.
int fitBox(QWidget *box, const QStringList &texts)
{
    if (!box)
        return 0;
    int widest = 0;
    for (const QString &t : texts)
        widest = std::max(widest, advance(box->font(), t));
    const int missing = widest - textRoom(box);
    if (missing <= 0)
        return 0;
    const int width = box->width() + missing;
    // A fixed width would hold resize() back, so the limits themselves move first.
    if (box->minimumWidth() == box->maximumWidth())
        box->setFixedWidth(width);
    box->resize(width, box->height());
    return missing;
}

int fitBox(QWidget *box, Usual content)
{
    return fitBox(box, QStringList { usualText(content) });
}

int columnWidthFor(const QAbstractItemView *view, const QString &text)
{
    // Item views keep (focus frame margin + 1) pixels on each side of a cell's text; a
    // table's grid line takes one more.
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const auto *table = qobject_cast<const QTableView *>(view);
    const int grid = table && table->showGrid() ? 1 : 0;
    // A text of 60 with a margin of 3 needs 66, or 67 in a table that shows its grid.
    return advance(view->font(), text) + 2 * margin + grid;
}

// Only ever widens: a section already wide enough keeps its size. Views other than trees and
// tables have no header here and are left alone.
void fitColumn(QAbstractItemView *view, int column, const QString &text)
{
    QHeaderView *header = nullptr;
    if (auto *tree = qobject_cast<QTreeView *>(view))
        header = tree->header();
    else if (auto *table = qobject_cast<QTableView *>(view))
        header = table->horizontalHeader();
    if (!header)
        return;
    const int need = columnWidthFor(view, text);
    if (header->sectionSize(column) < need)
        header->resizeSection(column, need);
}

void fitColumn(QAbstractItemView *view, int column, Usual content)
{
    fitColumn(view, column, usualText(content));
}

// Asks the view for each entry's size hint, so what the item delegate adds around the text is
// included. The model column and root index pick the entries the box itself lists. An empty list
// gives 0, which leaves the pop-up as it is.
int widestEntry(const QComboBox *combo)
{
    const QAbstractItemView *view = combo->view();
    const QAbstractItemModel *model = combo->model();
    int widest = 0;
    for (int i = 0; i < combo->count(); ++i)
        widest = std::max(
            widest, view->sizeHintForIndex(model->index(i, combo->modelColumn(), combo->rootModelIndex())).width());
    return widest;
}

// Both strips span the inner width. The top one is the picture's height plus px(200); the bottom
// one is px(660) high whatever its picture, and starts the picture's height plus px(300) above the
// outer height. A picture 60 high in a window 500 high thus starts at 440 - px(300). An empty
// picture leaves its rectangle null.
BannerLayout layoutBanners(int innerWidth, int outerHeight, const QSize &topPicture, const QSize &bottomPicture)
{
    BannerLayout l;
    if (!topPicture.isEmpty())
        l.top = QRect(0, 0, innerWidth, topPicture.height() + px(200));
    if (!bottomPicture.isEmpty())
        l.bottom = QRect(0, outerHeight - bottomPicture.height() - px(300), innerWidth, px(660));
    return l;
}

}

// Paints on the window itself, so it must run inside that window's paint event. Either holder may
// be null; the strips are drawn all the same.
void PaintFormBackground(QWidget *window, QLabel *topHolder, QLabel *bottomHolder)
{
    QPainter p(window);
    p.fillRect(window->rect(), FormSkin::backgroundColour());
    // Read again at every paint, so a picture put into the bmp folder shows at once.
    const QPixmap top = FormSkin::picture(QStringLiteral("top.bmp"));
    const QPixmap bottom = FormSkin::picture(QStringLiteral("bottom.bmp"));
    if (topHolder)
        topHolder->setPixmap(top);
    if (bottomHolder)
        bottomHolder->setPixmap(bottom);
    // The frame counts only for a real window; a form embedded in another has none.
    const int outerHeight = window->isWindow() ? window->frameGeometry().height() : window->height();
    const auto layout = FormSkin::layoutBanners(window->width(), outerHeight, top.size(), bottom.size());
    // drawPixmap() scales the picture to its rectangle, so the strips stretch with the window's
    // width.
    if (!top.isNull())
        p.drawPixmap(layout.top, top);
    if (!bottom.isNull())
        p.drawPixmap(layout.bottom, bottom);
}

// QWidget's destructor closes the window after the window's own part is gone; the focus
// then leaves an editable picker, which reports a pick to that part's slots. Nothing of the
// window answers its controls any more.
SkinnedWindow::~SkinnedWindow()
{
    // The search covers nested controls too. Only connections that end at this window are cut;
    // those between the controls stay.
    for (QObject *child : findChildren<QObject *>())
        QObject::disconnect(child, nullptr, this, nullptr);
}

SkinnedWindow::SkinnedWindow(QWidget *parent, const QString &topHolderName, const QString &bottomHolderName)
    : QWidget(parent, Qt::Window)
{
    m_topHolder = new QLabel(this);
    m_topHolder->setObjectName(topHolderName);
    // The holders only carry the pictures under their object names and stay hidden, as the window
    // paints the pictures itself.
    m_topHolder->hide();
    m_bottomHolder = new QLabel(this);
    m_bottomHolder->setObjectName(bottomHolderName);
    m_bottomHolder->hide();
    QPalette pal = palette();
    // Child controls inherit this palette, so those that fill themselves with the window colour
    // match the painted background.
    pal.setColor(QPalette::Window, FormSkin::backgroundColour());
    setPalette(pal);
}

void SkinnedWindow::paintEvent(QPaintEvent *)
{
    PaintFormBackground(this, m_topHolder, m_bottomHolder);
}

// Call it before the window is shown, as setWindowFlags() hides a visible one. The size must be
// set before centring, which reckons with it.
void SkinnedWindow::setFixedDialog(int widthTwips, int heightTwips)
{
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
        | Qt::CustomizeWindowHint);
    setFixedSize(FormSkin::px(widthTwips), FormSkin::px(heightTwips));
    centreOnScreen();
}

void SkinnedWindow::centreOnScreen()
{
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        // The available area leaves out task bars and docks.
        const QRect avail = screen->availableGeometry();
        // On a free area of 1920 by 1040 at the origin the centre is (959, 519), so a window of
        // 400 by 300 goes to (759, 369).
        move(avail.center() - QPoint(width() / 2, height() / 2));
    }
}
