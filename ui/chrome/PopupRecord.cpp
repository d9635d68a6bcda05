/*
 * Splits a popup item's shown text: "&Open", a tab and "Ctrl+O" give mnemonic "O"; an "&" at the
 * caption's end gives none.
 */
#include "PopupRecord.h"

PopupRecord PopupRecord::fromText(const QString &text)
{
    PopupRecord r;
    r.text = text;
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    r.caption = tab < 0 ? text : text.left(tab);
    r.acceleratorText = tab < 0 ? QString() : text.mid(tab + 1);
    const qsizetype amp = r.caption.indexOf(QLatin1Char('&'));
    if (amp >= 0 && amp < r.caption.size() - 1)
        r.mnemonic = r.caption.at(amp + 1).toUpper();
    return r;
}
