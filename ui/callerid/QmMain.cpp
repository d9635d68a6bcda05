#include "QmMain.h"

#include "CallRecordList.h"
#include "CallerIdButton.h"
#include "callerid/CallIntake.h"
#include "callerid/CallLog.h"
#include "callerid/CallerIdIntake.h"
#include "callerid/CustomerPhoneLookup.h"
#include "callerid/TelephoneBox.h"
#include "callerid/TelephoneBoxMonitor.h"
#include "core/AppState.h"
#include "core/Database.h"
#include "core/Rights.h"
#include "core/Seams.h"
#include "core/SharedHelpers.h"
#include "ui/core/FormSkin.h"
#include "ui/core/ListHelpers.h"
#include "ui/core/WindowRegistry.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QTableWidget>
#include <QTimer>

using callerid::CaptionButton;
using FormSkin::px;

namespace
{
// &H00C0E0FF& and &H0080C0FF& in the old blue-green-red notation.
const QColor kWindowColour(0xFF, 0xE0, 0xC0);
const QColor kBandColour(0xFF, 0xC0, 0x80);

QLabel *caption(const QString &text, QWidget *parent, int leftTwips, int topTwips, const QString &name = {})
{
    auto *l = new QLabel(text, parent);
    if (!name.isEmpty())
        l->setObjectName(name);
    l->setFont(FormSkin::songTi());
    l->setAttribute(Qt::WA_TranslucentBackground);
    l->adjustSize();
    l->move(px(leftTwips), px(topTwips));
    return l;
}

// A box of the day's line: its colour and border cover it whole, so what lies under it is
// not painted again each time its text changes (the count, after every call). The style
// sheet's polish clears that mark: it is set again after each.
class DayBox : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    bool event(QEvent *e) override
    {
        const bool done = QLineEdit::event(e);
        if (e->type() == QEvent::Polish || e->type() == QEvent::StyleChange)
            setAttribute(Qt::WA_OpaquePaintEvent);
        return done;
    }
};

QLineEdit *dayBox(QWidget *parent, const QString &name, int left, int top, int width, int height)
{
    auto *e = new DayBox(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignCenter);
    e->setGeometry(px(left), px(top), px(width), px(height));
    QFont f(QStringLiteral("Times New Roman"));
    f.setPointSizeF(14.25);
    f.setBold(true);
    e->setFont(f);
    e->setStyleSheet(
        QStringLiteral("QLineEdit { background: #FFE0C0; color: #808080; border: 1px solid #A0A0A0; padding: 0px; }"));
    e->setTextMargins(0, 0, 0, 0);
    // Where the font falls back to a wider one, the text shrinks to fit the box instead of being cut.
    QObject::connect(e, &QLineEdit::textChanged, e, [e](const QString &text) {
        QFont font = e->font();
        font.setPointSizeF(14.25);
        const int room = e->width() - 6;
        while (font.pointSizeF() > 8 && QFontMetrics(font).horizontalAdvance(text) > room)
            font.setPointSizeF(font.pointSizeF() - 0.75);
        if (font != e->font())
            e->setFont(font);
    });
    return e;
}

CaptionButton *greenButton(const QString &text, QWidget *parent, const QString &name, int left, int top)
{
    auto *b = new CaptionButton(text, CaptionButton::Look::Green, parent);
    b->setObjectName(name);
    b->setGeometry(px(left), px(top), px(750), px(285));
    return b;
}

// The locale's separators stand for "/" and ":" in "yyyy/mm/dd hh:mm:ss"; a pattern that
// parts its fields with blanks only ("d MMM yyyy") keeps "/".
QChar separatorOf(const QString &pattern, QChar fallback)
{
    for (const QChar c : pattern)
        if (!c.isLetter() && !c.isSpace() && c != QLatin1Char('\''))
            return c;
    return fallback;
}

