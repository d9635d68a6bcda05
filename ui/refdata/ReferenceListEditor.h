#pragma once
// One window for every lookup list: the list's rows in a grid that edits in place
// ("双击直接修改"), the entry boxes with 新建, and 删除 / 关闭 below the grid. Which list it
// edits, and so its caption, columns, boxes and messages, comes from ReferenceLists; its
// object name is the list's window name.

#include "refdata/ReferenceLists.h"
#include "ui/core/FormSkin.h"

#include <QList>

class ListGrid;
class QLineEdit;
class QPushButton;

class ReferenceListEditor : public SkinnedWindow
{
    Q_OBJECT
public:
    explicit ReferenceListEditor(const ReferenceList &list, QWidget *parent = nullptr);

    // Opens the editor of this list, or brings its open one to the front.
    static ReferenceListEditor *open(const QString &window);
    // The open editor of this list, or nullptr.
    static ReferenceListEditor *findOpen(const QString &window);

    const ReferenceList &list() const { return m_list; }
    // Binds the grid anew to the list's rows (load, add and delete call it).
    void DataGridFresh();
    // The entry box of this object name (servicetype, py_code, fromtime, ...).
    QLineEdit *box(const QString &name) const;

    ListGrid *DataGrid1;
    QList<QLineEdit *> entryBoxes;
    QPushButton *command3; // 新建
    QPushButton *command1; // 删除
    QPushButton *command4; // 关闭

private:
    void addClicked();
    void deleteClicked();
    bool writeCell(const QVariant &rowId, const QString &field, const QVariant &value);

    ReferenceList m_list;
};
