/*
 * Checks the bytes of a Sintegra file against a table of records and fields and collects the
 * faults as text, going on after each one. SintegraLayout reads the table and throws when it
 * contradicts itself, so the checker can rely on fields that fill a line without gaps. A Checker
 * then splits the file into lines and checks their order, fields, product codes and totals. Lines
 * it cannot read by position are left out but still counted, and the informant's state is taken
 * before the fields are checked. isSintegraFile() turns the result into a GoogleTest assertion.
 */
#include "sintegralayout.h"

#include <QDate>
#include <QFile>
#include <QMap>
#include <QSet>

#include <stdexcept>

namespace kd::testsupport::sintegralayout {

namespace {

// The characters of a line without its CR LF. The table's records and the file's lines are both
// held to it.
constexpr int kLineLength = 126;

// codes.md, section 19: types grouped in this order, 90 last.
const QStringList kOrder = {"10", "11", "50",  "51", "53",  "54", "55", "56",
                            "57", "60", "60R", "61", "61R", "70", "71", "74",
                            "75", "76", "77",  "85", "86",  "88", "90"};

// codes.md, section 16.
const QSet<QString> kModels = {"01", "02", "03", "04", "06", "07", "08", "09", "10",
                               "11", "13", "14", "15", "16", "17", "18", "20", "21",
                               "22", "24", "25", "26", "27", "55", "57", "67"};
const QSet<QString> kCouponModels = {"2B", "2C", "2D"};

// The values one field of one record may hold. They are compared with the whole field, blanks
// included, which is why a single blank is a value of record 53 field 15.
struct CodeTable
{
    QString record;
    QString field;
    QSet<QString> values;
};

// codes.md, sections 2 to 14: the fields whose values come from a table.
const QList<CodeTable> &codeTables()
{
    static const QSet<QString> situacao = {"N", "S", "E", "X", "2", "4"};
    static const QSet<QString> emitente = {"P", "T"};
    static const QList<CodeTable> tables = {
        {"10", "10", {"1", "2", "3"}},
        {"10", "11", {"1", "2", "3"}},
        {"10", "12", {"1", "2", "3", "5"}},
        {"50", "17", situacao},
        {"51", "14", situacao},
        {"53", "14", situacao},
        {"70", "17", situacao},
        {"76", "18", situacao},
        {"50", "10", emitente},
        {"53", "10", emitente},
        {"53", "15", {" ", "1", "2", "3", "4", "5", "6"}},
        {"70", "16", {"0", "1", "2"}},
        {"56", "10", {"0", "1", "2", "3"}},
        {"74", "6", {"1", "2", "3"}},
        {"76", "9", {"1", "2", "3"}},
        {"77", "8", {"1", "2", "3"}},
        {"85", "4", {"1", "2", "3", "4"}},
        {"86", "15", {"0", "1", "2", "3"}},
    };
    return tables;
}

// The states of the federation, and "EX" for a party abroad.
const QSet<QString> kStates = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA",
                               "MG", "MS", "MT", "PA", "PB", "PE", "PI", "PR", "RJ", "RN",
                               "RO", "RR", "RS", "SC", "SE", "SP", "TO", "EX"};

// The date that places a document in the period (issue, receipt or use).
const QSet<QString> kDocumentDates = {"50/4",  "51/4", "53/4", "60M/3", "60A/3", "60D/3",
                                      "60I/3", "61/4", "70/4", "71/4",  "76/10"};

int toInt(const QString &text, const char *what)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        throw std::runtime_error(std::string("records.tsv: bad ") + what + ": "
                                 + text.toStdString());
    return value;
}

// The record a line is, from its first characters; empty when none of the layout.
QString recordOf(const QByteArray &line, const QHash<QString, QList<LayoutField>> &records)
{
    // Two characters are not enough to name some records: 60 takes the third one (60M), 61 takes
    // it only when it is R, and 88 takes the next three. A missing third character of a 60 is read
    // as a blank.
    const QString type = QString::fromLatin1(line.left(2));
    QString record = type;
    if (type == QLatin1String("60"))
        record = type + QLatin1Char(line.size() > 2 ? line[2] : ' ');
    else if (type == QLatin1String("61") && line.size() > 2 && line[2] == 'R')
        record = QStringLiteral("61R");
    else if (type == QLatin1String("88"))
        record = type + QString::fromLatin1(line.mid(2, 3));
    return records.contains(record) ? record : QString();
}

