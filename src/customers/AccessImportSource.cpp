#include "AccessImportSource.h"

#include "JetDate.h"

#include <QFileInfo>
#include <mdbtools.h>
#include <optional>
#include <vector>

namespace
{

// Text longer than this (in UTF-8 bytes) would come back cut short; such a value is
// marked unreadable rather than imported in part.
constexpr size_t kBindSize = 64 * 1024;

// The character set of a Jet 3 file's text: the Windows code page its header names,
// GBK for Chinese (936) and when it names none. Jet 4 and later files hold Unicode.
QByteArray jet3Charset(int codePage)
{
    if (codePage <= 0 || codePage == 936)
        return QByteArrayLiteral("GBK");
    return "CP" + QByteArray::number(codePage);
}

// libmdb decodes a Jet 3 file's text with the character set it finds in the environment
// when the file is opened; the file's own code page is known only once it is open, so the
// converters are set again here from it. False when the code page names no character set
// this system can decode.
bool useFileCodePage(MdbHandle *mdb)
{
    if (!IS_JET3(mdb))
        return true;
    const QByteArray charset = jet3Charset(mdb->f->code_page);
    const iconv_t in = iconv_open("UTF-8", charset.constData());
    if (in == iconv_t(-1))
        return false;
    const iconv_t out = iconv_open(charset.constData(), "UTF-8");
    if (out == iconv_t(-1)) {
        iconv_close(in);
        return false;
    }
    mdb_iconv_close(mdb);
    mdb->iconv_in = in;
    mdb->iconv_out = out;
    return true;
}

// The stored bytes of the text or memo value the row holds at `start` (`size` bytes in the
// row), gathered from the memo's own pages where it keeps them; nothing when they cannot
// be read. libmdb's own text of a value ends at its first NUL character, so values are
// decoded from these bytes instead.
std::optional<QByteArray> storedText(MdbHandle *mdb, int type, int start, int size)
{
    const char *row = reinterpret_cast<const char *>(mdb->pg_buf);
    if (type == MDB_TEXT)
        return QByteArray(row + start, size);
    if (size < MDB_MEMO_OVERHEAD)
        return QByteArray();
    const quint32 header = quint32(mdb_get_int32(mdb->pg_buf, start));
    const quint32 length = header & 0x3FFFFFFF;
    if (header & 0x80000000) // in the row itself
        return QByteArray(row + start + MDB_MEMO_OVERHEAD, size - MDB_MEMO_OVERHEAD);
    int pageRow = int(mdb_get_int32(mdb->pg_buf, start + 4));
    void *page = nullptr;
    int at = 0;
    size_t part = 0;
    if (header & 0x40000000) { // on one page
        if (mdb_find_pg_row(mdb, pageRow, &page, &at, &part) != 0)
            return std::nullopt;
        return QByteArray(static_cast<const char *>(page) + at, qsizetype(part));
    }
    if ((header & 0xFF000000) != 0)
        return std::nullopt;
    // On a chain of pages, each part led by the place of the next.
    QByteArray bytes;
    while (pageRow != 0) {
        if (mdb_find_pg_row(mdb, pageRow, &page, &at, &part) != 0 || part < 4
            || quint64(bytes.size()) + part - 4 > length)
            return std::nullopt;
        bytes.append(static_cast<const char *>(page) + at + 4, qsizetype(part - 4));
        pageRow = int(mdb_get_int32(page, at));
    }
    return bytes;
}

MdbCatalogEntry *userTable(MdbHandle *mdb, const QString &name)
{
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
        if (mdb_is_user_table(entry) && QString::fromUtf8(entry->object_name) == name)
            return entry;
    }
    return nullptr;
}

// A table definition with its columns read; freed with the definition.
MdbTableDef *readTable(MdbHandle *mdb, const QString &name)
{
    MdbCatalogEntry *entry = userTable(mdb, name);
    if (!entry)
        return nullptr;
    MdbTableDef *table = mdb_read_table(entry);
    if (!table)
        return nullptr;
    if (!mdb_read_columns(table)) {
        mdb_free_tabledef(table);
        return nullptr;
    }
    return table;
}

MdbColumn *columnAt(MdbTableDef *table, unsigned i)
{
    return static_cast<MdbColumn *>(g_ptr_array_index(table->columns, i));
}

bool boundAsText(int type)
{
    switch (type) {
    case MDB_BOOL:
    case MDB_MONEY:
    case MDB_NUMERIC:
    case MDB_REPID:
        return true;
    default:
        return false;
    }
}

class AccessCursor : public ImportCursor
{
public:
    AccessCursor(MdbHandle *mdb, MdbTableDef *table)
        : m_mdb(mdb)
        , m_table(table)
    {
        const unsigned n = table->num_cols;
        m_buffers.resize(n);
        m_values.resize(n);
        m_readable.resize(n, true);
        for (unsigned i = 0; i < n; ++i) {
            MdbColumn *col = columnAt(table, i);
            m_columns.append(QString::fromUtf8(col->name));
            // Fixed-size numbers and dates are read from the row itself; only values that
            // need libmdb's decoding are bound as text.
            if (boundAsText(col->col_type)) {
                m_buffers[i].resize(kBindSize + 1);
                mdb_bind_column(table, int(i) + 1, m_buffers[i].data(), nullptr);
            }
        }
        mdb_rewind_table(table);
    }
    ~AccessCursor() override { mdb_free_tabledef(m_table); }
    AccessCursor(const AccessCursor &) = delete;
    AccessCursor &operator=(const AccessCursor &) = delete;

