/*
 * Registers shown_date on a connection's SQLite handle, so that SQL statements can call
 * shownDateText; without a handle add() does nothing.
 */
#include "SqlFunctions.h"

#include "Database.h"
#include "SharedHelpers.h"

#include <QSqlDriver>
#include <sqlite3.h>

namespace
{

void shownDate(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    // The byte count is asked after sqlite3_value_text(), so it measures the UTF-8 form.
    const QByteArray shown = shownDateText(QString::fromUtf8(text, sqlite3_value_bytes(argv[0]))).toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, as `shown` dies on return.
    sqlite3_result_text(context, shown.constData(), int(shown.size()), SQLITE_TRANSIENT);
}

}

namespace SqlFunctions
{

void add(const QSqlDatabase &db)
{
    if (sqlite3 *connection = Db::handleOf(db))
        sqlite3_create_function_v2(
            connection, "shown_date", 1, SQLITE_UTF8, nullptr, shownDate, nullptr, nullptr, nullptr);
}

}
