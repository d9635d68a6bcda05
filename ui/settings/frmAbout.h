#pragma once
// The About box, opened from the help menu.

#include "ui/core/FormSkin.h"

class frmAbout : public SkinnedWindow
{
    Q_OBJECT
public:
    explicit frmAbout(QWidget *parent = nullptr);

    QLabel *picIcon;
    QLabel *lblTitle;
    QLabel *lblVersion;
};
