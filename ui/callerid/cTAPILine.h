#pragma once
// One application's use of TAPI line devices: initialisation with a version negotiated
// for every line, the capabilities of the current line, opening it, making and dropping
// a call, and the line's messages turned into signals (call states, replies, the caller
// ID of an incoming call). It talks to a `TapiProvider`; its messages arrive on the event
// loop of the thread that called `Create`, so its signals are raised there.
//
// Members that find nothing to act on return false without touching `LastError`; a
// provider failure goes to `LastError` and the member returns false.

#include "TapiProvider.h"

#include <QList>
#include <QObject>
#include <QString>

class QPainter;

class cTAPILine : public QObject
{
    Q_OBJECT
public:
    // `provider` nullptr: the installed provider (see `installTapiProvider`).
    explicit cTAPILine(std::shared_ptr<TapiProvider> provider = nullptr, QObject *parent = nullptr);
    // Releases the call, the line and TAPI, in that order.
    ~cTAPILine() override;

    // The device identifier of the open line for a device class, as text; "" without an
    // open line.
    QString GetID(quint32 select, const QString &deviceClass);

    quint32 LowAPI() const { return m_lowApi; }
    void setLowAPI(quint32 version) { m_lowApi = version; }
    quint32 HiAPI() const { return m_hiApi; }
    void setHiAPI(quint32 version) { m_hiApi = version; }

    // The last provider error; reading it clears it.
    qint32 LastError();
    QString ErrorString(qint32 code) const;

    // Initialises TAPI and negotiates a version for every line; false on an error (see
    // `LastError`) or when there are no lines (`LastError` stays 0).
    bool Create();

    qint32 numLines() const { return m_numLines; }
    qint32 CurrentLineID() const { return m_currentLineID; }
    // Makes another line current and reads its capabilities. A value outside 0 to
    // `numLines` - 1 throws `ComponentError` 380 and changes nothing.
    void setCurrentLineID(qint32 lineID);

    quint32 NegotiatedAPIVersion() const;
    quint32 ExtAPI_ID0() const { return currentExtensionID().dwExtensionID0; }
    quint32 ExtAPI_ID1() const { return currentExtensionID().dwExtensionID1; }
    quint32 ExtAPI_ID2() const { return currentExtensionID().dwExtensionID2; }
    quint32 ExtAPI_ID3() const { return currentExtensionID().dwExtensionID3; }

    QString LineName() const { return m_lineName; }
    QString ProviderInfo() const { return m_providerInfo; }
    QString SwitchInfo() const { return m_switchInfo; }
    quint32 PermanentLineID() const { return m_permanentLineID; }
    TAPIDeclare::HLINE hLine() const { return m_hLine; }
    quint32 StringFormat() const { return m_stringFormat; }
    quint32 numAddresses() const { return m_numAddresses; }
    quint32 maxDataRate() const { return m_maxDataRate; }
    quint32 BearerModes() const { return m_bearerModes; }
    quint32 AddressModes() const { return m_addressModes; }
    quint32 mediamodes() const { return m_mediaModes; }
    quint32 GenerateToneMaxNumFreq() const { return m_generateToneMaxNumFreq; }
    quint32 GenerateToneModes() const { return m_generateToneModes; }
    quint32 numTerminals() const { return m_numTerminals; }
    bool LineSupportsVoiceCalls() const;

    bool OpenLine(quint32 privileges, quint32 mediaModes);
    // "" calls without a destination.
    bool MakeCallAsynch(const QString &number);
    bool DropCallAsynch();
    bool CloseLine();
    // `owner` is the owning window's handle (`QWidget::winId`); "" passes no device class.
    bool ConfigDialog(quintptr owner, const QString &deviceClass);
    bool DialingPropertiesDialog(quintptr owner, const QString &number);
    // Draws the current line's icon; a width or height of 0 draws it at its own size.
    bool PaintDevIcon(QPainter &painter, int left, int top, int width, int height);

signals:
    void MakeCallResult(qint32 result);
    void DropCallResult(qint32 result);
    void Connected();
    void Idle();
    void Disconnected();
    void LineClose();
    void InfoCallerID(const QString &callerNumber);

private:
    friend void TAPIDeclare::lineCallbackFunc(quint32, quint32, quintptr, quintptr, quintptr, quintptr);
    void lineProcHandler(quint32 hDevice, quint32 message, quintptr param1, quintptr param2, quintptr param3);

    TAPIDeclare::LINEEXTENSIONID currentExtensionID() const;
    void readCapabilities();
    void deallocate(TAPIDeclare::HCALL hCall);
    void releaseAll();

    std::shared_ptr<TapiProvider> m_provider;
    // This object's key in the callback's table of live objects.
    quintptr m_instance = 0;

    TAPIDeclare::HLINEAPP m_hLineApp = 0;
    QList<quint32> m_apiVersions;
    QList<TAPIDeclare::LINEEXTENSIONID> m_extensionIDs;
    quint32 m_highestNegotiated = 0;
    quint32 m_lowApi = 0x00010003;
    quint32 m_hiApi = 0x00030000;
    qint32 m_lastError = 0;
    qint32 m_numLines = 0;
    qint32 m_currentLineID = 0;
    TAPIDeclare::TapiBuffer m_devCaps { TAPIDeclare::LINEDEVCAPS::BufferSize };
    TAPIDeclare::TapiBuffer m_addressCaps { TAPIDeclare::LINEADDRESSCAPS::BufferSize };
    QString m_lineName;
    QString m_providerInfo;
    QString m_switchInfo;
    quint32 m_permanentLineID = 0;
    quint32 m_stringFormat = 0;
    quint32 m_numAddresses = 0;
    quint32 m_maxDataRate = 0;
    quint32 m_bearerModes = 0;
    quint32 m_addressModes = 0;
    quint32 m_mediaModes = 0;
    quint32 m_generateToneMaxNumFreq = 0;
    quint32 m_generateToneModes = 0;
    quint32 m_numTerminals = 0;
    TAPIDeclare::HLINE m_hLine = 0;
    TAPIDeclare::HCALL m_hCall = 0;
    qint32 m_makeCallRequest = 0;
    qint32 m_dropRequest = 0;
    // Calls that stopped being current (dropped, or replaced by an offered call) and are
    // still allocated: each is deallocated when it goes idle, or when the object ends.
    QList<TAPIDeclare::HCALL> m_releasedCalls;
};
