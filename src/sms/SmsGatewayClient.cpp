#include "SmsGatewayClient.h"

#include "core/Seams.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace
{
QByteArray formBody(const QList<std::pair<QString, QString>> &fields)
{
    QByteArray body;
    for (const auto &[name, value] : fields) {
        if (!body.isEmpty())
            body += '&';
        // Everything but the unreserved characters is escaped, "+" included, so a
        // password survives whatever it holds.
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}
}

SmsGatewayClient::SmsGatewayClient()
    : m_network(new QNetworkAccessManager)
{
}

SmsGatewayClient::~SmsGatewayClient()
{
    delete m_network;
}

QString SmsGatewayClient::addressFor(const QString &host, int port)
{
    const QString h = host.trimmed();
    if (h.isEmpty())
        return {};
    return QStringLiteral("http://%1:%2/NOSmsPlatform/services/BusinessService").arg(h).arg(port);
}

QString SmsGatewayClient::configuredAddress()
{
    const QString host = installSetting(QStringLiteral("SmsGatewayHost"), QString());
    bool ok = false;
    int port = installSetting(QStringLiteral("SmsGatewayPort"), QString::number(kDefaultPort)).trimmed().toInt(&ok);
    if (!ok || port <= 0 || port > 65535)
        port = kDefaultPort;
    return addressFor(host, port);
}

int SmsGatewayClient::setWebService(const QString &address)
{
    m_address = address.trimmed();
    const QUrl url(m_address, QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("http") && !url.host().isEmpty() ? 1 : 0;
}

int SmsGatewayClient::validateUser(const QString &account, const QString &password)
{
    const auto reply = post({ { QStringLiteral("operation"), QStringLiteral("validateUser") },
        { QStringLiteral("account"), account }, { QStringLiteral("password"), password } });
    return reply ? reply->result : 0;
}

int SmsGatewayClient::modifyPassword(const QString &account, const QString &oldPassword, const QString &newPassword)
{
    const auto reply = post(
        { { QStringLiteral("operation"), QStringLiteral("modifyPassword") }, { QStringLiteral("account"), account },
            { QStringLiteral("password"), oldPassword }, { QStringLiteral("newPassword"), newPassword } });
    return reply ? reply->result : 0;
}

int SmsGatewayClient::getUserInfo(const QString &account, const QString &password, QString &info)
{
    const auto reply = post({ { QStringLiteral("operation"), QStringLiteral("getUserInfo") },
        { QStringLiteral("account"), account }, { QStringLiteral("password"), password } });
    if (!reply)
        return 0;
    info = reply->info.left(kInfoLength);
    return reply->result;
}

std::optional<SmsGatewayClient::Reply> SmsGatewayClient::post(const QList<std::pair<QString, QString>> &fields)
{
    if (setWebService(m_address) != 1) {
        m_lastFailure = Failure::NoAddress;
        return std::nullopt;
    }
    QNetworkRequest request { QUrl(m_address) };
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    QNetworkReply *reply = m_network->post(request, formBody(fields));
    // Held back by the reply itself: what a gateway sends beyond the cap never piles up here.
    reply->setReadBufferSize(kMaxReplyBytes + 1);
    // A reply with a body to send starts on the next pass of the event loop, and only then
    // hands the cap on to the thread that reads from the network (set before, it reaches no
    // one there): set once more then, so that a gateway pouring out its reply is held back
    // at the cap even while this thread is slow to take it in.
    QMetaObject::invokeMethod(
        reply, [reply] { reply->setReadBufferSize(kMaxReplyBytes + 1); }, Qt::QueuedConnection);
    QEventLoop loop;
    bool tooLarge = false;
    // The body is taken in as it comes, up to one byte past the cap: a held-back reply reads
    // on from the network only as its buffer is emptied.
    QByteArray body;
    auto take = [reply, &loop, &tooLarge, &body] {
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (announced <= kMaxReplyBytes)
            body += reply->read(kMaxReplyBytes + 1 - body.size());
        if (announced > kMaxReplyBytes || body.size() > kMaxReplyBytes) {
            tooLarge = true;
            loop.quit();
        }
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, take);
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, take);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // One limit for the whole exchange, however slowly the reply trickles in: the wait
    // ends then whatever the reply does.
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    timeout.start(m_timeoutMs);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timeout.stop();
    if (!tooLarge)
        take(); // what came with the end of the reply
    const bool complete = reply->isFinished() && !tooLarge;
    if (!reply->isFinished())
        reply->abort();

    std::optional<Reply> out;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (complete && reply->error() == QNetworkReply::NoError && status == 200) {
        const QString text = QString::fromUtf8(body);
        const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
        const QString first = (lineEnd < 0 ? text : text.left(lineEnd)).trimmed();
        bool ok = false;
        const int result = first.toInt(&ok);
        if (ok) {
            out = Reply { result, lineEnd < 0 ? QString() : text.mid(lineEnd + 1) };
        }
    }
    // No HTTP status at all: the request never got an answer.
    if (out)
        m_lastFailure = Failure::None;
    else if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        m_lastFailure = Failure::NoAnswer;
    else
        m_lastFailure = Failure::NotAResult;
    reply->deleteLater();
    return out;
}
