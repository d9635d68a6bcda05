#pragma once
// Operator passwords are kept as libsodium password hashes, never in the clear.

#include <QString>

namespace PasswordHash
{
QString hash(const QString &password);
bool isHash(const QString &stored);
// True when `typed` is the password that `stored` holds (a hash, or a plain value
// from an old database). Compared exactly: letter case and blanks count.
bool matches(const QString &stored, const QString &typed);
}
