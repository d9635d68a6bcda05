#pragma once
// The shop's SMS gateway account: its row in SMSSET of the home's own SMS.mdb, the
// start flag StarSMS of the home's own settings row, and the three things done with the
// gateway (set up and validate, change the password, read the balance). The windows
// pass the home's files, whatever the work mode; the password stays as the gateway
// needs it and is never shown other than masked, nor logged.

#include "core/OpenedRow.h"
#include "core/Result.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

class SmsGatewayClient;

namespace SmsAccount
{
struct Account {
    QString RegNO;
    QString RegPass;
};

// The home's own SMS.mdb and main database, whatever the work mode; a file that cannot
// be opened gives an invalid connection, on which every read finds nothing and every
// write fails.
QSqlDatabase homeSmsDatabase();
QSqlDatabase homeMainDatabase();

// The account row (the first); nothing when there is none; the database's message when it
// cannot be read. A null value reads as "".
Result<std::optional<Account>> read(const QSqlDatabase &smsDb);
// True only for a start flag stored as exactly "1"; false without a settings row; the
// database's message when the row cannot be read.
Result<bool> startFlag(const QSqlDatabase &mainDb);

// Stores account and password in the first row, making the row in a file that has none.
Status storeAccount(const QSqlDatabase &smsDb, const QString &account, const QString &password);
// Changes the stored password of the first row.
Status storePassword(const QSqlDatabase &smsDb, const QString &password);
// "1" or "0" into the first settings row.
Status storeStartFlag(const QSqlDatabase &mainDb, bool on);

// What a window shows after one of the operations below.
struct [[nodiscard]] Outcome {
    QString message;
    bool critical = false; // a missing entry: critical icon, title "短讯网关设置"
    bool done = false; // the set-up is stored: the window closes
};

// Validates the trimmed account and password at `address` and stores them with the
// start flag. Blank entries are refused before the gateway is asked; nothing is stored
// unless the gateway answers 1; success is reported only after both writes. Refused
// before anything is asked when the window could not read what it shows (`opened`): the
// start flag it shows is then no stored one.
Outcome setUp(SmsGatewayClient &gateway, const QString &address, const QSqlDatabase &smsDb, const QSqlDatabase &mainDb,
    const OpenedRow &opened, const QString &account, const QString &password, bool startSender);

// Changes the password at the gateway, then the stored one. A stored account that cannot
// be read is told as such, not as a wrong old password.
Outcome changePassword(SmsGatewayClient &gateway, const QString &address, const QSqlDatabase &smsDb,
    const QString &oldPassword, const QString &newPassword, const QString &confirmation);

// The balance line of the top-up window, from the stored account. A gateway that is not
// set or does not answer is named, with where its address is set; an account that cannot
// be read is named, and the gateway is not asked.
QString balanceText(SmsGatewayClient &gateway, const QString &address, const QSqlDatabase &smsDb);
// The text between the first "<remainFee>" and the first "</remainFee>" after it, blanks
// at both ends removed; nullopt when either tag is missing.
std::optional<QString> remainFee(const QString &info);

// What went wrong with the gateway's last call when it gave no result (no address set, no
// answer, or an answer that is no result), naming the settings file that holds its
// address; nullopt when the gateway answered.
std::optional<QString> gatewayFault(const SmsGatewayClient &gateway);

inline QString settingsTitle()
{
    return QStringLiteral("短讯网关设置");
}
inline QString balancePrefix()
{
    return QStringLiteral("帐户余额数(条)：");
}
inline QString balanceUnavailable()
{
    return QStringLiteral("查询失败");
}
inline QString accountNotReadMessage(const QString &reason)
{
    return QStringLiteral("本机保存的网关帐户没有读出。\n%1").arg(reason);
}
inline QString accountNotStoredMessage()
{
    return QStringLiteral("网关帐户未能保存：本机短讯数据库无法打开或写入，设置未完成");
}
inline QString startFlagNotStoredMessage()
{
    return QStringLiteral("网关帐户已保存，但“启动主程序时自动启动短讯发送程序”未能保存：本机主数据库无法打开或写入");
}
inline QString passwordNotStoredMessage()
{
    return QStringLiteral("网关已接受新密码，但新密码未能保存到本机，请在“短讯网关设置”中重新输入新密码");
}
}
