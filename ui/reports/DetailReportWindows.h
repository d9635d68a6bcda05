#pragma once

// Registers the delivery detail list and the sales statistics windows with WindowOpeners,
// by their window names.
void registerDetailReportWindows();
