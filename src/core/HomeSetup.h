#pragma once
// First start: a missing home is made with its three database files and seed rows, so
// a new user logs in as `system` at once. Existing files are never touched; what a
// killed export left unfinished is removed.

#include "Result.h"

#include <QString>
#include <QStringList>

class QSqlDatabase;

namespace HomeSetup
{
struct Options {
    bool mobilDatabase = true; // build (or copy) MobilDB.mdb when missing
};

// Sets app().ProgramFolder and creates what is missing under it. The home holds customer
// data and the mail password: its folders are made (and an existing home's tightened)
// to the owner alone, 0700, and its files 0600.
Status ensureHome(const QString &programFolder, const Options &options = {});

// Takes group and other access off a folder (0700) or file (0600) of this user; a
// folder other users share (sticky, such as /tmp) or another user's file is left alone.
void makePrivate(const QString &path);

// Creates one SQLite file from a schema resource (":/schema/main.sql" ...), with the
// seed rows when `seed` is given. Built beside the target and renamed into place.
Status createDatabase(const QString &path, const QString &schemaResource, void (*seed)(QSqlDatabase &));

// A ready MobilDB.mdb made at build time, if one lies beside the program.
QString prebuiltMobilDatabase();
}
