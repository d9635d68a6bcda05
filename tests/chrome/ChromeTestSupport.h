#pragma once
// Doubles and pictures shared by the chrome tests: a system-timer double, a pointer double and
// the two skin pictures with a known colour in every region the caption copies from.

#include "ui/chrome/ChromeColors.h"
#include "ui/chrome/ChromeSeams.h"
#include "ui/chrome/MTimer.h"
#include "ui/chrome/PointerState.h"
#include "ui/chrome/SystemTimerSource.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QScreen>
#include <QWidget>

class FakeSystemTimers : public SystemTimerSource
{
public:
    qint32 SetTimer(qint32 interval, Callback callback) override
    {
        ++created;
        if (refuse)
            return 0;
        const qint32 id = nextId++;
        running.insert(id, interval);
        m_callback = callback;
        return id;
    }
    void KillTimer(qint32 idEvent) override
    {
        running.remove(idEvent);
        killed << idEvent;
    }
    void tick(qint32 id)
    {
        if (m_callback)
            m_callback(id);
    }

    bool refuse = false;
    qint32 nextId = 501;
    int created = 0;
    QMap<qint32, qint32> running; // id → interval
    QList<qint32> killed;

private:
    Callback m_callback;
};

class FakePointer : public PointerState
{
public:
    QPoint pos() const override { return position; }
    bool leftButtonDown() const override { return leftDown; }
    void setPos(const QPoint &screenPoint) override
    {
        moves << screenPoint - position;
        position = screenPoint;
    }
    QPoint position;
    bool leftDown = false;
    QList<QPoint> moves; // each move, as a step from where the pointer was
};

// Puts the doubles in for one test and the real ones back after it.
class ChromeDoubles
{
public:
    ChromeDoubles()
        : table(timers)
    {
        ChromeSeams::setTimers(&table);
        ChromeSeams::setPointer(&pointer);
    }
    ~ChromeDoubles()
    {
        ChromeSeams::setTimers(nullptr);
        ChromeSeams::setPointer(nullptr);
    }
    FakeSystemTimers timers;
    MTimer table;
    FakePointer pointer;
};

// The skin used by the tests: a 640 × 45 caption picture and a 70 × 10 border picture, every
// region in its own colour.
namespace Skin
{
constexpr int ButtonWidth = 20, ButtonHeight = 18;
constexpr int LeftEnd = 90, RightStart = 160, RightEnd = 239, InactiveOffset = 320;

inline const QRgb LeftEndColour = qRgb(200, 40, 40), MiddleColour = qRgb(40, 160, 40),
                  RightEndColour = qRgb(40, 40, 200), GapColour = qRgb(90, 90, 90);
inline const QRgb InactiveLeft = qRgb(120, 20, 20), InactiveMiddle = qRgb(20, 90, 20),
                  InactiveRight = qRgb(20, 20, 120);
inline const QRgb CloseNormal = qRgb(250, 200, 0), ClosePressed = qRgb(150, 120, 0);
inline const QRgb RestoreNormal = qRgb(0, 220, 220), RestorePressed = qRgb(0, 120, 120);
inline const QRgb MaximizeNormal = qRgb(230, 0, 230), MaximizePressed = qRgb(130, 0, 130);
inline const QRgb MinimizeNormal = qRgb(255, 140, 80), MinimizePressed = qRgb(155, 70, 30);
inline const QRgb BorderLeft = qRgb(10, 10, 10), BorderBottomLeft = qRgb(60, 0, 0), BorderBottom = qRgb(0, 60, 0),
                  BorderRight = qRgb(0, 0, 60), BorderBottomRight = qRgb(60, 60, 0), BorderFiller = qRgb(255, 0, 0);

inline QImage captionPicture()
{
    QImage image(640, 45, QImage::Format_RGB32);
    image.fill(GapColour);
    QPainter p(&image);
    p.fillRect(QRect(0, 0, LeftEnd, 45), LeftEndColour);
    p.fillRect(QRect(LeftEnd + 1, 0, 52, 45), MiddleColour);
    p.fillRect(QRect(RightStart, 0, RightEnd - RightStart + 1, 45), RightEndColour);
    p.fillRect(QRect(InactiveOffset, 0, LeftEnd, 45), InactiveLeft);
    p.fillRect(QRect(InactiveOffset + LeftEnd + 1, 0, 52, 45), InactiveMiddle);
    p.fillRect(QRect(InactiveOffset + RightStart, 0, RightEnd - RightStart + 1, 45), InactiveRight);
    const int w = ButtonWidth, h = ButtonHeight;
    const QRgb normal[] = { CloseNormal, RestoreNormal, MaximizeNormal, MinimizeNormal };
    const QRgb pressed[] = { ClosePressed, RestorePressed, MaximizePressed, MinimizePressed };
    for (int i = 0; i < 4; ++i) {
        const int x = i == 0 ? 241 : 240 + i * w;
        p.fillRect(QRect(x, 0, w, h), normal[i]);
        p.fillRect(QRect(x, h, w, h), pressed[i]);
    }
    return image;
}

inline QImage borderPicture()
{
    QImage image(70, 10, QImage::Format_RGB32);
    image.fill(BorderFiller);
    QPainter p(&image);
    p.fillRect(QRect(0, 0, 10, 10), BorderLeft);
    p.fillRect(QRect(20, 0, 10, 10), BorderBottomLeft);
    p.fillRect(QRect(30, 0, 10, 10), BorderBottom);
    p.fillRect(QRect(40, 0, 10, 10), BorderRight);
    p.fillRect(QRect(60, 0, 10, 10), BorderBottomRight);
    return image;
}
} // namespace Skin

// Colours the 3-D edges are drawn in, set apart from every other colour of the tests.
inline void useKnownPalette()
{
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Light, QColor(250, 250, 240));
    palette.setColor(QPalette::Midlight, QColor(235, 235, 225));
    palette.setColor(QPalette::Dark, QColor(100, 100, 110));
    palette.setColor(QPalette::Shadow, QColor(20, 20, 30));
    QApplication::setPalette(palette);
}

// Saves a picture of a window when TAVDESK_SHOTS names a folder.
inline void saveShot(QWidget *window, const QString &name)
{
    const QString folder = qEnvironmentVariable("TAVDESK_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    // On a real display, the screen as well: what the window manager makes of the window.
    if (QGuiApplication::platformName() == QLatin1String("xcb") && window->screen())
        window->screen()->grabWindow(0).save(QDir(folder).filePath(name + QStringLiteral("_screen.png")));
}
