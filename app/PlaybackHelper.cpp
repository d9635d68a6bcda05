// tavdesk-play: plays one call recording for the program, in a process of its own.
//
//   tavdesk-play FILE [--any-output]
//
// The media backend runs here and not in the program: a missing GStreamer plugin, a sound
// server that is not there or a file that trips the decoder can end this process, never
// the program with its open order windows. What happens is written to standard output,
// one word a line, for the program to show:
//   playing              sound is coming out (the position moves)
//   ended                the recording played to its end
//   error no-output      no audio output device (unless --any-output)
//   error unreadable     the file cannot be opened
//   error decode TEXT    the backend could not play the file
//   error no-start       nothing played within the time allowed
// The process ends after "ended" or an error; the program ends it to stop playback.

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QTextStream>
#include <QTimer>
#include <QUrl>

#include <csignal>
#include <cstdio>
#include <sys/prctl.h>

namespace
{
constexpr int kStartAllowanceMs = 10000;

void say(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int fail(const QString &what)
{
    say(QStringLiteral("error ") + what);
    return 2;
}
}

int main(int argc, char **argv)
{
    // Ends with the program that started it, even when that one dies.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const bool anyOutput = args.contains(QStringLiteral("--any-output"));
    QString path;
    for (int i = 1; i < args.size(); ++i) {
        if (!args.at(i).startsWith(QLatin1String("--")))
            path = args.at(i);
    }
    const QFileInfo file(path);
    if (path.isEmpty() || !file.isFile() || !file.isReadable())
        return fail(QStringLiteral("unreadable"));
    if (!anyOutput && QMediaDevices::audioOutputs().isEmpty())
        return fail(QStringLiteral("no-output"));

    QMediaPlayer player;
    QAudioOutput output;
    player.setAudioOutput(&output);
    bool playing = false;
    QObject::connect(&player, &QMediaPlayer::errorOccurred, &app, [](QMediaPlayer::Error, const QString &text) {
        say(QStringLiteral("error decode ") + QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        QCoreApplication::exit(2);
    });
    QObject::connect(&player, &QMediaPlayer::mediaStatusChanged, &app, [&playing](QMediaPlayer::MediaStatus s) {
        if (s == QMediaPlayer::InvalidMedia) {
            say(QStringLiteral("error decode invalid media"));
            QCoreApplication::exit(2);
        } else if (s == QMediaPlayer::EndOfMedia) {
            if (!playing)
                say(QStringLiteral("playing")); // a recording shorter than one position report
            say(QStringLiteral("ended"));
            QCoreApplication::exit(0);
        }
    });
    // A backend may call itself playing before any sound goes out; a moving position is
    // what shows it really plays.
    QObject::connect(&player, &QMediaPlayer::positionChanged, &app, [&playing, &player](qint64 position) {
        if (!playing && position > 0 && player.playbackState() == QMediaPlayer::PlayingState) {
            playing = true;
            say(QStringLiteral("playing"));
        }
    });
    QTimer::singleShot(kStartAllowanceMs, &app, [&playing] {
        if (!playing) {
            say(QStringLiteral("error no-start"));
            QCoreApplication::exit(2);
        }
    });
    player.setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
    player.play();
    return app.exec();
}
