// How the windows read on a Chinese desktop whatever the PC's own settings: the locale
// and Qt's Chinese texts, columns and boxes wide enough for their usual longest content,
// drop-down lists as wide as their entries and the entry under the pointer readable against
// its highlight, labels whole and readable against the painted skin behind them, and the
// keyboard focus of a window that opens (in its first box, Tab in visual order, above the
// main window). With TAVDESK_SHOTS set, `screenshots` saves the windows as a person sees
// them (run under Xvfb with a window manager).
#include "OperatorInput.h"
#include "Shots.h"
#include "TestHome.h"

#include "core/AppPaths.h"
#include "core/AppState.h"
#include "core/SharedHelpers.h"
#include "mainwindow/HelpLinks.h"
#include "ui/callerid/QmMain.h"
#include "ui/core/CallListView.h"
#include "ui/core/DesktopSetup.h"
#include "ui/core/FocusOrder.h"
#include "ui/core/FormSkin.h"
#include "ui/core/PromptBox.h"
#include "ui/core/WindowOpeners.h"
#include "ui/core/WindowRegistry.h"
#include "ui/login/frmLogin.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <QWindow>

namespace
{

const QString kKey = QStringLiteral("K2026122816");
const QString kMobile = QStringLiteral("13812345678");
const QString kTelephone = QStringLiteral("0518-12345678");
const QString kOrderNo = QStringLiteral("261214-00007");
const QString kMoment = QStringLiteral("2026-12-28 16:15:47");
const QString kTwelveDigits = QStringLiteral("051880000003");
const QString kLongRecording = QStringLiteral("261228161447-051880000003-12.wav");

// A shop whose rows hold the usual longest contents: an 11-digit mobile, a telephone
// with its area code, a moment with two-digit month and day, an order number of the day.
struct Shop {
    qint64 customer = 0;
    qint64 call = 0;
    qint64 order = 0;
    qint64 interaction = 0;
    qint64 feedback = 0;

    explicit Shop(TestHome &home)
    {
        home.clock->moment = QDateTime::fromString(kMoment, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        for (const char *name : { "李四", "王小二", "欧阳建国" })
            home.insert(QStringLiteral("industry"), { { "industry", QString::fromUtf8(name) } });
        home.insert(QStringLiteral("client_type"), { { "client_type", QStringLiteral("VIP客户") } });
        home.insert(QStringLiteral("chargetype"), { { "chargetype", QStringLiteral("海州区朝阳中路") } });
        customer = home.addCustomer(QStringLiteral("张三"),
            { { "company_key", kKey }, { "company_mobil", kMobile }, { "company_tel", kTelephone },
                { "company_address", QStringLiteral("海州区朝阳中路88号") }, { "company_client_type", "VIP客户" },
                { "company_industry", "欧阳建国" }, { "company_field1", 12345.5 }, { "company_income", 12345 },
                { "company_zgrs", 12345 }, { "company_prestige", 12345.5 }, { "company_createtime", "2026-12-28" } });
        call = home.addCall(home.clock->moment, kMobile,
            { { "UserNO", QStringLiteral("张三") }, { "CidName", QStringLiteral("system") },
                { "Contant", QStringLiteral("要两份") },
                { "WavFile", QStringLiteral("261228161547-13812345678-0.wav") } });
        // A telephone with its area code (twelve digits) on line 12: the longest usual recording name.
        home.addCall(home.clock->moment.addSecs(-60), kTwelveDigits,
            { { "CidName", QStringLiteral("system") }, { "WavFile", kLongRecording } });
        order = home.insert(QStringLiteral("sales"),
            { { "company_key", kKey }, { "orderno", kOrderNo }, { "salesdate", kMoment },
                { "Createtime", "2026-12-28" }, { "sales_connect", QStringLiteral("欧阳建国") },
                { "totlemoney", 1234.5 }, { "receivemoney", 1234.5 }, { "indexflag", QStringLiteral("20261228161547") },
                { "sal_CZZ", QStringLiteral("system") } });
        home.insert(QStringLiteral("SalesMX"),
            { { "productname", QStringLiteral("宫保鸡丁") }, { "price", 12.5 }, { "num", 2 }, { "zk", 100 },
                { "unitprice", 25 }, { "indexflag", QStringLiteral("20261228161547") }, { "salesdate", kMoment },
                { "company_key", kKey } });
        interaction = home.insert(QStringLiteral("KH_ACT"),
            { { "company_key", kKey }, { "ActionTitle", QStringLiteral("回访") }, { "BeginTime", kMoment },
                { "EndTime", kMoment }, { "Action_CZZ", QStringLiteral("system") } });
        feedback = home.insert(QStringLiteral("service"),
            { { "company_key", kKey }, { "service_title", QStringLiteral("投诉") }, { "service_Begintime", kMoment },
                { "service_endtime", kMoment }, { "service_end", "1" }, { "service_CZZ", QStringLiteral("system") } });
        home.insert(QStringLiteral("chance"),
            { { "company_key", kKey }, { "chance_title", QStringLiteral("可乐") }, { "Chance_No", 12345 },
                { "createtime", "2026-12-28" }, { "chance_CZZ", QStringLiteral("system") } });
        home.addProduct(
            QStringLiteral("宫保鸡丁"), 12.5, { { "Product_no", "A01" }, { "dw", "份" }, { "kcl", 1234567 } });
    }
};

// Opens a window by its name with the record it shows handed over as the program does.
QWidget *openWindow(const QString &name, const Shop &shop)
{
    if (name == QLatin1String("frmCustDetail"))
        app().CurrentRecordId = qint32(shop.customer);
    else if (name == QLatin1String("SalesDetail"))
        app().CurrentRecordId = qint32(shop.order);
    else if (name == QLatin1String("ActionDetal"))
        app().CurrentRecordId = qint32(shop.interaction);
    else if (name == QLatin1String("ServiceDetal"))
        app().CurrentRecordId = qint32(shop.feedback);
    else if (name == QLatin1String("frmComeing"))
        app().CurrentRecordId = qint32(shop.call);
    else if (name == QLatin1String("SalesAdd"))
        app().CurrentCustomerKey = kKey;
    QWidget *w = WindowOpeners::open(name);
    // The main window is laid out for the shop's screen (it opens maximised there), wider
    // than the test's own screen.
    if (w && name == QLatin1String("frmMain")) {
        w->setWindowState(Qt::WindowNoState);
        w->resize(1280, 860);
    }
    if (w)
        QCoreApplication::processEvents();
    return w;
}

// The windows an operator opens, by their registered names (the hidden start-up load and
// the intake's further order windows are the same windows).
QStringList operatorWindows()
{
    QStringList names = WindowOpeners::names();
    names.removeAll(QStringLiteral("QmMain:hidden"));
    names.removeAll(QStringLiteral("SalesAdd:new"));
    return names;
}

QWidget *child(QWidget *window, const QString &name)
{
    if (window->objectName() == name)
        return window;
    return window->findChild<QWidget *>(name);
}

// Brings the tab page holding `w` to the front (a customer window's record lists).
void showPage(QWidget *w)
{
    for (QWidget *p = w; p; p = p->parentWidget()) {
        if (auto *tabs = qobject_cast<QTabWidget *>(p->parentWidget() ? p->parentWidget()->parentWidget() : nullptr)) {
            const int at = tabs->indexOf(p);
            if (at >= 0)
                tabs->setCurrentIndex(at);
        }
    }
}

int columnNamed(QAbstractItemView *view, const QString &caption)
{
    QAbstractItemModel *model = view->model();
    for (int c = 0; model && c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString() == caption)
            return c;
    return -1;
}

int columnWidth(QAbstractItemView *view, int column)
{
    if (auto *tree = qobject_cast<QTreeView *>(view))
        return tree->columnWidth(column);
    if (auto *table = qobject_cast<QTableView *>(view))
        return table->columnWidth(column);
    return 0;
}

// The colour most of a region is painted in: the ground a text stands on.
QRgb groundOf(const QImage &image, const QRect &area)
{
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb most = 0;
    int best = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > best) {
            best = it.value();
            most = it.key();
        }
    return most;
}

// The columns of pixels of `area` in `image` that differ from `ground`: where something is drawn.
std::pair<int, int> inkSpan(const QImage &image, const QRect &area, QRgb ground)
{
    int first = -1, last = -1;
    for (int x = area.left(); x <= area.right(); ++x) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const QRgb p = image.pixel(x, y);
            if (qAbs(qRed(p) - qRed(ground)) + qAbs(qGreen(p) - qGreen(ground)) + qAbs(qBlue(p) - qBlue(ground)) > 60) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    return { first, last };
}

// The part of a box that shows its text (a drop-down list's arrow is not text, nor a
// date box's calendar button).
QRect textArea(QWidget *box)
{
    if (auto *edit = qobject_cast<QLineEdit *>(box)) {
        QRect area = box->rect().adjusted(2, 2, -2, -2);
        for (QWidget *button : edit->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (button->isVisibleTo(edit) && button->geometry().center().x() > edit->width() / 2)
                area.setRight(std::min(area.right(), button->x() - 1));
        return area;
    }
    if (auto *combo = qobject_cast<QComboBox *>(box)) {
        QStyleOptionComboBox opt;
        opt.initFrom(combo);
        opt.editable = combo->isEditable();
        opt.frame = combo->hasFrame();
        return combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
    }
    const int frame = qobject_cast<QLabel *>(box) ? 0 : 2;
    return box->rect().adjusted(frame, frame, -frame, -frame);
}

enum class Cursor {
    AtStart, // the text as the box shows it from its beginning
    AsItIs, // as the window and the typing left it (a box scrolls to its cursor)
};

// A box shows its text whole when the text draws as wide in the box as in the same box
// made very wide: nothing of it is clipped or scrolled away.
bool showsWhole(QWidget *box, QString *why, Cursor cursor = Cursor::AtStart)
{
    if (auto *edit = qobject_cast<QLineEdit *>(box); edit && cursor == Cursor::AtStart)
        edit->setCursorPosition(0);
    const QSize design = box->size();
    const QImage shown = box->grab().toImage();
    const QRect area = textArea(box);
    box->resize(design.width() + 1500, design.height());
    const QImage wide = box->grab().toImage();
    const QRect wideArea = textArea(box);
    box->resize(design);
    const QRgb ground = groundOf(wide, wideArea);
    const auto a = inkSpan(shown, area, ground);
    const auto b = inkSpan(wide, wideArea, ground);
    *why = QStringLiteral("drawn %1 px of %2 px, box %3 px")
               .arg(a.second - a.first + 1)
               .arg(b.second - b.first + 1)
               .arg(design.width());
    return b.first >= 0 && a.second - a.first == b.second - b.first;
}

// Every label, check box and option of a window with text on it.
QList<QWidget *> textWidgets(QWidget *window)
{
    QList<QWidget *> out;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (w->window() != window || !w->isVisibleTo(window) || w->width() <= 0 || w->height() <= 0)
            continue;
        if (auto *l = qobject_cast<QLabel *>(w); l && !l->text().trimmed().isEmpty() && l->pixmap().isNull())
            out.append(w);
        else if ((qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w))
            && !static_cast<QAbstractButton *>(w)->text().trimmed().isEmpty())
            out.append(w);
    }
    return out;
}

