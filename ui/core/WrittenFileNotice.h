#pragma once
// After an export: the file opens in the desktop's program for it, or a message says
// where it was written.

#include <QString>

void showWhereWritten(const QString &path);
