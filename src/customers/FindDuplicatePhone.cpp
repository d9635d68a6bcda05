#include "FindDuplicatePhone.h"

#include "core/Database.h"

namespace
{
bool held(const QSqlDatabase &db, const char *column, const QString &text)
{
    if (text.isEmpty())
        return false;
    // The first test uses the column's index (letter case ignored), the second keeps the
    // exact comparison.
    const QString sql = QStringLiteral("select 1 from company where %1 = ? and %1 = ? collate binary limit 1")
                            .arg(QString::fromLatin1(column));
    return Db::run(db, sql, { text, text }).next();
}
}

bool FindDuplicatePhone(const QSqlDatabase &db, const QString &tel, const QString &mobil)
{
    return held(db, "company_tel", tel.trimmed()) || held(db, "company_mobil", mobil.trimmed());
}
