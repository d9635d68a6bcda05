/*
 * Loads one row of `company` into a form and writes the operator's edits back to it. Saving takes
 * two forms, the one shown at load and the one edited, and CustomerFields works out from them
 * which columns to update. The right, the address and the changed figures are checked before any
 * SQL runs. A DbError becomes a failure result or the outcome Failed, and a successful save is
 * announced through notices().
 */
#include "CustomerDetail.h"

#include "core/ChangeNotices.h"
#include "core/Database.h"
#include "core/Rights.h"

CustomerDetail::CustomerDetail(QSqlDatabase db)
    : m_db(std::move(db))
{
}

namespace
{
// Values are taken by position, so the select list and the indexes below must change together. A
// DbError passes through to the caller.
std::optional<StoredCustomer> read(const QSqlDatabase &db, qint64 id)
{
    QSqlQuery q = Db::run(db,
        QStringLiteral("select id,company_key,company_name,company_address,company_fax,company_tel,"
                       "company_mobil,company_client_type,company_industry,company_client_status,"
                       "company_clientsource,company_description,company_field1,company_income,"
                       "company_zgrs,company_prestige,KH_GK from company where id = ?"),
        { id });
    if (!q.next())
        return std::nullopt;
    StoredCustomer c;
    c.id = q.value(0).toLongLong();
    c.key = q.value(1).toString();
    CustomerForm &f = c.form;
    f.companyname = q.value(2).toString();
    f.company_address = q.value(3).toString();
    f.company_fax = q.value(4).toString();
    f.tel = q.value(5).toString();
    f.mobil = q.value(6).toString();
    f.CustType = q.value(7).toString();
    f.Custhy = q.value(8).toString();
    f.CustZt = q.value(9).toString();
    f.custLy = q.value(10).toString();
    f.descript = q.value(11).toString();
    // The figures enter the form in figureText's wording. save compares texts, so a box left
    // untouched must hand back exactly what was shown here.
    f.ZHYE = CustomerFields::figureText(q.value(12));
    f.income = CustomerFields::figureText(q.value(13));
    f.ZGRS = CustomerFields::figureText(q.value(14));
    f.XYD = CustomerFields::figureText(q.value(15));
    // Only a stored "1" sets the flag; NULL and other values read as false.
    f.GK = q.value(16).toString() == QLatin1String("1");
    return c;
}
}

Result<std::optional<StoredCustomer>> CustomerDetail::load(qint64 id) const
{
    try {
        return read(m_db, id);
    } catch (const DbError &e) {
        return Result<std::optional<StoredCustomer>>::failure(e.message());
    }
}

PromptRequest CustomerDetail::SaveResult::prompt() const
{
    // Outcomes that set no title or icon below keep PromptRequest's defaults.
    PromptRequest r;
    switch (outcome) {
    case Outcome::Saved:
        r.text = QStringLiteral("客户资料修改成功！");
        break;
    case Outcome::NoRight:
        r.text = QStringLiteral("您无权修改客户资料");
        r.title = QStringLiteral("保存客户资料");
        r.icon = PromptIcon::Critical;
        break;
    case Outcome::AddressMissing:
        r.text = QStringLiteral("客户地址不能为空");
        break;
    case Outcome::FigureRefused:
        r.text = error;
        break;
    case Outcome::Missing:
        r.text = QStringLiteral("找不到客户记录");
        r.title = QStringLiteral("保存客户资料");
        r.icon = PromptIcon::Critical;
        break;
    case Outcome::Failed:
        r.text = error;
        r.title = QStringLiteral("保存客户资料");
        r.icon = PromptIcon::Critical;
        break;
    }
    return r;
}

CustomerDetail::SaveResult CustomerDetail::save(
    const Operator &op, qint64 id, const CustomerForm &shown, const CustomerForm &edited)
{
    SaveResult r;
    if (!op.may(QStringLiteral("e_cust"))) {
        r.outcome = Outcome::NoRight;
        return r;
    }
    if (edited.company_address.trimmed().isEmpty()) {
        r.outcome = Outcome::AddressMissing;
        return r;
    }
    // Changed figures are read before the row is touched, so one refused figure means that none of
    // the edits are stored.
    const Result<QVector<CustomerColumn>> changed = CustomerFields::changedColumns(shown, edited);
    if (!changed) {
        r.outcome = Outcome::FigureRefused;
        r.error = changed.error();
        return r;
    }
    QString key;
    try {
        QStringList sets;
        QVariantList values;
        for (const CustomerColumn &c : *changed) {
            // A figure box the operator emptied carries no value; its column is left out of the
            // update instead of being cleared.
            if (!c.value)
                continue;
            sets.append(c.column + QStringLiteral(" = ?"));
            values.append(*c.value);
        }
        // The key names the customer in the notice; the form does not change it.
        QSqlQuery row = Db::run(m_db, QStringLiteral("select company_key from company where id = ?"), { id });
        bool found = row.next();
        key = found ? row.value(0).toString() : QString();
        // Ends the select before the same row is updated.
        row.finish();
        // With nothing to update, finding the row is enough to count as saved. Otherwise the id is
        // bound last, because its placeholder follows those of the set list: two changed columns
        // give three values.
        if (found && !sets.isEmpty()) {
            values.append(id);
            found = Db::run(m_db, QStringLiteral("update company set %1 where id = ?").arg(sets.join(',')), values)
                        .numRowsAffected()
                > 0;
        }
        // A customer deleted while the window was open is not reported as saved.
        r.outcome = found ? Outcome::Saved : Outcome::Missing;
    } catch (const DbError &e) {
        r.outcome = Outcome::Failed;
        r.error = e.message();
    }
    // Sent after the write has succeeded, and also when no column had changed.
    if (r.outcome == Outcome::Saved)
        emit notices().customerChanged(key);
    return r;
}
