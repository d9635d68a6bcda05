#pragma once
// Editing service feedback (修改服务反馈): writes back the row it loaded; a row it could
// not read, never.

#include "ServiceWindow.h"

#include "core/OpenedRow.h"

class ServiceDetal : public ServiceWindow
{
    Q_OBJECT
public:
    explicit ServiceDetal(QWidget *parent = nullptr);
    qint64 recordId() const { return m_row.id(); }
    void save() override;

private:
    OpenedRow m_row;
};
