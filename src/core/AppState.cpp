/*
 * Keeps the program's one shared state, built on the first app() call, and empties its session
 * values in place.
 */
#include "AppState.h"

AppState &app()
{
    static AppState state;
    return state;
}

void AppState::resetSession()
{
    ConnectionString.clear();
    UserRights.clear();
    CurrentUserName.clear();
    RecordingFolder.clear();
    CurrentRecordId = 0;
    CurrentCustomerKey.clear();
    UnreadCallerNumber.clear();
    CustomerListQuery = {};
    SelectedCallerNumber.clear();
    PhoneID.clear();
}
