#pragma once
// The new-customer save: the address check, the duplicate-telephone test and the new
// `company` row with its key, owner and creation date.

#include "CustomerForm.h"

#include "core/Result.h"
#include "core/Rights.h"
#include "core/Seams.h"

#include <QSqlDatabase>

class NewCustomerSave
{
public:
    enum class Check { Ok, AddressMissing, FigureRefused, DuplicatePhone };

    NewCustomerSave(QSqlDatabase db, const Clock &clock);

    // What must be settled before saving: an address 1 of spaces only is refused, so is a
    // figure its column cannot keep (CustomerFields::columns names it), a telephone or
    // mobile already on file must be confirmed. The database's message when the customers
    // cannot be read.
    Result<Check> check(const CustomerForm &form) const;

    struct [[nodiscard]] Saved {
        qint64 id = 0;
        QString key;
    };
    // Adds the row in one transaction: every form column as typed (a figure as the number
    // it reads as, an empty one left out), a key no customer holds yet, the operator as
    // owner, today's date. The address and the figures are checked again; the duplicate
    // question is the caller's.
    Result<Saved> save(const Operator &op, const CustomerForm &form);

    static QString addressMissingText() { return QStringLiteral("客户地址不能为空"); }
    static QString duplicateQuestion() { return QStringLiteral("该客户的电话已存在，您要重复输入吗？"); }
    static QString duplicateTitle() { return QStringLiteral("输入确认"); }

private:
    QSqlDatabase m_db;
    const Clock &m_clock;
};