    QStringList columns() const override { return m_columns; }
    qint64 rowCount() const override { return qint64(m_table->num_rows); }
    bool next() override
    {
        if (!mdb_fetch_row(m_table))
            return false;
        for (unsigned i = 0; i < m_table->num_cols; ++i)
            decode(i);
        return true;
    }
    QVariant value(int column) const override { return m_values.at(size_t(column)); }
    bool readable(int column) const override { return m_readable.at(size_t(column)); }
    QString error() const override { return {}; }

private:
    void decode(unsigned i)
    {
        MdbColumn *col = columnAt(m_table, i);
        QVariant &v = m_values[i];
        v = QVariant();
        m_readable[i] = true;
        if (col->col_type == MDB_BOOL) {
            v = qint64(qstrcmp(m_buffers[i].data(), "1") == 0 ? 1 : 0);
            return;
        }
        if (col->cur_value_len <= 0)
            return; // NULL (an empty text reads the same)
        unsigned char *row = m_mdb->pg_buf;
        const int at = col->cur_value_start;
        switch (col->col_type) {
        case MDB_BYTE:
            v = qint64(mdb_get_byte(row, at));
            break;
        case MDB_INT:
            v = qint64(qint16(mdb_get_int16(row, at)));
            break;
        case MDB_LONGINT:
            v = qint64(qint32(mdb_get_int32(row, at)));
            break;
        case MDB_FLOAT:
            v = double(mdb_get_single(row, at));
            break;
        case MDB_DOUBLE:
            v = mdb_get_double(row, at);
            break;
        case MDB_DATETIME:
            if (const auto moment = JetDate::fromDayNumber(mdb_get_double(row, at)))
                v = *moment;
            else
                m_readable[i] = false;
            break;
        case MDB_TEXT:
        case MDB_MEMO:
            decodeText(i, col->col_type, at, col->cur_value_len);
            break;
        case MDB_MONEY:
        case MDB_NUMERIC:
        case MDB_REPID: {
            const char *text = m_buffers[i].data();
            const size_t length = qstrnlen(text, kBindSize + 1);
            if (length >= kBindSize - 1)
                m_readable[i] = false;
            else
                v = QString::fromUtf8(text, qsizetype(length));
            break;
        }
        default:
            // Pictures, attachments and other binary data have no place in a text column.
            m_readable[i] = false;
            break;
        }
    }

    // The whole value, NUL characters and all; unreadable when it is longer than any text
    // the shop keeps or its pages cannot be read.
    void decodeText(unsigned i, int type, int start, int size)
    {
        const std::optional<QByteArray> stored = storedText(m_mdb, type, start, size);
        if (!stored) {
            m_readable[i] = false;
            return;
        }
        m_text.resize(kBindSize + 1);
        const int length
            = mdb_unicode2ascii(m_mdb, stored->constData(), size_t(stored->size()), m_text.data(), kBindSize);
        // A converter that ran out of room stops up to one character short of the end.
        if (length < 0 || size_t(length) + 4 >= kBindSize)
            m_readable[i] = false;
        else
            m_values[i] = QString::fromUtf8(m_text.data(), length);
    }

    MdbHandle *m_mdb;
    MdbTableDef *m_table;
    std::vector<char> m_text;
    QStringList m_columns;
    std::vector<std::vector<char>> m_buffers;
    std::vector<QVariant> m_values;
    std::vector<bool> m_readable;
};

}

AccessImportSource::AccessImportSource(const QString &path)
{
    // libmdb reads this when a file is opened: every name and text is handed over as UTF-8.
    qputenv("MDB_ICONV", "UTF-8");
    // Anything shorter than the header page and the catalog cannot be a database.
    if (QFileInfo(path).size() < 4 * 2048) {
        m_error = unreadableFileMessage(path);
        return;
    }
    MdbHandle *mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (!mdb) {
        m_error = unreadableFileMessage(path);
        return;
    }
    if (!useFileCodePage(mdb)) {
        mdb_close(mdb);
        m_error = unreadableFileMessage(path);
        return;
    }
    mdb_set_bind_size(mdb, kBindSize);
    mdb_set_boolean_fmt_numbers(mdb);
    if (!mdb_read_catalog(mdb, MDB_TABLE)) {
        mdb_close(mdb);
        m_error = unreadableFileMessage(path);
        return;
    }
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
        // User tables only: system tables and those hidden by Access carry flag bits.
        if (mdb_is_user_table(entry))
            m_tables.append(QString::fromUtf8(entry->object_name));
    }
    m_handle = mdb;
}

AccessImportSource::~AccessImportSource()
{
    if (m_handle)
        mdb_close(static_cast<MdbHandle *>(m_handle));
}

std::optional<QStringList> AccessImportSource::columns(const QString &table)
{
    auto *mdb = static_cast<MdbHandle *>(m_handle);
    MdbTableDef *def = mdb ? readTable(mdb, table) : nullptr;
    if (!def) {
        m_error = unreadableTableMessage(table);
        return std::nullopt;
    }
    QStringList out;
    for (unsigned i = 0; i < def->num_cols; ++i)
        out.append(QString::fromUtf8(columnAt(def, i)->name));
    mdb_free_tabledef(def);
    return out;
}

std::unique_ptr<ImportCursor> AccessImportSource::rows(const QString &table)
{
    auto *mdb = static_cast<MdbHandle *>(m_handle);
    MdbTableDef *def = mdb ? readTable(mdb, table) : nullptr;
    if (!def) {
        m_error = unreadableTableMessage(table);
        return nullptr;
    }
    return std::make_unique<AccessCursor>(mdb, def);
}
