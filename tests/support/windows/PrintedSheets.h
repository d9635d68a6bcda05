#pragma once
// The reports of whole sheets that the window tests' printers took. Each is also a job of
// the home's recording printers (its printer and title); here, how many sheets each had,
// in the order printed, and each sheet as a printer drew it when a test asks for them.
// Both start empty in each home.

#include <QImage>
#include <QList>
#include <functional>

struct PrintedSheets {
    QList<int> jobs; // the sheets of each job
    bool keep = false; // keep the sheets' pictures (72 dpi)
    QList<QImage> kept;
    // Runs on the printing job's thread after each sheet, with the sheets drawn so far.
    std::function<void(int drawn)> onSheet;
};
PrintedSheets &printedSheets();
