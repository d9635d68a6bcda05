#pragma once
// The call-content window's player: play and stop buttons over the recording player,
// starting at once when given a file (automatic start), closed with the window.

#include <QFrame>
#include <QString>

class QToolButton;
class QLabel;

namespace callerid
{

class RecordingPlayerPanel : public QFrame
{
    Q_OBJECT
public:
    explicit RecordingPlayerPanel(QWidget *parent = nullptr);

    // The file played; setting it starts playback when the panel is enabled.
    QString URL;
    void setURL(const QString &path);
    // Stops playback and lets the file go.
    void closeMedia();
    bool isPlaying() const { return m_playing; }

    QToolButton *playButton;
    QToolButton *stopButton;
    QLabel *state;

private:
    void play();
    void showState();
    bool m_playing = false;
};

}
