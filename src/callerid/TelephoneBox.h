#pragma once
// The USB telephone box, reached through the calls of its library that this program
// makes. The running program installs the box it finds (or the simulated one); tests
// install a recording double. Results are the library's 16-bit status numbers.

#include <QtGlobal>
#include <memory>

class TelephoneBox
{
public:
    virtual ~TelephoneBox() = default;

    // Closing the box, in this order, at the call-record window's unload.
    virtual qint16 GX_StopFaxOperate(qint16 channel) = 0;
    virtual qint16 GX_CloseFaxChannel(qint16 channel) = 0;
    virtual qint16 GX_CloseFaxFunction() = 0;
    virtual qint16 GX_CloseSystem() = 0;
};

// The box in use; a box that answers every call with 0 and does nothing until one is installed.
TelephoneBox &telephoneBox();
// Installs `box` (nullptr: back to the box that does nothing).
void installTelephoneBox(std::shared_ptr<TelephoneBox> box);
