/*
 * A small panel that plays one recording through player() and shows its state in a label. URL
 * holds the current path and m_playing the result of the last play, stop or close; both buttons
 * and the public calls change these and then refresh the label through showState().
 */
#include "RecordingPlayerPanel.h"

#include "core/Seams.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace callerid
{

RecordingPlayerPanel::RecordingPlayerPanel(QWidget *parent)
    : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    // A child widget does not fill its own background by default, so the Window colour below needs
    // this.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x20, 0x28, 0x38));
    pal.setColor(QPalette::WindowText, QColor(0xE0, 0xE8, 0xF0));
    setPalette(pal);

    playButton = new QToolButton(this);
    playButton->setObjectName(QStringLiteral("playButton"));
    playButton->setText(QStringLiteral("▶"));
    playButton->setToolTip(QStringLiteral("播放"));
    stopButton = new QToolButton(this);
    stopButton->setObjectName(QStringLiteral("stopButton"));
    stopButton->setText(QStringLiteral("■"));
    stopButton->setToolTip(QStringLiteral("停止"));
    state = new QLabel(this);
    state->setObjectName(QStringLiteral("state"));
    QFont f = state->font();
    f.setBold(false);
    f.setPointSizeF(8.25);
    state->setFont(f);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 2, 6, 2);
    row->addWidget(playButton);
    row->addWidget(stopButton);
    row->addWidget(state, 1);

    connect(playButton, &QToolButton::clicked, this, [this] { play(); });
    connect(stopButton, &QToolButton::clicked, this, [this] {
        // URL is kept, so the play button can start the same recording again.
        player().stop();
        m_playing = false;
        showState();
    });
    showState();
}

void RecordingPlayerPanel::setURL(const QString &path)
{
    URL = path;
    // A disabled panel only remembers the path; playing it then takes a later play().
    if (isEnabled())
        play();
    else
        showState();
}

void RecordingPlayerPanel::play()
{
    // A file that cannot be played leaves the player without media; no message of its own.
    m_playing = !URL.isEmpty() && player().play(URL);
    showState();
}

void RecordingPlayerPanel::closeMedia()
{
    // A panel that holds no path and plays nothing leaves the player alone.
    if (m_playing || !URL.isEmpty())
        player().stop();
    m_playing = false;
    URL.clear();
    showState();
}

void RecordingPlayerPanel::showState()
{
    state->setText(m_playing ? QStringLiteral("正在播放") : (URL.isEmpty() ? QString() : QStringLiteral("已停止")));
}

}
