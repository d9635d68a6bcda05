#pragma once
// Editing service feedback (修改服务反馈): writes back the row it loaded.

#include "ServiceWindow.h"

class ServiceDetal : public ServiceWindow
{
    Q_OBJECT
public:
    explicit ServiceDetal(QWidget *parent = nullptr);
    qint64 recordId() const { return m_id; }
    void save() override;

private:
    qint64 m_id = 0;
};