// The list's time column: the stored moment with the locale's separators, cut from the
// stored text itself (a day of calls is thousands of rows).
class MomentText
{
public:
    MomentText()
        : m_date(separatorOf(ShortDatePattern(), QLatin1Char('/')))
        , m_time(separatorOf(QLocale().timeFormat(QLocale::ShortFormat), QLatin1Char(':')))
    {
    }
    QString operator()(const QString &stored) const
    {
        // The usual stored form, read at once (a day is thousands of rows); the text of
        // the moment is the stored one with the locale's separators.
        if (stored.size() != 19 || !readStoredDayAndTime(stored))
            return other(stored);
        QString shown = stored;
        shown[4] = shown[7] = m_date;
        shown[13] = shown[16] = m_time;
        return shown;
    }

private:
    // Any other stored form the call log reads as a moment, shown the same way.
    QString other(const QString &stored) const
    {
        CallRecord call;
        call.dateTime = stored;
        const QDateTime m = call.moment();
        if (!m.isValid())
            return stored;
        return m.toString(QStringLiteral("yyyy'%1'MM'%1'dd HH'%2'mm'%2'ss").arg(m_date, m_time));
    }

    QChar m_date, m_time;
};

QString textOf(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

// What each row keeps besides its texts: its call (Qt::UserRole, read by the call-content
// window's opener) and its customer.
constexpr int kCustomerIdRole = Qt::UserRole + 2;
constexpr int kCustomerKeyRole = Qt::UserRole + 3;

QString orderText(int position)
{
    return QStringLiteral("%1").arg(position, 2, 10, QLatin1Char('0')) + QLocale().decimalPoint();
}

// A row whose number ("01.", "02.", ...) is its call's place in the day's order, asked of
// the window when shown.
class DayCallItem : public CallRow
{
public:
    DayCallItem(const QmMain *window, const QString &dateTime, qint64 id)
        : m_window(window)
        , m_dateTime(dateTime)
        , m_id(id)
    {
    }
    QVariant data(int column, int role) const override
    {
        if (column == 0 && role == Qt::DisplayRole)
            return orderText(m_window->placeOf(m_dateTime, m_id));
        return CallRow::data(column, role);
    }

private:
    const QmMain *m_window;
    QString m_dateTime;
    qint64 m_id;
};

void showCustomer(CallRow *item, const std::optional<PhoneMatch> &match)
{
    item->setText(3, match ? match->name : QString::fromUtf8(CallLog::kStrangerName));
    item->setData(0, kCustomerIdRole, match ? match->id : 0);
    item->setData(0, kCustomerKeyRole, match ? match->key : QString());
}
}

QDate parseShownDay(const QString &text)
{
    QString pattern = ShortDatePattern();
    if (!pattern.contains(QLatin1String("yyyy"))) {
        if (pattern.contains(QLatin1String("yyy")))
            ReplaceText(pattern, QStringLiteral("yyy"), QStringLiteral("yyyy"));
        else if (pattern.contains(QLatin1String("yy")))
            ReplaceText(pattern, QStringLiteral("yy"), QStringLiteral("yyyy"));
        else if (pattern.contains(QLatin1Char('y')))
            ReplaceText(pattern, QStringLiteral("y"), QStringLiteral("yyyy"));
    }
    QDate d = QLocale().toDate(text.trimmed(), pattern);
    if (!d.isValid())
        d = QDate::fromString(text.trimmed(), Qt::ISODate);
    return d;
}

