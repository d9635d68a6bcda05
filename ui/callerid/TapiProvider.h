#pragma once
// The TAPI 2 line calls that the TAPI line class makes, as one interface. Results are
// TAPI's: 0 (or, for the asynchronous calls, a positive request id) is success, a line
// error code is failure. Texts go over as local 8-bit bytes; an absent optional text is
// TAPI's null pointer. Messages come back through the callback handed to
// `lineInitializeExA`, on the event loop of the thread that initialised.

#include "TAPIDeclare.h"

#include <QIcon>
#include <memory>
#include <optional>

class TapiProvider
{
public:
    virtual ~TapiProvider() = default;

    virtual qint32 lineInitializeExA(TAPIDeclare::HLINEAPP &hLineApp, quintptr hInstance,
        TAPIDeclare::LINECALLBACK callback, const QByteArray &friendlyAppName, quint32 &numDevs, quint32 &apiVersion,
        TAPIDeclare::LINEINITIALIZEEXPARAMS &params)
        = 0;
    virtual qint32 lineShutdown(TAPIDeclare::HLINEAPP hLineApp) = 0;
    virtual qint32 lineNegotiateAPIVersion(TAPIDeclare::HLINEAPP hLineApp, quint32 deviceID, quint32 apiLowVersion,
        quint32 apiHighVersion, quint32 &apiVersion, TAPIDeclare::LINEEXTENSIONID &extensionID)
        = 0;
    virtual qint32 lineGetDevCaps(TAPIDeclare::HLINEAPP hLineApp, quint32 deviceID, quint32 apiVersion,
        quint32 extVersion, TAPIDeclare::TapiBuffer &lineDevCaps)
        = 0;
    virtual qint32 lineGetAddressCaps(TAPIDeclare::HLINEAPP hLineApp, quint32 deviceID, quint32 addressID,
        quint32 apiVersion, quint32 extVersion, TAPIDeclare::TapiBuffer &addressCaps)
        = 0;
    virtual qint32 lineOpen(TAPIDeclare::HLINEAPP hLineApp, quint32 deviceID, TAPIDeclare::HLINE &hLine,
        quint32 apiVersion, quint32 extVersion, quintptr callbackInstance, quint32 privileges, quint32 mediaModes,
        const TAPIDeclare::TapiBuffer *callParams)
        = 0;
    virtual qint32 lineMakeCall(TAPIDeclare::HLINE hLine, TAPIDeclare::HCALL &hCall,
        const std::optional<QByteArray> &destAddress, quint32 countryCode, const TAPIDeclare::TapiBuffer *callParams)
        = 0;
    virtual qint32 lineDrop(TAPIDeclare::HCALL hCall, const QByteArray *userUserInfo) = 0;
    virtual qint32 lineDeallocateCall(TAPIDeclare::HCALL hCall) = 0;
    virtual qint32 lineClose(TAPIDeclare::HLINE hLine) = 0;
    virtual qint32 lineGetCallInfo(TAPIDeclare::HCALL hCall, TAPIDeclare::TapiBuffer &callInfo) = 0;
    virtual qint32 lineGetID(TAPIDeclare::HLINE hLine, quint32 addressID, TAPIDeclare::HCALL hCall, quint32 select,
        TAPIDeclare::TapiBuffer &deviceID, const QByteArray &deviceClass)
        = 0;
    virtual qint32 lineConfigDialog(quint32 deviceID, quintptr hwndOwner, const std::optional<QByteArray> &deviceClass)
        = 0;
    virtual qint32 lineTranslateDialogA(TAPIDeclare::HLINEAPP hLineApp, quint32 deviceID, quint32 apiVersion,
        quintptr hwndOwner, const std::optional<QByteArray> &addressIn)
        = 0;
    // The line's icon; a null icon is TAPI's zero icon handle.
    virtual qint32 lineGetIconA(quint32 deviceID, const std::optional<QByteArray> &deviceClass, QIcon &icon) = 0;
};

// The provider that new line objects use: a simulated one without line devices until
// another is installed.
std::shared_ptr<TapiProvider> tapiProvider();
// Installs `provider` (nullptr: back to the one without line devices).
void installTapiProvider(std::shared_ptr<TapiProvider> provider);
