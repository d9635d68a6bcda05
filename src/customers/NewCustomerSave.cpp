#include "NewCustomerSave.h"

#include "FindDuplicatePhone.h"

#include "core/ChangeNotices.h"
#include "core/Database.h"
#include "core/RecordKey.h"
#include "core/Seams.h"
#include "core/SharedHelpers.h"

NewCustomerSave::NewCustomerSave(QSqlDatabase db, const Clock &clock)
    : m_db(std::move(db))
    , m_clock(clock)
{
}

NewCustomerSave::Check NewCustomerSave::check(const CustomerForm &form) const
{
    if (form.company_address.trimmed().isEmpty())
        return Check::AddressMissing;
    if (FindDuplicatePhone(m_db, form.tel, form.mobil))
        return Check::DuplicatePhone;
    return Check::Ok;
}

Result<NewCustomerSave::Saved> NewCustomerSave::save(const Operator &op, const CustomerForm &form)
{
    if (form.company_address.trimmed().isEmpty())
        return Result<Saved>::failure(addressMissingText());
    Saved saved;
    try {
        QStringList names;
        QStringList marks;
        QVariantList values;
        for (const CustomerColumn &c : CustomerFields::columns(form)) {
            if (!c.value)
                continue;
            names.append(c.column);
            marks.append(QStringLiteral("?"));
            values.append(*c.value);
        }
        Db::Transaction tx(m_db);
        saved.key = NewUniqueRecordKey(m_db, QStringLiteral("company"), QStringLiteral("company_key"), m_clock);
        names << QStringLiteral("company_key") << QStringLiteral("KH_CZZ") << QStringLiteral("company_createtime");
        marks << QStringLiteral("?") << QStringLiteral("?") << QStringLiteral("?");
        values << saved.key << op.name << isoDate(m_clock.today());
        const QSqlQuery q = Db::run(
            m_db, QStringLiteral("insert into company(%1) values(%2)").arg(names.join(','), marks.join(',')), values);
        saved.id = q.lastInsertId().toLongLong();
        tx.commit();
    } catch (const DbError &e) {
        return Result<Saved>::failure(e.message());
    }
    emit notices().customerAdded(saved.key);
    return saved;
}
