/*
 * Puts two buttons and a state line over the recording player reached through player(). Starting a
 * recording claims the player's stateChanged callback, so each change it reports rewrites the
 * state line; m_started records that claim, and player() is used only once it is set. The stop
 * button keeps the file for another play, while closeMedia() gives up both the file and the claim.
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

    state->setWordWrap(true);

    connect(playButton, &QToolButton::clicked, this, [this] { play(); });
    connect(stopButton, &QToolButton::clicked, this, [this] {
        if (m_started)
            player().stop();
        showState();
    });
    showState();
}

RecordingPlayerPanel::~RecordingPlayerPanel()
{
    // The callback captures this panel, so it is taken off before stop(); a change reported while
    // stopping would otherwise reach a panel that is being destroyed.
    if (m_started) {
        player().stateChanged = nullptr;
        player().stop();
    }
}

void RecordingPlayerPanel::setURL(const QString &path)
{
    URL = path;
    // A disabled panel only remembers the file. Enabling it later starts nothing by itself; the
    // play button does.
    if (isEnabled())
        play();
    else
        showState();
}

bool RecordingPlayerPanel::isPlaying() const
{
    return m_started && player().state() == RecordingPlayer::State::Playing;
}

void RecordingPlayerPanel::play()
{
    if (URL.isEmpty())
        return;
    m_started = true;
    // Set before playback starts, so that a change reported while the file is being opened already
    // reaches the state line.
    player().stateChanged = [this] { showState(); };
    player().play(URL);
    showState();
}

void RecordingPlayerPanel::closeMedia()
{
    if (m_started) {
        player().stateChanged = nullptr;
        player().stop();
    }
    // Cleared before showState(), which then takes the Idle branch without asking the player and,
    // with URL empty as well, leaves the state line blank.
    m_started = false;
    URL.clear();
    showState();
}

void RecordingPlayerPanel::showState()
{
    QString text;
    bool failed = false;
    switch (m_started ? player().state() : RecordingPlayer::State::Idle) {
    case RecordingPlayer::State::Idle:
        // A file that was set but not yet played also reads as stopped; only a panel without a
        // file shows nothing.
        text = URL.isEmpty() ? QString() : QStringLiteral("已停止");
        break;
    case RecordingPlayer::State::Starting:
        text = QStringLiteral("正在打开录音…");
        break;
    case RecordingPlayer::State::Playing:
        text = QStringLiteral("正在播放");
        break;
    case RecordingPlayer::State::Finished:
        text = QStringLiteral("播放完毕");
        break;
    case RecordingPlayer::State::Failed:
        text = player().failure();
        failed = true;
        break;
    }
    state->setText(text);
    state->setToolTip(text);
    state->setStyleSheet(failed ? QStringLiteral("color: #FF8080;") : QString());
}

}
