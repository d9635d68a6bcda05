#pragma once
// New service feedback (增加服务反馈).

#include "ServiceWindow.h"

class ServiceAdd : public ServiceWindow
{
    Q_OBJECT
public:
    explicit ServiceAdd(QWidget *parent = nullptr);
    void save() override;
};