QString textOf(QWidget *w)
{
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    return static_cast<QAbstractButton *>(w)->text();
}

void setTextOf(QWidget *w, const QString &text)
{
    if (auto *l = qobject_cast<QLabel *>(w))
        l->setText(text);
    else
        static_cast<QAbstractButton *>(w)->setText(text);
}

// WCAG: text of 18 pt, or 14 pt bold, is large and needs 3:1; other text 4.5:1.
double neededContrast(const QWidget *w)
{
    const QFont f = w->font();
    const double pt = f.pointSizeF() > 0 ? f.pointSizeF() : f.pixelSize() * 0.75;
    return pt >= 18 || (pt >= 14 && f.bold()) ? 3.0 : FormSkin::kReadableContrast;
}

struct Contrast {
    double ratio = 21;
    QColor text, behind;
};

// A text drawn and the same place drawn without it: the pixels that change are the text,
// the unchanged drawing is what lies behind it.
std::optional<Contrast> contrastOfText(const QImage &with, const QImage &without)
{
    if (with.size() != without.size())
        return std::nullopt;
    int strongest = 0;
    QColor ink;
    QRect inked;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            const QRgb a = with.pixel(x, y), b = without.pixel(x, y);
            const int d = qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
            if (d < 30)
                continue;
            inked |= QRect(x, y, 1, 1);
            if (d > strongest) {
                strongest = d;
                ink = QColor(a);
            }
        }
    }
    if (inked.isEmpty())
        return std::nullopt;
    Contrast worst;
    worst.text = ink;
    for (int y = inked.top(); y <= inked.bottom(); ++y) {
        for (int x = inked.left(); x <= inked.right(); ++x) {
            const QColor behind(without.pixel(x, y));
            const double ratio = FormSkin::contrastRatio(ink, behind);
            if (ratio < worst.ratio) {
                worst.ratio = ratio;
                worst.behind = behind;
            }
        }
    }
    return worst;
}

// The painted pixels behind the text of `w`, in its window.
std::optional<Contrast> worstContrast(QWidget *window, QWidget *w)
{
    const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
    const QImage with = window->grab(r).toImage();
    const QString text = textOf(w);
    setTextOf(w, QString());
    const QImage without = window->grab(r).toImage();
    setTextOf(w, text);
    return contrastOfText(with, without);
}

// The entry `row` of an opened drop-down list as drawn, against what lies behind its text:
// the entry's text is taken away for a moment (the list's owner told nothing of it).
std::optional<Contrast> entryContrast(QComboBox *combo, int row)
{
    QAbstractItemView *view = combo->view();
    const QRect r = view->visualRect(view->model()->index(row, combo->modelColumn()));
    const QImage with = view->viewport()->grab(r).toImage();
    const QString text = combo->itemText(row);
    const QSignalBlocker quiet(combo);
    combo->setItemText(row, QString());
    const QImage without = view->viewport()->grab(r).toImage();
    combo->setItemText(row, text);
    return contrastOfText(with, without);
}

QString names(const QList<QWidget *> &widgets)
{
    QStringList out;
    for (QWidget *w : widgets)
        out.append(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
    return out.join(QLatin1Char(' '));
}

}

class TestDesktopLook : public QObject
{
    Q_OBJECT
private slots:
    void chineseWhateverTheSystemLocale();
    void messageBoxesSpeakChineseAndShowTheirTitle();
    void messageLinesStayWhole_data();
    void messageLinesStayWhole();