// Records that may alternate share a group and so a rank: 60M, 60A, 60D and 60I count as 60, and
// the kinds of 88 as 88. 60R is kept apart because it has its own place after them.
QString orderGroup(const QString &record)
{
    if (record.startsWith(QLatin1String("88")))
        return QStringLiteral("88");
    if (record.startsWith(QLatin1String("60")) && record != QLatin1String("60R"))
        return QStringLiteral("60");
    return record;
}

bool allOf(const QString &text, QChar c)
{
    for (QChar ch : text) {
        if (ch != c)
            return false;
    }
    return true;
}

bool allDigits(const QString &text)
{
    for (QChar ch : text) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
    }
    return !text.isEmpty();
}

// Gives an invalid date for an impossible day such as 20240230. A month alone becomes its first
// day: 022024 is read as 01022024, 1 February 2024.
QDate dateOf(const QString &text, const QString &format)
{
    if (format == QLatin1String("AAAAMMDD"))
        return QDate::fromString(text, QStringLiteral("yyyyMMdd"));
    // MMAAAA: the first day of that month.
    return QDate::fromString(QStringLiteral("01") + text, QStringLiteral("ddMMyyyy"));
}

// One line that can be read by position. Its text is Latin-1, so a character stands for a byte,
// and its number is the one in the file even when lines before it were left out.
struct Line
{
    int number = 0; // 1-based
    QString record;
    QString text;
    // The table counts positions from 1 and mid() from 0: start 3 and width 14 read from index 2
    // to 15.
    QString value(const LayoutField &f) const { return text.mid(f.start - 1, f.width); }
};

// Serves a single run: the faults, the line count and the state are not reset. It keeps a
// reference to the records, which must outlive it.
class Checker
{
public:
    Checker(const QHash<QString, QList<LayoutField>> &records)
        : m_records(records)
    {
    }

    QStringList run(const QByteArray &file)
    {
        const QList<Line> lines = split(file);
        checkOrder(lines);
        // The first record 10 sets the period. Without one the dates stay invalid, and date fields
        // are tested for being real dates but not for lying in the period.
        QDate first, last;
        for (const Line &line : lines) {
            if (line.record == QLatin1String("10")) {
                first = fieldDate(line, "8");
                last = fieldDate(line, "9");
                if (first.isValid() && last.isValid() && first > last)
                    fault(line.number, QStringLiteral("record 10's period ends before it starts"));
                break;
            }
        }
        for (const Line &line : lines) {
            if (line.record == QLatin1String("10")) {
                // Positions 96 and 97 of record 10. This comes before checkFields(), whose test of
                // state against CFOP compares with it and is passed over while it is empty.
                m_ownState = line.text.mid(95, 2);
                break;
            }
        }
        for (const Line &line : lines)
            checkFields(line, first, last);
        checkProductCodes(lines);
        checkTotals(lines);
        return m_faults;
    }

private:
    void fault(int line, const QString &text)
    {
        m_faults << QStringLiteral("line %1: %2").arg(line).arg(text);
    }

    // Returns the lines that have 126 printable characters and a known record, so the later checks
    // can cut fixed positions without testing the length. The rest get a fault here.
    QList<Line> split(const QByteArray &file)
    {
        QList<Line> lines;
        if (file.isEmpty()) {
            m_faults << QStringLiteral("the file is empty");
            return lines;
        }
        if (!file.endsWith("\r\n"))
            m_faults << QStringLiteral("the last line does not end with CR LF");
        qsizetype from = 0;
        int number = 0;
        while (from < file.size()) {
            qsizetype end = file.indexOf("\r\n", from);
            // A last line without CR LF runs to the end of the file and is still checked; `from`
            // then passes the size and ends the loop.
            if (end < 0)
                end = file.size();
            const QByteArray bytes = file.mid(from, end - from);
            from = end + 2;
            // Counted before a line can be left out, since total 99 covers the lines this check
            // cannot read too.
            m_lineCount = ++number;
            if (bytes.contains('\r') || bytes.contains('\n')) {
                fault(number, QStringLiteral("a CR or LF that is not a CR LF line end"));
                continue;
            }
            if (bytes.size() != kLineLength)
                fault(number,
                      QStringLiteral("%1 characters, not %2").arg(bytes.size()).arg(kLineLength));
            bool ascii = true;
            for (char c : bytes) {
                const auto u = static_cast<unsigned char>(c);
                if (u < 0x20 || u > 0x7e)
                    ascii = false;
            }
            if (!ascii) {
                fault(number, QStringLiteral("a byte outside printable ASCII"));
                continue;
            }
            Line line;
            line.number = number;
            line.text = QString::fromLatin1(bytes);
            line.record = recordOf(bytes, m_records);
            if (line.record.isEmpty()) {
                fault(number, QStringLiteral("unknown record type \"%1\"").arg(line.text.left(3)));
                continue;
            }
            // A wrong length already has its fault. Fields after a missing or extra character
            // would be shifted, so the line is left out, and the total of its type may then differ
            // as well.
            if (bytes.size() == kLineLength)
                lines << line;
        }
        return lines;
    }

