/*
 * Builds small Paradox tables for the reader's tests. A test describes its columns with the helper
 * functions, constructs a FixtureTable, which creates the file at once, and then adds rows one at
 * a time. Each row is packed into a fixed-size record buffer, with texts converted to the table's
 * code page first. The table should be closed, or go out of scope, before a reader opens it, and
 * rows cannot be added after that.
 */
#pragma once

// Legacy desktop-database tables written by the tests through pxlib's own writer, so that the
// reader is checked against files it did not make itself. Values are given as QVariants in
// the column order; a null QVariant leaves the field null.

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QString>
#include <QVariant>

// pxlib's header declares its functions without C linkage.
extern "C" {
#include <paradox.h>
}

#include <iconv.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace kd::testing {

// Describes one column. The length also decides where the next column starts in the record, so it
// must match the size the type takes in the file.
struct FixtureColumn
{
    const char *name;
    char type;      // pxfAlpha, pxfLong, pxfShort, pxfNumber, pxfCurrency, pxfDate, pxfLogical
    int length = 0; // alpha: characters
};

inline FixtureColumn alpha(const char *name, int length)
{
    return {name, pxfAlpha, length};
}
// The numeric, date and logical helpers fix the length to the bytes the type takes in a record: 4,
// 2, 8 or 1.
inline FixtureColumn longInt(const char *name)
{
    return {name, pxfLong, 4};
}
inline FixtureColumn shortInt(const char *name)
{
    return {name, pxfShort, 2};
}
inline FixtureColumn number(const char *name)
{
    return {name, pxfNumber, 8};
}
inline FixtureColumn money(const char *name)
{
    return {name, pxfCurrency, 8};
}
inline FixtureColumn date(const char *name)
{
    return {name, pxfDate, 4};
}
inline FixtureColumn logical(const char *name)
{
    return {name, pxfLogical, 1};
}
// A memo whose first length - 10 bytes live in the record, the rest in the ".MB" file.
inline FixtureColumn memo(const char *name, int length)
{
    return {name, pxfMemoBLOb, length};
}

// Writes the table file `path` (code page `codePage`, texts given in UTF-8) with its rows.
class FixtureTable
{
public:
    FixtureTable(const QString &path, std::vector<FixtureColumn> columns, int codePage = 850)
        : m_columns(std::move(columns))
    {
        m_doc = PX_new();
        // The library keeps this array and its names as part of the table, so they come from the
        // document's own allocator and not from local storage.
        auto *fields = static_cast<pxfield_t *>(
            m_doc->malloc(m_doc, sizeof(pxfield_t) * m_columns.size(), "fixture fields"));
        for (std::size_t i = 0; i < m_columns.size(); ++i) {
            fields[i].px_fname = PX_strdup(m_doc, m_columns[i].name);
            fields[i].px_ftype = m_columns[i].type;
            fields[i].px_flen = m_columns[i].length;
            fields[i].px_fdc = 0;
        }
        const QByteArray file = QFile::encodeName(path);
        if (PX_create_file(m_doc, fields, static_cast<int>(m_columns.size()), file.constData(),
                           pxfFileTypNonIndexDB)
            < 0)
            throw std::runtime_error("cannot create " + file.toStdString());
        PX_set_value(m_doc, "codepage", static_cast<float>(codePage));
        // The name iconv knows the code page by, so 850 becomes "CP850".
        m_codePage = "CP" + QByteArray::number(codePage);
        for (const FixtureColumn &c : m_columns) {
            if (c.type == pxfMemoBLOb) {
                // The memo file sits beside the table under the same base name: "notas.db" goes
                // with "notas.MB". One file serves all memo columns, so the loop stops at the
                // first.
                const QByteArray blob = QFile::encodeName(path.left(path.lastIndexOf(u'.'))
                                                          + QStringLiteral(".MB"));
                if (PX_set_blob_file(m_doc, blob.constData()) < 0)
                    throw std::runtime_error("cannot create the memo file");
                break;
            }
        }
        PX_set_tablename(m_doc, QFileInfoName(path).constData());
    }
    // Closing here lets a test simply leave the scope; an earlier explicit close makes this do
    // nothing.
    ~FixtureTable() { close(); }
    // The object owns the library's document, and a copy would release it a second time.
    FixtureTable(const FixtureTable &) = delete;
    FixtureTable &operator=(const FixtureTable &) = delete;

