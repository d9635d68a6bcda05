#pragma once
// What a test cannot see or wait for goes through these small interfaces: message
// boxes, file dialogs, printers, clipboard, clock, random draws, playback, starting
// programs and per-user settings. The real ones are installed at start-up; tests
// install doubles (tests/support).

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <memory>

enum class PromptIcon { None, Information, Warning, Critical, Question };
enum class PromptButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class PromptAnswer { Ok, Cancel, Yes, No };

struct PromptRequest {
    QString text;
    QString title;
    PromptIcon icon = PromptIcon::None;
    PromptButtons buttons = PromptButtons::Ok;
};

class Prompts
{
public:
    virtual ~Prompts() = default;
    virtual PromptAnswer ask(const PromptRequest &request) = 0;

    // Check and success messages: OK, no icon.
    void message(const QString &text, const QString &title = {});
    void information(const QString &text, const QString &title = {});
    void warning(const QString &text, const QString &title = {});
    void critical(const QString &text, const QString &title = {});
    // Delete confirmations and other questions: Yes/No without icon; true for Yes.
    bool confirm(const QString &text, const QString &title = {}, PromptIcon icon = PromptIcon::None);
};

class FileDialogs
{
public:
    virtual ~FileDialogs() = default;
    // Empty text when the user cancels.
    virtual QString openFile(const QString &caption, const QString &folder, const QString &filter) = 0;
    virtual QString saveFile(const QString &caption, const QString &folder, const QString &filter) = 0;
    virtual QString chooseFolder(const QString &caption, const QString &folder) = 0;
};

struct PrintJob {
    QString printerName;
    QString documentName;
    QString text; // plain text, one line per line
    QString fontFamily; // empty: the printer's default
    double fontPointSize = 0; // 0: default
};

class Printers
{
public:
    virtual ~Printers() = default;
    virtual QStringList printerNames() = 0;
    // False when the job could not be sent.
    virtual bool printText(const PrintJob &job) = 0;
    // Laid-out documents go through the windows' DocumentPrinter (ui/core).
};

class Clipboard
{
public:
    virtual ~Clipboard() = default;
    virtual void setText(const QString &text) = 0;
    virtual QString text() = 0;
};

class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    QDate today() const { return now().date(); }
};

class RandomSource
{
public:
    virtual ~RandomSource() = default;
    // A whole number from low to high, both included.
    virtual qint64 bounded(qint64 low, qint64 high) = 0;
};

class RecordingPlayer
{
public:
    // Starting: asked to play, nothing heard yet. Playing: sound is going out. Finished:
    // played to the end. Failed: could not play; failure() says why.
    enum class State { Idle, Starting, Playing, Finished, Failed };
    virtual ~RecordingPlayer() = default;
    // Plays the file. What becomes of it comes through stateChanged, perhaps before play()
    // returns; a file that cannot be played ends in Failed, never in a crash.
    virtual void play(const QString &filePath) = 0;
    // Stops playback and lets the file go (back to Idle).
    virtual void stop() = 0;
    virtual State state() const = 0;
    // Why the last play failed, in the operator's words ("" unless Failed).
    virtual QString failure() const = 0;
    // Told of every change of state (one listener: the call-content window's player).
    std::function<void()> stateChanged;
};

class Launcher
{
public:
    virtual ~Launcher() = default;
    virtual bool startProgram(const QString &program, const QStringList &arguments) = 0;
    virtual bool openFile(const QString &filePath) = 0;
    virtual bool openUrl(const QUrl &url) = 0;
};

class UserSettings
{
public:
    virtual ~UserSettings() = default;
    virtual QVariant value(const QString &section, const QString &key, const QVariant &fallback = {}) = 0;
    virtual void setValue(const QString &section, const QString &key, const QVariant &value) = 0;
};

struct Services {
    std::shared_ptr<Prompts> prompts;
    std::shared_ptr<FileDialogs> fileDialogs;
    std::shared_ptr<Printers> printers;
    std::shared_ptr<Clipboard> clipboard;
    std::shared_ptr<Clock> clock;
    std::shared_ptr<RandomSource> random;
    std::shared_ptr<RecordingPlayer> player;
    std::shared_ptr<Launcher> launcher;
    std::shared_ptr<UserSettings> settings;
};

Services &services();

inline Prompts &prompts()
{
    return *services().prompts;
}
inline FileDialogs &fileDialogs()
{
    return *services().fileDialogs;
}
inline Printers &printers()
{
    return *services().printers;
}
inline Clipboard &clipboard()
{
    return *services().clipboard;
}
inline Clock &appClock()
{
    return *services().clock;
}
inline RandomSource &randomSource()
{
    return *services().random;
}
inline RecordingPlayer &player()
{
    return *services().player;
}
inline Launcher &launcher()
{
    return *services().launcher;
}
inline UserSettings &userSettings()
{
    return *services().settings;
}

// Settings of the installation (not per user): the home's settings file, section "Install".
QString installSetting(const QString &key, const QString &fallback);
