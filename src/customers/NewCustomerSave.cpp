/*
 * Tests a filled-in customer form and stores it as a new row. check() reports the first obstacle
 * it meets, in the order address, figures, telephone, and writes nothing. save() repeats the first
 * two tests, inserts inside a transaction and then tells the rest of the program. Database errors
 * leave both as failed results, not as exceptions.
 */
#include "NewCustomerSave.h"

#include "CustomerRecords.h"
#include "FindDuplicatePhone.h"

#include "core/ChangeNotices.h"
#include "core/Database.h"
#include "core/Seams.h"

NewCustomerSave::NewCustomerSave(QSqlDatabase db, const Clock &clock)
    : m_db(std::move(db))
    , m_clock(clock)
{
}

Result<NewCustomerSave::Check> NewCustomerSave::check(const CustomerForm &form) const
{
    if (form.company_address.trimmed().isEmpty())
        return Check::AddressMissing;
    if (!CustomerFields::columns(form))
        return Check::FigureRefused;
    try {
        if (FindDuplicatePhone(m_db, form.tel, form.mobil))
            return Check::DuplicatePhone;
    } catch (const DbError &e) {
        // A failed lookup must not pass for "no duplicate", so it is a failure and not a Check
        // value.
        return Result<Check>::failure(e.message());
    }
    return Check::Ok;
}

Result<NewCustomerSave::Saved> NewCustomerSave::save(const Operator &op, const CustomerForm &form)
{
    if (form.company_address.trimmed().isEmpty())
        return Result<Saved>::failure(addressMissingText());
    const Result<QVector<CustomerColumn>> typed = CustomerFields::columns(form);
    if (!typed)
        return Result<Saved>::failure(typed.error());
    Saved saved;
    try {
        QList<std::pair<QString, QVariant>> columns;
        for (const CustomerColumn &c : *typed)
            if (c.value)
                columns.append({ c.column, *c.value });
        Db::Transaction tx(m_db);
        const CustomerRecords::Added added = CustomerRecords::insert(m_db, m_clock, op.name, columns);
        tx.commit();
        saved = Saved { added.id, added.key };
    } catch (const DbError &e) {
        return Result<Saved>::failure(e.message());
    }
    // Sent after the commit, so a listener that reads the database finds the row.
    emit notices().customerAdded(saved.key);
    return saved;
}
