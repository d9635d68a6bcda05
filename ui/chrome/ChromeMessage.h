#pragma once
// Window messages that have no Qt event of their own (frame painting, hit testing, system
// commands, menu notifications) travel as this event, so clients of the subclassing engine
// receive them like any other event and can hand back a result.

#include <QEvent>
#include <QPoint>

namespace ChromeMsg
{
// Event types of the chrome's own messages; the numbers follow the messages they stand for.
constexpr int Base = QEvent::User + 0x2000;
enum : int {
    NcCalcSize = Base + 0x83,
    NcHitTest = Base + 0x84,
    NcPaint = Base + 0x85,
    NcActivate = Base + 0x86,
    SysCommand = Base + 0x112,
    InitMenu = Base + 0x116,
    InitMenuPopup = Base + 0x117,
    MenuSelect = Base + 0x11F,
    MenuChar = Base + 0x120,
    EnterMenuLoop = Base + 0x211,
    ExitMenuLoop = Base + 0x212,
};
} // namespace ChromeMsg

// System commands carried by ChromeMsg::SysCommand.
namespace SysCmd
{
enum : int { SC_MINIMIZE = 0xF020, SC_MAXIMIZE = 0xF030, SC_CLOSE = 0xF060, SC_RESTORE = 0xF120 };
}

// The answer to ChromeMsg::MenuChar that runs the item at a position of the open popup.
constexpr qint32 MNC_EXECUTE = 0x20000;

class ChromeMessage : public QEvent
{
public:
    explicit ChromeMessage(int message, qintptr wParam = 0, qintptr lParam = 0);
    ~ChromeMessage() override;

    int message() const { return int(type()); }
    qintptr wParam;
    qintptr lParam;
    qint32 result = 0;
};

// A screen point carried in a message parameter, and back.
qintptr packPoint(const QPoint &point);
QPoint unpackPoint(qintptr value);

// Delivers a message now (through the window's event filters) and gives back its result;
// 0 when nobody handled it.
qint32 SendChromeMessage(QObject *window, int message, qintptr wParam = 0, qintptr lParam = 0);
// Queues a message; it arrives with the next turn of the event loop.
void PostChromeMessage(QObject *window, int message, qintptr wParam = 0, qintptr lParam = 0);
