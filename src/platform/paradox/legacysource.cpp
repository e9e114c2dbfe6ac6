/*
 * Reads Paradox tables record by record through pxlib and gives their fields as QVariants.
 * LegacySource finds a table's file in a folder and opens it as a LegacyTable, whose constructor
 * turns the header into field names, kinds and offsets. next() then decodes one record at a time
 * into the current values, which value() reads, so a call to next() must come first. Memo text
 * that does not fit in the record is read from the memo file by code here. Tables, records and
 * memos that cannot be read are reported by throwing Error.
 */
#include "platform/paradox/legacysource.h"

#include "platform/error/error.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>

// pxlib's header declares its functions without C linkage.
extern "C" {
#include <paradox.h>
}

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace kd::paradox {

namespace {

// Day number of 1 January of year 1 in the serial day count pxlib converts from.
constexpr long kSdnOfYearOne = 1721425;

// Day 1, not day 0, is 1 January of year 1: 730120 becomes 2451545, which is 1 January 2000.
QDate dateFromDays(long days)
{
    int year = 0, month = 0, day = 0;
    PX_SdnToGregorian(days + kSdnOfYearOne, &year, &month, &day);
    return QDate(year, month, day);
}

// Goes with the switch in next(), which builds the matching variants. A type without a case is
// announced as Bytes, and next() leaves its values null.
FieldKind kindOf(char type)
{
    switch (type) {
    case pxfAlpha:
    case pxfMemoBLOb:
    case pxfFmtMemoBLOb:
        return FieldKind::Text;
    case pxfShort:
    case pxfLong:
    case pxfAutoInc:
        return FieldKind::Integer;
    case pxfCurrency:
    case pxfNumber:
    case pxfBCD:
        return FieldKind::Number;
    case pxfLogical:
        return FieldKind::Logical;
    case pxfDate:
        return FieldKind::Date;
    case pxfTime:
        return FieldKind::Time;
    case pxfTimestamp:
        return FieldKind::DateTime;
    default:
        return FieldKind::Bytes;
    }
}

// The legacy text in the table's DOS or Windows code page, as UTF-8. An unknown code page is
// read as the Western European DOS page the legacy program ran on.
class Decoder
{
public:
    explicit Decoder(int codePage)
    {
        // 1252 gives "CP1252"; 0 or a negative number gives "CP850".
        const QByteArray name = "CP" + QByteArray::number(codePage > 0 ? codePage : 850);
        m_cd = iconv_open("UTF-8", name.constData());
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            m_cd = iconv_open("UTF-8", "CP850");
    }
    ~Decoder()
    {
        if (m_cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_cd);
    }
    // A copy would close the same iconv descriptor twice.
    Decoder(const Decoder &) = delete;
    Decoder &operator=(const Decoder &) = delete;

    QString decode(const char *bytes, size_t length)
    {
        // Without any converter, Latin-1 still keeps ASCII text right and gives one character per
        // byte.
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            return QString::fromLatin1(bytes, static_cast<qsizetype>(length));
        // Resets the converter, so that a text broken off earlier leaves no state behind for this
        // one.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        // Four bytes per input byte cover the longest UTF-8 form, and the three of a replacement
        // character too.
        QByteArray out(static_cast<qsizetype>(length * 4 + 4), Qt::Uninitialized);
        char *in = const_cast<char *>(bytes);
        size_t inLeft = length;
        char *to = out.data();
        size_t outLeft = static_cast<size_t>(out.size());
        // iconv moves the pointers and counters even when it fails, so after a bad byte the loop
        // goes on from there: "A", an unmapped byte and "B" give "A", U+FFFD and "B".
        while (inLeft > 0) {
            if (iconv(m_cd, &in, &inLeft, &to, &outLeft) != static_cast<size_t>(-1))
                break;
            // These two mean an invalid or a cut-off sequence; any other error ends the loop with
            // what has been converted so far.
            if (errno != EILSEQ && errno != EINVAL)
                break;
            // A byte the page does not map: kept as the replacement character.
            if (outLeft < 3)
                break;
            *to++ = '\xEF';
            *to++ = '\xBF';
            *to++ = '\xBD';
            outLeft -= 3;
            ++in;
            --inLeft;
        }
        out.truncate(static_cast<qsizetype>(to - out.data()));
        return QString::fromUtf8(out);
    }

private:
    iconv_t m_cd = reinterpret_cast<iconv_t>(-1);
};

} // namespace

// Owns the pxlib document and what is needed to read from it. pxlib keeps this object's address
// for the error callback, so it must not move while the document is open.
struct LegacyTable::Handle
{
    pxdoc_t *doc = nullptr;
    QString lastError;
    std::unique_ptr<Decoder> decoder;
    QByteArray record;
    // pxlib's own memo-file reader overruns its stack on valid files, so the ".MB" file is
    // read here.
    QFile memoFile;

    ~Handle()
    {
        if (doc) {
            PX_close(doc);
            PX_delete(doc);
        }
    }

    // Runs inside pxlib's C code, so it must not throw; it keeps the message for the caller to put
    // into an Error once the pxlib call has returned.
    static void onError(pxdoc_t *, int type, const char *message, void *data)
    {
        if (type == PX_Warning)
            return;
        static_cast<Handle *>(data)->lastError = QString::fromUtf8(message).trimmed();
    }

    // pxlib hands out strings from the document's own allocator, so they must go back through its
    // free function.
    void release(char *value) const
    {
        if (value)
            doc->free(doc, value);
    }
};

LegacyTable::LegacyTable(const QString &path)
    : m_path(path)
    , m_handle(std::make_unique<Handle>())
{
    Handle &h = *m_handle;
    h.doc = PX_new3(&Handle::onError, nullptr, nullptr, nullptr, &h);
    if (!h.doc)
        throw Error(QStringLiteral("Sem memória para abrir %1").arg(path));
    const QByteArray file = QFile::encodeName(path);
    if (PX_open_file(h.doc, file.constData()) < 0) {
        const QString why = h.lastError;
        PX_delete(h.doc);
        // The handle's destructor still runs when this constructor throws; the null keeps it from
        // closing and deleting the document a second time.
        h.doc = nullptr;
        throw Error(QStringLiteral("Não foi possível abrir a tabela %1: %2").arg(path, why));
    }
    const pxhead_t *head = h.doc->px_head;
    // Must come before the loop, because the field names are decoded too.
    h.decoder = std::make_unique<Decoder>(head->px_doscodepage);
    m_rows = PX_get_num_records(h.doc);
    const int count = PX_get_num_fields(h.doc);
    pxfield_t *fields = PX_get_fields(h.doc);
    int offset = 0;
    bool hasMemo = false;
    for (int i = 0; i < count; ++i) {
        const pxfield_t &f = fields[i];
        m_fields.push_back(
            {h.decoder->decode(f.px_fname, qstrlen(f.px_fname)), kindOf(f.px_ftype)});
        // Fields lie back to back in the record: lengths 10, 4 and 8 start at 0, 10 and 14.
        m_offsets.push_back(offset);
        offset += f.px_flen;
        hasMemo = hasMemo || f.px_ftype == pxfMemoBLOb || f.px_ftype == pxfFmtMemoBLOb;
    }
    h.record.resize(PX_get_recordsize(h.doc));
    if (hasMemo) {
        // The memo text beyond what the record holds lives in the table's ".MB" file.
        const QFileInfo info(path);
        const QDir dir = info.dir();
        // The two files may differ in case, as "CLIENTES.DB" and "clientes.mb". When none is found
        // the name stays empty, and memo() throws only once a text needs the file.
        for (const QString &entry : dir.entryList(QDir::Files)) {
            const QFileInfo e(entry);
            if (e.completeBaseName().compare(info.completeBaseName(), Qt::CaseInsensitive) == 0
                && e.suffix().compare(QStringLiteral("mb"), Qt::CaseInsensitive) == 0) {
                h.memoFile.setFileName(dir.filePath(entry));
                break;
            }
        }
    }
}

// Defined here because the unique_ptr needs the complete Handle to delete it.
LegacyTable::~LegacyTable() = default;

int LegacyTable::column(const QString &name) const
{
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

bool LegacyTable::next()
{
    Handle &h = *m_handle;
    // Cleared before the end test, so that no values of the last record remain once next() has
    // returned false.
    m_current.clear();
    // With 3 rows the last position is 2; the position does not move past it, so further calls
    // keep returning false.
    if (m_position + 1 >= m_rows)
        return false;
    ++m_position;
    h.lastError.clear();
    if (!PX_get_record(h.doc, m_position, h.record.data())) {
        throw Error(QStringLiteral("Registro %1 da tabela %2 ilegível: %3")
                        .arg(m_position + 1)
                        .arg(m_path, h.lastError));
    }
    pxfield_t *fields = PX_get_fields(h.doc);
    m_current.reserve(m_fields.size());
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        const pxfield_t &f = fields[i];
        char *data = h.record.data() + m_offsets[i];
        // Stays null unless the getter below reports a value with a result above 0.
        QVariant v;
        // A field of zero bytes is null in every type (a stored zero or false is not).
        if (std::all_of(data, data + f.px_flen, [](char c) { return c == 0; })) {
            m_current.push_back(v);
            continue;
        }
        switch (f.px_ftype) {
        case pxfAlpha: {
            char *text = nullptr;
            if (PX_get_data_alpha(h.doc, data, f.px_flen, &text) > 0 && text)
                v = h.decoder->decode(text, qstrlen(text));
            h.release(text);
            break;
        }
        case pxfMemoBLOb:
        case pxfFmtMemoBLOb: {
            QByteArray bytes = memo(data, f.px_flen);
            // Memo text may be stored with its closing zero.
            while (bytes.endsWith('\0'))
                bytes.chop(1);
            v = h.decoder->decode(bytes.constData(), static_cast<size_t>(bytes.size()));
            break;
        }
        case pxfShort: {
            short int n = 0;
            if (PX_get_data_short(h.doc, data, f.px_flen, &n) > 0)
                v = int(n);
            break;
        }
        case pxfLong:
        case pxfAutoInc: {
            long n = 0;
            if (PX_get_data_long(h.doc, data, f.px_flen, &n) > 0)
                v = qlonglong(n);
            break;
        }
        case pxfCurrency:
        case pxfNumber: {
            double d = 0;
            if (PX_get_data_double(h.doc, data, f.px_flen, &d) > 0)
                v = d;
            break;
        }
        case pxfBCD: {
            char *text = nullptr;
            // This getter takes the field's px_fdc where the others take its length, and returns
            // the number as text to be freed.
            if (PX_get_data_bcd(h.doc, reinterpret_cast<unsigned char *>(data), f.px_fdc, &text)
                    > 0
                && text)
                v = QString::fromLatin1(text).toDouble();
            h.release(text);
            break;
        }
        case pxfLogical: {
            char b = 0;
            if (PX_get_data_byte(h.doc, data, f.px_flen, &b) > 0)
                v = b != 0;
            break;
        }
        case pxfDate: {
            long days = 0;
            if (PX_get_data_long(h.doc, data, f.px_flen, &days) > 0)
                v = dateFromDays(days);
            break;
        }
        case pxfTime: {
            long ms = 0;
            if (PX_get_data_long(h.doc, data, f.px_flen, &ms) > 0)
                v = QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms));
            break;
        }
        case pxfTimestamp: {
            double ms = 0;
            if (PX_get_data_double(h.doc, data, f.px_flen, &ms) > 0) {
                // Milliseconds on the same day count as dates: 63082411200000 is day 730120 with
                // 43200000 left over, that is 1 January 2000 at 12:00. The total needs 64 bits.
                const auto total = static_cast<qint64>(ms);
                const qint64 dayMs = 86400000;
                v = QDateTime(dateFromDays(static_cast<long>(total / dayMs)),
                              QTime::fromMSecsSinceStartOfDay(static_cast<int>(total % dayMs)));
            }
            break;
        }
        default:
            break;
        }
        // One value goes in for each field, null or not, so that column numbers match m_fields.
        m_current.push_back(v);
    }
    return true;
}

