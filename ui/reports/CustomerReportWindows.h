#pragma once

// Registers the two printed customer reports with WindowOpeners, by their window names.
void registerCustomerReportWindows();
