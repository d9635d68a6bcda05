#pragma once
// A picture or caption of the main window's toolbar that acts on a click. Disabled, it
// does not react.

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
    void mouseReleaseEvent(QMouseEvent *event) override;
};
