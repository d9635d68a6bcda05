#pragma once
// Deleting the recordings of old calls when the program starts. The call rows stay in the
// log; only their recording goes, with the name stored in the row.

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <optional>

class RecordingPurge
{
public:
    struct [[nodiscard]] Outcome {
        bool ran = false; // false: the days setting was not usable and nothing was touched
        int rowsCleared = 0; // rows whose WavFile was emptied
        int filesDeleted = 0; // files that were there and went
        int skipped = 0; // rows cleared whose named file was left, not being a recording of the program
    };

    // The kept days from the settings text: a whole number 0..32767; anything else
    // (empty, not a number, negative, too large) gives nothing and the purge is skipped.
    static std::optional<int> days(const QString &delRecDay);

    // Every call logged at or before midnight at the start of (today - days) loses its recording.
    static QString cutOff(const QDate &today, int days);

    // True when `name` is a bare file name that stays inside `folder` (no separators, no "..").
    static bool isBareName(const QString &folder, const QString &name);

    // Runs the purge on the database in use. Every old row loses its recording name, in
    // one transaction; after the commit the files go, but only those named as the program
    // names recordings (anything else the row named stays on disk). A file that cannot be
    // deleted is passed over.
    static Outcome run(const QSqlDatabase &db, const QString &delRecDay, const QString &folder, const QDate &today);
};
