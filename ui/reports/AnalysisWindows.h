#pragma once

// Registers the two sales analysis windows with WindowOpeners, by their window names.
void registerAnalysisWindows();
