#pragma once
// The place of a telephone number: mobile prefixes and area codes from MobilDB.mdb,
// the cities of the 02x codes from a table of our own.

#include <QString>

// "北京市", "本地电话--", "<place>--<detail>" and so on. A number that does not begin
// with a digit gives ""; a lookup file that is missing or cannot be read counts as
// having no row for the number, so the caller always gets a text.
QString PhoneArea(const QString &number);
