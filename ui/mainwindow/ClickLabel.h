#pragma once
// A picture or caption of the main window's toolbar that acts on a click: a press and a
// release of the left button on it, as a button takes one (a release alone, whose press
// went elsewhere or was held back, is no click). Disabled, it does not react.

#include <QLabel>

class ClickLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ClickLabel(QWidget *parent = nullptr)
        : QLabel(parent)
    {
    }
    explicit ClickLabel(const QString &text, QWidget *parent = nullptr)
        : QLabel(text, parent)
    {
    }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_pressed = false;
};