QmMain::QmMain(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::Tool)
    , m_monitor(std::make_unique<TelephoneBoxMonitor>())
{
    setObjectName(QStringLiteral("QmMain"));
    setWindowTitle(QStringLiteral("客户管理系统"));
    setGeometry(px(900), px(1110), px(6060), px(7995));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kWindowColour);
    setPalette(pal);

    Picture2 = new QFrame(this);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture2->setGeometry(px(120), px(120), px(5295), px(735));
    Picture2->setAutoFillBackground(true);
    QPalette band = Picture2->palette();
    band.setColor(QPalette::Window, kBandColour);
    Picture2->setPalette(band);
    lblMonth = caption(QStringLiteral("月"), Picture2, 720, 240);
    lblDay = caption(QStringLiteral("日"), Picture2, 1440, 240);
    lblToday = caption(QStringLiteral("当天来电"), Picture2, 3720, 240);

    image12 = greenButton(QStringLiteral("当天"), this, QStringLiteral("image12"), 480, 960);
    image14 = greenButton(QStringLiteral("上一天"), this, QStringLiteral("image14"), 1800, 960);
    image16 = greenButton(QStringLiteral("下一天"), this, QStringLiteral("image16"), 3120, 960);
    Command1 = greenButton(QStringLiteral("关闭"), this, QStringLiteral("Command1"), 4320, 960);

    Label1_3 = caption(QStringLiteral("来电记录:"), this, 120, 1440, QStringLiteral("Label1_3"));
    tvDay = dayBox(this, QStringLiteral("tvDay"), 1200, 1320, 1575, 330);
    Label1_5 = caption(QStringLiteral("当天总共来电:"), this, 3000, 1440, QStringLiteral("Label1_5"));
    ldian = dayBox(this, QStringLiteral("ldian"), 4440, 1320, 855, 330);

    ListView3 = new CallListView(this);
    ListView3->setObjectName(QStringLiteral("ListView3"));
    ListView3->setGeometry(px(120), px(1800), px(5535), px(6135));
    ListView3->setRootIsDecorated(false); // report view
    ListView3->setAllColumnsShowFocus(true); // full-row select
    ListView3->setPlaceColumns({ 0 }); // "01.", "02.", ...: the row's place in the day
    ListView3->setUniformRowHeights(true);
    ListView3->setSortingEnabled(false); // header clicks sort as the list itself decides
    ListView3->header()->setSectionsClickable(true);
    ListView3->header()->setStretchLastSection(false);

    // Below the window's bottom edge: present, not visible.
    Label1_4 = caption(QStringLiteral("来电线路:"), this, 240, 8085, QStringLiteral("Label1_4"));
    cboMODEM = new QComboBox(this);
    cboMODEM->setObjectName(QStringLiteral("cboMODEM"));
    cboMODEM->setGeometry(px(1320), px(8040), px(2445), px(315));
    QFont mf(QStringLiteral("MS Sans Serif"));
    mf.setPointSizeF(8.25);
    mf.setBold(true);
    cboMODEM->setFont(mf);
    cboMODEM->setStyleSheet(QStringLiteral("color: #FF8000;"));
    StatusGridV = new QTableWidget(this);
    StatusGridV->setObjectName(QStringLiteral("StatusGridV"));
    StatusGridV->setGeometry(px(360), px(9360), px(4815), px(735));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(50);

    connect(image12, &QAbstractButton::clicked, this, &QmMain::showToday);
    connect(image14, &QAbstractButton::clicked, this, [this] { stepDay(-1); });
    connect(image16, &QAbstractButton::clicked, this, [this] { stepDay(1); });
    connect(Command1, &QAbstractButton::clicked, this, &QWidget::hide);
    connect(ListView3->header(), &QHeaderView::sectionClicked, this, &QmMain::sortByColumn);
    OpenCallRecord(ListView3);

    // Load.
    QStringList headers { QStringLiteral("序号"), QStringLiteral("来电号码"), QStringLiteral("来电时间"),
        QStringLiteral("相关客户"), QStringLiteral("联系人"), QStringLiteral("来电内容"), QStringLiteral("经手人") };
    QList<int> widths { 400, 1200, 1500, 1500, 800, 1500, 700 };
    if (HasRight(QStringLiteral("b_work"))) {
        headers << QStringLiteral("录音文件");
        widths << 1000;
    }
    ListView3->setColumnCount(headers.size());
    ListView3->setHeaderLabels(headers);
    for (int i = 0; i < widths.size(); ++i)
        ListView3->setColumnWidth(i, px(widths.at(i)));
    // A busy day has thousands of calls: the place is four digits long.
    FormSkin::fitColumn(ListView3, 0, QStringLiteral("0000") + QLocale().decimalPoint());
    FormSkin::fitColumn(ListView3, 1, FormSkin::Usual::Mobile);
    FormSkin::fitColumn(ListView3, 2, FormSkin::Usual::Moment);
    if (headers.size() > 7)
        FormSkin::fitColumn(ListView3, 7, FormSkin::Usual::Recording);

    // The status grid's first row is its header, as the monitor addresses rows by channel + 1.
    StatusGridV->setColumnCount(6);
    StatusGridV->setRowCount(1);
    StatusGridV->horizontalHeader()->hide();
    StatusGridV->verticalHeader()->hide();
    const QStringList statusHeads { QStringLiteral("Chno"), QStringLiteral("Type"), QStringLiteral("Status"),
        QStringLiteral("cid time"), QStringLiteral("caller id"), QStringLiteral("   DTMF   ") };
    const QList<int> statusWidths { 800, 960, 1600, 1600, 1600, 1600 };
    for (int c = 0; c < 6; ++c) {
        auto *cell = new QTableWidgetItem(statusHeads.at(c));
        cell->setFlags(Qt::ItemIsEnabled);
        cell->setBackground(QColor(0xD4, 0xD0, 0xC8));
        StatusGridV->setItem(0, c, cell);
        StatusGridV->setColumnWidth(c, px(statusWidths.at(c)));
    }

    m_monitor->intake = [this](int channel, const QString &raw) {
        LogIncomingCall(raw, channel);
        return TelephoneBoxMonitor::PendingCall { TelNo, m_lastCallRow };
    };
    m_monitor->recordFlag = [this] { return RecordFlag; };
    m_monitor->pendingNumberUsed = [this](const QString &number) {
        if (TelNo == number)
            TelNo.clear();
    };
    m_monitor->channelChanged = [this](int channel) { showChannel(channel); };
    m_monitor->recordingFolder = [] { return app().RecordingFolder; };
    m_monitor->nameRecording = [](const TelephoneBoxMonitor::PendingCall &call, const QString &fileName) {
        // A call still waiting for its row takes the name with it.
        if (call.rowId == 0 && CallIntake::instance().nameWaitingRecording(call.number, fileName))
            return;
        if (const Result<bool> named = CallLog::nameRecording(Db::main(), call.rowId, call.number, fileName); !named)
            // The row stays without a file name; the recording still starts.
            qWarning("recording not named in the call log: %s", qPrintable(named.error()));
    };
    connect(Timer1, &QTimer::timeout, this, [this] { m_monitor->tick(); });

    ChangeNotices &n = notices();
    connect(&n, &ChangeNotices::callLogged, this, &QmMain::showLoggedCall);
    connect(&n, &ChangeNotices::callChanged, this, &QmMain::updateCall);
    // A call that waited for its row goes where the day's order puts it, as a new one does.
    connect(&n, &ChangeNotices::callWritten, this, &QmMain::showLoggedCall);
    connect(&n, &ChangeNotices::callDeleted, this, &QmMain::removeCall);
    connect(&n, &ChangeNotices::recordingFinished, this, &QmMain::showRecording);
    // A customer added, changed or removed may be the one a logged number belongs to.
    connect(&n, &ChangeNotices::customerAdded, this, &QmMain::customerChanged);
    connect(&n, &ChangeNotices::customerChanged, this, &QmMain::customerChanged);
    connect(&n, &ChangeNotices::customerDeleted, this, &QmMain::customerChanged);

    Timer1->stop();
    showToday();
}