    void columnsShowTheirUsualContent_data();
    void columnsShowTheirUsualContent();
    void boxesShowTheirUsualContent_data();
    void boxesShowTheirUsualContent();
    void catalogueColumnsWholeBesideTheScrollBar_data();
    void catalogueColumnsWholeBesideTheScrollBar();
    void typedTextShowsWhole_data();
    void typedTextShowsWhole();
    void dropDownListsAsWideAsTheirEntries_data();
    void dropDownListsAsWideAsTheirEntries();
    void listEntryReadsUnderThePointer_data();
    void listEntryReadsUnderThePointer();

    void windows_data();
    void labelsWholeInsideTheirWindow_data() { windows_data(); }
    void labelsWholeInsideTheirWindow();
    void labelsReadableOnTheSkin_data() { windows_data(); }
    void labelsReadableOnTheSkin();
    void tabFollowsTheVisualOrder_data() { windows_data(); }
    void tabFollowsTheVisualOrder();

    void readingOrderOfControls();
    void typingReachesTheFirstBox_data();
    void typingReachesTheFirstBox();
    void windowsStayAboveTheMainWindow();
    void skinHoldersCarryTheirNames_data();
    void skinHoldersCarryTheirNames();

    void browseDialogsOpenAtTheSetFolder();

    void screenshots();
};

void TestDesktopLook::chineseWhateverTheSystemLocale()
{
    TestHome home;
    QCOMPARE(QLocale().language(), QLocale::Chinese);
    QCOMPARE(QLocale().territory(), QLocale::China);
    QCOMPARE(FormatShortDate(QDate(2026, 12, 14)), QStringLiteral("2026/12/14"));
    // Lists show stored ISO values in that form; other texts stay as they are.
    QCOMPARE(shownDateText(QStringLiteral("2026-12-14 16:15:47")), QStringLiteral("2026/12/14 16:15:47"));
    QCOMPARE(shownDateText(QStringLiteral("2026-12-14")), QStringLiteral("2026/12/14"));
    QCOMPARE(shownDateText(QStringLiteral("2026-13-14")), QStringLiteral("2026-13-14"));
    QCOMPARE(shownDateText(QStringLiteral("261214-00007")), QStringLiteral("261214-00007"));
    // The design font falls back to the CJK font closest to 宋体 9 pt.
    const QFontInfo font(QApplication::font());
    QCOMPARE(font.family(), QStringLiteral("WenQuanYi Zen Hei Mono"));
    QCOMPARE(QFontInfo(QApplication::font()).pixelSize(), 12);
}

void TestDesktopLook::messageBoxesSpeakChineseAndShowTheirTitle()
{
    TestHome home;
    QVERIFY2(DesktopSetup::translationsLoaded(), "Qt's Chinese translations (qt6-translations-l10n) are missing");
    const std::unique_ptr<QMessageBox> box = PromptBox::build(
        { QStringLiteral("测试成功"), QString(), PromptIcon::Information, PromptButtons::YesNoCancel }, nullptr);
    QStringList buttons;
    for (QAbstractButton *b : box->buttons())
        buttons.append(b->text().remove(QLatin1Char('&')));
    buttons.sort();
    QStringList expected { QStringLiteral("取消"), QStringLiteral("否"), QStringLiteral("是") };
    expected.sort();
    for (QString &b : buttons)
        b = b.section(QLatin1Char('('), 0, 0); // "是(Y)"
    QCOMPARE(buttons, expected);
    const std::unique_ptr<QMessageBox> ok
        = PromptBox::build({ QStringLiteral("测试成功"), QString(), PromptIcon::None, PromptButtons::Ok }, nullptr);
    QCOMPARE(
        ok->buttons().first()->text().section(QLatin1Char('('), 0, 0).remove(QLatin1Char('&')), QStringLiteral("确定"));
    QCOMPARE(ok->windowTitle(), QString::fromUtf8(kProgramTitle));
    // A short message still leaves the caption room for the whole title in a bold caption font.
    QFont caption = QApplication::font();
    caption.setBold(true);
    ok->adjustSize();
    QVERIFY2(ok->sizeHint().width() > QFontMetrics(caption).horizontalAdvance(ok->windowTitle()) + 100,
        qPrintable(QString::number(ok->sizeHint().width())));
}

// A message box wrapped every line longer than half the screen, and a Chinese line breaks
// between any two characters, inside a word too ("写" | "入"): each line that the box can
// hold stays whole. The message quotes the settings file: a home where an operator's home
// lies, named here, so that where the test's temporary folder lies (a TMPDIR deep in
// folders) does not decide the verdict; a home deeper than any box can show wraps its line,
// and the box still stays on the screen.
void TestDesktopLook::messageLinesStayWhole_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("pathLineWhole");
    QTest::newRow("an operator's home") << QStringLiteral("/home/operator/.local/share/tavdesk") << true;
    QTest::newRow("a home deep in folders")
        << QStringLiteral("/srv") + QStringLiteral("/a_folder_of_the_shop_among_many_others").repeated(12) << false;
}

void TestDesktopLook::messageLinesStayWhole()
{
    QFETCH(QString, folder);
    QFETCH(bool, pathLineWhole);
    TestHome home;
    // Only the message is made with the named home; the test's own files stay where they are.
    const QString own = app().ProgramFolder;
    app().ProgramFolder = folder;
    const QString settingsFile = AppPaths::settingsFile();
    const Result<QUrl> page = HelpLinks::questionPageToOpen(); // no site set: why, and where to set it
    app().ProgramFolder = own;
    QVERIFY(!page);
    const QString text = page.error();
    QVERIFY2(text.contains("写入") && text.contains(settingsFile), qPrintable(text));
    const std::unique_ptr<QMessageBox> box
        = PromptBox::build({ text, QString(), PromptIcon::Critical, PromptButtons::Ok }, nullptr);
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    auto *label = box->findChild<QLabel *>("qt_msgbox_label");
    QVERIFY(label);
    const int room = label->contentsRect().width();
    const QFontMetrics metrics(label->font());
    for (const QString &line : text.split('\n')) {
        if (!pathLineWhole && line.contains(settingsFile))
            continue;
        QVERIFY2(metrics.horizontalAdvance(line) <= room,
            qPrintable(QStringLiteral("\"%1\" needs %2 px, the box gives %3")
                           .arg(line)
                           .arg(metrics.horizontalAdvance(line))
                           .arg(room)));
    }
    // And the box stays on the screen.
    QVERIFY(box->screen()->availableGeometry().width() >= box->frameGeometry().width());
    if (pathLineWhole)
        saveShot(box.get(), "message-lines-whole");
}

