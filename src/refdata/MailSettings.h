#pragma once
// The outgoing mail account in the one row of `smtp`: sender address, account name,
// password and server. The password is a secret: it is never written to a log or shown
// other than masked.

#include "core/Result.h"

#include <QSqlDatabase>
#include <QString>

struct MailAccount {
    QString frommail;
    QString username;
    QString password;
    QString smtp;
};

namespace MailSettings
{
// The first row; empty texts where there is no row or a value is null.
MailAccount load(const QSqlDatabase &db);
// Stores the texts as typed into the first row, creating the row on a database that has
// none yet (nothing else ever writes this table, so without it no account could be kept).
Status save(const QSqlDatabase &db, const MailAccount &account);

inline QString savedMessage()
{
    return QStringLiteral("设置成功");
}
inline QString failedMessage()
{
    return QStringLiteral("设置失败，邮件设置未保存");
}
}
