#pragma once
// Reading one customer for the detail window and storing the operator's edits.

#include "CustomerForm.h"

#include "core/Result.h"
#include "core/Rights.h"
#include "core/Seams.h"

#include <QSqlDatabase>
#include <optional>

struct StoredCustomer {
    qint64 id = 0;
    QString key;
    CustomerForm form; // the row as the window shows it
};

class CustomerDetail
{
public:
    explicit CustomerDetail(QSqlDatabase db);

    // The row with this id; none only when there is no such row. The database's message
    // when it cannot be read.
    Result<std::optional<StoredCustomer>> load(qint64 id) const;

    enum class Outcome { Saved, NoRight, AddressMissing, FigureRefused, Missing, Failed };
    struct [[nodiscard]] SaveResult {
        Outcome outcome = Outcome::Failed;
        QString error; // the database's message for Failed, the refused figure's for FigureRefused
        // The message box to show; for Saved the success message.
        PromptRequest prompt() const;
    };

    // Stores what the operator changed between `shown` (the window as loaded) and
    // `edited`, on the row that was loaded. Needs the right e_cust; refuses an empty
    // address 1 and a changed figure that its column cannot keep. Columns not touched keep
    // what they hold now, so a balance or points figure that an order changed meanwhile
    // survives.
    SaveResult save(const Operator &op, qint64 id, const CustomerForm &shown, const CustomerForm &edited);

private:
    QSqlDatabase m_db;
};