QmMain::~QmMain()
{
    // The rows ask this window for their numbers: they go before the keys they read.
    ListView3->clear();
    m_rows.clear();
}

bool QmMain::openTelephoneBox()
{
    Timer1->stop();
    CallIntake::instance().resume();
    const TelephoneBoxMonitor::Opened opened = m_monitor->open();
    if (!opened.opened)
        return false;
    FaxChannelCount = opened.faxChannels;
    const int rows = qMin(opened.channels, TelephoneBoxMonitor::kChannelSlots);
    StatusGridV->setRowCount(1 + rows);
    for (int c = 0; c < rows; ++c) {
        StatusGridV->setItem(c + 1, 0, new QTableWidgetItem(QString::number(c)));
        StatusGridV->setItem(c + 1, 1, new QTableWidgetItem(QStringLiteral("Line")));
        showChannel(c);
    }
    Timer1->start(50);
    return true;
}

void QmMain::showChannel(int channel)
{
    const int row = channel + 1;
    if (row >= StatusGridV->rowCount())
        return;
    const TelephoneBoxMonitor::ChannelCells &cells = m_monitor->cells(channel);
    const QString texts[] = { cells.status, cells.cidTime, cells.callerId, cells.dtmf };
    for (int i = 0; i < 4; ++i) {
        QTableWidgetItem *cell = StatusGridV->item(row, 2 + i);
        if (!cell) {
            cell = new QTableWidgetItem;
            StatusGridV->setItem(row, 2 + i, cell);
        }
        cell->setText(texts[i]);
    }
}

void QmMain::LogIncomingCall(const QString &raw, int line)
{
    const IntakeOutcome outcome = CallIntake::instance().take(raw, line);
    TelNo = outcome.number.telNo;
    PhoneID = outcome.number.phoneId;
    if (outcome.settings)
        RecordFlag = outcome.settings->recordFlag;
    m_lastCallRow = outcome.rowWritten ? outcome.rowId : 0;
}

