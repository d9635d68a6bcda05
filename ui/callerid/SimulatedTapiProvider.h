#pragma once
// A TAPI provider without a telephone: line devices with names, versions and
// capabilities that a test or a demonstration sets up, and the events of a telephone
// line (an offered call with its caller ID, connect, far-end disconnect, idle, the line
// closed by the switch) raised on demand. Each function can be made to fail once with a
// chosen line error, and the asynchronous ones reply with a chosen result. Messages are
// posted to the event loop of the thread that initialised, as TAPI's hidden window does;
// ending an application (`lineShutdown`) drops the messages still waiting for it.
// Every call is written to a log for tests to read.

#include "TapiProvider.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QPointer>
#include <QStringList>
#include <map>

class SimulatedTapiProvider : public TapiProvider
{
public:
    enum class Function {
        InitializeEx,
        Shutdown,
        NegotiateAPIVersion,
        GetDevCaps,
        GetAddressCaps,
        Open,
        MakeCall,
        Drop,
        DeallocateCall,
        Close,
        GetCallInfo,
        GetID,
        ConfigDialog,
        TranslateDialog,
        GetIcon,
    };

    struct LineDevice {
        QString name;
        QString providerInfo;
        QString switchInfo;
        quint32 permanentLineID = 0;
        // The API versions the line works with; a line whose range misses the
        // application's fails the negotiation.
        quint32 lowVersion = 0x00010004;
        quint32 highVersion = 0x00020002;
        TAPIDeclare::LINEEXTENSIONID extensionID;
        quint32 stringFormat = TAPIDeclare::STRINGFORMAT_ASCII;
        quint32 numAddresses = 1;
        quint32 maxDataRate = 0;
        quint32 bearerModes = TAPIDeclare::LINEBEARERMODE_VOICE;
        quint32 addressModes = 1;
        quint32 mediaModes = TAPIDeclare::LINEMEDIAMODE_INTERACTIVEVOICE;
        quint32 generateToneModes = 0;
        quint32 generateToneMaxNumFreq = 0;
        quint32 numTerminals = 0;
        // What `lineGetID` gives for each device class it knows.
        QHash<QString, QByteArray> deviceIDs;
        QIcon icon;
    };

    // How a line was opened.
    struct OpenedLine {
        TAPIDeclare::HLINEAPP hLineApp = 0;
        quint32 deviceID = 0;
        quint32 apiVersion = 0;
        quintptr callbackInstance = 0;
        quint32 privileges = 0;
        quint32 mediaModes = 0;
    };

    struct MadeCall {
        TAPIDeclare::HLINE hLine = 0;
        std::optional<QByteArray> destination;
        quint32 countryCode = 0;
    };

    explicit SimulatedTapiProvider(quint32 highestVersion = 0x00020002);
    ~SimulatedTapiProvider() override;

    // Adds a line device; returns its device id.
    quint32 addLine(const LineDevice &line);

    // The next call of `function` fails with `error` (queued: one error per call).
    void failNext(Function function, qint32 error);
    // The reply to the next make-call or drop request carries `result` (0 is success).
    void replyNext(Function function, qint32 result);

    // Line events, each posted to the first open of the device (or of the call's line).
    // An offered call: the offering state, then, when `callInfoItems` is not 0, a
    // call-information message with those changed items. Returns the call handle, 0
    // when the device is not open.
    TAPIDeclare::HCALL offerCall(
        quint32 deviceID, const QByteArray &callerID, quint32 callInfoItems = TAPIDeclare::LINECALLINFOSTATE_CALLERID);
    bool changeCallInfo(TAPIDeclare::HCALL hCall, quint32 changedItems);
    bool setCallState(TAPIDeclare::HCALL hCall, quint32 state);
    bool connectCall(TAPIDeclare::HCALL hCall) { return setCallState(hCall, TAPIDeclare::LINECALLSTATE_CONNECTED); }
    bool disconnectCall(TAPIDeclare::HCALL hCall)
    {
        return setCallState(hCall, TAPIDeclare::LINECALLSTATE_DISCONNECTED);
    }
    bool idleCall(TAPIDeclare::HCALL hCall) { return setCallState(hCall, TAPIDeclare::LINECALLSTATE_IDLE); }
    // The switch closes every open of the device: a line-close message, the handles gone.
    bool closeLineFromSwitch(quint32 deviceID);
    // A reply with any request id, as for a request the application no longer waits for.
    bool sendReply(quint32 deviceID, qint32 requestID, qint32 result);

    // What happened.
    QStringList log() const;
    QByteArray appName() const;
    std::optional<OpenedLine> openedLine(quint32 deviceID) const;
    TAPIDeclare::HLINE lineHandle(quint32 deviceID) const;
    QList<MadeCall> madeCalls() const;
    // Call handles not yet deallocated.
    QList<TAPIDeclare::HCALL> allocatedCalls() const;
    int applications() const;