    const LayoutField *field(const QString &record, const char *number) const
    {
        for (const LayoutField &f : m_records.value(record)) {
            if (f.field == QLatin1String(number))
                return &f;
        }
        return nullptr;
    }

    QDate fieldDate(const Line &line, const char *number) const
    {
        const LayoutField *f = field(line.record, number);
        return f ? dateOf(line.value(*f), f->format) : QDate();
    }

    void checkOrder(const QList<Line> &lines)
    {
        if (lines.isEmpty())
            return;
        if (lines.first().record != QLatin1String("10"))
            fault(lines.first().number, QStringLiteral("the file does not begin with record 10"));
        if (lines.size() < 2 || lines[1].record != QLatin1String("11"))
            fault(lines.size() > 1 ? lines[1].number : 1,
                  QStringLiteral("record 11 does not follow record 10"));
        if (lines.last().record != QLatin1String("90"))
            fault(lines.last().number, QStringLiteral("the file does not end with record 90"));
        int rank = -1;
        QString master; // date and serial of the last 60M
        QMap<QString, int> once;
        for (const Line &line : lines) {
            const int r = static_cast<int>(kOrder.indexOf(orderGroup(line.record)));
            if (r < rank)
                fault(line.number,
                      QStringLiteral("record %1 after a record of a later type").arg(line.record));
            // Keeps the highest rank, so one early record does not hide the next: after 70 (rank
            // 13) a 54 (rank 5) is a fault, and a second 54 is one too.
            rank = std::max(rank, r);
            if (line.record == QLatin1String("10") || line.record == QLatin1String("11")) {
                if (++once[line.record] > 1)
                    fault(line.number, QStringLiteral("a second record %1").arg(line.record));
            }
            // Positions 4 to 31, which tie the details of a day and machine to their 60M. `master`
            // is empty until the first 60M, so a 60A before it is a fault.
            const QString dayAndSerial = line.text.mid(3, 28);
            if (line.record == QLatin1String("60M"))
                master = dayAndSerial;
            else if (line.record == QLatin1String("60A") || line.record == QLatin1String("60D")
                     || line.record == QLatin1String("60I")) {
                if (master != dayAndSerial)
                    fault(line.number, QStringLiteral("record %1 without its 60M (same day and "
                                                      "equipment) before it")
                                           .arg(line.record));
            }
        }
    }

