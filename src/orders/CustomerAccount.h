#pragma once
// What a delivery order does to its customer's account (company row by company_key):
// - balance company_field1: a non-zero balance is charged the order total in full and
//   may go below zero; 0 means no prepaid account and stays 0;
// - with points on: points = the total rounded to a whole number (halves to even)
//   divided by the money-per-point value, rounded down; added to company_income
//   (available) and company_zgrs (accumulated); the total is added to company_prestige
//   (spending). A money-per-point value of 0 or less gives no points, spending is
//   still added. With points off neither changes.
// Points are 64-bit whole numbers. An empty or unreadable column stays as it is.

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

struct [[nodiscard]] AccountValues {
    QVariant balance; // company_field1
    QVariant income; // company_income
    QVariant zgrs; // company_zgrs
    QVariant prestige; // company_prestige
};

namespace CustomerAccount
{
// The rule on plain values (no database).
AccountValues applied(const AccountValues &before, const QString &orderTotal, bool pointsOn, qint64 moneyPerPoint);
qint64 pointsFor(const QString &orderTotal, qint64 moneyPerPoint);

// Reads, changes and writes the customer row in one update; false when no customer
// has the key. Joins the caller's transaction (or opens one). Throws DbError.
bool ApplyBalanceAndPoints(
    const QSqlDatabase &db, const QString &companyKey, const QString &orderTotal, bool pointsOn, qint64 moneyPerPoint);
}