void TestDesktopLook::columnsShowTheirUsualContent_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("content");
    const QString moment = QStringLiteral("2026/12/28 16:15:47");
    const QString date = QStringLiteral("2026/12/28");
    const auto row
        = [](const char *tag, const char *window, const char *list, const char *column, const QString &text) {
              QTest::newRow(tag) << QString::fromLatin1(window) << QString::fromLatin1(list)
                                 << QString::fromUtf8(column) << text;
          };
    row("call log number", "QmMain", "ListView3", "来电号码", kMobile);
    row("call log time", "QmMain", "ListView3", "来电时间", moment);
    const QString recording = QStringLiteral("261228161547-13812345678-0.wav");
    row("call log recording", "QmMain", "ListView3", "录音文件", recording);
    row("call log twelve digits", "QmMain", "ListView3", "来电号码", kTwelveDigits);
    row("call log recording of line 12", "QmMain", "ListView3", "录音文件", kLongRecording);
    row("customer interactions time", "frmCustDetail", "DataGrid1", "交往时间", moment);
    row("customer redemptions time", "frmCustDetail", "DataGrid3", "兑换时间", date);
    row("customer orders time", "frmCustDetail", "DataGrid4", "销售时间", moment);
    row("customer orders number", "frmCustDetail", "DataGrid4", "流水号", kOrderNo);
    row("customer order lines date", "frmCustDetail", "DataGrid5", "销售日期", moment);
    row("customer feedback time", "frmCustDetail", "DataGrid6", "反馈时间", moment);
    row("customer feedback end", "frmCustDetail", "DataGrid6", "结束时间", moment);
    row("customer calls time", "frmCustDetail", "DataGrid7", "来电时间", moment);
    row("customer calls number", "frmCustDetail", "DataGrid7", "来电号码", kMobile);
    row("customer calls recording", "frmCustDetail", "DataGrid7", "录音文件", recording);
    row("main list mobile", "frmMain", "DataGrid1", "手机", kMobile);
    row("main list telephone", "frmMain", "DataGrid1", "电话", kTelephone);
    row("main list created", "frmMain", "DataGrid1", "创建时间", date);
    row("picker mobile", "frmSelectKH", "DataGrid1", "手机", kMobile);
    row("picker telephone", "frmSelectKH", "DataGrid1", "电话", kTelephone);
    // A stock runs to seven digits.
    row("catalogue stock", "productmgr", "DataGrid1", "库存量", QStringLiteral("1234567"));
    row("order menu stock", "SalesAdd", "datagrid3", "库存", QStringLiteral("1234567"));
}

void TestDesktopLook::columnsShowTheirUsualContent()
{
    QFETCH(QString, window);
    QFETCH(QString, list);
    QFETCH(QString, column);
    QFETCH(QString, content);
    TestHome home;
    const Shop shop(home);
    QWidget *w = openWindow(window, shop);
    QVERIFY(w);
    auto *view = qobject_cast<QAbstractItemView *>(child(w, list));
    QVERIFY2(view, qPrintable(list));
    showPage(view);
    QCoreApplication::processEvents();
    const int c = columnNamed(view, column);
    QVERIFY2(c >= 0, qPrintable(column));
    QAbstractItemModel *model = view->model();
    QModelIndex cell;
    for (int r = 0; r < model->rowCount() && !cell.isValid(); ++r)
        if (model->index(r, c).data().toString() == content)
            cell = model->index(r, c);
    QVERIFY2(cell.isValid(), qPrintable(QStringLiteral("no row shows %1").arg(content)));
    const int need = view->sizeHintForIndex(cell).width();
    const int room = view->visualRect(cell).width();
    QVERIFY2(need <= room,
        qPrintable(QStringLiteral("%1 needs %2 px, the column gives %3").arg(content).arg(need).arg(room)));
    QVERIFY(columnWidth(view, c) >= room);
    view->scrollTo(cell);
    saveShot(w, QStringLiteral("column-") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
}

void TestDesktopLook::boxesShowTheirUsualContent_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("content");
    const QString moment = QStringLiteral("2026/12/28 16:15:47");
    const QString amount = QStringLiteral("12345.5");
    const auto row = [](const char *tag, const char *window, const char *box, const QString &text) {
        QTest::newRow(tag) << QString::fromLatin1(window) << QString::fromLatin1(box) << text;
    };
    row("customer mobile", "frmCustDetail", "mobil", kMobile);
    row("customer telephone", "frmCustDetail", "tel", kTelephone);
    row("customer balance", "frmCustDetail", "ZHYE", amount);
    row("customer points", "frmCustDetail", "income", QStringLiteral("12345"));
    row("customer points total", "frmCustDetail", "ZGRS", QStringLiteral("12345"));
    row("customer spending", "frmCustDetail", "XYD", amount);
    row("customer delivery person", "frmCustDetail", "Custhy", QStringLiteral("欧阳建国"));
    row("new customer mobile", "frmCustAdd", "mobil", kMobile);
    row("order mobile", "SalesAdd", "mobil", kMobile);
    row("order telephone", "SalesAdd", "tel", kTelephone);
    row("order number", "SalesAdd", "orderno", QStringLiteral("261228-00001"));
    row("order delivery person", "SalesAdd", "industry", QStringLiteral("欧阳建国"));
    row("order total", "SalesAdd", "totalMx", QStringLiteral("1234.5"));
    row("order detail number", "SalesDetail", "orderno", kOrderNo);
    row("order date", "SalesAdd", "salesdate", moment);
    row("order detail date", "SalesDetail", "salesdate", moment);
    row("dine-in date", "Tangchi", "salesdate", moment);
    row("order detail delivery person", "SalesDetail", "industry", QStringLiteral("欧阳建国"));
    row("dine-in number", "Tangchi", "orderno", QStringLiteral("261228-00001"));
    row("interaction start", "ActionAdd", "BeginTime", moment);
    row("interaction end", "ActionAdd", "EndTime", moment);
    row("interaction edit start", "ActionDetal", "BeginTime", moment);
    row("interaction edit end", "ActionDetal", "EndTime", moment);
    row("feedback start", "ServiceAdd", "service_Begintime", moment);
    row("feedback edit start", "ServiceDetal", "service_Begintime", moment);
    row("feedback edit end", "ServiceDetal", "service_endtime", moment);
    row("call number", "frmComeing", "Text2", kMobile);
    row("call time", "frmComeing", "Label4", moment);
    row("call log day", "QmMain", "tvDay", QStringLiteral("2026/12/28"));
    row("quick search starts with", "frmMain", "Combo2", QStringLiteral("从...开始"));
    row("quick search ends with", "frmMain", "Combo2", QStringLiteral("以...结束"));
}

void TestDesktopLook::boxesShowTheirUsualContent()
{
    QFETCH(QString, window);
    QFETCH(QString, box);
    QFETCH(QString, content);
    TestHome home;
    const Shop shop(home);
    QWidget *w = openWindow(window, shop);
    QVERIFY(w);
    QWidget *b = child(w, box);
    QVERIFY2(b, qPrintable(box));
    // The window shows the content itself where it has it; else the operator types it.
    if (auto *edit = qobject_cast<QLineEdit *>(b)) {
        if (!edit->text().isEmpty())
            QCOMPARE(edit->text(), content);
        edit->setText(content);
    } else if (auto *combo = qobject_cast<QComboBox *>(b)) {
        if (combo->isEditable())
            combo->setEditText(content);
        else
            combo->setCurrentIndex(combo->findText(content));
        QCOMPARE(combo->currentText(), content);
    } else if (auto *label = qobject_cast<QLabel *>(b)) {
        QCOMPARE(label->text(), content);
    }
    QString why;
    QVERIFY2(showsWhole(b, &why), qPrintable(content + QStringLiteral(": ") + why));
}

// A catalogue of 500 dishes scrolls: the scroll bar takes its room from the grid's, and
// every column still shows its longest content and its caption whole, with no scrolling
// sideways.
void TestDesktopLook::catalogueColumnsWholeBesideTheScrollBar_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("content");
    QTest::newRow("stock of seven digits") << QStringLiteral("库存量") << QStringLiteral("1000000");
    QTest::newRow("stock with a half") << QStringLiteral("库存量") << QStringLiteral("999998.5");
    QTest::newRow("the largest price") << QStringLiteral("单价") << QStringLiteral("99999999999");
    QTest::newRow("a dish's usual name") << QStringLiteral("菜名") << QStringLiteral("欧阳建国");
    QTest::newRow("a category") << QStringLiteral("所属分类") << QStringLiteral("特色凉菜");
}

