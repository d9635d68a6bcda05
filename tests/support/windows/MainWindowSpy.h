#pragma once
// The main window as the record windows' tests see it: the real frmMain, opened over the
// test's home, and what its grid shows after a notice. Open one after the TestHome.

#include <QString>
#include <QStringList>
#include <QVariantList>

class frmMain;

class MainWindowSpy
{
public:
    MainWindowSpy();

    frmMain *window() const { return m_window; }
    // The list kind (SelectFun) and the grid's rows.
    QString kind() const;
    int rows() const;
    // One column of the grid, top first.
    QStringList column(int c) const;
    // The query the grid shows, with its bound values.
    QString query() const;
    QVariantList values() const;

private:
    frmMain *m_window;
};
