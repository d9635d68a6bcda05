/*
 * Returns at once for a row that was read; otherwise disables the given controls before prompting
 * the row's refusal.
 */
#include "UnreadRow.h"

#include "core/Seams.h"

#include <QWidget>

void offerNoSaveOverUnreadRow(const OpenedRow &row, const QString &title, const QList<QWidget *> &saveControls)
{
    if (row.wasRead())
        return;
    for (QWidget *control : saveControls) {
        control->setEnabled(false);
        control->setToolTip(QStringLiteral("这条记录没有读出，不能保存"));
    }
    prompts().critical(row.refusal(), title);
}
