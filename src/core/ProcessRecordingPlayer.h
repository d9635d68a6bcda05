#pragma once
// The real recording player. Playback runs in the helper program tavdesk-play, so that a
// media backend that is missing or breaks on a file ends that process and not this
// program: a file that is missing or unreadable, no audio output, no backend or a file
// the backend cannot play each end in Failed with the reason in Chinese.

#include "Seams.h"

#include <QObject>
#include <QPointer>

class QProcess;

class ProcessRecordingPlayer : public QObject, public RecordingPlayer
{
    Q_OBJECT
public:
    struct Options {
        QString helper; // the helper program; empty: the one installed with the program
        // False lets the helper play into whatever sink the backend falls back to when
        // the machine lists no audio output (a machine without sound, in tests).
        bool requireAudioOutput = true;
    };
    ProcessRecordingPlayer();
    explicit ProcessRecordingPlayer(const Options &options);
    ~ProcessRecordingPlayer() override;

    void play(const QString &filePath) override;
    void stop() override;
    State state() const override { return m_state; }
    QString failure() const override { return m_failure; }

    // The helper beside the running program, else the one of the build tree.
    static QString installedHelper();
    // The operator's words for a word the helper reported.
    static QString reasonFor(const QString &helperError);

private:
    void setState(State state, const QString &failure = {});
    void readHelper();
    void helperEnded();
    void endHelper();

    Options m_options;
    QPointer<QProcess> m_process;
    QByteArray m_pending; // helper output short of a whole line
    State m_state = State::Idle;
    QString m_failure;
};
