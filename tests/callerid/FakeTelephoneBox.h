#pragma once
// A telephone box that records each library call in order, installed for one test.

#include "callerid/TelephoneBox.h"

#include <QStringList>

class RecordingTelephoneBox : public TelephoneBox
{
public:
    QStringList calls;
    qint16 GX_StopFaxOperate(qint16 channel) override
    {
        return note(QStringLiteral("GX_StopFaxOperate(%1)").arg(channel));
    }
    qint16 GX_CloseFaxChannel(qint16 channel) override
    {
        return note(QStringLiteral("GX_CloseFaxChannel(%1)").arg(channel));
    }
    qint16 GX_CloseFaxFunction() override { return note(QStringLiteral("GX_CloseFaxFunction()")); }
    qint16 GX_CloseSystem() override { return note(QStringLiteral("GX_CloseSystem()")); }

private:
    qint16 note(const QString &call)
    {
        calls.append(call);
        return 0;
    }
};

// Installs a recording box for the life of the guard.
struct TelephoneBoxGuard {
    std::shared_ptr<RecordingTelephoneBox> box = std::make_shared<RecordingTelephoneBox>();
    TelephoneBoxGuard() { installTelephoneBox(box); }
    ~TelephoneBoxGuard() { installTelephoneBox(nullptr); }
};
