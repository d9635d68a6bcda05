#pragma once
// A stand-in for the SMS gateway's web service on 127.0.0.1: it records each POST (path,
// form fields, whether the caller showed the busy cursor) and answers with a scripted
// body, an error status, or nothing at all; or a body without end (sent as fast as the
// caller takes it), or its body a byte at a time.

#include "sms/SmsGatewayClient.h"

#include <QHash>
#include <QMap>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>
#ifdef QT_GUI_LIB
#include <QCursor>
#include <QGuiApplication>
#endif

class LocalGateway : public QObject
{
public:
    struct Request {
        QString path;
        QMap<QString, QString> fields;
        bool busyCursor = false;
    };

    QList<Request> requests;
    QByteArray body = "0"; // the reply's body for every request
    int status = 200;
    bool silent = false; // accept the request and never answer
    // After `body`, filler bytes as long as the caller reads, up to this many (0: none);
    // the length is announced or, when not, the body ends with the connection.
    qint64 endlessBytes = 0;
    bool announceLength = true;
    int dripMs = 0; // the body a byte every so many milliseconds (0: at once)
    qint64 sent = 0; // bytes of body sent, all requests together
    int repliesSent = 0; // replies whose whole body went out

    LocalGateway()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] { read(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        m_server.listen(QHostAddress::LocalHost);
    }

    quint16 port() const { return m_server.serverPort(); }
    QString address() const { return SmsGatewayClient::addressFor(QStringLiteral("127.0.0.1"), port()); }
    // Stops listening: calls to it then find nothing there.
    void shutDown() { m_server.close(); }

    // Makes this the gateway of the home (its installation settings).
    void configureHome(const QString &settingsFile) const
    {
        QSettings s(settingsFile, QSettings::IniFormat);
        s.setValue(QStringLiteral("Install/SmsGatewayHost"), QStringLiteral("127.0.0.1"));
        s.setValue(QStringLiteral("Install/SmsGatewayPort"), QString::number(port()));
        s.sync();
    }

    Request last() const { return requests.isEmpty() ? Request {} : requests.last(); }

private:
    void read(QTcpSocket *s)
    {
        QByteArray &buffer = m_buffers[s];
        buffer += s->readAll();
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        qsizetype length = 0;
        for (const QByteArray &l : lines)
            if (l.toLower().startsWith("content-length:"))
                length = l.mid(15).trimmed().toLongLong();
        if (buffer.size() < headerEnd + 4 + length)
            return;
        Request r;
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        r.path = QString::fromUtf8(requestLine.value(1));
        for (const QByteArray &pair : buffer.mid(headerEnd + 4, length).split('&')) {
            const qsizetype eq = pair.indexOf('=');
            auto decode = [](QByteArray t) { return QUrl::fromPercentEncoding(t.replace('+', ' ')); };
            if (eq > 0)
                r.fields.insert(decode(pair.left(eq)), decode(pair.mid(eq + 1)));
        }
#ifdef QT_GUI_LIB
        // A window waits for the gateway with the busy cursor.
        const QCursor *cursor = QGuiApplication::overrideCursor();
        r.busyCursor = cursor && cursor->shape() == Qt::WaitCursor;
#endif
        requests.append(r);
        m_buffers.remove(s);
        if (silent)
            return;
        const QByteArray reason = status == 200 ? "OK" : "Error";
        const qint64 bodyLength = body.size() + endlessBytes;
        s->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason
            + "\r\nContent-Type: text/plain; charset=utf-8\r\nConnection: close\r\n"
            + (announceLength ? "Content-Length: " + QByteArray::number(bodyLength) + "\r\n" : QByteArray()) + "\r\n");
        if (dripMs > 0) {
            auto *drip = new QTimer(s);
            auto at = std::make_shared<qsizetype>(0);
            connect(drip, &QTimer::timeout, s, [this, s, drip, at] {
                if (*at >= body.size()) {
                    drip->stop();
                    ++repliesSent;
                    s->disconnectFromHost();
                    return;
                }
                s->write(body.mid((*at)++, 1));
                ++sent;
            });
            drip->start(dripMs);
            return;
        }
        s->write(body);
        sent += body.size();
        if (endlessBytes <= 0) {
            ++repliesSent;
            s->disconnectFromHost();
            return;
        }
        // More whenever what was written has gone out, so the caller's reading sets the pace
        // (the system's own buffers kept small, so that they hide little of it).
        s->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 64 * 1024);
        auto left = std::make_shared<qint64>(endlessBytes);
        auto more = [this, s, left] {
            if (s->bytesToWrite() > 0)
                return;
            if (*left <= 0) {
                ++repliesSent;
                s->disconnectFromHost();
                return;
            }
            const qint64 n = qMin<qint64>(*left, 64 * 1024);
            s->write(QByteArray(n, 'x'));
            *left -= n;
            sent += n;
        };
        connect(s, &QTcpSocket::bytesWritten, s, more);
        more();
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};
