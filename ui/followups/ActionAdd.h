#pragma once
// A new interaction with a customer (增加交往记录).

#include "InteractionWindow.h"

class ActionAdd : public InteractionWindow
{
    Q_OBJECT
public:
    explicit ActionAdd(QWidget *parent = nullptr);
    void save() override;
};
