#pragma once
// An operator's password change and, optionally, rename. A rename carries the operator's
// records along: the owner column of every owned table takes the new name. The operator's
// row is renamed first, with the rename recorded; the records follow in short batches
// (OperatorRename), finished at the next start when anything stops them, so the outcome
// is that of one transaction.

#include <QSqlDatabase>
#include <QString>

#include "settings/OperatorRename.h"

class PasswordChange
{
public:
    struct Request {
        QString name; // the operator's present name
        QString oldPassword;
        QString newName; // empty keeps the name
        QString newPassword;
        QString repeatedPassword;
    };
    struct [[nodiscard]] Outcome {
        bool ok = false;
        QString text; // the message to show
        bool critical = false; // critical icon and the title "更改密码"; else plain with the program's title
        bool renamed = false;
        QString newName;
        bool renamedLoggedIn = false; // the operator renamed is `loggedIn`: the session takes the new name
        QString oldName; // the name the operator had (set when the change is stored)
    };
    // Checks the request and stores the new password's hash (and the new name with the
    // owner stamps). `loggedIn` is the name the session runs under.
    // All of it: begin() and, for a rename, carryRecords().
    static Outcome change(const QSqlDatabase &db, const QString &loggedIn, const Request &request);
    // The checks, the password and the operator's row (a rename recorded); the records
    // are not carried yet. Short: the window runs it on its own thread.
    static Outcome begin(const QSqlDatabase &db, const QString &loggedIn, const Request &request);
    // Carries the records of every recorded rename (the one `begun` among them); the
    // outcome to show. Long on a large shop: the window has the job runner run it, which
    // may stop it between two batches (the records then follow at the next start). A
    // rename is announced once, after the last batch it committed, also when the records
    // were carried only in part: the operator's row has its new name already.
    static Outcome carryRecords(
        const QSqlDatabase &db, const Outcome &begun, OperatorRenameSteps steps = {}, JobControl job = {});

    static QString title() { return QStringLiteral("更改密码"); }
    static QString emptyNameMessage() { return QStringLiteral("用户名不能为空"); }
    static QString mismatchMessage() { return QStringLiteral("两次输入新密码不一致"); }
    static QString unknownNameMessage() { return QStringLiteral("系统无此用户"); }
    static QString wrongPasswordMessage() { return QStringLiteral("旧密码输入不正确，更改失败！"); }
    static QString doneMessage() { return QStringLiteral("已成功更改密码，下次登录生效"); }
    static QString nameTakenMessage() { return QStringLiteral("新用户名已被其他用户使用，更改失败！"); }
    static QString failedMessage() { return QStringLiteral("更改失败，密码和用户名均未改变"); }
    static QString unfinishedMessage()
    {
        return QStringLiteral("密码和用户名已更改，部分记录尚未转到新用户名，下次启动时将自动完成");
    }
    static QString progressText() { return QStringLiteral("正在转移该用户的记录..."); }

    // The owned tables and their owner columns, in the order they are renamed.
    static const QList<QPair<QString, QString>> &ownerColumns();
};
