#pragma once
// The customer figures as the customer windows have always taken them: the text typed
// into 帐户余额 (ZHYE), 可用积分 (income), 累计积分 (ZGRS) or 累计消费 (XYD), and what the
// row then holds, as SQLite quotes it (1000.0 a REAL, 13 an INTEGER), or the message that
// refuses it. The rule tests and the window tests run the same table.
#include <QString>
#include <QTest>

namespace FigureCases
{

inline QString columnOf(const QString &control)
{
    if (control == QLatin1String("ZHYE"))
        return QStringLiteral("company_field1");
    if (control == QLatin1String("income"))
        return QStringLiteral("company_income");
    if (control == QLatin1String("ZGRS"))
        return QStringLiteral("company_zgrs");
    return QStringLiteral("company_prestige"); // XYD
}

inline void addTable()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // quote() of the column after the save; "" when refused
    QTest::addColumn<QString>("refusal"); // the message; "" when stored

    auto stored = [](const char *tag, const char *control, const QString &typed, const char *value) {
        QTest::newRow(tag) << QString::fromLatin1(control) << typed << QString::fromLatin1(value) << QString();
    };
    auto refused = [](const char *tag, const char *control, const QString &typed, const QString &message) {
        QTest::newRow(tag) << QString::fromLatin1(control) << typed << QString() << message;
    };

    // Money: thousands separators and exponents as the locale reads them, four decimals.
    stored("balance 1,000", "ZHYE", "1,000", "1000.0");
    stored("balance 1,000.5", "ZHYE", "1,000.5", "1000.5");
    stored("balance 1e3", "ZHYE", "1e3", "1000.0");
    stored("balance 1.5E2", "ZHYE", "1.5E2", "150.0");
    stored("balance blanks around", "ZHYE", " 12 ", "12.0");
    stored("balance full-width, as an input method types it", "ZHYE", QStringLiteral("１２．５"), "12.5");
    stored("balance below zero", "ZHYE", "-3", "-3.0");
    stored("balance point first", "ZHYE", ".5", "0.5");
    stored("balance fifth decimal, half to even", "ZHYE", "12.34565", "12.3456");
    stored("balance left empty keeps the column", "ZHYE", "", "0.0");
    refused("balance letters after digits", "ZHYE", "12abc", QStringLiteral("帐户余额必须是数字"));
    refused("balance words", "ZHYE", QStringLiteral("十二"), QStringLiteral("帐户余额必须是数字"));
    refused("balance separator out of place", "ZHYE", "1,00", QStringLiteral("帐户余额必须是数字"));
    refused(
        "balance beyond what is kept exactly", "ZHYE", "1e20", QStringLiteral("帐户余额超出范围，整数部分最多11位"));
    stored("spending 1,000,000", "XYD", "1,000,000", "1000000.0");
    stored("spending 12.5", "XYD", "12.5", "12.5");
    refused("spending words", "XYD", "abc", QStringLiteral("累计消费必须是数字"));

    // Points: whole numbers, a fraction rounded to the nearest, halves away from zero.
    stored("points 12.5", "income", "12.5", "13");
    stored("points -12.5", "income", "-12.5", "-13");
    stored("points 2.5 (not to even)", "income", "2.5", "3");
    stored("points 12.4", "income", "12.4", "12");
    stored("points 12.49995 (the decimal typed, not one cut to four places)", "income", "12.49995", "12");
    stored("points 1,000.5", "income", "1,000.5", "1001");
    stored("points 1e3", "income", "1e3", "1000");
    stored("points full-width", "income", QStringLiteral("１２．５"), "13");
    stored("points blanks around", "income", " 12 ", "12");
    refused("points words", "income", QStringLiteral("十二"), QStringLiteral("可用积分必须是数字"));
    stored("accumulated points 0.5", "ZGRS", "0.5", "1");
    refused("accumulated points letters after digits", "ZGRS", "12abc", QStringLiteral("累计积分必须是数字"));
    refused("accumulated points beyond what is kept exactly", "ZGRS", "123456789012",
        QStringLiteral("累计积分超出范围，整数部分最多11位"));
}

}