void QmMain::showLoggedCall(const LoggedCall &logged)
{
    // Today's calls, as "当天" shows them. Where the list holds today already, shown or
    // hidden, sorted or not, the new call is its only new row; another day shown (or a
    // list not filled yet) is read anew, at once when shown, else when next shown.
    const QString todayText = FormatShortDate(appClock().today(), true);
    const bool holdsToday = tvDay->text() == todayText && !m_dayListStale;
    if (tvDay->text() != todayText)
        tvDay->setText(todayText);
    if (holdsToday) {
        if (logged.rowId > 0 && !itemOfCall(logged.rowId))
            addNewCall(logged);
    } else if (isVisible()) {
        LoadDayCalls(tvDay->text());
    } else {
        m_dayListStale = true;
    }
}

CallRow *QmMain::itemOfCall(qint64 rowId) const
{
    return m_rows.value(rowId);
}

int QmMain::placeOf(const QString &dateTime, qint64 id) const
{
    // Newer calls come before it: those after it in the oldest-first keys.
    const auto after = std::upper_bound(m_keys.begin(), m_keys.end(), CallKey { dateTime, id });
    return int(m_keys.end() - after) + 1;
}

void QmMain::addRow(CallRow *item, const QString &dateTime, qint64 id)
{
    const CallKey key { dateTime, id };
    m_keys.insert(std::upper_bound(m_keys.begin(), m_keys.end(), key), key);
    m_rows.insert(id, item);
}

void QmMain::countRows()
{
    // A box lays its text out again on every change: hidden (as the window is most of
    // the day) the count is set when the window is next shown, not on every call.
    m_countStale = !isVisible();
    if (!m_countStale)
        ldian->setText(QString::number(ListView3->topLevelItemCount()));
}

void QmMain::updateCall(qint64 rowId)
{
    if (m_dayListStale)
        return;
    CallRow *item = itemOfCall(rowId);
    const Result<std::optional<CallRecord>> read = CallLog::callById(Db::main(), rowId);
    if (!read) {
        m_dayListStale = true;
        if (isVisible())
            LoadDayCalls(tvDay->text());
        return;
    }
    const std::optional<CallRecord> &call = read.value();
    if (!item) {
        // A call of the day shown that is not listed was written after it had waited:
        // the day is read again, so that it stands where a reload puts it.
        if (call && call->moment().date() == shownDay()) {
            if (isVisible())
                LoadDayCalls(tvDay->text());
            else
                m_dayListStale = true;
        }
        return;
    }
    if (call) {
        item->setText(5, textOf(call->contant));
        if (ListView3->columnCount() > 7) {
            item->setText(7, textOf(call->wavFile));
            showRecordingWhole(textOf(call->wavFile));
        }
        resort();
    }
}

void QmMain::removeCall(qint64 rowId)
{
    if (m_dayListStale)
        return;
    CallRow *item = itemOfCall(rowId);
    if (!item)
        return;
    // The rows after it in the day's order move up one place.
    for (auto it = m_keys.begin(); it != m_keys.end(); ++it)
        if (it->id == rowId) {
            m_keys.erase(it);
            break;
        }
    m_rows.remove(rowId);
    delete item;
    countRows();
}

void QmMain::customerChanged(const QString &key)
{
    if (m_dayListStale || ListView3->topLevelItemCount() == 0)
        return;
    // The customer as stored now: none when it was removed.
    qint64 id = 0;
    QStringList phones;
    const Result<std::optional<CustomerPhones>> stored = CustomerPhoneLookup::phonesOf(Db::main(), key);
    if (!stored) {
        m_dayListStale = true;
        if (isVisible())
            LoadDayCalls(tvDay->text());
        return;
    }
    if (const std::optional<CustomerPhones> &customer = stored.value()) {
        id = customer->id;
        phones << customer->tel << customer->mobil;
    }
    // Rows it matched may match another customer now; rows whose number its telephones
    // hold may match it, where no customer of a lower id matched them.
    QStringList numbers;
    for (int i = 0; i < ListView3->topLevelItemCount(); ++i) {
        const CallRow *item = ListView3->topLevelItem(i);
        const QString number = item->text(1).trimmed();
        const qint64 matched = item->data(0, kCustomerIdRole).toLongLong();
        bool affected = item->data(0, kCustomerKeyRole).toString().compare(key, Qt::CaseInsensitive) == 0
            || (id > 0 && matched == id);
        if (!affected && id > 0 && !number.isEmpty() && (matched == 0 || matched > id))
            for (const QString &phone : std::as_const(phones))
                affected = affected || phone.contains(number, Qt::CaseInsensitive);
        if (affected && !numbers.contains(number))
            numbers.append(number);
    }
    if (numbers.isEmpty())
        return;
    const Result<QHash<QString, std::optional<PhoneMatch>>> found = CustomerPhoneLookup(Db::main()).findAll(numbers);
    if (!found)
        return;
    const QHash<QString, std::optional<PhoneMatch>> &matches = found.value();
    for (int i = 0; i < ListView3->topLevelItemCount(); ++i) {
        CallRow *item = ListView3->topLevelItem(i);
        const QString number = item->text(1).trimmed();
        if (matches.contains(number))
            showCustomer(item, matches.value(number));
    }
    resort();
}