    // A field that fails its basic form, or is settled by a constant or by blanks, goes no
    // further, so the later tests do not report the same value again.
    void checkFields(const Line &line, const QDate &first, const QDate &last)
    {
        const bool trailer = line.record == QLatin1String("90");
        for (const LayoutField &f : m_records.value(line.record)) {
            const QString v = line.value(f);
            const QString where = QStringLiteral("record %1 field %2 (%3) \"%4\"")
                                      .arg(line.record, f.field, f.name, v);
            if (trailer && f.field.contains(QLatin1Char('.')))
                continue; // the pairs are checked with the totals
            if (!f.constant.isEmpty()) {
                // The table holds the constant without its padding: "A" in a field of width 3 must
                // read as A and two blanks.
                if (v != f.constant.leftJustified(f.width, QLatin1Char(' ')))
                    fault(line.number, where + QStringLiteral(" is not \"%1\"").arg(f.constant));
                continue;
            }
            if (f.name.startsWith(QLatin1String("Branco")) || (trailer && f.field == "-")) {
                if (!allOf(v, QLatin1Char(' ')))
                    fault(line.number, where + QStringLiteral(" is not blank"));
                continue;
            }
            if (f.numeric && !allDigits(v)) {
                fault(line.number, where + QStringLiteral(" holds more than digits"));
                continue;
            }
            if (!f.format.isEmpty()) {
                // A note with "Zeros" lets a date be left open: 00000000 passes there and is no
                // date elsewhere.
                const bool zerosAllowed = f.note.contains(QLatin1String("Zeros"));
                if (zerosAllowed && allOf(v, QLatin1Char('0')))
                    continue;
                const QDate d = dateOf(v, f.format);
                if (!d.isValid()) {
                    fault(line.number, where + QStringLiteral(" is no date"));
                    continue;
                }
                if (first.isValid() && last.isValid()) {
                    const bool document = kDocumentDates.contains(line.record + "/" + f.field);
                    const bool month = f.format == QLatin1String("MMAAAA")
                                       && (line.record == QLatin1String("60R")
                                           || line.record == QLatin1String("61R"));
                    if (document && (d < first || d > last))
                        fault(line.number, where + QStringLiteral(" is outside the period"));
                    // A month is held as its first day, so the start is moved to the first of its
                    // month: in a period from 15 January 2024 the field 012024 is 1 January and
                    // still inside.
                    if (month && (d < QDate(first.year(), first.month(), 1) || d > last))
                        fault(line.number, where + QStringLiteral(" is outside the period"));
                }
            }
            if (f.name.startsWith(QLatin1String("Modelo"))) {
                const bool coupon = line.record == QLatin1String("60M")
                                    || line.record == QLatin1String("60I");
                if (!(coupon ? kCouponModels : kModels).contains(v))
                    fault(line.number, where + QStringLiteral(" is not a model of the table"));
            }
            for (const CodeTable &t : codeTables()) {
                if (t.record == line.record && t.field == f.field && !t.values.contains(v))
                    fault(line.number, where + QStringLiteral(" is not a code of its table"));
            }
        }
        checkStateAndCfop(line);
        if (line.record == QLatin1String("54") && line.text.mid(34, 3) == QLatin1String("000"))
            fault(line.number, QStringLiteral("record 54 item number 000"));
        // Position 51 is the holder code. With code 1 the stock is the informant's own, so
        // positions 52 to 65 must be zeros and 66 to 79 blanks.
        if (line.record == QLatin1String("74") && line.text.mid(50, 1) == QLatin1String("1")
            && (line.text.mid(51, 14) != QString(14, QLatin1Char('0'))
                || !allOf(line.text.mid(65, 14), QLatin1Char(' '))))
            fault(line.number, QStringLiteral("record 74 held by the informant names a holder"));
    }

    // States come from the table; a CFOP is four digits whose first says where the other
    // party is (1 and 5 in the informant's own state, 2 and 6 in another, 3 and 7 abroad),
    // which the document's state must match.
    void checkStateAndCfop(const Line &line)
    {
        QString state;
        QString cfop;
        for (const LayoutField &f : m_records.value(line.record)) {
            const QString v = line.value(f);
            const QString where = QStringLiteral("record %1 field %2 (%3) \"%4\"")
                                      .arg(line.record, f.field, f.name, v);
            // The names are matched by their beginning. The accented one is a QStringLiteral
            // because QLatin1String would read each byte of its UTF-8 form as a character.
            const bool isState = f.name.startsWith(QStringLiteral("Unidade da Federação"))
                                 || f.name.startsWith(QLatin1String("UF "));
            if (isState) {
                // A stock of the informant's own (74 with holder code 1) names no holder.
                const bool ownStock = line.record == QLatin1String("74")
                                      && line.text.mid(50, 1) == QLatin1String("1");
                if (!kStates.contains(v) && !(ownStock && allOf(v, QLatin1Char(' '))))
                    fault(line.number, where + QStringLiteral(" is not a state"));
                if (f.field == QLatin1String("5") && state.isEmpty())
                    state = v;
            }
            if (f.name == QLatin1String("CFOP")) {
                cfop = v;
                // allDigits() is false for an empty text, so at(0) is reached only when there is a
                // first digit.
                if (!allDigits(v) || !QStringLiteral("123567").contains(v.at(0)))
                    fault(line.number, where + QStringLiteral(" is not a CFOP"));
            }
        }
        // A record without a CFOP or without a state in field 5 has nothing to compare, and
        // neither has a file without a record 10.
        if (state.isEmpty() || cfop.isEmpty() || !allDigits(cfop) || m_ownState.isEmpty())
            return;
        const QChar scope = cfop.at(0);
        const bool own = scope == u'1' || scope == u'5';
        const bool abroad = scope == u'3' || scope == u'7';
        // With the informant in SP, CFOP 5102 needs the state SP, 6102 needs another such as RJ,
        // and 7102 needs EX.
        const bool matches = abroad ? state == QLatin1String("EX")
                             : own  ? state == m_ownState
                                    : state != m_ownState && state != QLatin1String("EX");
        if (!matches)
            fault(line.number, QStringLiteral("record %1 CFOP %2 does not fit the state %3 "
                                              "(the informant's is %4)")
                                   .arg(line.record, cfop, state, m_ownState));
    }

