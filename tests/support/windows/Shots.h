#pragma once
// Screenshots of the windows as the tests show them: saved when TAVDESK_SHOTS names a
// folder (run on a virtual X display to see the real fonts), skipped otherwise.

#include <QString>

class QWidget;

// The folder of the screenshots; "" when none is wanted.
QString shotsFolder();

enum class ShotShow { AsItIs, ShowFirst };
// Saves `window` as <folder>/<name>.png when shots are wanted; ShowFirst shows it and
// waits until it is on the screen. True when saved.
bool saveShot(QWidget *window, const QString &name, ShotShow show = ShotShow::AsItIs);
