#pragma once
// The login as the login window makes it over the database in use: the session's values
// go into the program-wide values.

#include "core/AppPaths.h"
#include "core/Database.h"
#include "login/OperatorLogin.h"
#include "ui/login/frmLogin.h"

inline Result<OperatorLogin::Session> logIn(const QString &name, const QString &typed)
{
    const Result<OperatorLogin::Session> session
        = OperatorLogin::logIn(Db::main(), name, typed, AppPaths::defaultRecordingFolder());
    if (session)
        frmLogin::beginSession(*session);
    return session;
}
