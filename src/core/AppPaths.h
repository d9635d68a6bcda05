#pragma once
// Where the program's files lie. Every path is a QDir join under ProgramFolder.

#include <QString>
#include <QStringList>

namespace AppPaths
{
// The home chosen from `--home DIR`, else TAVDESK_HOME, else ~/.local/share/tavdesk.
QString chooseHome(const QStringList &arguments);

QString programFolder(); // app().ProgramFolder
QString dataFolder(); // <home>/tavio
QString localMainDatabase(); // <home>/tavio/tavio.tvd
QString localSmsDatabase(); // <home>/tavio/SMS.mdb
QString mobilDatabase(); // <home>/MobilDB.mdb
QString defaultRecordingFolder(); // <home>/WavFile
QString pictureFolder(); // <home>/bmp
QString settingsFile(); // <home>/tavdesk.ini: installation and per-user settings
QString callJournal(); // <home>/calls.journal: the calls taken and not yet logged
// Where every export is written (the customer list's Export2excel.xlsx and the reports'
// workbooks): the home itself, private and kept across restarts.
QString exportFolder();
QString join(const QString &folder, const QString &name);
// Where a 浏览 dialog opens: the folder (or the file's folder) currently set when it is
// there, else the program's home; never the process's working folder.
QString browseStart(const QString &current);
}
