#pragma once
// One item of a popup that the caption menu bar draws itself: the popup, the item's position
// and action, its text split at the first tab into caption and accelerator text, its mnemonic,
// and the widest caption and accelerator text of its popup.

#include <QPointer>
#include <QString>

class QAction;
class QMenu;

struct PopupRecord {
    QPointer<QMenu> menu;
    int position = 0;
    QPointer<QAction> action;
    QString text; // as the popup shows it: the action's text, a tab and its shortcut
    QString caption;
    QString acceleratorText;
    QString mnemonic; // upper-cased character after the first "&", empty when none
    bool separator = false;
    int captionWidth = 0;
    int acceleratorWidth = 0;

    // Splits a text into caption, accelerator text and mnemonic.
    static PopupRecord fromText(const QString &text);
};
