#include "PasswordHash.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <sodium.h>

namespace PasswordHash
{
namespace
{
    bool ready()
    {
        static const bool ok = sodium_init() >= 0;
        return ok;
    }
}

QString hash(const QString &password)
{
    if (!ready())
        return {};
    // The empty password of a new home is hashed once per run: every new home and
    // every test home needs it, and the hash is deliberately slow.
    static QMutex mutex;
    static QString emptyHash;
    if (password.isEmpty()) {
        QMutexLocker lock(&mutex);
        if (!emptyHash.isEmpty())
            return emptyHash;
    }
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), utf8.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
            crypto_pwhash_MEMLIMIT_INTERACTIVE / 4)
        != 0)
        return {};
    const QString result = QString::fromLatin1(out);
    if (password.isEmpty()) {
        QMutexLocker lock(&mutex);
        emptyHash = result;
    }
    return result;
}

bool isHash(const QString &stored)
{
    return stored.startsWith(QLatin1String("$argon2"));
}

bool matches(const QString &stored, const QString &typed)
{
    if (!isHash(stored))
        return stored == typed;
    if (!ready())
        return false;
    const QByteArray h = stored.toLatin1();
    const QByteArray t = typed.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), t.constData(), t.size()) == 0;
}
}
