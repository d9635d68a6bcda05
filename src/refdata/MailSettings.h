#pragma once
// The outgoing mail account in the one row of `smtp`: sender address, account name,
// password and server. The password is a secret: it is never written to a log or shown
// other than masked.

#include "core/OpenedRow.h"
#include "core/Result.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

struct MailAccount {
    QString frommail;
    QString username;
    QString password;
    QString smtp;
};

namespace MailSettings
{
// The first row, with empty texts where a value is null; nothing when there is no row; the
// database's message when it cannot be read.
Result<std::optional<MailAccount>> load(const QSqlDatabase &db);
// Stores the texts as typed into the first row, creating the row on a database that has
// none yet (nothing else ever writes this table, so without it no account could be kept).
// Refused for an account the window could not read: its empty boxes would empty the
// stored account, the password among them.
Status save(const QSqlDatabase &db, const OpenedRow &row, const MailAccount &account);

inline QString savedMessage()
{
    return QStringLiteral("设置成功");
}
inline QString failedMessage()
{
    return QStringLiteral("设置失败，邮件设置未保存");
}
}
