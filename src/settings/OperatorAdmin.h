#pragma once
// Adding operators, changing their rights and record scope, and the administrator's
// protection from deletion. Passwords are stored only as hashes and never read back.

#include "core/GridColumn.h"
#include "core/OpenedRow.h"
#include "core/Result.h"
#include "core/Rights.h"

#include <QMap>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <optional>

class OperatorAdmin
{
public:
    // The twelve right flags that the operator window edits, in their stored order.
    static const QStringList &flagKeys();

    struct Rights {
        QMap<QString, bool> flags; // by key; a missing key counts as not ticked
        QString uright = QStringLiteral("1"); // "1" all, "2" own and public, "3" own records
    };

    // What the window shows of a stored operator: never the password.
    struct Shown {
        QString name;
        // Per key: ticked or not; nullopt when the column is empty or not a flag (the box stays).
        QMap<QString, std::optional<bool>> flags;
        QString uright;
    };
    // Nothing when no operator has this id; the database's message when it cannot be read.
    static Result<std::optional<Shown>> fetch(const QSqlDatabase &db, qint64 userId);

    struct [[nodiscard]] Outcome {
        bool ok = false;
        QString text; // the message to show
        bool critical = false; // refusals and failures with the critical icon and the window's title
    };
    // A new operator: never an administrator, without the contact rights. `op` adds it.
    static Outcome add(const QSqlDatabase &db, const Operator &op, const QString &typedName,
        const QString &typedPassword, const Rights &rights);
    // The rights and scope of the operator of this name, looked up as typed; the password
    // stays. `shown` is the read that filled the window's boxes (the operator list, then the
    // chosen operator): refused when it failed, as the boxes then hold no stored rights.
    static Outcome change(const QSqlDatabase &db, const Operator &op, const OpenedRow &shown, const QString &typedName,
        const Rights &rights);
    // Why `op` may not delete this sys_user row ("" when it may): not an administrator, or
    // the row is the administrator's.
    static QString deleteRefusal(const Operator &op, const QSqlRecord &row);
    // Only an administrator manages operators.
    static bool mayManage(const Operator &op);

    // The window's grid: row id (User_id) and name, in the order operators were added.
    static QString listSql();
    static const QList<GridColumn> &listColumns();

    static QString title() { return QStringLiteral("用户管理"); }
    static QString emptyNameMessage() { return QStringLiteral("用户名称不能为空"); }
    static QString selectFirstMessage() { return QStringLiteral("请先选定用户"); }
    static QString addedMessage() { return QStringLiteral("用户已成功加入"); }
    static QString changedMessage() { return QStringLiteral("用户权限已成功修改"); }
    static QString adminDeleteMessage() { return QStringLiteral("系统管理员帐号不能删除"); }
    static QString duplicateNameMessage() { return QStringLiteral("用户名称已存在，请换一个名称"); }
    static QString unknownNameMessage() { return QStringLiteral("系统无此用户"); }
    static QString noRightMessage() { return QStringLiteral("您无权管理操作用户"); }
    static QString addFailedMessage() { return QStringLiteral("用户加入失败"); }
    static QString changeFailedMessage() { return QStringLiteral("用户权限修改失败"); }
};
