#pragma once
// The parts of a window's frame its flags ask for: system menu (close button), maximise and
// minimise buttons, a sizing border, and whether it is maximised. Flags without
// Qt::CustomizeWindowHint get the usual buttons of their window type.

class QWidget;

struct WindowStyle {
    bool sysMenu = false;
    bool maximizeBox = false;
    bool minimizeBox = false;
    bool thickFrame = false;
    bool maximized = false;

    static WindowStyle of(const QWidget *window);
};
