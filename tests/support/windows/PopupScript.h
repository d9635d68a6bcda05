#pragma once
// Runs a step for each popup as it opens (after it is shown), and makes sure none stays open.

#include <QApplication>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QTimer>
#include <functional>

class PopupScript : public QObject
{
public:
    explicit PopupScript(const QList<QMenu *> &menus)
    {
        for (QMenu *menu : menus)
            connect(menu, &QMenu::aboutToShow, this, [this, menu] {
                opened << menu;
                const int index = int(opened.size()) - 1;
                QTimer::singleShot(0, this, [this, menu, index] {
                    if (onShown)
                        onShown(menu, index);
                });
            });
        QTimer::singleShot(5000, this, [] {
            while (QWidget *popup = QApplication::activePopupWidget())
                popup->close();
        });
    }
    QList<QMenu *> opened;
    std::function<void(QMenu *, int)> onShown;
};