void TestDesktopLook::catalogueColumnsWholeBesideTheScrollBar()
{
    QFETCH(QString, column);
    QFETCH(QString, content);
    TestHome home;
    const Shop shop(home);
    home.exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 500) "
                             "insert into product(Product_no, product, price, category, dw, kcl) "
                             "select printf('A%03d', i), printf('菜%d', i), 12.5, '热菜', '份', 100 from n"));
    home.addProduct(QStringLiteral("欧阳建国"), 99999999999.0,
        { { "Product_no", "B01" }, { "category", QStringLiteral("特色凉菜") }, { "dw", "份" }, { "kcl", 1000000 } });
    home.addProduct(QStringLiteral("凉拌黄瓜"), 8, { { "Product_no", "B02" }, { "dw", "份" }, { "kcl", 999998.5 } });
    QWidget *w = openWindow(QStringLiteral("productmgr"), shop);
    QVERIFY(w);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    auto *grid = w->findChild<QTableView *>(QStringLiteral("DataGrid1"));
    QVERIFY(grid);
    QTRY_VERIFY(grid->verticalScrollBar()->isVisible());
    QVERIFY2(!grid->horizontalScrollBar()->isVisible(), "the grid scrolls sideways");
    // Every column, caption and all, inside the room the scroll bar leaves.
    QHeaderView *header = grid->horizontalHeader();
    const int room = grid->viewport()->width();
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        const QString caption = grid->model()->headerData(c, Qt::Horizontal).toString();
        QVERIFY2(header->sectionViewportPosition(c) + header->sectionSize(c) <= room,
            qPrintable(QStringLiteral("%1 ends at %2, the grid shows %3")
                           .arg(caption)
                           .arg(header->sectionViewportPosition(c) + header->sectionSize(c))
                           .arg(room)));
        QVERIFY2(header->sectionSize(c) >= header->sectionSizeHint(c),
            qPrintable(QStringLiteral("caption %1 needs %2 px, the column gives %3")
                           .arg(caption)
                           .arg(header->sectionSizeHint(c))
                           .arg(header->sectionSize(c))));
    }
    const int c = columnNamed(grid, column);
    QVERIFY2(c >= 0, qPrintable(column));
    QModelIndex cell;
    for (int r = 0; r < grid->model()->rowCount() && !cell.isValid(); ++r)
        if (grid->model()->index(r, c).data().toString() == content)
            cell = grid->model()->index(r, c);
    QVERIFY2(cell.isValid(), qPrintable(QStringLiteral("no row shows %1").arg(content)));
    // Down to its row, not sideways.
    grid->verticalScrollBar()->setValue(cell.row());
    QCoreApplication::processEvents();
    const QRect shown = grid->visualRect(cell) & grid->viewport()->rect();
    const int need = grid->sizeHintForIndex(cell).width();
    QVERIFY2(need <= shown.width(),
        qPrintable(QStringLiteral("%1 needs %2 px, the grid shows %3").arg(content).arg(need).arg(shown.width())));
    saveShot(w, QStringLiteral("catalogue-500-") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
}

// What an operator types into a date or number box, and what the window puts there when
// it opens, shows whole and from its beginning once typed: full-width digits as typed
// ("１２．５" showed as ". 5"), the largest number a box takes (99999999999 showed as
// "99999"), the purge's day ("025/12/17").
void TestDesktopLook::typedTextShowsWhole_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    const auto row = [](const char *tag, const char *window, const char *box, const QString &typed) {
        QTest::newRow(tag) << QString::fromLatin1(window) << QString::fromLatin1(box) << typed;
    };
    const QString fullWidth = QStringLiteral("１２．５");
    const QString largest = QStringLiteral("99999999999");
    row("purge day", "delData", "Text1", QStringLiteral("2025/12/17"));
    row("new customer balance full-width", "frmCustAdd", "ZHYE", fullWidth);
    row("new customer balance largest", "frmCustAdd", "ZHYE", largest);
    row("new customer points largest", "frmCustAdd", "income", largest);
    row("new customer points total largest", "frmCustAdd", "ZGRS", largest);
    row("new customer spending full-width", "frmCustAdd", "XYD", fullWidth);
    row("new customer spending largest", "frmCustAdd", "XYD", largest);
    row("customer balance largest", "frmCustDetail", "ZHYE", largest);
    row("customer spending full-width", "frmCustDetail", "XYD", fullWidth);
    row("dish price full-width", "productmgr", "productPrice", fullWidth);
    row("dish price largest", "productmgr", "productPrice", largest);
}

void TestDesktopLook::typedTextShowsWhole()
{
    QFETCH(QString, window);
    QFETCH(QString, box);
    QFETCH(QString, typed);
    TestHome home;
    const Shop shop(home);
    QWidget *w = openWindow(window, shop);
    QVERIFY(w);
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w));
    auto *edit = qobject_cast<QLineEdit *>(child(w, box));
    QVERIFY2(edit, qPrintable(box));
    QString why;
    if (!edit->text().isEmpty())
        QVERIFY2(showsWhole(edit, &why, Cursor::AsItIs), qPrintable(QStringLiteral("as opened, ") + why));
    // The cursor drawn steadily, so that the box looks the same in each picture taken of it.
    const int flash = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
    const auto flashBack = qScopeGuard([flash] { QApplication::setCursorFlashTime(flash); });
    edit->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(edit->hasFocus());
    edit->selectAll();
    // Keys for the ASCII characters; what a Chinese input method commits for the others.
    OperatorInput::type(edit, typed);
    QCOMPARE(edit->text(), typed);
    QVERIFY2(showsWhole(edit, &why, Cursor::AsItIs), qPrintable(QStringLiteral("typed, ") + why));
    // Gone on to the next box.
    QTest::keyClick(edit, Qt::Key_Tab);
    QTRY_VERIFY(!edit->hasFocus());
    QVERIFY2(showsWhole(edit, &why, Cursor::AsItIs), qPrintable(QStringLiteral("left, ") + why));
    saveShot(w, QStringLiteral("typed-") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
}

void TestDesktopLook::dropDownListsAsWideAsTheirEntries_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("list");
    const auto row = [](const char *window, const char *list) {
        QTest::newRow((QByteArray(window) + ' ' + list).constData())
            << QString::fromLatin1(window) << QString::fromLatin1(list);
    };
    row("SalesAdd", "Combo2");
    row("SalesAdd", "industry");
    row("SalesAdd", "setadd");
    row("SalesAdd", "Custadd");
    row("SalesDetail", "Combo2");
    row("SalesDetail", "industry");
    row("frmCustDetail", "Custhy");
    row("frmCustDetail", "CustType");
}

void TestDesktopLook::dropDownListsAsWideAsTheirEntries()
{
    QFETCH(QString, window);
    QFETCH(QString, list);
    TestHome home;
    const Shop shop(home);
    QWidget *w = openWindow(window, shop);
    QVERIFY(w);
    auto *combo = qobject_cast<QComboBox *>(child(w, list));
    QVERIFY(combo);
    QVERIFY(combo->count() > 0);
    w->show();
    combo->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    combo->showPopup();
    QAbstractItemView *view = combo->view();
    QTRY_VERIFY(view->isVisible());
    // Each entry as wide as the list's own item painter wants it.
    for (int i = 0; i < combo->count(); ++i) {
        const QModelIndex item = view->model()->index(i, combo->modelColumn());
        QVERIFY2(view->sizeHintForIndex(item).width() <= view->viewport()->width(),
            qPrintable(QStringLiteral("%1 needs %2, the list gives %3")
                           .arg(combo->itemText(i))
                           .arg(view->sizeHintForIndex(item).width())
                           .arg(view->viewport()->width())));
    }
    combo->hidePopup();
}

