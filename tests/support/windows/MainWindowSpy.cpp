/*
 * Opens frmMain through the window registry and reads its grid afresh on each call, so answers
 * follow the window's present state.
 */
#include "MainWindowSpy.h"

#include "core/ListGridModel.h"
#include "ui/core/ListGrid.h"
#include "ui/core/WindowRegistry.h"
#include "ui/mainwindow/frmMain.h"

MainWindowSpy::MainWindowSpy()
    : m_window(WindowRegistry::instance().open<frmMain>())
{
}

QString MainWindowSpy::kind() const
{
    return m_window->selectFun();
}

int MainWindowSpy::rows() const
{
    return m_window->DataGrid1->rowTotal();
}

QStringList MainWindowSpy::column(int c) const
{
    QStringList out;
    for (int r = 0; r < rows(); ++r)
        out.append(m_window->DataGrid1->cell(r, c).toString());
    return out;
}

QString MainWindowSpy::query() const
{
    // Here rows() is the grid's model, not a count; without a model the query reads as empty.
    const ListGridModel *model = m_window->DataGrid1->rows();
    return model ? model->sql() : QString();
}

QVariantList MainWindowSpy::values() const
{
    const ListGridModel *model = m_window->DataGrid1->rows();
    return model ? model->values() : QVariantList();
}
