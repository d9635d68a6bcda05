#pragma once
// A stand-in for the SMS gateway's web service on 127.0.0.1: it records each POST (path,
// form fields, whether the caller showed the busy cursor) and answers with a scripted
// body, an error status, or nothing at all.

#include "sms/SmsGatewayClient.h"

#include <QHash>
#include <QMap>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <functional>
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
        s->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason
            + "\r\nContent-Type: text/plain; charset=utf-8\r\nConnection: close\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        s->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};
