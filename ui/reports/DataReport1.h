#pragma once
// The envelope labels "标签打印": one 2025-twip label per customer, newest first, with
// postcode, address, name and contact person, cut lines under and beside each label.

#include "ReportPreview.h"

#include <QSqlDatabase>

class DataReport1 : public ReportPreview
{
    Q_OBJECT
public:
    // Sets the report up on the database in use and shows its first page, both read by a
    // job beside the window.
    explicit DataReport1(QWidget *parent = nullptr);

    // The layout as designed (margins as drawn, text boxes not yet bound).
    static BandReport design();
    // Run-time margins, the customer rows counted on `db` and the text boxes bound to
    // their fields.
    static PreparedReport setUp(const QSqlDatabase &db);
};