void TestDesktopLook::listEntryReadsUnderThePointer_data()
{
    windows_data();
    QTest::newRow("frmLogin") << QStringLiteral("frmLogin");
}

// Each drop-down list of a window opened, the pointer on an entry: its text stands out from
// the highlight under it (3:1 at least). The login's box keeps its pale blue.
void TestDesktopLook::listEntryReadsUnderThePointer()
{
    QFETCH(QString, window);
    TestHome home;
    const Shop shop(home);
    home.addUser(QStringLiteral("小王"), QString());
    QWidget *w
        = window == QLatin1String("frmLogin") ? WindowRegistry::instance().open<frmLogin>() : openWindow(window, shop);
    if (!w)
        QSKIP("the window does not open on its own");
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QStringList poor;
    int opened = 0;
    for (QComboBox *combo : w->findChildren<QComboBox *>()) {
        if (combo->window() != w || !combo->isVisibleTo(w) || !combo->isEnabled() || combo->count() == 0)
            continue;
        const QString name = combo->objectName();
        combo->showPopup();
        QAbstractItemView *view = combo->view();
        QTRY_VERIFY2(view->isVisible(), qPrintable(name));
        // An entry beside the current one, under the pointer.
        const int current = qMax(0, combo->currentIndex());
        const int row = combo->count() == 1 ? 0 : (current + 1 < combo->count() ? current + 1 : current - 1);
        const QModelIndex entry = view->model()->index(row, combo->modelColumn());
        view->scrollTo(entry);
        QTest::mouseMove(view->viewport(), view->visualRect(entry).center());
        QTRY_COMPARE(view->currentIndex().row(), row);
        const std::optional<Contrast> c = entryContrast(combo, row);
        combo->hidePopup();
        QTRY_VERIFY(!view->isVisible());
        ++opened;
        if (!c)
            poor.append(QStringLiteral("%1 \"%2\": its text does not stand out from the highlight at all")
                            .arg(name, combo->itemText(row)));
        else if (c->ratio < 3.0)
            poor.append(QStringLiteral("%1 \"%2\" %3 on %4: %5:1")
                            .arg(name, combo->itemText(row), c->text.name(), c->behind.name())
                            .arg(c->ratio, 0, 'f', 2));
    }
    QVERIFY2(poor.isEmpty(), qPrintable(poor.join(QStringLiteral("; "))));
    if (window == QLatin1String("frmLogin")) {
        QCOMPARE(opened, 1);
        auto *login = qobject_cast<frmLogin *>(w);
        QVERIFY(login->text1->count() >= 2);
        QCOMPARE(login->text1->palette().color(QPalette::Button), QColor(0xEF, 0xF7, 0xFF));
        QCOMPARE(login->text1->palette().color(QPalette::Base), QColor(0xEF, 0xF7, 0xFF));
    }
    if (opened == 0)
        QSKIP("no drop-down list with entries");
}

void TestDesktopLook::windows_data()
{
    QTest::addColumn<QString>("window");
    TestHome home;
    for (const QString &name : operatorWindows())
        QTest::newRow(qPrintable(name)) << name;
}

void TestDesktopLook::labelsWholeInsideTheirWindow()
{
    QFETCH(QString, window);
    TestHome home;
    const Shop shop(home);
    QWidget *w = openWindow(window, shop);
    if (!w)
        QSKIP("the window does not open on its own");
    QStringList cut;
    for (QWidget *t : textWidgets(w)) {
        const QRect inWindow(t->mapTo(w, QPoint(0, 0)), t->size());
        if (!w->rect().intersects(inWindow))
            continue; // laid out beyond the window's edge by design: never seen
        // The room the text has: a label's whole rectangle, a check box's beside its box.
        QRect room = t->rect();
        QSize need = t->sizeHint();
        if (auto *l = qobject_cast<QLabel *>(t); l && l->wordWrap())
            need = QSize(t->width(), l->heightForWidth(t->width()));
        if (auto *b = qobject_cast<QAbstractButton *>(t)) {
            QStyleOptionButton opt;
            opt.initFrom(b);
            opt.text = b->text();
            room = b->style()->subElementRect(
                qobject_cast<QRadioButton *>(b) ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &opt,
                b);
            const QFontMetrics fm(b->font());
            need = QSize(fm.horizontalAdvance(b->text()) + 2, fm.height());
        }
        if (need.width() > room.width() || need.height() > room.height() + 1 || !w->rect().contains(inWindow))
            cut.append(QStringLiteral("%1 \"%2\" needs %3x%4 at %5,%6 %7x%8")
                           .arg(t->objectName(), textOf(t))
                           .arg(need.width())
                           .arg(need.height())
                           .arg(inWindow.x())
                           .arg(inWindow.y())
                           .arg(room.width())
                           .arg(room.height()));
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
}

void TestDesktopLook::labelsReadableOnTheSkin()
{
    QFETCH(QString, window);
    TestHome home;
    const Shop shop(home);
    QWidget *w = openWindow(window, shop);
    if (!w)
        QSKIP("the window does not open on its own");
    w->show();
    QStringList poor;
    for (QWidget *t : textWidgets(w)) {
        if (!t->isEnabled())
            continue; // greyed-out text is meant to read as not available
        const std::optional<Contrast> c = worstContrast(w, t);
        if (c && c->ratio < neededContrast(t))
            poor.append(QStringLiteral("\"%1\" %2 on %3: %4:1")
                            .arg(textOf(t), c->text.name(), c->behind.name())
                            .arg(c->ratio, 0, 'f', 2));
    }
    QVERIFY2(poor.isEmpty(), qPrintable(poor.join(QStringLiteral("; "))));
}

void TestDesktopLook::tabFollowsTheVisualOrder()
{
    QFETCH(QString, window);
    TestHome home;
    const Shop shop(home);
    QWidget *w = openWindow(window, shop);
    if (!w)
        QSKIP("the window does not open on its own");
    // Tab never goes back up and to the left of where it stands.
    const QList<QWidget *> chain = FocusOrder::tabChain(w);
    for (qsizetype i = 1; i < chain.size(); ++i) {
        const QRect from(chain[i - 1]->mapTo(w, QPoint(0, 0)), chain[i - 1]->size());
        const QRect to(chain[i]->mapTo(w, QPoint(0, 0)), chain[i]->size());
        QVERIFY2(!(to.bottom() < from.top() && to.right() < from.left()),
            qPrintable(QStringLiteral("%1 -> %2 in %3")
                           .arg(chain[i - 1]->objectName(), chain[i]->objectName(), names(chain))));
    }
}

void TestDesktopLook::readingOrderOfControls()
{
    // Two boxes a line, a list across the right of the lower lines, two buttons below.
    const QList<QRect> rects {
        QRect(300, 10, 100, 20), // 0: first line, right
        QRect(10, 10, 100, 20), // 1: first line, left
        QRect(420, 40, 200, 300), // 2: the list on the right
        QRect(10, 40, 100, 20), // 3: second line, left
        QRect(150, 41, 100, 20), // 4: second line, one pixel lower
        QRect(10, 70, 380, 200), // 5: the grid below them
        QRect(150, 400, 60, 20), // 6: button right
        QRect(10, 400, 60, 20), // 7: button left
    };
    QCOMPARE(FocusOrder::readingOrder(rects), (QList<int> { 1, 0, 3, 4, 5, 2, 7, 6 }));
}

void TestDesktopLook::typingReachesTheFirstBox_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("box");
    QTest::newRow("login") << "frmLogin"
                           << "Text2";
    QTest::newRow("main window") << "frmMain"
                                 << "Stardate";
    QTest::newRow("call log") << "QmMain"
                              << "ListView3";
    QTest::newRow("customer") << "frmCustDetail"
                              << "companyname";
    QTest::newRow("new delivery order") << "SalesAdd"
                                        << "companyname";
    QTest::newRow("catalogue") << "productmgr"
                               << "productNO";
    QTest::newRow("call content") << "frmComeing"
                                  << "Text2";
    QTest::newRow("reminder pop-up") << "sysalert"
                                     << "DataGrid2";
    QTest::newRow("interaction") << "ActionAdd"
                                 << "ActionTitle";
}