    // TapiProvider
    qint32 lineInitializeExA(TAPIDeclare::HLINEAPP &hLineApp, quintptr hInstance, TAPIDeclare::LINECALLBACK callback,
        const QByteArray &friendlyAppName, quint32 &numDevs, quint32 &apiVersion,
        TAPIDeclare::LINEINITIALIZEEXPARAMS &params) override;
    qint32 lineShutdown(TAPIDeclare::HLINEAPP hLineApp) override;
    qint32 lineNegotiateAPIVersion(TAPIDeclare::HLINEAPP hLineApp, quint32 deviceID, quint32 apiLowVersion,
        quint32 apiHighVersion, quint32 &apiVersion, TAPIDeclare::LINEEXTENSIONID &extensionID) override;
    qint32 lineGetDevCaps(TAPIDeclare::HLINEAPP hLineApp, quint32 deviceID, quint32 apiVersion, quint32 extVersion,
        TAPIDeclare::TapiBuffer &lineDevCaps) override;
    qint32 lineGetAddressCaps(TAPIDeclare::HLINEAPP hLineApp, quint32 deviceID, quint32 addressID, quint32 apiVersion,
        quint32 extVersion, TAPIDeclare::TapiBuffer &addressCaps) override;
    qint32 lineOpen(TAPIDeclare::HLINEAPP hLineApp, quint32 deviceID, TAPIDeclare::HLINE &hLine, quint32 apiVersion,
        quint32 extVersion, quintptr callbackInstance, quint32 privileges, quint32 mediaModes,
        const TAPIDeclare::TapiBuffer *callParams) override;
    qint32 lineMakeCall(TAPIDeclare::HLINE hLine, TAPIDeclare::HCALL &hCall,
        const std::optional<QByteArray> &destAddress, quint32 countryCode,
        const TAPIDeclare::TapiBuffer *callParams) override;
    qint32 lineDrop(TAPIDeclare::HCALL hCall, const QByteArray *userUserInfo) override;
    qint32 lineDeallocateCall(TAPIDeclare::HCALL hCall) override;
    qint32 lineClose(TAPIDeclare::HLINE hLine) override;
    qint32 lineGetCallInfo(TAPIDeclare::HCALL hCall, TAPIDeclare::TapiBuffer &callInfo) override;
    qint32 lineGetID(TAPIDeclare::HLINE hLine, quint32 addressID, TAPIDeclare::HCALL hCall, quint32 select,
        TAPIDeclare::TapiBuffer &deviceID, const QByteArray &deviceClass) override;
    qint32 lineConfigDialog(
        quint32 deviceID, quintptr hwndOwner, const std::optional<QByteArray> &deviceClass) override;
    qint32 lineTranslateDialogA(TAPIDeclare::HLINEAPP hLineApp, quint32 deviceID, quint32 apiVersion,
        quintptr hwndOwner, const std::optional<QByteArray> &addressIn) override;
    qint32 lineGetIconA(quint32 deviceID, const std::optional<QByteArray> &deviceClass, QIcon &icon) override;

private:
    struct Application {
        TAPIDeclare::LINECALLBACK callback = nullptr;
        // Stands in for TAPI's hidden window: lives in the initialising thread, and
        // messages are posted to it.
        QPointer<QObject> window;
    };
    struct Call {
        TAPIDeclare::HLINE hLine = 0;
        QByteArray callerID;
        quint32 state = 0;
    };

    qint32 takeFailure(Function function);
    qint32 takeReply(Function function);
    quint32 newHandle() { return ++m_lastHandle; }
    qint32 newRequest() { return ++m_lastRequest; }
    bool validDevice(quint32 deviceID) const { return deviceID < quint32(m_lines.size()); }
    qint32 checkVersion(quint32 deviceID, quint32 apiVersion) const;
    TAPIDeclare::HLINE firstOpen(quint32 deviceID) const;
    void post(TAPIDeclare::HLINE hLine, quint32 hDevice, quint32 message, quintptr param1, quintptr param2 = 0,
        quintptr param3 = 0);
    void dropLine(TAPIDeclare::HLINE hLine);
    static void endWindow(QObject *window);

    mutable QMutex m_mutex;
    quint32 m_highestVersion;
    QList<LineDevice> m_lines;
    std::map<Function, QList<qint32>> m_failures;
    std::map<Function, QList<qint32>> m_replies;
    QHash<TAPIDeclare::HLINEAPP, Application> m_apps;
    std::map<TAPIDeclare::HLINE, OpenedLine> m_open;
    std::map<TAPIDeclare::HCALL, Call> m_calls;
    QList<MadeCall> m_madeCalls;
    QStringList m_log;
    QByteArray m_appName;
    quint32 m_lastHandle = 0;
    qint32 m_lastRequest = 0;
};
