#include "DatabaseFileReader.h"

#include <QFile>

#include <cstdlib>
#include <sqlite3.h>

DatabaseFileReader::DatabaseFileReader(const QString &path)
{
    m_vfs = sqlite3_vfs_find(nullptr);
    if (!m_vfs) {
        m_error = QStringLiteral("SQLite has no file layer");
        return;
    }
    QByteArray full(m_vfs->mxPathname + 1, '\0');
    const QByteArray native = QFile::encodeName(path);
    if (m_vfs->xFullPathname(m_vfs, native.constData(), full.size(), full.data()) != SQLITE_OK) {
        m_error = QStringLiteral("unable to open database file");
        return;
    }
    // Opened as a main database file: SQLite then knows it by its inode, as it knows the
    // files of the process's connections, and a close defers to their locks.
    m_name = sqlite3_create_filename(full.constData(), "", "", 0, nullptr);
    m_file = static_cast<sqlite3_file *>(std::calloc(1, size_t(m_vfs->szOsFile)));
    if (!m_name || !m_file) {
        m_error = QStringLiteral("out of memory");
        return;
    }
    int flags = 0;
    const int rc = m_vfs->xOpen(m_vfs, m_name, m_file, SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB, &flags);
    if (rc != SQLITE_OK) {
        m_error = QString::fromUtf8(sqlite3_errstr(rc));
        // A failed open may still have set its methods, which must then close it.
        if (m_file->pMethods)
            m_file->pMethods->xClose(m_file);
        m_file->pMethods = nullptr;
        return;
    }
    m_open = true;
}

DatabaseFileReader::~DatabaseFileReader()
{
    if (m_file && m_file->pMethods)
        m_file->pMethods->xClose(m_file);
    std::free(m_file);
    sqlite3_free_filename(m_name);
}

qint64 DatabaseFileReader::size()
{
    if (!m_open)
        return -1;
    sqlite3_int64 bytes = 0;
    if (const int rc = m_file->pMethods->xFileSize(m_file, &bytes); rc != SQLITE_OK) {
        m_error = QString::fromUtf8(sqlite3_errstr(rc));
        return -1;
    }
    return bytes;
}

QByteArray DatabaseFileReader::read(qint64 offset, int bytes)
{
    if (!m_open || bytes <= 0 || offset < 0)
        return {};
    QByteArray out(bytes, '\0');
    const int rc = m_file->pMethods->xRead(m_file, out.data(), bytes, offset);
    if (rc == SQLITE_OK)
        return out;
    if (rc == SQLITE_IOERR_SHORT_READ) {
        // SQLite fills the part past the end with zeros; what the file holds is before it.
        const qint64 length = size();
        return length > offset ? out.left(int(qMin<qint64>(bytes, length - offset))) : QByteArray();
    }
    m_error = QString::fromUtf8(sqlite3_errstr(rc));
    return {};
}