    void add(const std::vector<QVariant> &values)
    {
        // Starts filled with zero bytes, which is how a null field is stored, so skipped columns
        // need no further work.
        std::vector<char> data(static_cast<std::size_t>(PX_get_recordsize(m_doc)), 0);
        int offset = 0;
        for (std::size_t i = 0; i < m_columns.size(); ++i) {
            const FixtureColumn &c = m_columns[i];
            char *at = data.data() + offset;
            // Advanced before the null check, so a skipped value still takes up its space. With
            // columns of 10, 4 and 8 bytes the fields start at 0, 10 and 14, whichever of them are
            // null.
            offset += c.length;
            // A row shorter than the column list leaves the remaining fields null.
            if (i >= values.size() || values[i].isNull())
                continue;
            const QVariant &v = values[i];
            switch (c.type) {
            case pxfAlpha: {
                // A named copy, because the library takes a writable pointer and the bytes must
                // live until the call returns.
                QByteArray text = encode(v.toString());
                PX_put_data_alpha(m_doc, at, c.length, text.data());
                break;
            }
            case pxfLong:
                PX_put_data_long(m_doc, at, c.length, v.toInt());
                break;
            case pxfShort:
                PX_put_data_short(m_doc, at, c.length, static_cast<short>(v.toInt()));
                break;
            case pxfNumber:
            case pxfCurrency:
                PX_put_data_double(m_doc, at, c.length, v.toDouble());
                break;
            case pxfDate: {
                const QDate d = v.toDate();
                // Dates are stored as a count of days in which 1 January of year 1 is day 1. Its
                // serial day number is 1721426, and taking away 1721425 gives 1.
                PX_put_data_long(
                    m_doc, at, c.length,
                    static_cast<int>(PX_GregorianToSdn(d.year(), d.month(), d.day()) - 1721425));
                break;
            }
            case pxfLogical:
                PX_put_data_byte(m_doc, at, c.length, v.toBool() ? 1 : 0);
                break;
            case pxfMemoBLOb: {
                QByteArray text = encode(v.toString());
                PX_put_data_blob(m_doc, at, c.length, text.data(), static_cast<int>(text.size()));
                break;
            }
            default:
                break;
            }
        }
        if (PX_put_record(m_doc, data.data()) < 0)
            throw std::runtime_error("cannot write a fixture record");
    }

    // Can be called more than once: the pointer is cleared after the first time, so the destructor
    // does not release the document again.
    void close()
    {
        if (m_doc) {
            PX_close(m_doc);
            PX_delete(m_doc);
            m_doc = nullptr;
        }
    }

private:
    static QByteArray QFileInfoName(const QString &path)
    {
        // Without a slash the index is -1, so the cut starts at 0 and the whole path is the name.
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        return path.mid(slash + 1).toLatin1();
    }

    // The legacy bytes of a text, in the table's code page.
    QByteArray encode(const QString &text) const
    {
        QByteArray in = text.toUtf8();
        iconv_t cd = iconv_open(m_codePage.constData(), "UTF-8");
        // A single-byte code page needs no more bytes than UTF-8 for the same text, so the input
        // size is enough room.
        QByteArray out(in.size() + 1, '\0');
        char *from = in.data();
        char *to = out.data();
        size_t inLeft = static_cast<size_t>(in.size());
        size_t outLeft = static_cast<size_t>(out.size());
        iconv(cd, &from, &inLeft, &to, &outLeft);
        iconv_close(cd);
        // iconv moves the output pointer forward as it writes, so the distance from the start is
        // the real length. "ção" takes 5 bytes in UTF-8 and 3 in code page 850.
        out.truncate(static_cast<qsizetype>(to - out.data()));
        return out;
    }

    QByteArray m_codePage;
    std::vector<FixtureColumn> m_columns;
    // Null once closed; add needs it to be set.
    pxdoc_t *m_doc = nullptr;
};

} // namespace kd::testing
