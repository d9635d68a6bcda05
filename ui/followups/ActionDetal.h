#pragma once
// Editing an interaction (修改交往): opens the row of CurrentRecordId and writes that
// row back, whatever CurrentRecordId holds by then.

#include "InteractionWindow.h"

class ActionDetal : public InteractionWindow
{
    Q_OBJECT
public:
    explicit ActionDetal(QWidget *parent = nullptr);
    qint64 recordId() const { return m_id; }
    void save() override;

private:
    qint64 m_id = 0;
};