    // Every product code of a record has its record 75.
    void checkProductCodes(const QList<Line> &lines)
    {
        // Collected in a pass of its own, because the order of types puts record 75 after others
        // such as 54 and 74. Positions 19 to 32 hold the code, trimmed like the codes it is
        // compared with.
        QSet<QString> described;
        for (const Line &line : lines)
            if (line.record == QLatin1String("75"))
                described.insert(line.text.mid(18, 14).trimmed());
        for (const Line &line : lines) {
            if (line.record == QLatin1String("75"))
                continue;
            for (const LayoutField &f : m_records.value(line.record)) {
                if (!f.name.startsWith(QStringLiteral("Código do produto"))
                    && !f.name.startsWith(QStringLiteral("Código da mercadoria")))
                    continue;
                const QString code = line.value(f).trimmed();
                if (!code.isEmpty() && !described.contains(code))
                    fault(line.number, QStringLiteral("record %1 product \"%2\" has no record 75")
                                           .arg(line.record, code));
            }
        }
    }

    void checkTotals(const QList<Line> &lines)
    {
        // 60M and 60R lines are both counted as 60, and 61R as 61, because record 90 totals by two
        // characters.
        QMap<QString, int> present; // two-character type -> lines
        QList<const Line *> trailers;
        const Line *header = nullptr;
        for (const Line &line : lines) {
            ++present[line.text.left(2)];
            if (line.record == QLatin1String("90"))
                trailers << &line;
            if (line.record == QLatin1String("10") && !header)
                header = &line;
        }
        if (trailers.isEmpty()) {
            m_faults << QStringLiteral("no record 90");
            return;
        }
        // The file's own line count, lines this check could not read included.
        const int total = m_lineCount;
        QMap<QString, int> listed;
        bool grandTotal = false;
        for (qsizetype t = 0; t < trailers.size(); ++t) {
            const Line &line = *trailers[t];
            if (header && line.text.mid(2, 28) != header->text.mid(2, 28))
                fault(line.number,
                      QStringLiteral("record 90's CNPJ and IE differ from record 10's"));
            if (line.text.mid(125, 1) != QString::number(trailers.size()))
                fault(line.number,
                      QStringLiteral("position 126 says %1 records 90, the file has %2")
                          .arg(line.text.mid(125, 1))
                          .arg(trailers.size()));
            // Nine pairs of ten positions, a type of 2 and a count of 8, fill positions 31 to 120:
            // the first count is at 33 to 40, the last at 113 to 120.
            for (int pair = 0; pair < 9; ++pair) {
                const QString type = line.text.mid(30 + pair * 10, 2);
                const QString count = line.text.mid(32 + pair * 10, 8);
                if (allOf(type + count, QLatin1Char(' ')))
                    continue;
                if (!allDigits(type) || !allDigits(count)) {
                    fault(line.number, QStringLiteral("pair %1 \"%2%3\" is not type and count")
                                           .arg(pair + 1)
                                           .arg(type, count));
                    continue;
                }
                const int n = count.toInt();
                // Type 99 is the total of lines, records 10, 11 and 90 included. A file of one 10,
                // one 11, three 50 and one 90 needs type 50 with 3 and type 99 with 6.
                if (type == QLatin1String("99")) {
                    if (t != trailers.size() - 1)
                        fault(line.number, QStringLiteral("total 99 before the last record 90"));
                    if (grandTotal)
                        fault(line.number, QStringLiteral("a second total 99"));
                    grandTotal = true;
                    if (n != total)
                        fault(line.number,
                              QStringLiteral("total 99 says %1, the file has %2 lines")
                                  .arg(n)
                                  .arg(total));
                    continue;
                }
                if (type == QLatin1String("10") || type == QLatin1String("11")
                    || type == QLatin1String("90"))
                    fault(line.number, QStringLiteral("type %1 totalled in a pair").arg(type));
                if (listed.contains(type))
                    fault(line.number, QStringLiteral("type %1 totalled twice").arg(type));
                // Shared by the records 90, so a type repeated in a second one is found too.
                listed[type] = n;
                // A type the file lacks has 0 lines, so a pair for it passes with the count 0
                // alone.
                if (n != present.value(type))
                    fault(line.number, QStringLiteral("type %1 totalled %2, the file has %3")
                                           .arg(type)
                                           .arg(n)
                                           .arg(present.value(type)));
            }
        }
        if (!grandTotal)
            fault(trailers.last()->number, QStringLiteral("no total 99"));
        for (auto it = present.cbegin(); it != present.cend(); ++it) {
            const QString &type = it.key();
            if (type != QLatin1String("10") && type != QLatin1String("11")
                && type != QLatin1String("90") && !listed.contains(type))
                fault(trailers.last()->number,
                      QStringLiteral("type %1 is in the file but not totalled").arg(type));
        }
    }

