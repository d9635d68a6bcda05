// The SMS gateway client: its exchange with the web service, and every way a call fails.
#include "LocalGateway.h"
#include "TestHome.h"

#include "core/AppPaths.h"
#include "sms/SmsGatewayClient.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

class TestSmsGateway : public QObject
{
    Q_OBJECT
private slots:
    void exchange_data();
    void exchange();
    void failureCountsAsZero_data();
    void failureCountsAsZero();
    void repliesPastTheirLimitsFail_data();
    void repliesPastTheirLimitsFail();
    void aFloodIsHeldBackAtTheCap_data();
    void aFloodIsHeldBackAtTheCap();
    void addressOfTheHome_data();
    void addressOfTheHome();
};

namespace
{
using Fields = QMap<QString, QString>;

enum class Call { Validate, Modify, Info };

int call(SmsGatewayClient &client, Call which, QString &info)
{
    switch (which) {
    case Call::Validate:
        return client.validateUser(QStringLiteral("shop01"), QStringLiteral("p+w&=中 x%"));
    case Call::Modify:
        return client.modifyPassword(QStringLiteral("shop01"), QStringLiteral("old pw"), QStringLiteral("新+1"));
    case Call::Info:
        return client.getUserInfo(QStringLiteral("shop01"), QStringLiteral("pw"), info);
    }
    return -99;
}
}

Q_DECLARE_METATYPE(Call)

