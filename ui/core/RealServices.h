#pragma once
// The real implementations of the seams (message boxes, dialogs, printers, clipboard,
// clock, random draws, playback, launcher, per-user settings): the running program's.

#include <memory>

class DocumentPrinter;
class FileDialogs;
class Printers;

void installRealServices();
// The program's file dialogs alone (a test of the real dialogs keeps its other doubles).
std::shared_ptr<FileDialogs> realFileDialogs();
// The system's printers alone: their names, and the printing of documents on them (a test
// printing on a real print queue keeps its other doubles).
std::shared_ptr<Printers> realPrinters();
std::shared_ptr<DocumentPrinter> realDocumentPrinter();
