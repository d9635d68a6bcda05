#pragma once
// The picture of the export buttons: a small green-headed sheet with its grid, drawn
// here so it needs no picture file.

#include <QIcon>

namespace SpreadsheetIcon
{
QIcon icon();
}
