/*
 * Hands out the pointer and timer table in use: a replacement if one is set, otherwise the real
 * one. Replacements are kept as plain pointers and not owned, so each must outlive its use or be
 * reset with nullptr first.
 */
#include "ChromeSeams.h"

#include "MTimer.h"
#include "PointerState.h"

#include <QCursor>
#include <QGuiApplication>

namespace
{

class SystemPointer : public PointerState
{
public:
    QPoint pos() const override { return QCursor::pos(); }
    bool leftButtonDown() const override { return QGuiApplication::mouseButtons() & Qt::LeftButton; }
    void setPos(const QPoint &screenPoint) override { QCursor::setPos(screenPoint); }
};

PointerState *s_pointer = nullptr;
MTimer *s_timers = nullptr;

} // namespace

namespace ChromeSeams
{

PointerState &pointer()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static SystemPointer system;
    return s_pointer ? *s_pointer : system;
}

void setPointer(PointerState *p)
{
    s_pointer = p;
}

MTimer &timers()
{
    return s_timers ? *s_timers : MTimer::instance();
}

void setTimers(MTimer *t)
{
    s_timers = t;
}

} // namespace ChromeSeams
