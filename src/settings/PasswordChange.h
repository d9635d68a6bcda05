#pragma once
// An operator's password change and, optionally, rename. A rename carries the operator's
// records along: the owner column of every owned table takes the new name, together
// with the operator's row, in one transaction.

#include <QSqlDatabase>
#include <QString>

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
    struct Outcome {
        bool ok = false;
        QString text; // the message to show
        bool critical = false; // critical icon and the title "更改密码"; else plain with the program's title
        bool renamed = false;
        QString newName;
        bool renamedLoggedIn = false; // the operator renamed is `loggedIn`: the session takes the new name
    };
    // Checks the request and stores the new password's hash (and the new name with the
    // owner stamps). `loggedIn` is the name the session runs under.
    static Outcome change(const QSqlDatabase &db, const QString &loggedIn, const Request &request);

    static QString title() { return QStringLiteral("更改密码"); }
    static QString emptyNameMessage() { return QStringLiteral("用户名不能为空"); }
    static QString mismatchMessage() { return QStringLiteral("两次输入新密码不一致"); }
    static QString unknownNameMessage() { return QStringLiteral("系统无此用户"); }
    static QString wrongPasswordMessage() { return QStringLiteral("旧密码输入不正确，更改失败！"); }
    static QString doneMessage() { return QStringLiteral("已成功更改密码，下次登录生效"); }
    static QString nameTakenMessage() { return QStringLiteral("新用户名已被其他用户使用，更改失败！"); }
    static QString failedMessage() { return QStringLiteral("更改失败，密码和用户名均未改变"); }

    // The owned tables and their owner columns, in the order they are renamed.
    static const QList<QPair<QString, QString>> &ownerColumns();
};
