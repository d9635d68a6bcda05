#pragma once
// A file the program has just written (an export) goes to the desktop's program for it.
// Where no program opens it, the operator learns where it is instead of seeing nothing.

#include "core/Result.h"

#include <QString>

namespace WrittenFile
{
// Hands `path` to the desktop; when nothing opens it, the message naming the file.
[[nodiscard]] Status open(const QString &path);
// The message shown when no program opens `path`.
QString notOpenedText(const QString &path);
}
