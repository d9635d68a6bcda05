#pragma once
// Builds the number-to-place file MobilDB.mdb from libphonenumber's offline geocoder:
// `list` for mobile prefixes (seven digits) and `ybqh` for area codes.

#include "Result.h"

#include <QString>

namespace MobilDbBuilder
{
// Writes a new file at `path` (replacing nothing: the file must not exist yet).
Status build(const QString &path);
// The place of one Chinese number as the geocoder gives it in Chinese ("" when unknown).
QString describe(const QString &nationalNumber);
}
