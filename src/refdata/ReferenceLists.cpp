/*
 * Describes each lookup list as data (table, query, grid columns, entry boxes) and runs the same
 * add, update and delete code over all of them. The descriptions are built once and shared through
 * all() and find(). A change passes the operator's right first, then the checks on its input, then
 * the SQL, and announces the table's name only after the write succeeded. Two lists need more:
 * discount periods have their texts checked and normalised, and renaming a dish category also
 * updates the dishes that hold its name.
 */
#include "ReferenceLists.h"

#include "core/ChangeNotices.h"
#include "core/Database.h"
#include "core/NumberText.h"
#include "core/Rights.h"

#include <QRegularExpression>
#include <QTime>

namespace ReferenceLists
{
namespace
{
    QString s(const char *utf8)
    {
        return QString::fromUtf8(utf8);
    }

    // Builds a list with one text column and one required box. For "setregarding" the query
    // becomes "select id,regarding from regarding order by id". The id column goes first with
    // width 0; ownField relies on that position.
    ReferenceList single(const char *window, const char *caption, const char *table, const char *column, int widthTwips,
        const char *label, const char *box, const char *empty, const char *added)
    {
        ReferenceList l;
        l.window = s(window);
        l.caption = s(caption);
        l.table = s(table);
        l.query = QStringLiteral("select id,%1 from %2 order by id").arg(s(column), s(table));
        l.columns = { { QStringLiteral("id"), QStringLiteral("id"), 0 }, { s(label), s(column), widthTwips } };
        l.boxes = { { s(label), s(box), s(column), {}, true } };
        l.emptyMessage = s(empty);
        l.addedMessage = s(added);
        return l;
    }

    QList<ReferenceList> build()
    {
        QList<ReferenceList> lists;
        lists << single("setclient_type", "客户分类设置", "client_type", "client_type", 1600, "客户分类", "servicetype",
            "分类不能为空", "分类添加成功");
        lists << single("setclientsource", "客户来源设置", "clientsource", "clientsource", 1500, "客户来源",
            "servicetype", "客户来源不能为空", "客户来源添加成功");

        ReferenceList industry = single("setindustry", "配送员设置", "industry", "industry", 1500, "配送员",
            "servicetype", "配送员不能为空", "配送员添加成功");
        // The second column needs a query that also selects py_code, which the one made by
        // single() does not. Its box is not required, so an entry may leave it empty.
        industry.query = QStringLiteral("select id,industry,py_code from industry order by id");
        industry.columns << GridColumn { s("手机"), QStringLiteral("py_code"), 1500 };
        industry.boxes << EntryBox { s("手机"), QStringLiteral("py_code"), QStringLiteral("py_code"), {}, false };
        lists << industry;

        ReferenceList periods;
        periods.window = QStringLiteral("setprogramstate");
        periods.caption = s("优惠时段设置");
        periods.table = QStringLiteral("programstate");
        periods.query = QStringLiteral("select id,fromtime,totime,ZK from programstate order by id");
        periods.columns
            = { { QStringLiteral("id"), QStringLiteral("id"), 0 }, { s("从"), QStringLiteral("fromtime"), 1000 },
                  { s("到"), QStringLiteral("totime"), 1000 }, { s("折扣"), QStringLiteral("ZK"), 800 } };
        // No box is marked required, so emptyMessage can stay unset: checkCell refuses an empty
        // time or percent with its own message.
        periods.boxes
            = { { {}, QStringLiteral("fromtime"), QStringLiteral("fromtime"), QStringLiteral("10:30"), false },
                  { {}, QStringLiteral("totime"), QStringLiteral("totime"), QStringLiteral("11:30"), false },
                  { {}, QStringLiteral("ZK"), QStringLiteral("ZK"), QStringLiteral("100"), false } };
        periods.texts = { { 0, QStringLiteral("-") }, { 1, s("享受") }, { 2, QStringLiteral("%") } };
        periods.addedMessage = s("优惠时段添加成功");
        periods.discountPeriod = true;
        lists << periods;

        lists << single("setregarding", "交往类型设置", "regarding", "regarding", 1500, "交往类型", "servicetype",
            "交往类型不能为空", "交往类型添加成功");
        lists << single("SetServiceType", "服务类型设置", "servertype", "servertype", 1500, "服务类型", "servicetype",
            "服务类型不能为空", "服务类型添加成功");
        lists << single("SetGXlan", "客户个性化要求设置", "Prestige", "Prestige", 1500, "个性要求", "Prestige",
            "个性要求不能为空", "个性要求添加成功");

        ReferenceList address = single("SetAddress", "设置常用地址", "chargetype", "chargetype", 1500, "常用地址名称",
            "servicetype", "地址名称不能为空", "地址添加成功");
        // Only the box label changes here; the grid heading keeps the text given to single().
        address.boxes[0].label = s("地址名称：");
        lists << address;

        ReferenceList dishes = single("setFL", "设置菜单分类", "department", "department", 1500, "菜单分类名",
            "department", "菜单分类名不能为空", "菜单分类添加成功");
        dishes.boxes[0].label = s("菜单分类");
        lists << dishes;

        ReferenceList branches;
        branches.window = QStringLiteral("setinvoice");
        branches.caption = s("分店email设置");
        branches.table = QStringLiteral("invoice");
        branches.query = QStringLiteral("select id,Fdname,email from invoice order by id");
        branches.columns
            = { { QStringLiteral("id"), QStringLiteral("id"), 0 }, { s("分店名"), QStringLiteral("Fdname"), 1200 },
                  { QStringLiteral("email"), QStringLiteral("email"), 1500 } };
        branches.boxes = { { s("分店名"), QStringLiteral("fdname"), QStringLiteral("Fdname"), {}, true },
            { QStringLiteral("Email"), QStringLiteral("email"), QStringLiteral("email"), {}, true } };
        branches.emptyMessage = s("填项不能为空");
        branches.addedMessage = s("分店email添加成功");
        lists << branches;

        // Runs after every list is in place and matches window names exactly, case included. A
        // list whose window is not named here stays open to all operators.
        for (ReferenceList &l : lists)
            l.adminOnly = QStringList { QStringLiteral("setclient_type"), QStringLiteral("setclientsource"),
                QStringLiteral("setindustry"), QStringLiteral("setprogramstate"), QStringLiteral("setregarding"),
                QStringLiteral("SetServiceType") }
                              .contains(l.window);
        return lists;
    }

