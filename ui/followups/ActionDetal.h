#pragma once
// Editing an interaction (修改交往): opens the row of CurrentRecordId and writes that
// row back, whatever CurrentRecordId holds by then; a row it could not read, never.

#include "InteractionWindow.h"

#include "core/OpenedRow.h"

class ActionDetal : public InteractionWindow
{
    Q_OBJECT
public:
    explicit ActionDetal(QWidget *parent = nullptr);
    qint64 recordId() const { return m_row.id(); }
    void save() override;

private:
    OpenedRow m_row;
};
