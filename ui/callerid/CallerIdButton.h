#pragma once
// The picture buttons of the call windows: a small bitmap-like button with its caption
// drawn in it, in the green of the call-record window or the light blue of the skin.

#include <QAbstractButton>

namespace callerid
{

class CaptionButton : public QAbstractButton
{
    Q_OBJECT
public:
    enum class Look { Green, Skin };
    CaptionButton(const QString &caption, Look look, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Look m_look;
};

}
