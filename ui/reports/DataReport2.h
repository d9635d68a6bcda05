#pragma once
// The printed customer list "列表打印": a ruled table with its heading row on every page
// and one 360-twip row per customer, newest first: name, address, contact person,
// telephone and second address.

#include "ReportPreview.h"

#include <QSqlDatabase>

class DataReport2 : public ReportPreview
{
    Q_OBJECT
public:
    // Sets the report up on the database in use and shows its first page, both read by a
    // job beside the window.
    explicit DataReport2(QWidget *parent = nullptr);

    // The layout as designed (margins as drawn, text boxes not yet bound).
    static BandReport design();
    // Run-time margins, the customer rows counted on `db` and the text boxes bound to
    // their fields.
    static PreparedReport setUp(const QSqlDatabase &db);
};
