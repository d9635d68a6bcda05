#pragma once
// The SMS gateway's web service, reached over HTTP: one POST per operation to the
// address set with setWebService. A call that cannot complete (no address, no answer,
// an error status, a reply that is no result, a reply longer than any account reply, or
// an exchange not over within the timeout) counts as 0 and leaves its arguments
// unchanged. The caller waits (its window shows the busy cursor); windows keep
// painting, and keys and clicks wait until the call is over.
//
// The account's password travels in these requests as the gateway needs it; it is
// never written to a log.

#include <QString>
#include <optional>

class QNetworkAccessManager;

class SmsGatewayClient
{
public:
    SmsGatewayClient();
    ~SmsGatewayClient();
    SmsGatewayClient(const SmsGatewayClient &) = delete;
    SmsGatewayClient &operator=(const SmsGatewayClient &) = delete;

    static constexpr int kDefaultTimeoutMs = 15000;
    static constexpr int kDefaultPort = 8080;
    static constexpr int kInfoLength = 2048;
    // Far more than any account reply; a longer one is no reply of the gateway's.
    static constexpr qint64 kMaxReplyBytes = 256 * 1024;

    // The service address of a gateway host: "http://" + host + ":" + port +
    // "/NOSmsPlatform/services/BusinessService"; "" for an empty host.
    static QString addressFor(const QString &host, int port = kDefaultPort);
    // The address set for this home (installation settings SmsGatewayHost, SmsGatewayPort);
    // "" while no host is set.
    static QString configuredAddress();

    // Takes the address for the calls that follow. The result is 1 for an http address, else 0.
    int setWebService(const QString &address);
    // 1: a valid account; 0: refused; anything else: the check failed.
    int validateUser(const QString &account, const QString &password);
    // 1: the password is changed.
    int modifyPassword(const QString &account, const QString &oldPassword, const QString &newPassword);
    // On an answer, `info` takes the account information text (at most 2048 characters);
    // the result is the service's.
    int getUserInfo(const QString &account, const QString &password, QString &info);

    // The time the whole exchange may take, from the request to the end of the reply.
    void setTimeout(int milliseconds) { m_timeoutMs = milliseconds; }
    QString address() const { return m_address; }

    // Why the last call got no result from the gateway, so the caller can tell an unset or
    // unreachable gateway from an account the gateway refused.
    enum class Failure {
        None, // the gateway answered with a result
        NoAddress, // no http address set: no gateway host configured
        NoAnswer, // nothing answered: no connection, unknown host, or the timeout ran out
        NotAResult, // something answered, but with an error status or no result line
    };
    Failure lastFailure() const { return m_lastFailure; }

private:
    struct Reply {
        int result = 0;
        QString info;
    };
    std::optional<Reply> post(const QList<std::pair<QString, QString>> &fields);

    QString m_address;
    int m_timeoutMs = kDefaultTimeoutMs;
    Failure m_lastFailure = Failure::None;
    QNetworkAccessManager *m_network = nullptr;
};