    // Takes one or two hour digits but exactly two minute digits: "9:05" passes, "9:5" fails on
    // the pattern, "24:00" and "10:60" fail on the ranges.
    bool isClockTime(const QString &text)
    {
        static const QRegularExpression re(QStringLiteral("^(\\d{1,2}):(\\d{2})$"));
        const auto m = re.match(text);
        return m.hasMatch() && m.captured(1).toInt() < 24 && m.captured(2).toInt() < 60;
    }

    // Any percent of 0 or more: above 100 is a surcharge a shop may mean.
    bool isPercent(const QString &text)
    {
        // Has no place for a sign, and a point needs digits on both sides: "87.5" passes, "-5",
        // ".5" and "5." do not.
        static const QRegularExpression re(QStringLiteral("^\\d+(\\.\\d+)?$"));
        return re.match(text).hasMatch();
    }

    // Times and percents of a discount period are read without the blanks around them, and
    // full-width digits as the digits they are, and stored so; the other lists keep every
    // text as typed.
    QString storedText(const ReferenceList &list, const QString &text)
    {
        return list.discountPeriod ? plainNumberText(text) : text;
    }

    // Only fields of the list's own table reach the SQL text.
    bool ownField(const ReferenceList &list, const QString &field)
    {
        // Starts at 1 to leave out the id column, so a row's id cannot be changed through
        // updateCell.
        for (int i = 1; i < list.columns.size(); ++i)
            if (list.columns.at(i).field == field)
                return true;
        return false;
    }
}

const QList<ReferenceList> &all()
{
    // Built on the first call and kept until the program ends, so the pointers that find() gives
    // stay valid and must not be deleted.
    static const QList<ReferenceList> lists = build();
    return lists;
}

// Compares names case-sensitively, so "setaddress" does not find "SetAddress". Callers must expect
// a null pointer for an unknown name.
const ReferenceList *find(const QString &window)
{
    for (const ReferenceList &l : all())
        if (l.window == window)
            return &l;
    return nullptr;
}

// For a list that is not adminOnly the operator's rights are not asked at all.
bool mayChange(const Operator &op, const ReferenceList &list)
{
    return !list.adminOnly || op.may(QStringLiteral("per"));
}

QString checkCell(const ReferenceList &list, const QString &field, const QString &text)
{
    // A discount period feeds the prices of new orders: an unreadable time or percent
    // would silently give a wrong price, so it is refused here as in the grid.
    if (!list.discountPeriod)
        return {};
    // Checks the text in the form in which it will be stored, so add and updateCell must pass the
    // same text through storedText before writing.
    const QString t = storedText(list, text);
    if (field == QLatin1String("ZK")) {
        // The order windows read the percent as a number: one too large for them would
        // give new orders no amounts.
        const Result<std::optional<qint64>> read = NumberBox::read(percentBox(), t);
        // Only the too-large answer of NumberBox counts here; whether the text is a percent at all
        // is left to isPercent.
        if (!read && read.error() == NumberBox::tooLargeMessage(percentBox()))
            return read.error();
        return isPercent(t) ? QString() : percentMessage();
    }
    // Every field of a discount period other than ZK is taken for a clock time.
    return isClockTime(t) ? QString() : timeMessage();
}

// Empty required boxes are reported before any badly formed text. A list of texts shorter than the
// boxes counts the absent ones as empty.
QString check(const ReferenceList &list, const QStringList &texts)
{
    for (int i = 0; i < list.boxes.size(); ++i)
        if (list.boxes.at(i).required && texts.value(i).isEmpty())
            return list.emptyMessage;
    for (int i = 0; i < list.boxes.size(); ++i)
        if (const QString why = checkCell(list, list.boxes.at(i).field, texts.value(i)); !why.isEmpty())
            return why;
    return {};
}

Status add(const QSqlDatabase &db, const Operator &op, const ReferenceList &list, const QStringList &texts)
{
    if (!mayChange(op, list))
        return Status::failure(noRightMessage());
    if (const QString why = check(list, texts); !why.isEmpty())
        return Status::failure(why);
    QStringList fields, marks;
    QVariantList values;
    // Fields, marks and values grow together in box order, so each value meets its own column: for
    // the discount periods this gives "insert into programstate(fromtime,totime,ZK)
    // values(?,?,?)".
    for (int i = 0; i < list.boxes.size(); ++i) {
        fields << list.boxes.at(i).field;
        marks << QStringLiteral("?");
        values << storedText(list, texts.value(i));
    }
    try {
        Db::exec(db,
            QStringLiteral("insert into %1(%2) values(%3)").arg(list.table, fields.join(u','), marks.join(u',')),
            values);
    } catch (const DbError &e) {
        return Status::failure(addFailedMessage() + QLatin1Char('\n') + e.message());
    }
    // Reached only when the insert went through, so a refused or failed add sends no notice.
    emit notices().lookupListChanged(list.table);
    return {};
}

Status updateCell(const QSqlDatabase &db, const Operator &op, const ReferenceList &list, const QVariant &rowId,
    const QString &field, const QString &text)
{
    if (!mayChange(op, list))
        return Status::failure(noRightMessage());
    // The field name goes into the SQL as text, not as a bound value, so it must be one of the
    // list's columns before the statement is built.
    if (!ownField(list, field) || rowId.isNull())
        return Status::failure(changeFailedMessage());
    if (const QString why = checkCell(list, field, text); !why.isEmpty())
        return Status::failure(why);
    const QString stored = storedText(list, text);
    // Dishes hold their category's name, not its row: a renamed category takes its dishes
    // along, or the order windows would list none of them under the new name.
    const bool dishCategory = list.table == QLatin1String("department") && field == QLatin1String("department");
    try {
        // The renamed category and its dishes are written in one transaction, so neither is stored
        // without the other.
        Db::Transaction tx(db);
        // The old name must be read before the update overwrites it. Renaming "A" to "B" moves the
        // dishes under "A" to "B", unless another row is still called "A"; then they stay.
        const QString before = dishCategory
            ? Db::scalar(db, QStringLiteral("select department from department where id = ?"), { rowId }, QString())
                  .toString()
            : QString();
        QSqlQuery q = Db::run(
            db, QStringLiteral("update %1 set %2 = ? where id = ?").arg(list.table, field), { stored, rowId });
        // Leaves before the commit and the notice when no row has this id.
        if (q.numRowsAffected() < 1)
            return Status::failure(QStringLiteral("记录不存在，可能已经被删除"));
        // Dishes without a category stay without one; a name another entry still lists
        // keeps its dishes.
        if (dishCategory && !before.isEmpty() && before != stored
            && !Db::run(db,
                QStringLiteral("select 1 from department where department = ? collate binary and id <> ? limit 1"),
                { before, rowId })
                    .next())
            Db::exec(db, QStringLiteral("update product set category = ? where category = ? collate binary"),
                { stored, before });
        tx.commit();
    } catch (const DbError &e) {
        return Status::failure(changeFailedMessage() + QLatin1Char('\n') + e.message());
    }
    // Sent after the commit, so a listener that reads the table again finds the new text.
    emit notices().lookupListChanged(list.table);
    return {};
}

Status remove(const QSqlDatabase &db, const Operator &op, const ReferenceList &list, const QVariant &rowId)
{
    if (!mayChange(op, list))
        return Status::failure(noRightMessage());
    // In SQL "id = null" matches no row, so a null id is refused before a statement is run.
    if (rowId.isNull())
        return Status::failure(deleteFailedMessage());
    try {
        // A row that is already gone counts as a failure, and no notice is sent for it.
        if (Db::run(db, QStringLiteral("delete from %1 where id = ?").arg(list.table), { rowId }).numRowsAffected() < 1)
            return Status::failure(deleteFailedMessage());
    } catch (const DbError &e) {
        return Status::failure(deleteFailedMessage() + QLatin1Char('\n') + e.message());
    }
    emit notices().lookupListChanged(list.table);
    return {};
}
}
