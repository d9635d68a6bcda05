/*
 * Keeps the gateway account in the local databases in step with the gateway's own view of it.
 * Set-up and password change both ask the gateway first and write locally only after it answers 1,
 * so a refusal or a dead connection leaves the stored data as it was. Database errors thrown by
 * the Db calls are turned into Result or Status here, and the operations turn those into texts for
 * a window. The gateway client keeps the reason of its latest failure, so that reason has to be
 * read before the next call to it.
 */
#include "SmsAccount.h"

#include "SmsGatewayClient.h"

#include "core/AppPaths.h"
#include "core/Database.h"
#include "core/SettingsRow.h"

#include <QDir>

namespace SmsAccount
{

namespace
{
    // Swaps the exception for a default-constructed connection, so a window can fetch its
    // databases without a try block; the trouble then shows when the connection is used.
    QSqlDatabase openOrInvalid(const QString &path)
    {
        try {
            return Db::open(path);
        } catch (const DbError &) {
            return {};
        }
    }
}

QSqlDatabase homeSmsDatabase()
{
    return openOrInvalid(AppPaths::localSmsDatabase());
}

QSqlDatabase homeMainDatabase()
{
    return openOrInvalid(AppPaths::localMainDatabase());
}

Result<std::optional<Account>> read(const QSqlDatabase &smsDb)
{
    using Read = Result<std::optional<Account>>;
    try {
        // The lowest id defines "the account row". storeAccount and storePassword pick their row
        // by the same order, so all three must change together or they would address different
        // rows.
        QSqlQuery q = Db::run(smsDb, QStringLiteral("select RegNO, RegPass from SMSSET order by id limit 1"));
        if (!q.next()) {
            Db::checkRead(q); // a step that failed is no missing row
            return Read(std::nullopt);
        }
        return Read(Account { q.value(0).toString(), q.value(1).toString() });
    } catch (const DbError &e) {
        return Read::failure(e.message());
    }
}

Result<bool> startFlag(const QSqlDatabase &mainDb)
{
    const Result<std::optional<SettingsRow::Values>> row = SettingsRow::load(mainDb);
    if (!row)
        return Result<bool>::failure(row.error());
    // Two levels are tested: the Result was handled above, and here the optional inside it may
    // still be empty. Texts such as "true" or " 1" count as off.
    return *row && (*row)->StarSMS == QLatin1String("1");
}

Status storeAccount(const QSqlDatabase &smsDb, const QString &account, const QString &password)
{
    try {
        // The lookup and the write share one transaction, and the commit is reached only when
        // neither threw.
        Db::Transaction tx(smsDb);
        const QVariant id = Db::scalar(smsDb, QStringLiteral("select id from SMSSET order by id limit 1"));
        // A null id is taken to mean that there is no row yet; the insert names no id and leaves
        // it to the database.
        if (id.isNull())
            Db::exec(smsDb, QStringLiteral("insert into SMSSET(RegNO, RegPass) values(?, ?)"), { account, password });
        else
            Db::exec(smsDb, QStringLiteral("update SMSSET set RegNO = ?, RegPass = ? where id = ?"),
                { account, password, id });
        tx.commit();
    } catch (const DbError &) {
        return Status::failure(accountNotStoredMessage());
    }
    return {};
}

Status storePassword(const QSqlDatabase &smsDb, const QString &password)
{
    try {
        QSqlQuery q = Db::run(smsDb,
            QStringLiteral("update SMSSET set RegPass = ? where id = (select id from SMSSET order by id limit 1)"),
            { password });
        // With an empty table the subquery yields null, "id = null" matches nothing, and the
        // update succeeds with 0 rows changed. Without this count that would pass as a stored
        // password.
        if (q.numRowsAffected() != 1)
            return Status::failure(passwordNotStoredMessage());
    } catch (const DbError &) {
        return Status::failure(passwordNotStoredMessage());
    }
    return {};
}

Status storeStartFlag(const QSqlDatabase &mainDb, bool on)
{
    const Status s
        = SettingsRow::write(mainDb, { { QStringLiteral("StarSMS"), on ? QStringLiteral("1") : QStringLiteral("0") } });
    // Any write error is replaced by a text saying the account itself is already saved, which
    // holds because setUp calls this after storeAccount.
    return s ? s : Status::failure(startFlagNotStoredMessage());
}

Outcome setUp(SmsGatewayClient &gateway, const QString &address, const QSqlDatabase &smsDb, const QSqlDatabase &mainDb,
    const OpenedRow &opened, const QString &account, const QString &password, bool startSender)
{
    if (!opened.wasRead())
        return { opened.refusal(), true, false };
    const QString regNo = account.trimmed();
    const QString regPass = password.trimmed();
    if (regNo.isEmpty())
        return { QStringLiteral("注册名不能为空"), true, false };
    if (regPass.isEmpty())
        return { QStringLiteral("密码不能为空"), true, false };
    gateway.setWebService(address);
    const int result = gateway.validateUser(regNo, regPass);
    // validateUser also gives 0 when the exchange failed. A reply line "0" leaves no fault and
    // ends in the refusal text, while a timeout also gives 0 but leaves a fault, which is shown
    // instead.
    if (result == 0) {
        // Only the gateway's own 0 refuses the account.
        if (const auto fault = gatewayFault(gateway))
            return { *fault };
        return { QStringLiteral("非法用户") };
    }
    if (result != 1)
        return { QStringLiteral("处理失败！") };
    // The two writes go to separate databases with no common transaction. If the second fails, the
    // account stays stored, and the message says so.
    if (const Status s = storeAccount(smsDb, regNo, regPass); !s)
        return { s.error() };
    if (const Status s = storeStartFlag(mainDb, startSender); !s)
        return { s.error() };
    return { QStringLiteral("网关设置成功"), false, true };
}

Outcome changePassword(SmsGatewayClient &gateway, const QString &address, const QSqlDatabase &smsDb,
    const QString &oldPassword, const QString &newPassword, const QString &confirmation)
{
    const QString oldPass = oldPassword.trimmed();
    const QString newPass = newPassword.trimmed();
    if (newPass != confirmation.trimmed())
        return { QStringLiteral("新密码和确认密码不一致！") };
    const Result<std::optional<Account>> read = SmsAccount::read(smsDb);
    if (!read)
        return { accountNotReadMessage(read.error()) };
    const std::optional<Account> &stored = *read;
    // The old password is checked against the local row, so a mismatch ends here and costs no
    // gateway call.
    if (!stored || stored->RegPass != oldPass)
        return { QStringLiteral("旧密码不正确") };
    gateway.setWebService(address);
    // A result other than 1 covers both a refusal and a failed exchange; the fault text is added
    // only for the latter.
    if (gateway.modifyPassword(stored->RegNO, oldPass, newPass) != 1) {
        if (const auto fault = gatewayFault(gateway))
            return { QStringLiteral("更改失败！\n") + *fault };
        return { QStringLiteral("更改失败！") };
    }
    // The gateway has the new password now; a local copy that cannot be written would
    // leave the stored one wrong, so say where to put it right.
    if (const Status s = storePassword(smsDb, newPass); !s)
        return { s.error() };
    return { QStringLiteral("更改成功！") };
}

std::optional<QString> remainFee(const QString &info)
{
    static const QString open = QStringLiteral("<remainFee>");
    static const QString close = QStringLiteral("</remainFee>");
    const qsizetype start = info.indexOf(open);
    if (start < 0)
        return std::nullopt;
    // For "<remainFee> 12 </remainFee>" start is 0, from is 11 and end is 15, so the four
    // characters " 12 " are cut out and trimmed to "12". Searching from here also skips a closing
    // tag that stands before the opening one.
    const qsizetype from = start + open.size();
    const qsizetype end = info.indexOf(close, from);
    if (end < 0)
        return std::nullopt;
    // Shown as the gateway gives it, also when it is no bare number ("1,250").
    return info.mid(from, end - from).trimmed();
}

std::optional<QString> gatewayFault(const SmsGatewayClient &gateway)
{
    const QString file = QDir::toNativeSeparators(AppPaths::settingsFile());
    switch (gateway.lastFailure()) {
    case SmsGatewayClient::Failure::None:
        return std::nullopt;
    case SmsGatewayClient::Failure::NoAddress:
        return QStringLiteral("没有设置短讯网关地址：请在设置文件 %1 中设置 Install/SmsGatewayHost"
                              "（短讯网关的主机名或 IP 地址）。")
            .arg(file);
    case SmsGatewayClient::Failure::NoAnswer:
        // The two-argument arg fills %1 and %2 in one pass, so a percent sequence inside the
        // address is not taken for a placeholder.
        return QStringLiteral("短讯网关 %1 没有应答：请检查网络，以及设置文件 %2 中的 "
                              "Install/SmsGatewayHost 和 Install/SmsGatewayPort。")
            .arg(gateway.address(), file);
    case SmsGatewayClient::Failure::NotAResult:
        return QStringLiteral("短讯网关 %1 的回答无法识别：请检查设置文件 %2 中的 "
                              "Install/SmsGatewayHost 和 Install/SmsGatewayPort 是否指向短讯网关。")
            .arg(gateway.address(), file);
    }
    // Reached only for a value outside the four enumerators. With no default label above, a
    // compiler can warn when a new one is left unhandled.
    return std::nullopt;
}

QString balanceText(SmsGatewayClient &gateway, const QString &address, const QSqlDatabase &smsDb)
{
    const Result<std::optional<Account>> read = SmsAccount::read(smsDb);
    if (!read)
        return balancePrefix() + balanceUnavailable() + QLatin1Char('\n') + accountNotReadMessage(read.error());
    // Without a stored row the gateway is still asked, with an empty account and password, and its
    // answer decides what is shown.
    const Account account = read->value_or(Account {});
    gateway.setWebService(address);
    QString info;
    // The result number is not used: a failed exchange leaves info empty and is caught by
    // gatewayFault, and otherwise the presence of the fee tags decides.
    gateway.getUserInfo(account.RegNO, account.RegPass, info);
    if (const auto fault = gatewayFault(gateway))
        return balancePrefix() + balanceUnavailable() + QLatin1Char('\n') + *fault;
    return balancePrefix() + remainFee(info).value_or(balanceUnavailable());
}
}
