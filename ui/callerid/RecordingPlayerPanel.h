#pragma once
// The call-content window's player: play and stop buttons over the recording player,
// starting at once when given a file (automatic start), closed with the window. Its
// state line says what the player really does: "正在播放" only while sound goes out,
// and why a recording cannot be played.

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
    ~RecordingPlayerPanel() override;

    // The file played; setting it starts playback when the panel is enabled.
    QString URL;
    void setURL(const QString &path);
    // Stops playback and lets the file go.
    void closeMedia();
    bool isPlaying() const;

    QToolButton *playButton;
    QToolButton *stopButton;
    QLabel *state;

private:
    void play();
    void showState();
    bool m_started = false; // this panel started the player's current playback
};

}