namespace
{
// A gateway on a thread of its own that answers every request with a body of `bytes`
// written as fast as the network takes it, whatever the caller's own thread is doing;
// `sent` is what the network took.
class FloodGateway
{
public:
    FloodGateway(qint64 bytes, bool announceLength)
        : m_bytes(bytes)
        , m_announce(announceLength)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at {};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr *>(&at), sizeof at);
        ::listen(m_listener, 4);
        socklen_t size = sizeof at;
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&at), &size);
        m_port = ntohs(at.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~FloodGateway()
    {
        m_stop = true;
        // A reply still being sent to a caller that no longer reads ends too.
        if (const int s = m_serving.load(); s >= 0)
            ::shutdown(s, SHUT_RDWR);
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        m_thread.join();
    }
    QString address() const { return SmsGatewayClient::addressFor(QStringLiteral("127.0.0.1"), m_port); }
    std::atomic<qint64> sent { 0 };
    std::atomic<int> requests { 0 };

private:
    void serve()
    {
        while (!m_stop) {
            const int s = ::accept(m_listener, nullptr, nullptr);
            if (s < 0)
                return;
            m_serving = s;
            QByteArray request;
            char buffer[4096];
            while (!request.contains("\r\n\r\n")) {
                const ssize_t n = ::recv(s, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                request.append(buffer, n);
            }
            ++requests;
            // The system's buffer on this side kept small, so that what is sent is nearly all
            // what the caller's side took.
            const int small = 64 * 1024;
            ::setsockopt(s, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
            QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n";
            if (m_announce)
                head += "Content-Length: " + QByteArray::number(m_bytes + 2) + "\r\n";
            head += "\r\n1\n";
            ::send(s, head.constData(), size_t(head.size()), MSG_NOSIGNAL);
            const QByteArray block(64 * 1024, 'x');
            for (qint64 left = m_bytes; left > 0 && !m_stop;) {
                const ssize_t n = ::send(s, block.constData(), size_t(qMin<qint64>(left, block.size())), MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += n;
                left -= n;
            }
            m_serving = -1;
            ::close(s);
        }
    }
    qint64 m_bytes;
    bool m_announce;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop { false };
    std::atomic<int> m_serving { -1 }; // the connection being answered
    std::thread m_thread;
};
}

void TestSmsGateway::exchange_data()
{
    QTest::addColumn<Call>("which");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("info");
    const Fields validate { { "operation", "validateUser" }, { "account", "shop01" }, { "password", "p+w&=中 x%" } };
    QTest::newRow("valid account") << Call::Validate << QByteArray("1") << validate << 1 << "before";
    QTest::newRow("refused") << Call::Validate << QByteArray("0\r\n") << validate << 0 << "before";
    QTest::newRow("other result passes through") << Call::Validate << QByteArray(" 2 \n") << validate << 2 << "before";
    QTest::newRow("modify") << Call::Modify << QByteArray("1")
                            << Fields { { "operation", "modifyPassword" }, { "account", "shop01" },
                                   { "password", "old pw" }, { "newPassword", "新+1" } }
                            << 1 << "before";
    const Fields info { { "operation", "getUserInfo" }, { "account", "shop01" }, { "password", "pw" } };
    QTest::newRow("info") << Call::Info << QString("1\n<user>商户</user><remainFee>250</remainFee>").toUtf8() << info
                          << 1 << "<user>商户</user><remainFee>250</remainFee>";
    QTest::newRow("info kept to 2048 characters")
        << Call::Info << (QByteArray("1\r\n") + QByteArray(3000, 'x')) << info << 1 << QString(2048, 'x');
    QTest::newRow("info with a refusal") << Call::Info << QString("0\n帐户不存在").toUtf8() << info << 0
                                         << "帐户不存在";
}

void TestSmsGateway::exchange()
{
    QFETCH(Call, which);
    QFETCH(QByteArray, reply);
    QFETCH(Fields, fields);
    QFETCH(int, result);
    QFETCH(QString, info);
    LocalGateway server;
    server.body = reply;
    SmsGatewayClient client;
    QCOMPARE(client.setWebService(server.address()), 1);
    QString text = QStringLiteral("before");
    QCOMPARE(call(client, which, text), result);
    QCOMPARE(text, info);
    QCOMPARE(client.lastFailure(), SmsGatewayClient::Failure::None);
    QCOMPARE(server.requests.size(), 1);
    QCOMPARE(server.last().path, QString("/NOSmsPlatform/services/BusinessService"));
    QCOMPARE(server.last().fields, fields);
}

void TestSmsGateway::failureCountsAsZero_data()
{
    QTest::addColumn<QString>("how");
    for (const char *how :
        { "no address", "not http", "server down", "error status", "not a number", "empty reply", "no answer in time" })
        QTest::newRow(how) << QString::fromLatin1(how);
}

void TestSmsGateway::failureCountsAsZero()
{
    QFETCH(QString, how);
    LocalGateway server;
    server.body = "1\n<remainFee>250</remainFee>";
    SmsGatewayClient client;
    QString address = server.address();
    if (how == "no address")
        address.clear();
    else if (how == "not http")
        address.replace(QStringLiteral("http://"), QStringLiteral("ftp://"));
    else if (how == "server down")
        server.shutDown();
    else if (how == "error status")
        server.status = 500;
    else if (how == "not a number")
        server.body = "OK\n<remainFee>250</remainFee>";
    else if (how == "empty reply")
        server.body.clear();
    else if (how == "no answer in time") {
        server.silent = true;
        client.setTimeout(300);
    }
    client.setWebService(address);
    QCOMPARE(client.validateUser("a", "b"), 0);
    QCOMPARE(client.modifyPassword("a", "b", "c"), 0);
    QString info = QStringLiteral("unchanged");
    QCOMPARE(client.getUserInfo("a", "b", info), 0);
    QCOMPARE(info, QString("unchanged"));
    if (how == "no address" || how == "not http")
        QVERIFY(server.requests.isEmpty());
    // Which failure it was, so the windows tell an unset or silent gateway from a refusal.
    using Failure = SmsGatewayClient::Failure;
    const Failure kind = how == "no address" || how == "not http" ? Failure::NoAddress
        : how == "server down" || how == "no answer in time"      ? Failure::NoAnswer
                                                                  : Failure::NotAResult;
    QCOMPARE(client.lastFailure(), kind);
}

void TestSmsGateway::repliesPastTheirLimitsFail_data()
{
    QTest::addColumn<QString>("how");
    for (const char *how :
        { "huge reply, its length said", "huge reply, its length not said", "reply a byte at a time" })
        QTest::newRow(how) << QString::fromLatin1(how);
}

void TestSmsGateway::repliesPastTheirLimitsFail()
{
    // A reply that starts as a good one: only its size or its pace is wrong.
    QFETCH(QString, how);
    LocalGateway server;
    server.body = "1\n<remainFee>250</remainFee>";
    SmsGatewayClient client;
    client.setTimeout(2000);
    if (how.startsWith("huge")) {
        server.endlessBytes = 64LL * 1024 * 1024;
        server.announceLength = how.contains("said") && !how.contains("not said");
    } else {
        server.dripMs = 300; // the whole body would take over 8 s
    }
    client.setWebService(server.address());
    QCOMPARE(client.validateUser("a", "b"), 0);
    QString info = QStringLiteral("unchanged");
    QCOMPARE(client.getUserInfo("a", "b", info), 0);
    QCOMPARE(info, QString("unchanged"));
    // Each exchange ends at its limit, before the gateway is done: the dripped reply's time
    // limit runs out, on the same thread's timers, long before its last byte would go,
    // however busy the machine.
    QCOMPARE(server.repliesSent, 0);
    // Nothing near the whole of a huge reply was taken in.
    QCOMPARE(server.requests.size(), 2);
    QVERIFY2(server.sent / 2 < 16 * 1024 * 1024, qPrintable(QString::number(server.sent)));
}

void TestSmsGateway::aFloodIsHeldBackAtTheCap_data()
{
    QTest::addColumn<bool>("announced");
    QTest::newRow("its length said") << true;
    QTest::newRow("its length not said") << false;
}

void TestSmsGateway::aFloodIsHeldBackAtTheCap()
{
    // A gateway that pours out its reply faster than this thread takes it in: the reply
    // stops being read off the network at the cap, not when this thread gets to it.
    QFETCH(bool, announced);
    FloodGateway server(256LL * 1024 * 1024, announced);
    SmsGatewayClient client;
    // A limit that the cap, reached after a few hundred kilobytes, comes long before on any
    // machine, however loaded; an exchange ended by it (its timer may fire up to 5% early)
    // took more than half of it.
    const int limitMs = 60000;
    client.setTimeout(limitMs);
    client.setWebService(server.address());
    // This thread busy with other work between its events, as a window's is.
    QTimer busy;
    QObject::connect(&busy, &QTimer::timeout, [] { QThread::usleep(10000); });
    busy.start(0);
    QString info = QStringLiteral("unchanged");
    QElapsedTimer took;
    took.start();
    QCOMPARE(client.getUserInfo("a", "b", info), 0);
    const qint64 tookMs = took.elapsed();
    busy.stop();
    QCOMPARE(info, QString("unchanged"));
    QCOMPARE(client.lastFailure(), SmsGatewayClient::Failure::NotAResult);
    QCOMPARE(server.requests.load(), 1);
    // Ended at the cap, not by the exchange's time limit.
    QVERIFY2(tookMs < limitMs / 2, qPrintable(QString::number(tookMs)));
    // The cap and what the system's receiving buffer holds (read on unchecked, the reply ran
    // to tens of megabytes before this thread got to it).
    QVERIFY2(server.sent.load() < 8LL * 1024 * 1024, qPrintable(QString::number(server.sent.load())));
}

void TestSmsGateway::addressOfTheHome_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port"); // "-": not set
    QTest::addColumn<QString>("address");
    QTest::newRow("no host") << "-"
                             << "-"
                             << "";
    QTest::newRow("blank host") << "  "
                                << "-"
                                << "";
    QTest::newRow("host") << "gw.example.cn"
                          << "-"
                          << "http://gw.example.cn:8080/NOSmsPlatform/services/BusinessService";
    QTest::newRow("host and port") << "10.0.0.5"
                                   << "9090"
                                   << "http://10.0.0.5:9090/NOSmsPlatform/services/BusinessService";
    QTest::newRow("bad port") << "10.0.0.5"
                              << "abc"
                              << "http://10.0.0.5:8080/NOSmsPlatform/services/BusinessService";
}

void TestSmsGateway::addressOfTheHome()
{
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(QString, address);
    TestHome home;
    {
        QSettings s(AppPaths::settingsFile(), QSettings::IniFormat);
        if (host != "-")
            s.setValue("Install/SmsGatewayHost", host);
        if (port != "-")
            s.setValue("Install/SmsGatewayPort", port);
    }
    QCOMPARE(SmsGatewayClient::configuredAddress(), address);
    // The setting is written down once, so the shop can find and fill it.
    QSettings s(AppPaths::settingsFile(), QSettings::IniFormat);
    QVERIFY(s.contains("Install/SmsGatewayHost"));
}

QTEST_MAIN(TestSmsGateway)
#include "tst_smsgateway.moc"
