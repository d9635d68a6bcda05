/*
 * Carries a left press over to its release in m_pressed and emits clicked() when that release
 * lands inside the label.
 */
#include "ClickLabel.h"

#include <QMouseEvent>
#include <utility>

void ClickLabel::mousePressEvent(QMouseEvent *event)
{
    QLabel::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
}

void ClickLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // Cleared even when the release lands outside, so no press counts twice.
    const bool pressed = std::exchange(m_pressed, false);
    if (pressed && rect().contains(event->position().toPoint()))
        emit clicked();
}