void QmMain::showRecording(qint64 rowId)
{
    if (ListView3->columnCount() <= 7)
        return; // recordings are not shown to this operator
    if (CallRow *item = itemOfCall(rowId)) {
        if (const Result<std::optional<CallRecord>> call = CallLog::callById(Db::main(), rowId); !call)
            // The row keeps the name it shows until the day is read again.
            qWarning("call not read: %s", qPrintable(call.error()));
        else if (call.value()) {
            item->setText(7, textOf(call.value()->wavFile));
            showRecordingWhole(textOf(call.value()->wavFile));
        }
        resort();
    }
}

// The recording column grows to a name longer than the usual one (a longer number, a
// name written by another program); it never narrows while the window is open.
void QmMain::showRecordingWhole(const QString &name)
{
    FormSkin::fitColumn(ListView3, 7, name);
}

void QmMain::addNewCall(const LoggedCall &logged)
{
    CallRecord call;
    call.id = logged.rowId;
    call.dateTime = isoMoment(logged.moment);
    call.callerId = logged.callerId;
    const bool known = !logged.customerKey.isEmpty();
    if (known)
        call.userNo = logged.customerName;
    call.cidName = logged.operatorName;
    // The newest call comes first in the day's order; the others move down one place.
    auto *item = new DayCallItem(this, call.dateTime, call.id);
    item->setData(0, Qt::UserRole, call.id);
    item->setText(1, call.callerId);
    item->setText(2, MomentText()(call.dateTime));
    // The intake matched the number just now, by the rule the day list uses.
    std::optional<PhoneMatch> match;
    if (known)
        match = PhoneMatch { logged.customerId, logged.customerKey, logged.customerName };
    showCustomer(item, match);
    item->setText(4, textOf(call.userNo));
    item->setText(6, textOf(call.cidName));
    addRow(item, call.dateTime, call.id);
    if (m_sortOn)
        resort();
    else
        ListView3->insertCall(placeOf(call.dateTime, call.id) - 1, item);
    countRows();
}

void QmMain::resort()
{
    if (!m_sortOn)
        return;
    // From the day's own order, as a reload sorts it, so that rows of equal texts keep
    // the order a reload gives them.
    QList<CallRow *> items;
    items.reserve(qsizetype(m_keys.size()));
    for (auto it = m_keys.rbegin(); it != m_keys.rend(); ++it)
        if (CallRow *item = m_rows.value(it->id))
            items.append(item);
    while (ListView3->topLevelItemCount() > 0)
        ListView3->takeTopLevelItem(ListView3->topLevelItemCount() - 1);
    ListView3->addTopLevelItems(items);
    ListView3->sortItems(m_sortColumn, m_sortOrder);
}

QDate QmMain::shownDay() const
{
    return parseShownDay(tvDay->text());
}

void QmMain::showToday()
{
    tvDay->setText(FormatShortDate(appClock().today(), true));
    LoadDayCalls(tvDay->text());
}

void QmMain::stepDay(int days)
{
    const QDate day = shownDay();
    if (!day.isValid()) {
        showToday();
        return;
    }
    tvDay->setText(FormatShortDate(day.addDays(days), true));
    LoadDayCalls(tvDay->text());
}

void QmMain::reloadShownDay()
{
    LoadDayCalls(tvDay->text());
}

