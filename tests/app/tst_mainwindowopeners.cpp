// Every window the main window's menus, toolbar and tree open by name is registered at
// start-up, so that no command silently does nothing in the program.
#include "TestHome.h"

#include "ui/core/WindowOpeners.h"

#include <QTest>

class TestMainWindowOpeners : public QObject
{
    Q_OBJECT
private slots:
    void everyNamedWindowIsRegistered_data();
    void everyNamedWindowIsRegistered();
};

void TestMainWindowOpeners::everyNamedWindowIsRegistered_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name : { "inpordat", "delData", "changePwd", "setFL", "productmgr", "setindustry", "SetGXlan",
             "setclient_type", "SetAddress", "setprogramstate", "setclientsource", "setregarding", "SetServiceType",
             "SetJiFen", "systx", "frmNetSet", "CompanySet", "frmUserManage", "sysOther", "frmCustAdd", "AddChance",
             "ActionAdd", "ServiceAdd", "SalesAdd", "Tangchi", "QmMain", "QmMain:hidden", "repSalMx", "AnalySalesQs",
             "AnalySalesGc", "SMSsend", "SMSCZ", "SMSeditpas", "SMSSet", "frmAbout", "DataReport1", "DataReport2",
             "frmCustDetail", "ActionDetal", "ServiceDetal", "SalesDetail" })
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestMainWindowOpeners::everyNamedWindowIsRegistered()
{
    QFETCH(QString, name);
    TestHome home; // registers the program's windows
    QVERIFY2(WindowOpeners::has(name), qPrintable(name));
}

QTEST_MAIN(TestMainWindowOpeners)
#include "tst_mainwindowopeners.moc"