void TestDesktopLook::typingReachesTheFirstBox()
{
    QFETCH(QString, window);
    QFETCH(QString, box);
    TestHome home;
    const Shop shop(home);
    if (window == QLatin1String("sysalert"))
        home.exec(
            QStringLiteral("update KH_ACT set alert='1', alerttime=?"), { QStringLiteral("2026-12-28 16:00:00") });
    // Every window but the login opens over the main window.
    if (window != QLatin1String("frmLogin") && window != QLatin1String("frmMain")) {
        QWidget *main = WindowOpeners::open(QStringLiteral("frmMain"));
        QVERIFY(main);
        QVERIFY(QTest::qWaitForWindowActive(main));
    }
    QWidget *w
        = window == QLatin1String("frmLogin") ? WindowRegistry::instance().open<frmLogin>() : openWindow(window, shop);
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
    QWidget *target = child(w, box);
    QVERIFY2(target, qPrintable(box));
    QTRY_COMPARE(QApplication::focusWidget(), target);
    // Keys go to the application, not to a chosen widget: they land where the focus is.
    if (auto *edit = qobject_cast<QLineEdit *>(target)) {
        edit->clear();
        QTest::keyClicks(static_cast<QWidget *>(nullptr), QStringLiteral("138"));
        QCOMPARE(edit->text(), QStringLiteral("138"));
    } else if (auto *date = qobject_cast<QDateEdit *>(target)) {
        // The year stands first and is selected: typing replaces it.
        QTest::keyClicks(static_cast<QWidget *>(nullptr), QStringLiteral("2025"));
        QCOMPARE(date->date().year(), 2025);
    } else if (auto *combo = qobject_cast<QComboBox *>(target); combo && combo->isEditable()) {
        combo->setEditText(QString());
        QTest::keyClicks(static_cast<QWidget *>(nullptr), QStringLiteral("138"));
        QCOMPARE(combo->currentText(), QStringLiteral("138"));
    }
}

// Qt's side of it: the window manager's own stacking is tested under openbox
// (tst_windowmanager).
void TestDesktopLook::windowsStayAboveTheMainWindow()
{
    TestHome home;
    const Shop shop(home);
    QWidget *main = WindowOpeners::open(QStringLiteral("frmMain"));
    QVERIFY(main);
    QVERIFY(QTest::qWaitForWindowExposed(main));
    for (const QString &name : { QStringLiteral("SalesAdd"), QStringLiteral("frmCustDetail"),
             QStringLiteral("productmgr"), QStringLiteral("QmMain"), QStringLiteral("frmComeing"),
             QStringLiteral("frmCustAdd"), QStringLiteral("setclient_type"), QStringLiteral("DataReport1") }) {
        QWidget *w = openWindow(name, shop);
        QVERIFY2(w, qPrintable(name));
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY2(w->isWindow() && w->parentWidget() == main, qPrintable(name));
        QVERIFY(w->windowHandle());
        QCOMPARE(w->windowHandle()->transientParent(), main->windowHandle());
        // On X11 Qt names the parent in WM_TRANSIENT_FOR only for these types.
        const Qt::WindowType type = w->windowType();
        QVERIFY2(type == Qt::Dialog || type == Qt::Tool, qPrintable(name));
        QCOMPARE(QApplication::activeWindow(), w);
    }
    // The call-record window loaded hidden at start-up follows the main window too.
    QWidget *calls = WindowOpeners::open(QStringLiteral("QmMain"));
    QCOMPARE(calls->parentWidget(), main);
}

void TestDesktopLook::skinHoldersCarryTheirNames_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("top"); // the holder of top.bmp
    QTest::addColumn<QString>("bottom"); // of bottom.bmp
    QTest::newRow("call content") << "frmComeing"
                                  << "Image5"
                                  << "Image4";
    QTest::newRow("customer") << "frmCustDetail"
                              << "Image2"
                              << "Image3";
    QTest::newRow("sales statistics") << "repsal"
                                      << "Image3"
                                      << "Image2";
    QTest::newRow("delivery detail") << "repSalMx"
                                     << "Image3"
                                     << "Image2";
    QTest::newRow("new customer") << "frmCustAdd"
                                  << "Image1"
                                  << "Image2";
    QTest::newRow("about") << "frmAbout"
                           << "Image1"
                           << "Image2";
}

