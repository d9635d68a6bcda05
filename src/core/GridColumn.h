#pragma once
// A list's column as its rules define it: caption, the field shown, the design width in
// twips and the column's usual longest content. The grid that shows the list widens a
// column whose design width is too narrow for that content in its font.

#include <QString>

// The usual longest content of a box or column (an 11-digit mobile, a moment
// "2026/12/14 16:15:47", an order number "261214-00007").
enum class UsualContent {
    None,
    Mobile, // 13812345678
    Telephone, // 0518-12345678
    Date, // the locale's short date with a four-digit year: 2026/12/28
    Moment, // that date with the time: 2026/12/28 16:15:47
    OrderNumber, // 261214-00007
    Total, // an order's amount: 1234.5
    Balance, // a customer's balance, points or spending: 12345.50
    Name, // a person's name: 欧阳建国
    Stock, // a dish's stock, seven digits: 1234567
    // A call's recording, by its moment, the number and the line; the longest usual one is
    // a telephone with its area code on a two-digit line: 261228161547-051812345678-12.wav
    Recording,
    LargestNumber, // the largest number a number box takes, eleven digits: 99999999999
};

struct GridColumn {
    QString caption;
    QString field; // the field the column shows (documents the query's order)
    int widthTwips = 0;
    UsualContent usual = UsualContent::None;
};
