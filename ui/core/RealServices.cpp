// The real implementations of the seams, used by the running program.
#include "RealServices.h"

#include "DocumentPrint.h"
#include "DocumentPrinter.h"
#include "OwnFileDialog.h"
#include "PrintQueue.h"
#include "PromptBox.h"
#include "core/AppPaths.h"
#include "core/AppState.h"
#include "core/ProcessRecordingPlayer.h"
#include "core/Seams.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QTextDocument>

namespace
{

// Each call builds a new box and waits in exec(), which runs an event loop of its own, so timers
// and other events are still handled before ask() returns. The box is destroyed on return.
class MessageBoxPrompts : public Prompts
{
public:
    PromptAnswer ask(const PromptRequest &r) override
    {
        const std::unique_ptr<QMessageBox> box = PromptBox::build(r, PromptBox::ownerWindow());
        // exec() gives the value of the standard button that closed the box, which answerOf()
        // turns into the caller's answer.
        return PromptBox::answerOf(box->exec());
    }
};

// Qt's widget dialog with names alone telling file types apart (see OwnFileDialog): a
// dialog that read a file to guess its type would end the process's locks on the database.
class QtFileDialogs : public FileDialogs
{
public:
    QString openFile(const QString &caption, const QString &folder, const QString &filter) override
    {
        return OwnFileDialog::run(
            OwnFileDialog::Kind::OpenFile, PromptBox::ownerWindow(), caption, AppPaths::browseStart(folder), filter);
    }
    QString saveFile(const QString &caption, const QString &folder, const QString &filter) override
    {
        // A suggested file name keeps its name, in its own folder when that is there,
        // else in the home.
        QString start = AppPaths::browseStart(folder);
        const QFileInfo suggested(folder.trimmed());
        // The empty case has to be ruled out first: an empty path is no directory either, and
        // would pass for a suggested file without a name.
        if (!folder.trimmed().isEmpty() && !suggested.isDir()) {
            // Only an absolute path has a folder of its own here; a relative one would be resolved
            // against the process's working directory. With /a/b present, "/a/b/x.pdf" is offered
            // as it is; with /a/b gone, or for a bare "x.pdf", only "x.pdf" is kept and joined to
            // the start folder.
            const bool folderThere = suggested.isAbsolute() && QFileInfo(suggested.absolutePath()).isDir();
            start = folderThere ? suggested.absoluteFilePath() : AppPaths::join(start, suggested.fileName());
        }
        return OwnFileDialog::run(OwnFileDialog::Kind::SaveFile, PromptBox::ownerWindow(), caption, start, filter);
    }
    QString chooseFolder(const QString &caption, const QString &folder) override
    {
        return OwnFileDialog::run(
            OwnFileDialog::Kind::Folder, PromptBox::ownerWindow(), caption, AppPaths::browseStart(folder));
    }
};

// Serves both printing interfaces and keeps no state: each print makes its own QPrinter, so
// separate instances can be used interchangeably.
class QtPrinters : public Printers, public DocumentPrinter
{
public:
    QStringList printerNames() override { return QPrinterInfo::availablePrinterNames(); }

    bool printText(const PrintJob &job) override
    {
        QTextDocument doc;
        QFont font = doc.defaultFont();
        // An empty family or a size of zero or less leaves the document's default in place.
        if (!job.fontFamily.isEmpty())
            font.setFamily(job.fontFamily);
        if (job.fontPointSize > 0)
            font.setPointSizeF(job.fontPointSize);
        doc.setDefaultFont(font);
        doc.setPlainText(job.text);
        // The name travels as the document's title, which printDocument() reads back to name the
        // print job.
        if (!job.documentName.isEmpty())
            doc.setMetaInformation(QTextDocument::DocumentTitle, job.documentName);
        return printDocument(job.printerName, doc);
    }