namespace {

quint32 littleEndian32(const char *p)
{
    // The unsigned bytes avoid sign extension, and the shifts work on any byte order: 78 56 34 12
    // gives 0x12345678.
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24;
}

} // namespace

// A memo field is its leader (the text's first bytes) and ten bytes that place the whole text
// in the memo file: the offset of its block (its low byte the slot in a block shared by small
// texts, 0xFF for a block of its own), the length and a change count. A text that fits in
// the leader is not in the memo file at all.
QByteArray LegacyTable::memo(const char *field, int length)
{
    Handle &h = *m_handle;
    const int leader = length - 10;
    if (leader < 0)
        return {};
    const quint32 offset = littleEndian32(field + leader);
    const quint32 size = littleEndian32(field + leader + 4);
    // In a 20-byte field the leader is 10 bytes: a text of 8 is taken from the record, one of 300
    // from the memo file.
    if (size <= static_cast<quint32>(leader))
        return QByteArray(field, static_cast<qsizetype>(size));
    // Builds the error and leaves the throw to the caller.
    const auto damaged = [&](const char *why) {
        return Error(QStringLiteral("Memorando do registro %1 da tabela %2 ilegível (%3)")
                         .arg(m_position + 1)
                         .arg(m_path, QString::fromLatin1(why)));
    };
    QFile &mb = h.memoFile;
    if (mb.fileName().isEmpty())
        throw damaged("arquivo .MB ausente");
    // Opened when first needed and then kept open for later records.
    if (!mb.isOpen() && !mb.open(QIODevice::ReadOnly))
        throw damaged("arquivo .MB não abre");
    // Blocks start at multiples of 256, which frees the low byte for the slot: 0x1203 is slot 3 of
    // the block at 0x1200.
    const qint64 block = offset & 0xFFFFFF00u;
    const int slot = static_cast<int>(offset & 0xFFu);
    // The positions come from the files themselves, so they are checked against the memo file's
    // size; a damaged one ends in an Error, not in a short text.
    const auto read = [&](qint64 at, qint64 count) {
        if (at < 0 || count < 0 || at + count > mb.size() || !mb.seek(at))
            throw damaged("fora do arquivo");
        QByteArray bytes = mb.read(count);
        if (bytes.size() != count)
            throw damaged("leitura incompleta");
        return bytes;
    };
    // Twelve bytes serve both kinds of block: the type is in byte 0, a single block has its length
    // in bytes 3 to 6, and a shared one has its entries right after.
    const QByteArray head = read(block, 12);
    if (slot == 0xFF) {
        if (head.at(0) != 2)
            throw damaged("bloco simples esperado");
        // The text starts at byte 9; the smaller of the block's length and the field's is read.
        return read(block + 9, qMin<qint64>(littleEndian32(head.constData() + 3), size));
    }
    if (head.at(0) != 3)
        throw damaged("bloco compartilhado esperado");
    // Entries are 5 bytes long, so slot 3 is at byte 12 + 15 = 27 of the block.
    const QByteArray entry = read(block + 12 + qint64(slot) * 5, 5);
    const auto *e = reinterpret_cast<const unsigned char *>(entry.constData());
    // A zero start or a zero count of units marks an entry without text; the count must be at
    // least 1 for the length below.
    if (e[0] == 0 || e[1] == 0)
        throw damaged("entrada vazia");
    // Lengths are in units of 16 bytes, with e[4] the bytes used in the last one: 3 units and 5
    // give 2 * 16 + 5 = 37. The start, e[0], is in the same units, so 21 means byte 336.
    const qint64 stored = (qint64(e[1]) - 1) * 16 + e[4];
    return read(block + qint64(e[0]) * 16, qMin<qint64>(stored, size));
}

