/*
 * Reads just enough of the zip and sheet formats to get the cells of sheet1.xml back. members()
 * unpacks the whole archive by name, sharedStrings() turns the string table into a list, and
 * firstSheet() walks the cells, looks up their text and places it by the cell's own reference.
 * Damaged input mostly shows as empty results from the helpers, which firstSheet() reports through
 * an empty list or ok.
 */
#include "XlsxReader.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

#include <zlib.h>

namespace
{

// Zip numbers are little-endian: bytes 50 4B 05 06 give 0x06054b50. A read past the end gives 0,
// which matches no signature, so a directory that is cut short is caught by the checks in
// members().
quint32 u32(const QByteArray &b, qsizetype at)
{
    if (at + 4 > b.size())
        return 0;
    const auto *p = reinterpret_cast<const unsigned char *>(b.constData() + at);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint16 u16(const QByteArray &b, qsizetype at)
{
    if (at + 2 > b.size())
        return 0;
    const auto *p = reinterpret_cast<const unsigned char *>(b.constData() + at);
    return quint16(p[0] | p[1] << 8);
}

QByteArray inflateRaw(const QByteArray &in, quint32 size)
{
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    z_stream z {};
    // Negative window bits mean raw deflate: a zip member has no zlib header or checksum around
    // its data.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return {};
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    z.avail_in = uInt(in.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    // Input and output are both whole, so a single call has to reach the end of the stream; a size
    // too small for the data gives an empty result.
    const int r = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    return r == Z_STREAM_END ? out : QByteArray();
}

// Every member of the zip file by name.
QHash<QString, QByteArray> members(const QByteArray &zip)
{
    QHash<QString, QByteArray> out;
    qsizetype end = -1;
    // The end record is 22 bytes plus an optional comment, so the search runs backwards from the
    // last place it fits. A file under 22 bytes skips the loop.
    for (qsizetype i = zip.size() - 22; i >= 0; --i)
        if (u32(zip, i) == 0x06054b50) {
            end = i;
            break;
        }
    if (end < 0)
        return out;
    const int count = u16(zip, end + 10);
    qsizetype at = u32(zip, end + 16);
    for (int n = 0; n < count; ++n) {
        if (u32(zip, at) != 0x02014b50)
            return {};
        const quint16 method = u16(zip, at + 10);
        const quint32 packed = u32(zip, at + 20);
        const quint32 size = u32(zip, at + 24);
        const quint16 nameLen = u16(zip, at + 28);
        const quint16 extraLen = u16(zip, at + 30);
        const quint16 commentLen = u16(zip, at + 32);
        const quint32 local = u32(zip, at + 42);
        const QString name = QString::fromUtf8(zip.mid(at + 46, nameLen));
        // The name and extra lengths are read again from the local header, as its extra field may
        // differ from the directory's. A header at 100 with a name of 8 and an extra of 4 puts the
        // data at 142.
        const qsizetype data = local + 30 + u16(zip, local + 26) + u16(zip, local + 28);
        const QByteArray raw = zip.mid(data, packed);
        out.insert(name, method == 0 ? raw : inflateRaw(raw, size));
        at += 46 + nameLen + extraLen + commentLen;
    }
    return out;
}

int columnOf(const QString &ref)
{
    int c = 0;
    for (const QChar ch : ref) {
        if (!ch.isLetter())
            break;
        // Letters count in base 26 with A as 1: for "AB12", A gives 1, B gives 1 * 26 + 2 = 28,
        // and the digit ends the loop, so the index is 27. Without letters the result is -1.
        c = c * 26 + (ch.toUpper().unicode() - 'A' + 1);
    }
    return c - 1;
}

int rowOf(const QString &ref)
{
    QString digits;
    for (const QChar ch : ref)
        if (ch.isDigit())
            digits += ch;
    // "AB12" gives 11; a reference without digits gives -1.
    return digits.toInt() - 1;
}

QStringList sharedStrings(const QByteArray &xml)
{
    QStringList out;
    QXmlStreamReader r(xml);
    QString current;
    bool inItem = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("si")) {
            inItem = true;
            current.clear();
        } else if (r.isStartElement() && r.name() == QLatin1String("t") && inItem) {
            // Formatted text is split into several t elements within one si, so the pieces are
            // joined.
            current += r.readElementText();
        } else if (r.isEndElement() && r.name() == QLatin1String("si")) {
            // Empty items are added too, because cells refer to strings by their position in this
            // list.
            out.append(current);
            inItem = false;
        }
    }
    return out;
}

}

namespace XlsxReader
{

QList<QStringList> firstSheet(const QString &path, bool *ok)
{
    if (ok)
        *ok = false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QHash<QString, QByteArray> zip = members(f.readAll());
    const QByteArray sheet = zip.value(QStringLiteral("xl/worksheets/sheet1.xml"));
    if (sheet.isEmpty())
        return {};
    const QStringList shared = sharedStrings(zip.value(QStringLiteral("xl/sharedStrings.xml")));

    QList<QStringList> rows;
    QXmlStreamReader r(sheet);
    QString ref, type, value;
    bool inCell = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("c")) {
            inCell = true;
            ref = r.attributes().value(QLatin1String("r")).toString();
            type = r.attributes().value(QLatin1String("t")).toString();
            value.clear();
        } else if (inCell && r.isStartElement() && (r.name() == QLatin1String("v") || r.name() == QLatin1String("t"))) {
            value += r.readElementText();
        } else if (r.isEndElement() && r.name() == QLatin1String("c")) {
            inCell = false;
            // Type "s" holds an index, so "3" is the fourth shared string, and an index outside
            // the list gives "". A value of any type not named here gets the "n:" prefix.
            QString text;
            if (type == QLatin1String("s"))
                text = shared.value(value.toInt());
            else if (type == QLatin1String("inlineStr") || type == QLatin1String("str"))
                text = value;
            else if (!value.isEmpty())
                text = QStringLiteral("n:") + value;
            // A cell without a usable reference comes out as -1 and is left out.
            const int row = rowOf(ref), col = columnOf(ref);
            if (row < 0 || col < 0)
                continue;
            // Gaps are filled up to the cell: if C3 comes first, three rows are made, and the
            // third gets three cells.
            while (rows.size() <= row)
                rows.append(QStringList());
            QStringList &cells = rows[row];
            while (cells.size() <= col)
                cells.append(QString());
            cells[col] = text;
        }
    }
    // When the XML breaks off, the rows read so far are still returned, with ok left false.
    if (ok)
        *ok = !r.hasError();
    return rows;
}

}