    bool printDocument(const QString &printerName, QTextDocument &document) override
    {
        QPrinter printer(QPrinter::HighResolution);
        // Without a name, QPrinter stays on the system's default printer.
        if (!printerName.isEmpty())
            printer.setPrinterName(printerName);
        if (!printer.isValid())
            return false;
        printer.setDocName(document.metaInformation(QTextDocument::DocumentTitle));
        // Only the size of the printable area is taken, in pixels at the printer's resolution. The
        // painter's origin already lies at that area's top left corner, so keeping the rectangle's
        // own offset would count the margins twice.
        const QRectF page(QPointF(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
        // The callback starts a new sheet on this printer; a result of 0 counts as a failed print.
        if (DocumentPrint::paint(document, printer, page, [&printer] { return printer.newPage(); }) == 0)
            return false;
        // Pages may have been painted and the job still have failed, so the printer's final state
        // decides.
        return printer.printerState() != QPrinter::Error && printer.printerState() != QPrinter::Aborted;
    }

    Status printSheets(const QString &printerName, const QString &title, const QSizeF &paperPoints, int pages,
        const SheetPainter &paint) override
    {
        // A queue that cannot print says why before any sheet is drawn.
        const QString queue = printerName.isEmpty() ? QPrinterInfo::defaultPrinterName() : printerName;
        // ready() needs a queue's name, so the default printer's is looked up for it. With no
        // default the name is empty, and ready() reports that itself.
        if (Status able = PrintQueue::ready(queue); !able)
            return able;
        QPrinter printer(QPrinter::HighResolution);
        if (!printerName.isEmpty())
            printer.setPrinterName(printerName);
        if (!printer.isValid())
            return Status::failure(QStringLiteral("打印机“%1”不可用。").arg(queue));
        return DocumentPrint::printSheets(printer, title, paperPoints, pages, paint);
    }
};

class QtClipboard : public Clipboard
{
public:
    void setText(const QString &text) override { QApplication::clipboard()->setText(text); }
    QString text() override { return QApplication::clipboard()->text(); }
};

class SystemClock : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// Both ends can be drawn: Qt's bounded() leaves out its upper limit, hence the high + 1. For 1 and
// 6 it draws from 1 up to but not including 7. `high` must therefore be below the largest qint64.
class SystemRandom : public RandomSource
{
public:
    // One generator for the run, seeded once, so keys drawn in the same second differ.
    qint64 bounded(qint64 low, qint64 high) override { return QRandomGenerator::global()->bounded(low, high + 1); }
};

class DesktopLauncher : public Launcher
{
public:
    bool startProgram(const QString &program, const QStringList &arguments) override
    {
        // The program runs on independently and is not waited for: true means that it started, not
        // that it succeeded. The arguments go as a list without a shell, so spaces in them need no
        // quoting.
        return QProcess::startDetached(program, arguments);
    }
    // fromLocalFile() keeps characters such as "#" or "?" as part of the path, where parsing the
    // text as a URL would cut it there.
    bool openFile(const QString &filePath) override { return QDesktopServices::openUrl(QUrl::fromLocalFile(filePath)); }
    bool openUrl(const QUrl &url) override { return QDesktopServices::openUrl(url); }
};

// Each call opens the settings file anew. A value read back from an INI file may come as text
// whatever type was stored, so callers convert the QVariant.
class IniSettings : public UserSettings
{
public:
    QVariant value(const QString &section, const QString &key, const QVariant &fallback) override
    {
        QSettings s(AppPaths::settingsFile(), QSettings::IniFormat);
        return s.value(section + QLatin1Char('/') + key, fallback);
    }
    void setValue(const QString &section, const QString &key, const QVariant &value) override
    {
        // Being local, the object writes its pending change to the file when it is destroyed at
        // the end of this call.
        QSettings s(AppPaths::settingsFile(), QSettings::IniFormat);
        s.setValue(section + QLatin1Char('/') + key, value);
    }
};

}

std::shared_ptr<FileDialogs> realFileDialogs()
{
    return std::make_shared<QtFileDialogs>();
}

std::shared_ptr<Printers> realPrinters()
{
    return std::make_shared<QtPrinters>();
}

std::shared_ptr<DocumentPrinter> realDocumentPrinter()
{
    return std::make_shared<QtPrinters>();
}

void installRealServices()
{
    Services &s = services();
    s.prompts = std::make_shared<MessageBoxPrompts>();
    s.fileDialogs = realFileDialogs();
    // One object fills both printing seams, the general one and the document printer.
    const auto qtPrinters = std::make_shared<QtPrinters>();
    s.printers = qtPrinters;
    installDocumentPrinter(qtPrinters);
    s.clipboard = std::make_shared<QtClipboard>();
    s.clock = std::make_shared<SystemClock>();
    s.random = std::make_shared<SystemRandom>();
    s.player = std::make_shared<ProcessRecordingPlayer>();
    s.launcher = std::make_shared<DesktopLauncher>();
    s.settings = std::make_shared<IniSettings>();
}