QVariant LegacyTable::value(int column) const
{
    // Also covers the time before the first next() and after the last record, when there are no
    // current values.
    if (column < 0 || static_cast<std::size_t>(column) >= m_current.size())
        return {};
    return m_current[static_cast<std::size_t>(column)];
}

QVariant LegacyTable::value(const QString &name) const
{
    const int c = column(name);
    // An unknown name throws, whereas an unknown number above gives a null value.
    if (c < 0)
        throw Error(QStringLiteral("Campo %1 não encontrado na tabela %2").arg(name, m_path));
    return value(c);
}

LegacySource::LegacySource(const QString &folder)
    : m_folder(folder)
{
}

QString LegacySource::tableFile(const QString &name) const
{
    const QDir dir(m_folder);
    const bool hasSuffix = name.endsWith(QStringLiteral(".db"), Qt::CaseInsensitive);
    // "clientes" and "CLIENTES.DB" find the same file, as the comparison below ignores case; an
    // empty result means there is none.
    const QString wanted = hasSuffix ? name : name + QStringLiteral(".db");
    for (const QString &entry : dir.entryList(QDir::Files)) {
        if (entry.compare(wanted, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return {};
}

std::unique_ptr<LegacyTable> LegacySource::open(const QString &name) const
{
    const QString file = tableFile(name);
    if (file.isEmpty())
        throw Error(QStringLiteral("Tabela %1 não encontrada em %2").arg(name, m_folder));
    return std::unique_ptr<LegacyTable>(new LegacyTable(file));
}

} // namespace kd::paradox