void QmMain::LoadDayCalls(const QString &dayText)
{
    m_dayListStale = false;
    ListView3->clear();
    m_keys.clear();
    m_rows.clear();
    QList<DayCall> calls;
    if (Result<QList<DayCall>> read = CallLog::dayCalls(Db::main(), Operator::current(), parseShownDay(dayText))) {
        calls = std::move(read.value());
        ListView3->setFailureText(QString());
    } else {
        // Not an empty day: the list says why it holds no rows, the count stays empty, and
        // the day is read whole again when the next call comes or the window is shown.
        ListView3->setFailureText(callsNotReadText(read.error()));
        ldian->clear();
        m_countStale = false;
        m_dayListStale = true;
        return;
    }
    const bool withRecordings = ListView3->columnCount() > 7;
    QString longestRecording; // by its characters: the names are digits and signs of one width
    const MomentText moment;
    QList<CallRow *> items;
    items.reserve(calls.size());
    m_keys.reserve(size_t(calls.size()));
    m_rows.reserve(calls.size());
    // The rows first, side by side in memory (a layout of the list reads every one of them
    // on each new call), then their texts.
    for (const DayCall &row : std::as_const(calls))
        items.append(new DayCallItem(this, row.call.dateTime, row.call.id));
    for (qsizetype i = 0; i < calls.size(); ++i) {
        const DayCall &row = calls.at(i);
        CallRow *item = items.at(i);
        item->setData(0, Qt::UserRole, row.call.id);
        // Keyed here and sorted once after the loop (an insert each would move them all).
        m_keys.push_back({ row.call.dateTime, row.call.id });
        m_rows.insert(row.call.id, item);
        item->setText(1, row.call.callerId);
        item->setText(2, moment(row.call.dateTime));
        item->setText(3, row.customerName);
        item->setData(0, kCustomerIdRole, row.customerId);
        item->setData(0, kCustomerKeyRole, row.customerKey);
        item->setText(4, textOf(row.call.userNo));
        item->setText(5, textOf(row.call.contant));
        item->setText(6, textOf(row.call.cidName));
        if (withRecordings) {
            item->setText(7, textOf(row.call.wavFile));
            if (row.call.wavFile.toString().size() > longestRecording.size())
                longestRecording = row.call.wavFile.toString();
        }
    }
    if (withRecordings)
        showRecordingWhole(longestRecording);
    std::sort(m_keys.begin(), m_keys.end());
    ListView3->addTopLevelItems(items);
    resort();
    ldian->setText(QString::number(items.size()));
    m_countStale = false;
}

void QmMain::sortByColumn(int column)
{
    // One order for the whole list: the first click on any column sorts descending.
    m_sortOrder = m_sortOrder == Qt::DescendingOrder ? Qt::AscendingOrder : Qt::DescendingOrder;
    m_sortColumn = column;
    m_sortOn = true;
    ListView3->header()->setSortIndicatorShown(true);
    ListView3->header()->setSortIndicator(column, m_sortOrder);
    resort();
}

void QmMain::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_dayListStale)
        LoadDayCalls(tvDay->text());
    else if (m_countStale)
        countRows();
}

void QmMain::closeEvent(QCloseEvent *event)
{
    // Only the program's end unloads this window (it carries the telephone box); a close
    // asked of the window itself just hides it, as its "关闭" does.
    if (event->spontaneous() && !m_unloaded) {
        event->ignore();
        hide();
        return;
    }
    unload();
    event->accept();
}

void QmMain::unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;

    // The other windows go newest first; the first one loaded (the main window) stays.
    const QList<QWidget *> open = WindowRegistry::instance().windows();
    for (qsizetype i = open.size() - 1; i >= 1; --i) {
        QPointer<QWidget> w = open.at(i);
        if (w && w != this)
            w->close();
    }

    if (!isMinimized()) {
        const QRect g = frameGeometry();
        const QString section = QStringLiteral("Settings");
        userSettings().setValue(section, QStringLiteral("MainLeft"), QString::number(g.x() * 15));
        userSettings().setValue(section, QStringLiteral("MainTop"), QString::number(g.y() * 15));
        userSettings().setValue(section, QStringLiteral("MainWidth"), QString::number(g.width() * 15));
        userSettings().setValue(section, QStringLiteral("MainHeight"), QString::number(g.height() * 15));
    }

    Timer1->stop();
    TelephoneBox &box = telephoneBox();
    for (int c = 0; c < FaxChannelCount; ++c) {
        box.GX_StopFaxOperate(static_cast<qint16>(c));
        box.GX_CloseFaxChannel(static_cast<qint16>(c));
    }
    box.GX_CloseFaxFunction();
    box.GX_CloseSystem();
}
