#pragma once
// An edit window whose stored row could not be read says why, and turns off the controls
// that would write the row (the row's rule refuses such a save as well).

#include "core/OpenedRow.h"

#include <QList>
#include <QString>

class QWidget;

// Nothing for a row that was read.
void offerNoSaveOverUnreadRow(const OpenedRow &row, const QString &title, const QList<QWidget *> &saveControls);
