#include "CustomerReportWindows.h"
#include "DataReport1.h"
#include "DataReport2.h"
#include "core/Rights.h"
#include "ui/core/WindowOpeners.h"
#include "ui/core/WindowRegistry.h"

// The two customer reports by name, for callers that open windows by name. They check the
// administrator right themselves; the customer-list check belongs to the commands
// (CustomerReports::openMailLabels, CustomerReports::openCustomerList).
void registerCustomerReportWindows()
{
    WindowOpeners::set(QStringLiteral("DataReport1"), []() -> QWidget * {
        return Operator::current().may(QStringLiteral("per")) ? WindowRegistry::instance().open<DataReport1>()
                                                              : nullptr;
    });
    WindowOpeners::set(QStringLiteral("DataReport2"), []() -> QWidget * {
        return Operator::current().may(QStringLiteral("per")) ? WindowRegistry::instance().open<DataReport2>()
                                                              : nullptr;
    });
}