    const QHash<QString, QList<LayoutField>> &m_records;
    QStringList m_faults;
    int m_lineCount = 0;
    QString m_ownState;
};

} // namespace

// Throws std::runtime_error for an unreadable or contradictory table, so a finished object has
// each record's fields in order from position 1 to 126.
SintegraLayout::SintegraLayout(const QString &recordsTsv)
{
    QFile file(recordsTsv);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + recordsTsv.toStdString());
    // Read as UTF-8 because the checker compares field names that have accents.
    const QStringList rows = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    const QString header = QStringLiteral(
        "record\tfield\tname\tstart\twidth\tend\ttype\tformat\tdecimals\tconstant\tnote");
    if (rows.isEmpty() || rows.first().trimmed() != header)
        throw std::runtime_error("records.tsv: unexpected header");
    for (qsizetype i = 1; i < rows.size(); ++i) {
        QString row = rows[i];
        // Only the CR is cut. Trimming the row would also remove the tabs of empty last columns,
        // and the count of 11 would fail.
        if (row.endsWith(QLatin1Char('\r')))
            row.chop(1);
        if (row.isEmpty())
            continue;
        const QStringList c = row.split(QLatin1Char('\t'));
        if (c.size() != 11)
            throw std::runtime_error("records.tsv: a row without 11 columns: "
                                     + row.toStdString());
        LayoutField f;
        f.record = c[0];
        f.field = c[1];
        f.name = c[2];
        f.start = toInt(c[3], "start");
        f.width = toInt(c[4], "width");
        // The end column repeats what start and width say and serves as a check: start 3 with
        // width 14 must end at 16.
        if (toInt(c[5], "end") != f.start + f.width - 1)
            throw std::runtime_error("records.tsv: end does not match: " + row.toStdString());
        f.numeric = c[6] == QLatin1String("N");
        f.format = c[7];
        f.decimals = c[8].isEmpty() ? -1 : toInt(c[8], "decimals");
        f.constant = c[9];
        f.note = c[10];
        QList<LayoutField> &fields = m_records[f.record];
        // A record's rows must come in order of position, the first at 1 and each next one where
        // the last ended: after start 3 and width 14 comes 17. An overlap is refused as well as a
        // gap.
        const int expected = fields.isEmpty() ? 1 : fields.last().start + fields.last().width;
        if (f.start != expected)
            throw std::runtime_error("records.tsv: a gap before " + row.toStdString());
        fields << f;
    }
    for (auto it = m_records.cbegin(); it != m_records.cend(); ++it) {
        const LayoutField &lastField = it.value().last();
        // With gaps ruled out, the end of the last field shows whether the record is 126 long. A
        // list is created together with its first field, so last() has one to give.
        if (lastField.start + lastField.width - 1 != kLineLength)
            throw std::runtime_error("records.tsv: record " + it.key().toStdString()
                                     + " does not fill 126 positions");
    }
}

const SintegraLayout &SintegraLayout::shipped()
{
    // Read on the first call and shared afterwards. If reading the table throws, the next call
    // tries again.
    static const SintegraLayout layout(QStringLiteral(KARDOMIR_SOURCE_DIR)
                                       + QStringLiteral("/runtime/sintegra/records.tsv"));
    return layout;
}

const QList<LayoutField> *SintegraLayout::fields(const QString &record) const
{
    // Null for a record the table does not have. The pointer leads into this object and must not
    // outlive it.
    const auto it = m_records.constFind(record);
    return it == m_records.cend() ? nullptr : &it.value();
}

QStringList SintegraLayout::check(const QByteArray &file) const
{
    return Checker(m_records).run(file);
}

::testing::AssertionResult isSintegraFile(const QByteArray &file)
{
    const QStringList faults = SintegraLayout::shipped().check(file);
    if (faults.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the Sintegra layout check finds:\n  "
                                         << faults.join(QStringLiteral("\n  ")).toStdString();
}

} // namespace kd::testsupport::sintegralayout
