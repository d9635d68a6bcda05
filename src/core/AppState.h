#pragma once
// The program-wide values that windows hand to each other. One copy for the run,
// read and written on the user-interface thread only.

#include "ListQuery.h"

#include <QString>
#include <QVariantList>

struct AppState {
    // Folders: every path of the system is formed from ProgramFolder.
    QString ProgramFolder;

    QString ConnectionString; // connection text of the database in use, fixed at start-up
    QString UserRights; // the operator's rights string, built at login
    QString CurrentUserName; // logged-in operator, also the owner stamp of new rows
    QString RecordingFolder; // folder of call recordings
    qint32 CurrentRecordId = 0; // row id the next detail window shows
    QString CurrentCustomerKey; // the last caller's customer, for the next new delivery order
    // The last caller's number (as logged) while its customer could not be read, else "":
    // the next new delivery order reads the customer by it.
    QString UnreadCallerNumber;
    ListQuery CustomerListQuery; // the customer list last shown, with its bound values (the export's)
    QString SelectedCallerNumber; // caller number picked in a list of calls
    QString PhoneID; // the last caller's number, kept by the call-record window

    // Clears everything but the folder (a new login, or a test's fresh home).
    void resetSession();
};

AppState &app();

// The program's title, shown on message boxes that name no title of their own.
inline const char *const kProgramTitle = "澜柏来电显示系统";
