#include "TelephoneBox.h"

namespace
{
class NoTelephoneBox : public TelephoneBox
{
public:
    qint16 GX_StopFaxOperate(qint16) override { return 0; }
    qint16 GX_CloseFaxChannel(qint16) override { return 0; }
    qint16 GX_CloseFaxFunction() override { return 0; }
    qint16 GX_CloseSystem() override { return 0; }
};

std::shared_ptr<TelephoneBox> &slot()
{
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
    slot() = box ? std::move(box) : std::make_shared<NoTelephoneBox>();
}