void TestDesktopLook::skinHoldersCarryTheirNames()
{
    QFETCH(QString, window);
    QFETCH(QString, top);
    QFETCH(QString, bottom);
    TestHome home;
    const Shop shop(home);
    // The installation's own pictures, told apart by their colour and size.
    QVERIFY(QDir().mkpath(home.file("bmp")));
    QImage red(20, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(home.file("bmp/top.bmp"), "BMP"));
    QImage blue(20, 12, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    QVERIFY(blue.save(home.file("bmp/bottom.bmp"), "BMP"));
    QWidget *w = openWindow(window, shop);
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    (void)w->grab(); // a paint fills the holders
    for (const auto &[name, picture] : { std::pair { top, red }, std::pair { bottom, blue } }) {
        auto *holder = w->findChild<QLabel *>(name, Qt::FindDirectChildrenOnly);
        QVERIFY2(holder, qPrintable(name));
        QVERIFY(holder->isHidden());
        QCOMPARE(holder->pixmap().size(), picture.size());
        QCOMPARE(holder->pixmap().toImage().pixelColor(1, 1), picture.pixelColor(1, 1));
    }
}

void TestDesktopLook::browseDialogsOpenAtTheSetFolder()
{
    TestHome home;
    const QString folder = home.file("WavFile");
    QVERIFY(QDir().mkpath(folder));
    QFile file(home.file("WavFile/a.wav"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString programHome = AppPaths::programFolder();
    struct Case {
        QString set, opensAt;
    };
    for (const Case &c : { Case { folder, folder }, Case { "  " + folder + "  ", folder },
             Case { file.fileName(), folder }, Case { "/no/such/folder", programHome }, Case { "", programHome },
             Case { "\\\\server\\tavio$", programHome } }) {
        QCOMPARE(AppPaths::browseStart(c.set), c.opensAt);
        QVERIFY(AppPaths::browseStart(c.set) != QDir::currentPath() || c.opensAt == QDir::currentPath());
    }
}

// The whole screen as a person sees it: window-manager frames and pop-ups included.
static void shootScreen(const QString &name)
{
    QTest::qWait(300); // let the window manager draw its frames
    QCoreApplication::processEvents();
    const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
    QDir().mkpath(shotsFolder());
    QVERIFY(screen.save(QDir(shotsFolder()).filePath(name + QStringLiteral(".png"))));
}

void TestDesktopLook::screenshots()
{
    if (shotsFolder().isEmpty())
        QSKIP("TAVDESK_SHOTS names no folder");
    TestHome home;
    const Shop shop(home);
    // A busy day: 3,000 calls.
    home.exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000) "
                             "insert into Tv_Cidlist(DateTime, CallerID, UserNO, CidName, Contant) "
                             "select printf('2026-12-28 %02d:%02d:%02d', 8 + i / 360, (i / 6) % 60, (i * 10) % 60), "
                             "printf('138%08d', i), '张三', 'system', '要两份' from n"));

    {
        home.addUser(QStringLiteral("小王"), QString());
        auto *login = WindowRegistry::instance().open<frmLogin>();
        QVERIFY(QTest::qWaitForWindowExposed(login));
        shootScreen(QStringLiteral("login"));
        // Its list of operators opened, the pointer on the second.
        login->text1->showPopup();
        QAbstractItemView *list = login->text1->view();
        QTRY_VERIFY(list->isVisible());
        QTest::mouseMove(list->viewport(), list->visualRect(list->model()->index(1, 0)).center());
        QTRY_COMPARE(list->currentIndex().row(), 1);
        shootScreen(QStringLiteral("login-list"));
        login->text1->hidePopup();
        delete login;
    }

    QWidget *main = WindowOpeners::open(QStringLiteral("frmMain"));
    QVERIFY(main);
    QVERIFY(QTest::qWaitForWindowExposed(main));
    QVERIFY(main->isMaximized());
    shootScreen(QStringLiteral("main-maximised"));
    // A menu opened, its second entry under the pointer.
    {
        QMenuBar *bar = qobject_cast<QMainWindow *>(main)->menuBar();
        QAction *opening = bar->actions().value(1);
        QVERIFY(opening && opening->menu());
        QMenu *menu = opening->menu();
        menu->popup(bar->mapToGlobal(bar->actionGeometry(opening).bottomLeft()));
        QTRY_VERIFY(menu->isVisible());
        QTest::mouseMove(menu, menu->actionGeometry(menu->actions().value(1)).center());
        QTRY_COMPARE(menu->activeAction(), menu->actions().value(1));
        shootScreen(QStringLiteral("main-menu"));
        menu->hide();
    }

    QWidget *customer = openWindow(QStringLiteral("frmCustDetail"), shop);
    QVERIFY(customer);
    QVERIFY(QTest::qWaitForWindowExposed(customer));
    auto *tabs = customer->findChild<QTabWidget *>(QStringLiteral("SSTab1"));
    QVERIFY(tabs);
    // The orders tab: 销售时间 and 流水号 whole.
    QWidget *sales = customer->findChild<QWidget *>(QStringLiteral("DataGrid4"));
    QVERIFY(sales);
    showPage(sales);
    QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("订餐记录"));
    shootScreen(QStringLiteral("customer-sales-tab"));
    customer->close();

    QWidget *order = openWindow(QStringLiteral("SalesAdd"), shop);
    QVERIFY(QTest::qWaitForWindowExposed(order));
    auto *times = order->findChild<QComboBox *>(QStringLiteral("Combo2"));
    QVERIFY(times);
    times->showPopup();
    QTRY_VERIFY(times->view()->isVisible());
    QTest::mouseMove(times->view()->viewport(), times->view()->visualRect(times->model()->index(1, 0)).center());
    QTRY_COMPARE(times->view()->currentIndex().row(), 1);
    shootScreen(QStringLiteral("new-order-delivery-times"));
    times->hidePopup();
    order->close();

    // A catalogue of 500 dishes, scrolled down to the one of the largest stock and price.
    home.exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 500) "
                             "insert into product(Product_no, product, price, category, dw, kcl) "
                             "select printf('A%03d', i), printf('菜%d', i), 12.5, '热菜', '份', 100 from n"));
    home.addProduct(QStringLiteral("凉拌黄瓜"), 99999999999.0, { { "dw", "份" }, { "kcl", 1000000 } });
    home.addProduct(QStringLiteral("拍黄瓜"), 8, { { "dw", "份" }, { "kcl", 999998.5 } });
    QWidget *catalogue = openWindow(QStringLiteral("productmgr"), shop);
    QVERIFY(QTest::qWaitForWindowExposed(catalogue));
    auto *dishes = catalogue->findChild<QTableView *>(QStringLiteral("DataGrid1"));
    dishes->verticalScrollBar()->setValue(dishes->verticalScrollBar()->maximum());
    // Full-width digits as a Chinese input method types them.
    auto *price = catalogue->findChild<QLineEdit *>(QStringLiteral("productPrice"));
    price->setFocus();
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("１２．５"));
    QApplication::sendEvent(price, &commit);
    shootScreen(QStringLiteral("catalogue"));

    const std::unique_ptr<QMessageBox> box = PromptBox::build(
        { QStringLiteral("是否删除此客户的全部资料？"), QString(), PromptIcon::Question, PromptButtons::YesNoCancel },
        main);
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    shootScreen(QStringLiteral("message-box"));
    box->hide();
    catalogue->close();

    // Two calls taken while the call-record window is hidden, as it is most of the day:
    // shown, it lists them at their times in the day's order and counts them.
    auto *hidden = qobject_cast<QmMain *>(WindowOpeners::open(QStringLiteral("QmMain:hidden")));
    QVERIFY(hidden);
    QVERIFY(!hidden->isVisible());
    const int listed = hidden->ListView3->topLevelItemCount();
    hidden->LogIncomingCall(QStringLiteral("13900001111"));
    hidden->LogIncomingCall(QStringLiteral("02188886666"));
    QWidget *calls = openWindow(QStringLiteral("QmMain"), shop);
    QCOMPARE(calls, hidden);
    QVERIFY(QTest::qWaitForWindowExposed(calls));
    QCOMPARE(hidden->ListView3->topLevelItemCount(), listed + 2);
    QCOMPARE(hidden->ldian->text(), QString::number(listed + 2));
    shootScreen(QStringLiteral("call-log-3000"));
    // Its recordings, at the list's right end, with a telephone's on line 12.
    hidden->LoadDayCalls(hidden->tvDay->text());
    CallRow *lineTwelve = nullptr;
    for (int i = 0; i < hidden->ListView3->topLevelItemCount() && !lineTwelve; ++i)
        if (hidden->ListView3->topLevelItem(i)->text(7) == kLongRecording)
            lineTwelve = hidden->ListView3->topLevelItem(i);
    QVERIFY(lineTwelve);
    hidden->ListView3->scrollTo(hidden->ListView3->indexFromItem(lineTwelve, 7));
    hidden->ListView3->horizontalScrollBar()->setValue(hidden->ListView3->horizontalScrollBar()->maximum());
    shootScreen(QStringLiteral("call-log-recordings"));
    hidden->hide();

    // The new customer's figures: the largest number and full-width digits, as typed.
    QWidget *customerAdd = openWindow(QStringLiteral("frmCustAdd"), shop);
    QVERIFY(QTest::qWaitForWindowExposed(customerAdd));
    customerAdd->findChild<QLineEdit *>(QStringLiteral("ZHYE"))->setText(QStringLiteral("99999999999"));
    customerAdd->findChild<QLineEdit *>(QStringLiteral("XYD"))->setText(QStringLiteral("１２．５"));
    shootScreen(QStringLiteral("new-customer-figures"));
    customerAdd->close();

    QWidget *purge = openWindow(QStringLiteral("delData"), shop);
    QVERIFY(QTest::qWaitForWindowExposed(purge));
    shootScreen(QStringLiteral("purge-day"));
}

QTEST_MAIN(TestDesktopLook)
#include "tst_desktoplook.moc"
