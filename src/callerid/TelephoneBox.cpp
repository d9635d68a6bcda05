/*
 * Keeps the current box in one slot that callers reach by reference and an installer can replace.
 * Until a box is installed, the slot holds one whose poll returns nonzero at once, so a drain loop
 * ends on its first pass and callers need no null check.
 */
#include "TelephoneBox.h"

namespace
{
// No box attached: it opens with no channels and never has an event.
class NoTelephoneBox : public TelephoneBox
{
public:
    qint16 GX_InitializeSystem() override { return 0; }
    qint16 GX_GetTotalChannelCount() override { return 0; }
    qint16 GX_OpenChannel(qint16) override { return 1; }
    qint16 GX_GetTotalFaxChannel() override { return 0; }
    qint16 GX_GetMessageForWindows(qint16, BoxEvent &) override { return 1; }
    qint16 GX_GetFskCallerID(qint16, QByteArray &, QByteArray &, QByteArray &) override { return 1; }
    qint16 GX_StartDetectCallerID(qint16) override { return 0; }
    qint16 GX_GetDTMFCallerID(qint16, QByteArray &) override { return 1; }
    qint16 GX_GetDTMFKey(qint16, qint16, char &) override { return 1; }
    qint16 GX_StartRecordWaveFile(qint16, const QString &, qint32, qint32, quint8) override { return 1; }
    qint16 GX_StopRecordVoice(qint16) override { return 0; }
    qint16 GX_StopFaxOperate(qint16) override { return 0; }
    qint16 GX_CloseFaxChannel(qint16) override { return 0; }
    qint16 GX_CloseFaxFunction() override { return 0; }
    qint16 GX_CloseSystem() override { return 0; }
};

std::shared_ptr<TelephoneBox> &slot()
{
    // Built on first use, so the slot is filled whichever caller gets here first.
    static std::shared_ptr<TelephoneBox> box = std::make_shared<NoTelephoneBox>();
    return box;
}
}

TelephoneBox &telephoneBox()
{
    return *slot();
}

void installTelephoneBox(std::shared_ptr<TelephoneBox> box)
{
    // The slot gives up its share of the previous box here, so a reference taken earlier stays
    // valid only while someone else owns that box.
    slot() = box ? std::move(box) : std::make_shared<NoTelephoneBox>();
}
