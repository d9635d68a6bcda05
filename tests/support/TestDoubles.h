#pragma once
// Doubles for the seams: they record what the program asked and answer as scripted.

#include "core/Seams.h"

#include <QList>
#include <QMap>
#include <QQueue>
#include <functional>

class QTextDocument;

class RecordingPrompts : public Prompts
{
public:
    QList<PromptRequest> asked;
    QQueue<PromptAnswer> answers; // scripted answers, used in turn
    PromptAnswer defaultAnswer = PromptAnswer::Yes; // for Yes/No questions once the script is used up
    // Runs as each prompt is asked, while a real box would be on the screen.
    std::function<void(const PromptRequest &)> onAsk;

    PromptAnswer ask(const PromptRequest &request) override;
    QString lastText() const { return asked.isEmpty() ? QString() : asked.last().text; }
    QStringList texts() const;
    void clear()
    {
        asked.clear();
        answers.clear();
    }
};

class ScriptedFileDialogs : public FileDialogs
{
public:
    QQueue<QString> answers; // paths to hand back; empty queue means cancel
    QStringList captions;
    QStringList folders; // where each dialog was asked to open
    QString openFile(const QString &caption, const QString &folder, const QString &) override
    {
        return next(caption, folder);
    }
    QString saveFile(const QString &caption, const QString &folder, const QString &) override
    {
        return next(caption, folder);
    }
    QString chooseFolder(const QString &caption, const QString &folder) override { return next(caption, folder); }

private:
    QString next(const QString &caption, const QString &folder)
    {
        captions.append(caption);
        folders.append(folder);
        return answers.isEmpty() ? QString() : answers.dequeue();
    }
};

struct PrintedJob {
    QString printerName;
    QString documentName;
    QString text;
    QString fontFamily;
    double fontPointSize = 0;
};

class RecordingPrinters : public Printers
{
public:
    QStringList names { QStringLiteral("前台打印机") };
    QList<PrintedJob> jobs;
    bool fail = false;
    // Also handed each printed document (a test that looks at the painted page).
    std::function<void(QTextDocument &)> onDocument;
    // How a document's job is recorded: set by the window tests' support, which has the
    // text layout (a test without windows prints no document).
    static inline std::function<PrintedJob(const QString &printerName, QTextDocument &)> documentJob;
    QStringList printerNames() override { return names; }
    bool printText(const PrintJob &job) override;
    bool printDocument(const QString &printerName, QTextDocument &document) override;
};

class MemoryClipboard : public Clipboard
{
public:
    QString content;
    void setText(const QString &text) override { content = text; }
    QString text() override { return content; }
};

class FixedClock : public Clock
{
public:
    QDateTime moment;
    explicit FixedClock(QDateTime m = QDateTime(QDate(2026, 12, 14), QTime(12, 30)))
        : moment(std::move(m))
    {
    }
    QDateTime now() const override { return moment; }
};

class ScriptedRandom : public RandomSource
{
public:
    QQueue<qint64> values; // drawn in turn; when empty, `fallback`
    qint64 fallback = 12345;
    qint64 bounded(qint64 low, qint64 high) override;
};

class RecordingPlayerDouble : public ::RecordingPlayer
{
public:
    QStringList played;
    int stops = 0;
    QString failWith; // when set, every play fails with this reason
    void play(const QString &filePath) override
    {
        played.append(filePath);
        set(failWith.isEmpty() ? State::Playing : State::Failed);
    }
    void stop() override
    {
        ++stops;
        set(State::Idle);
    }
    State state() const override { return m_state; }
    QString failure() const override { return m_state == State::Failed ? failWith : QString(); }

private:
    void set(State s)
    {
        m_state = s;
        if (stateChanged)
            stateChanged();
    }
    State m_state = State::Idle;
};

class RecordingLauncher : public Launcher
{
public:
    QStringList started; // "program arg arg"
    QStringList opened;
    bool result = true;
    bool startProgram(const QString &program, const QStringList &arguments) override;
    bool openFile(const QString &filePath) override
    {
        opened.append(filePath);
        return result;
    }
    bool openUrl(const QUrl &url) override
    {
        opened.append(url.toString());
        return result;
    }
};

class MemorySettings : public UserSettings
{
public:
    QMap<QString, QVariant> values; // "section/key"
    QVariant value(const QString &section, const QString &key, const QVariant &fallback) override
    {
        return values.value(section + QLatin1Char('/') + key, fallback);
    }
    void setValue(const QString &section, const QString &key, const QVariant &value) override
    {
        values.insert(section + QLatin1Char('/') + key, value);
    }
};
