/*
 * Writes the participants, entry notes, exit notes, instalments and Z reductions of a period as
 * five fixed-width text files. Each pass queries its rows, builds the values of a line in the
 * order of its layout, lists doubtful data and keeps the finished lines in memory until writeFile
 * puts them on disk. Doubtful data does not stop a row: the line is written anyway and the entry
 * goes to the log and to m_rxlog. A value of the wrong width does stop the pass, by an exception
 * raised before the file is opened. Layout and value list agree by position alone, so they must
 * change together.
 */
#include "exchange/accounting/accountingexport.h"

#include "exchange/accounting/accountingformat.h"
#include "exchange/accounting/accountingrows.h"
#include "platform/db/query.h"
#include "platform/text/linefile.h"
#include "platform/text/numberformat.h"
#include "platform/text/text.h"

#include <QDir>
#include <QFile>
#include <QMultiHash>
#include <QSqlField>
#include <QSqlRecord>

#include <cmath>
#include <stdexcept>

namespace kd::exchange::accounting {

// The passes append these names directly to the folder text, so the folder has to end in a slash,
// as folderOf leaves it.
const QString AccountingExport::kTerceiros = QStringLiteral("EXP_Terceiros.TXT");
const QString AccountingExport::kNotaEntrada = QStringLiteral("EXP_NotaEntrada.TXT");
const QString AccountingExport::kNotaSaida = QStringLiteral("EXP_NotaSaida.TXT");
const QString AccountingExport::kFaturas = QStringLiteral("EXP_Faturas.TXT");
const QString AccountingExport::kReducaoZ = QStringLiteral("EXP_ReducaoZ.TXT");

namespace {

const QColor kGreen = QColor(0, 128, 0);
const QColor kRed = Qt::red;

// Names the fields "1", "2" and so on by position and makes them all text, since the values arrive
// already formatted. `length` is the full line length, which the widths add up to.
text::FixedWidthLayout accountingLayout(const QList<int> &widths, int length)
{
    QList<text::FixedField> fields;
    for (int i = 0; i < widths.size(); ++i)
        fields.append({QString::number(i + 1), widths[i], text::FieldKind::Text, true});
    return text::FixedWidthLayout(fields, length);
}

QList<int> repeated(std::initializer_list<int> group, int times)
{
    QList<int> out;
    // The group is wrapped in a QList so that append adds its elements one by one: {6, 14} six
    // times gives 12 fields and 120 characters.
    for (int i = 0; i < times; ++i)
        out.append(QList<int>(group));
    return out;
}

// The rows of a statement, read whole so a pass knows its count for the progress.
QList<QSqlRecord> accountingRows(db::Connection &c, const QString &sql, const QVariantList &params)
{
    QSqlQuery q = db::exec(c, sql, params);
    return readRecords(q);
}

// A null column reads as an empty text, and so does a name the record lacks, so a misspelt column
// shows up only as a blank field. The same holds for num, which then gives 0.
QString str(const QSqlRecord &r, const char *column)
{
    return r.value(QLatin1String(column)).toString();
}

double num(const QSqlRecord &r, const char *column)
{
    return r.value(QLatin1String(column)).toDouble();
}

QString blank(int width)
{
    return QString(width, QLatin1Char(' '));
}

QString zeroAmount(int width)
{
    // Goes through prosoftAmount so that a fixed zero has the same form as an amount read from a
    // row.
    return prosoftAmount(width, 0);
}

// The digits of an integer column zero-filled to the width.
QString numberField(const QSqlRecord &r, const char *column, int width)
{
    // A null is passed on as an empty text and not as the number 0; zeroFilled decides how it
    // looks.
    const QVariant v = r.value(QLatin1String(column));
    return zeroFilled(v.isNull() ? QString() : QString::number(v.toLongLong()), width);
}

// An integer written in decimal, left-aligned.
QString counterField(const QSqlRecord &r, const char *column, int width)
{
    // A null stays an empty text here too, so a missing counter can be told from a counter of 0.
    const QVariant v = r.value(QLatin1String(column));
    return prosoftText(v.isNull() ? QString() : QString::number(v.toLongLong()), width);
}

// The table's write, first checking that every value was made at its field's width, so a
// value built wrong can never shift the fields after it.
QString exactLine(const text::FixedWidthLayout &layout, const QStringList &values)
{
    // Only widths are compared, in characters and not bytes, and only as far as the shorter of the
    // two lists reaches.
    const auto &fields = layout.fields();
    for (qsizetype i = 0; i < values.size() && i < fields.size(); ++i) {
        // A mismatch is a mistake in the code, not in the data, hence a logic_error. Its text
        // gives the field number counted from 1, the value and the width expected.
        if (values[i].size() != fields[i].width)
            throw std::logic_error(QStringLiteral("campo %1: \"%2\" em %3 posições")
                                       .arg(i + 1)
                                       .arg(values[i])
                                       .arg(fields[i].width)
                                       .toStdString());
    }
    return layout.write(values);
}

// Applied to finished fields, so it judges what the file will carry: a CPF of "-" has no digits
// left and counts as missing, although the column was not empty.
bool blankField(const QString &field)
{
    return field.trimmed().isEmpty();
}

} // namespace

AccountingExport::AccountingExport(db::Connection &connection, QString company, QDate first,
                                   QDate last, Services services)
    : m_connection(connection)
    , m_company(std::move(company))
    , m_first(first)
    , m_last(last)
    , m_services(std::move(services))
{
}

// "C:\saida" becomes "C:/saida/". An empty box stays empty; a slash added to it would turn it into
// the root folder.
QString AccountingExport::folderOf(const QString &box)
{
    QString folder = box.trimmed();
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// The callbacks are optional; a caller that sets none still gets the files and the list of
// inconsistencies.
void AccountingExport::log(const QString &text, const QColor &colour)
{
    if (m_services.log)
        m_services.log(text, colour);
}

void AccountingExport::progress(int value, int maximum)
{
    if (m_services.progress)
        m_services.progress(value, maximum);
}

void AccountingExport::addInconsistency(const QString &logLine, const QString &codigo,
                                        const QString &nome, const QString &message,
                                        const QString &tabela)
{
    // The log receives the whole line, while the stored entry is cut to 6, 50, 250 and 40
    // characters. A code longer than six characters is therefore shortened in the list only.
    log(logLine, kRed);
    m_rxlog.append({codigo.left(6), nome.left(50), message.left(250), tabela.left(40)});
}

void AccountingExport::noteInconsistency(const Note &note, const QString &shown,
                                         const QString &message)
{
    // The log line joins the note's head, the date shown and the message, while the stored entry
    // keeps number, name and message apart.
    addInconsistency(note.head + shown + QStringLiteral(" - ") + message, note.numero, note.nome,
                     message, note.tabela);
}

void AccountingExport::negativeValues(const Note &note, const QString &shown, const QSqlRecord &r,
                                      std::initializer_list<const char *> columns)
{
    // Adds one entry for each negative column without naming it, so a note with two negative
    // amounts is listed twice with the same text.
    for (const char *c : columns) {
        if (num(r, c) < 0)
            noteInconsistency(note, shown, QStringLiteral("VALOR NEGATIVO"));
    }
}

QList<QVariant> AccountingExport::companyPeriod() const
{
    // The period is half open: for a last day of 31/01 the upper bound is 01/02 at 00:00, so a row
    // of 31/01 at 23:59 is still taken. The order company, start, end must match the placeholders
    // of the queries that use it.
    return {m_company, QDateTime(m_first, QTime(0, 0)), QDateTime(m_last.addDays(1), QTime(0, 0))};
}

void AccountingExport::writeFile(const QString &path, const QStringList &lines)
{
    // Runs after the pass has logged its rows, so clearLog is called with those lines already
    // shown; the entries in m_rxlog are not touched here.
    if (m_services.clearLog)
        m_services.clearLog();
    progress(0, 0);
    // The path is opened only now, when the lines are complete, so an error while reading or
    // building rows leaves an earlier file as it was.
    text::LineFileWriter file(path, text::LineFileWriter::Mode::Whole);
    for (const QString &line : lines)
        file.writeLine(line);
    // Has to come after the last line; leaving the function by an exception skips it.
    file.commit();
}

void AccountingExport::prosoftChain(const QString &folder)
{
    // The passes do not use each other's results. An exception in one ends the chain, so the later
    // files are not written while those already committed remain.
    participants(folder);
    entryNotes(folder);
    exitNotes(folder);
    instalments(folder);
    zReductions(folder);
}

const text::FixedWidthLayout &AccountingExport::customerLayout()
{
    // Built at the first call and shared by later ones, so the returned reference stays valid. The
    // 33 widths add up to 603.
    static const text::FixedWidthLayout layout = accountingLayout(
        {3,  5, 2,  1,  14, 60, 20, 10, 60, 10, 20, 9, 30, 30, 2, 8, 5,
         10, 5, 10, 50, 60, 20, 20, 10, 18, 5,  2,  8, 1,  4,  5, 86},
        603);
    return layout;
}

const text::FixedWidthLayout &AccountingExport::supplierLayout()
{
    // The customer's 33 fields with one of 10 characters at the end, which raises the length from
    // 603 to 613. Both kinds of line go into the same file, so its lines have two lengths.
    static const text::FixedWidthLayout layout = accountingLayout(
        {3,  5, 2,  1,  14, 60, 20, 10, 60, 10, 20, 9, 30, 30, 2, 8,  5,
         10, 5, 10, 50, 60, 20, 20, 10, 18, 5,  2,  8, 1,  4,  5, 86, 10},
        613);
    return layout;
}

void AccountingExport::participants(const QString &folder)
{
    const QString path = folder + kTerceiros;
    progress(0, 0);
    QStringList lines;
    // These queries have no company condition, so the parameters are the two dates alone and
    // companyPeriod does not fit here.
    const QVariantList period = {QDateTime(m_first, QTime(0, 0)),
                                 QDateTime(m_last.addDays(1), QTime(0, 0))};

    log(QStringLiteral("Exportando Cadastro de Clientes..."), kGreen);
    const QList<QSqlRecord> customers = accountingRows(
        m_connection,
        QStringLiteral("select * from c000007 where data_cadastro >= ? and data_cadastro < ? "
                       "order by nome"),
        period);
    int n = 0;
    for (const QSqlRecord &r : customers) {
        const int tipo = r.value(QStringLiteral("TIPO")).toInt();
        const QString nome = str(r, "NOME");
        const QString apelido = str(r, "APELIDO");
        const QString rg = str(r, "RG");
        const QString nascimento = str(r, "NASCIMENTO");
        // Split by position, not by looking for brackets: "(11)3333-4444" gives "(11)" for the
        // first phone field and "3333-4444" for the second.
        const QString phone = str(r, "TELEFONE1");
        QString stateReg;
        // The RG column feeds different fields by tipo. For tipo 2 its digits become the state
        // registration, so "12.345-6" gives "123456" and a text without digits gives "ISENTO"; for
        // tipo 1 it goes unchanged into the RG field further down.
        if (tipo == 2) {
            stateReg = text::somenteNumero(rg);
            if (stateReg.isEmpty())
                stateReg = QStringLiteral("ISENTO");
        }
        // A missing date becomes eight blanks, so the field keeps its width.
        const QString birth = missingDate(nascimento) ? blank(8) : yyyymmdd(nascimento);
        const QString rgEmissao = dateText(r.value(QStringLiteral("RG_EMISSAO")));
        // The order is that of customerLayout(), and the checks below address the values by index:
        // f[4] holds the CPF digits, f[20] the e-mail, f[31] the IBGE code. A value inserted in
        // the middle moves all the indexes after it.
        const QStringList f = {
            QStringLiteral("TRC"),
            blank(5),
            blank(2),
            tipo == 1 ? QStringLiteral("1") : QStringLiteral("0"),
            prosoftText(text::somenteNumero(str(r, "CPF")), 14),
            prosoftText(nome, 60),
            prosoftText(apelido.isEmpty() ? nome : apelido, 20),
            blank(10),
            prosoftText(str(r, "ENDERECO"), 60),
            prosoftText(QStringLiteral("SN"), 10),
            prosoftText(str(r, "COMPLEMENTO"), 20),
            prosoftText(text::FormataCEP(str(r, "CEP")), 9),
            prosoftText(str(r, "BAIRRO"), 30),
            prosoftText(str(r, "CIDADE"), 30),
            prosoftText(str(r, "UF"), 2),
            birth,
            prosoftText(phone.mid(0, 4), 5),
            prosoftText(phone.mid(4, 10), 10),
            blank(5),
            blank(10),
            prosoftText(str(r, "EMAIL"), 50),
            blank(60),
            prosoftText(stateReg, 20),
            blank(20),
            prosoftText(str(r, "CNAE"), 10),
            prosoftText(tipo == 1 ? rg : QString(), 18),
            prosoftText(tipo == 1 ? str(r, "RG_ORGAO") : QString(), 5),
            prosoftText(tipo == 1 ? str(r, "RG_ESTADO") : QString(), 2),
            tipo == 1 ? yyyymmdd(rgEmissao) : blank(8),
            str(r, "SEXO") == QLatin1String("F") ? QStringLiteral("1") : QStringLiteral("0"),
            QStringLiteral("1058"),
            prosoftText(str(r, "IBGE"), 5),
            blank(86),
        };
        const QString codigo = str(r, "CODIGO");
        const QString head = QStringLiteral(" => ") + codigo + QLatin1Char('-') + nome;
        // Takes two texts because the log suffix and the stored message are worded separately.
        // They are accented literals, hence fromUtf8.
        auto check = [&](bool failed, const char *suffix, const char *message) {
            if (failed)
                addInconsistency(head + QString::fromUtf8(suffix), codigo, nome,
                                 QString::fromUtf8(message), QStringLiteral("CLIENTES"));
        };
        check(blankField(f[4]), " - CPF/CNPJ Inválido", "CPF/CNPJ Inválido");
        check(blankField(f[8]), " - LOGRADOURO Inválido", "LOGRADOURO Inválido");
        check(blankField(f[11]), " - CEP Inválido", "CEP Inválido");
        check(blankField(f[12]), " - BAIRRO Inválido", "BAIRROInválido");
        check(blankField(f[13]), " - MUNICIPIO Inválido", "MUNICÍPIO Inválido");
        check(blankField(f[14]), " - UF Inválida", "UF Inválida");
        // Tests the source text and not the field.
        check(missingDate(nascimento), " - DATA DE NASCIMENTO Inválida",
              "DATA DE NASCIMENTO Inválida");
        check(blankField(f[20]), " - EMAIL Inválido", "EMAIL Inválido");
        // The line carries blanks for the home page, so this entry is made for every customer; the
        // municipal registration below is handled the same way.
        check(true, " - HOME-PAGE Inválido", "HOME-PAGE Inválido");
        check(blankField(f[22]), " - INSC. ESTADUAL Inválido", "INSC.ESTADUAL Inválido");
        check(true, " - INSC. MUNICIPAL Inválido", "INSC. MUNICIPAL Inválido");
        // The RG fields are filled for tipo 1 alone, so their four checks are limited to it;
        // otherwise each customer of another tipo would be listed for fields left blank on
        // purpose.
        check(tipo == 1 && blankField(f[25]), " - RG / NÚMERO - Inválido",
              "RG / NÚMERO - Inválido");
        check(tipo == 1 && blankField(f[26]), " - RG / ORGÃO EMISSOR - Inválido",
              "RG / ORGÃO EMISSOR - Inválido");
        check(tipo == 1 && blankField(f[27]), " - RG / ESTADO DO EMISSOR - Inválido",
              "RG / ESTADO DO EMISSOR - Inválido");
        check(tipo == 1 && blankField(f[28]), " - RG / DATA DE EMISSÃO - Inválida",
              "RG / DATA DE EMISSÃO - Inválida");
        check(blankField(f[31]), " - CÓDIGO DO IBGE Inválido", "CÓDIGO DO IBGE Inválido");
        // Added whatever the checks found; an inconsistent customer is listed and still exported.
        lines << exactLine(customerLayout(), f);
        progress(++n, int(customers.size()));
    }

    // The suppliers continue in the same `lines` list, after the customers, while the progress
    // starts again with its own count.
    progress(0, 0);
    log(QStringLiteral("Exportando Cadastro de Fornecedores..."), kGreen);
    const QList<QSqlRecord> suppliers = accountingRows(
        m_connection,
        QStringLiteral("select * from c000009 where data >= ? and data < ? order by nome"),
        period);
    n = 0;
    for (const QSqlRecord &r : suppliers) {
        const int tipo = r.value(QStringLiteral("TIPO")).toInt();
        const QString nome = str(r, "NOME");
        const QString phone = str(r, "TELEFONE1");
        const QString fax = str(r, "FAX");
        const QString data = dateText(r.value(QStringLiteral("DATA")));
        // The first 33 values keep the customers' positions, so the checks use the same indexes.
        // The supplier's date stands where the customer's birth date does, and fax and home page
        // are filled here.
        const QStringList f = {
            QStringLiteral("TRC"),
            blank(5),
            blank(2),
            tipo == 1 ? QStringLiteral("1") : QStringLiteral("0"),
            prosoftText(text::somenteNumero(str(r, "CNPJ")), 14),
            prosoftText(nome, 60),
            prosoftText(str(r, "FANTASIA"), 20),
            blank(10),
            prosoftText(str(r, "ENDERECO"), 60),
            prosoftText(QStringLiteral("SN"), 10),
            prosoftText(str(r, "COMPLEMENTO"), 20),
            prosoftText(text::FormataCEP(str(r, "CEP")), 9),
            prosoftText(str(r, "BAIRRO"), 30),
            prosoftText(str(r, "CIDADE"), 30),
            prosoftText(str(r, "UF"), 2),
            yyyymmdd(data),
            prosoftText(phone.mid(0, 4), 5),
            prosoftText(phone.mid(4, 10), 10),
            prosoftText(fax.mid(0, 4), 5),
            prosoftText(fax.mid(4, 10), 10),
            prosoftText(str(r, "EMAIL"), 50),
            prosoftText(str(r, "HOMEPAGE"), 60),
            prosoftText(text::somenteNumero(str(r, "IE")), 20),
            blank(20),
            blank(10),
            blank(18),
            blank(5),
            blank(2),
            blank(8),
            QStringLiteral(" "),
            QStringLiteral("1058"),
            prosoftText(str(r, "IBGE"), 5),
            blank(86),
            prosoftText(str(r, "COD_MUNICIPIO_IBGE"), 10),
        };
        const QString codigo = str(r, "CODIGO");
        const QString head = QStringLiteral(" => ") + codigo + QLatin1Char('-') + nome;
        auto check = [&](bool failed, const char *suffix, const char *message) {
            if (failed)
                addInconsistency(head + QString::fromUtf8(suffix), codigo, nome,
                                 QString::fromUtf8(message), QStringLiteral("FORNECEDOR"));
        };
        check(blankField(f[4]), " - CPF/CNPJ Inválido", "CPF/CNPJ Inválido");
        check(blankField(f[6]), " - APELIDO Inválido", "APELIDO Inválido");
        // No column is read for this, so the entry is made for every supplier, as is the one for
        // the municipal registration.
        check(true, " - TIPO DE LOGRADOURO Inválido", "TIPO LOGRADOURO Inválido");
        check(blankField(f[8]), " - LOGRADOURO Inválido", "LOGRADOURO Inválido");
        check(blankField(f[11]), " - CEP Inválido", "CEP Inválido");
        check(blankField(f[12]), " - BAIRRO Inválido", "BAIRRO Inválido");
        check(blankField(f[13]), " - MUNICIPIO Inválido", "MUNICIPIO Inválido");
        check(blankField(f[14]), " - UF Inválida", "UF Inválida");
        // An empty text is tested on its own beside missingDate, so a supplier without a date is
        // listed whichever way missingDate treats an empty text.
        check(data.isEmpty() || missingDate(data), " - INICIO DAS ATIVIDADES Inválida",
              "INICIO DAS ATIVIDADES Inválida");
        check(blankField(f[20]), " - EMAIL Inválido", "EMAIL Inválido");
        check(blankField(f[21]), " - HOMEPAGE Inválido", "HOMEPAGE Inválido");
        check(blankField(f[22]), " - INSC. ESTADUAL Inválida", "INSC. ESTADUAL Inválida");
        check(true, " - INSC. MUNICIPAL Inválido", "INSC. MUNICIPAL Inválido");
        check(blankField(f[31]), " - CÓDIGO DO IBGE Inválido", "CÓDIGO DO IBGE Inválido");
        lines << exactLine(supplierLayout(), f);
        progress(++n, int(suppliers.size()));
    }
    // Written once for both registers, so an error among the suppliers also keeps the customers
    // from being written.
    writeFile(path, lines);
}

const text::FixedWidthLayout &AccountingExport::entryLayout()
{
    // The lambda lets the list be put together in steps and still runs only once, at the first
    // call.
    static const text::FixedWidthLayout layout = [] {
        QList<int> w = {4, 14, 6,  6,  6,  3,  3,  1, 5, 3, 14, 14, 14, 14, 14, 14,
                        5, 14, 14, 14, 14, 14, 14, 1, 2, 3, 12, 12, 12, 12, 100};
        // Six pairs of widths 6 and 14, matched in entryNotes by a loop that adds two blank values
        // six times.
        w += repeated({6, 14}, 6);
        w += {18, 2, 1, 5, 14, 1, 5, 14, 5, 14, 5, 14, 14, 3, 4, 6, 4, 10};
        w += repeated({14, 18, 2}, 2);
        w += {14, 18, 12, 1};
        w += repeated({7, 2}, 3);
        w += {1,  4,  2, 14, 14, 6, 1,  6,  14, 14, 14, 5, 1,  3,  2, 10,
              10, 10, 5, 3,  8,  8, 14, 14, 8,  14, 44, 2, 40, 30, 1};
        // The groups add up to 108 fields and 1099 characters: 378, 120, 139, 68, 45, 27 and 322
        // in the order they are appended.
        return accountingLayout(w, 1099);
    }();
    return layout;
}

void AccountingExport::entryNotes(const QString &folder)
{
    const QString path = folder + kNotaEntrada;
    progress(0, 0);
    log(QStringLiteral("Exportando Cadastro de Nota Fiscal de Entrada..."), kGreen);
    // The join drops a note whose supplier code is not in c000009. The supplier's columns get the
    // prefix f_ because n.* may hold the same names, such as codigo.
    const QList<QSqlRecord> rows = accountingRows(
        m_connection,
        QStringLiteral("select n.*, f.codigo as f_codigo, f.nome as f_nome, f.cnpj as f_cnpj, "
                       "f.ie as f_ie, f.uf as f_uf, f.cod_municipio_ibge as f_ibge "
                       "from c000087 n, c000009 f where n.codfornecedor = f.codigo "
                       "and n.codempresa = ? and n.data_lancamento >= ? "
                       "and n.data_lancamento < ? order by n.data_lancamento, n.codigo"),
        companyPeriod());
    QStringList lines;
    int n = 0;
    for (const QSqlRecord &r : rows) {
        const QString numero = str(r, "NUMERO").trimmed();
        const QString launch = dateText(r.value(QStringLiteral("DATA_LANCAMENTO")));
        const QString issue = dateText(r.value(QStringLiteral("DATA_EMISSAO")));
        // In order: the start of the log line, the number, the supplier as code and name, and the
        // register shown in the list.
        const Note note{QStringLiteral(" => Nota Fiscal : ") + numero + QLatin1Char('-'), numero,
                        str(r, "CODFORNECEDOR") + QLatin1Char('-') + str(r, "F_NOME"),
                        QStringLiteral("NOTA DE ENTRADA")};
        if (missingDate(launch))
            noteInconsistency(note, launch, QStringLiteral("DATA DE LANÇAMENTO Inválida"));
        if (missingDate(issue))
            noteInconsistency(note, issue, QStringLiteral("DATA DE EMISSÃO Inválida"));
        // The number's field has six positions, so a number such as "1234567" is listed.
        if (numero.size() > 6)
            noteInconsistency(note, launch, QStringLiteral("NUMERO DA NOTA Inválido"));
        QStringList f;
        f << blank(4) << prosoftText(text::somenteNumero(str(r, "F_CNPJ")), 14) << ddmmyy(launch)
          << ddmmyy(issue) << zeroFilled(numero, 6) << prosoftText(str(r, "ESPECIE"), 3)
          << prosoftText(str(r, "SERIE"), 3) << blank(1) << blank(5) << blank(3);
        // The order of these names is the order of the fields, so sorting or regrouping them would
        // put amounts under the wrong heading without changing any width.
        for (const char *c :
             {"TOTAL_PRODUTOS", "BASE_ICMS", "VALOR_ICMS", "ICMS_ISENTO", "ICMS_OUTRAS"})
            f << prosoftAmount(14, num(r, c));
        // BASE_ICMS goes out a second time here, as field 18 after field 12. The literal " 00"
        // fills a field of three, its leading blank included.
        f << zeroAmount(14) << zeroAmount(5) << prosoftAmount(14, num(r, "BASE_ICMS"))
          << prosoftAmount(14, num(r, "IPI")) << zeroAmount(14) << zeroAmount(14) << zeroAmount(14)
          << prosoftAmount(14, num(r, "TOTAL_NOTA")) << QStringLiteral("0")
          << numberField(r, "INTEGRACAO", 2) << QStringLiteral(" 00");
        for (int i = 0; i < 4; ++i)
            f << zeroAmount(12);
        f << blank(100);
        for (int i = 0; i < 6; ++i)
            f << blank(6) << blank(14);
        f << prosoftText(str(r, "F_IE"), 18) << prosoftText(str(r, "F_UF"), 2)
          << QStringLiteral("1") << blank(5) << zeroAmount(14) << blank(1) << blank(5)
          << zeroAmount(14) << blank(5) << zeroAmount(14) << blank(5) << zeroAmount(14)
          << zeroAmount(14) << blank(3) << blank(4) << blank(6) << prosoftText(str(r, "CFOP"), 4)
          << prosoftText(str(r, "F_IBGE"), 10);
        for (int i = 0; i < 2; ++i)
            f << blank(14) << blank(18) << blank(2);
        f << blank(14) << blank(18) << blank(12) << blank(1);
        for (int i = 0; i < 3; ++i)
            f << blank(7) << blank(2);
        // Literals carry their own padding: "000 " fills a width of 4 and "00000 " one of 6.
        // Without the trailing blank exactLine would throw.
        f << blank(1) << QStringLiteral("000 ") << blank(2) << zeroAmount(14) << zeroAmount(14)
          << QStringLiteral("00000 ") << blank(1) << blank(6) << prosoftAmount(14, num(r, "FRETE"))
          << prosoftAmount(14, num(r, "SEGURO")) << prosoftAmount(14, num(r, "OUTRAS")) << blank(5)
          << QStringLiteral("0") << blank(3) << blank(2);
        for (int i = 0; i < 3; ++i)
            f << QStringLiteral("000000000 ");
        f << blank(5) << blank(3) << blank(8) << blank(8) << zeroAmount(14) << zeroAmount(14)
          << zeroAmount(8) << zeroAmount(14) << blank(44) << blank(2) << blank(40) << blank(30)
          << blank(1);
        // Reads the amounts from the row again, because the finished fields are already text.
        negativeValues(note, launch, r,
                       {"TOTAL_PRODUTOS", "BASE_ICMS", "VALOR_ICMS", "ICMS_ISENTO", "ICMS_OUTRAS",
                        "IPI", "TOTAL_NOTA", "FRETE", "SEGURO", "OUTRAS"});
        lines << exactLine(entryLayout(), f);
        progress(++n, int(rows.size()));
    }
    writeFile(path, lines);
}

const text::FixedWidthLayout &AccountingExport::exitLayout()
{
    static const text::FixedWidthLayout layout = [] {
        QList<int> w = {3,  3,  6,  6,  1, 6,  5,  3,  14, 14, 14, 14, 14, 14,  14, 14, 14,
                        14, 14, 5,  2,  3, 14, 14, 14, 14, 14, 5,  2,  10, 110, 1,  14, 18,
                        2,  34, 14, 18, 2, 34, 1,  6,  3,  2,  3,  6,  2,  14,  1,  14};
        w += repeated({6, 14}, 6);
        w += {1, 6, 11, 1, 3, 2, 6, 4, 3, 3};
        w += repeated({14, 18, 2}, 3);
        w += {1};
        w += repeated({7, 2}, 3);
        // The groups add up to 1500 characters. The runs of blanks in exitNotes repeat widths from
        // these lists as literal numbers, so a width changed here must be changed there as well.
        w += {1,  1,  4,  4,  2, 10, 14, 14, 6,  1, 5,  14, 14, 14, 5,  1,  3, 2,  10, 10, 10,
              10, 5,  3,  18, 8, 8,  3,  2,  2,  5, 2,  5,  11, 11, 20, 20, 5, 14, 14, 40, 11,
              2,  14, 14, 2,  8, 8,  6,  30, 19, 2, 14, 8,  14, 44, 2,  5,  2, 40, 30, 1};
        return accountingLayout(w, 1500);
    }();
    return layout;
}

void AccountingExport::exitNotes(const QString &folder)
{
    const QString path = folder + kNotaSaida;
    progress(0, 0);
    log(QStringLiteral("Exportando Cadastro de Nota Fiscal de Saida..."), kGreen);
    // The period is tested on n.data while the line shows DATA_SAIDA, so a note can carry an exit
    // date outside the period. Notes whose customer code is not in c000007 are dropped by the
    // join.
    const QList<QSqlRecord> rows = accountingRows(
        m_connection,
        QStringLiteral("select n.*, c.codigo as c_codigo, c.nome as c_nome, c.cpf as c_cpf, "
                       "c.rg as c_rg, c.uf as c_uf, c.cod_municipio_ibge as c_ibge "
                       "from c000061 n, c000007 c where n.codcliente = c.codigo "
                       "and n.codfilial = ? and n.data >= ? and n.data < ? "
                       "order by n.numero, n.codigo"),
        companyPeriod());
    QStringList lines;
    int n = 0;
    for (const QSqlRecord &r : rows) {
        const QString numero = str(r, "NUMERO");
        const QString exit = dateText(r.value(QStringLiteral("DATA_SAIDA")));
        const Note note{QStringLiteral(" => Nota Fiscal : ") + numero + QLatin1Char('-'), numero,
                        str(r, "CODCLIENTE") + QLatin1Char('-') + str(r, "C_NOME"),
                        QStringLiteral("NOTA DE SAIDA")};
        if (missingDate(exit))
            noteInconsistency(note, exit, QStringLiteral("DATA DE SAIDA Inválida"));
        QStringList f;
        // The number fills two fields in a row, both six wide.
        f << QStringLiteral("NF ") << prosoftText(str(r, "SERIE_NF"), 3) << prosoftText(numero, 6)
          << prosoftText(numero, 6) << blank(1) << ddmmyy(exit) << blank(5) << blank(3);
        // BASE_CALCULO is named twice because two of these eight fields carry it; the repetition
        // keeps the following amount in its place.
        for (const char *c :
             {"TOTAL_NOTA", "VALOR_PRODUTOS", "BASE_CALCULO", "VALOR_ICMS", "VALOR_ISENTO_ICMS",
              "OUTRAS_DESPESAS", "BASE_CALCULO", "VALOR_TOTAL_IPI"})
            f << prosoftAmount(14, num(r, c));
        f << zeroAmount(14) << zeroAmount(14) << zeroAmount(14)
          << prosoftAmount(5, num(r, "ALIQUOTA_ICMS")) << blank(2) << blank(3);
        for (int i = 0; i < 4; ++i)
            f << zeroAmount(14);
        f << prosoftText(text::somenteNumero(str(r, "C_CPF")), 14) << blank(5)
          << prosoftText(str(r, "C_UF"), 2) << prosoftText(str(r, "C_IBGE"), 10);
        // Blank fields that need no value, given by width. They cover the layout from the field of
        // 110 up to the one just before the OPERACAO flag.
        for (int w : {110, 1, 14, 18, 2, 34, 14, 18, 2, 34, 1, 6, 3, 2, 3, 6, 2, 14})
            f << blank(w);
        // "V" gives "0", and any other operation, an empty one included, gives "1".
        f << (str(r, "OPERACAO") == QLatin1String("V") ? QStringLiteral("0") : QStringLiteral("1"))
          << prosoftAmount(14, num(r, "OS_TOTAL_GERAL"));
        for (int i = 0; i < 6; ++i)
            f << blank(6) << blank(14);
        for (int w : {1, 6, 11, 1, 3, 2, 6})
            f << blank(w);
        f << zeroFilled(str(r, "CFOP"), 4) << QStringLiteral("00 ") << QStringLiteral("00 ");
        for (int i = 0; i < 3; ++i)
            f << blank(14) << blank(18) << blank(2);
        f << blank(1);
        for (int i = 0; i < 3; ++i)
            f << blank(7) << blank(2);
        // Within this run SITUACAO_A becomes "1" for "C" and "0" for anything else, so a note
        // marked "C" is exported with its flag and not left out.
        f << blank(1) << blank(1) << blank(4) << numberField(r, "INTEGRACAO", 4) << blank(2)
          << QStringLiteral("0000000000") << zeroAmount(14) << zeroAmount(14)
          << QStringLiteral("00000 ")
          << (str(r, "SITUACAO_A") == QLatin1String("C") ? QStringLiteral("1")
                                                         : QStringLiteral("0"))
          << blank(5) << prosoftAmount(14, num(r, "FRETE")) << prosoftAmount(14, num(r, "SEGURO"))
          << prosoftAmount(14, num(r, "OUTRAS_DESPESAS")) << blank(5) << QStringLiteral("0")
          << blank(3) << blank(2);
        for (int i = 0; i < 4; ++i)
            f << QStringLiteral("000000000 ");
        f << QStringLiteral("0000 ");
        for (int w : {3, 18, 8, 8, 3, 2, 2, 5, 2, 5, 11, 11, 20, 20})
            f << blank(w);
        f << zeroAmount(5) << zeroAmount(14) << zeroAmount(14);
        for (int w : {40, 11, 2, 14})
            f << blank(w);
        f << zeroAmount(14);
        for (int w : {2, 8, 8, 6, 30, 19, 2})
            f << blank(w);
        f << zeroAmount(14) << zeroAmount(8) << zeroAmount(14);
        for (int w : {44, 2, 5, 2, 40, 30, 1})
            f << blank(w);
        // Each column stands here once, although BASE_CALCULO and OUTRAS_DESPESAS fill two fields
        // each, so a negative one makes a single entry.
        negativeValues(note, exit, r,
                       {"TOTAL_NOTA", "VALOR_PRODUTOS", "BASE_CALCULO", "VALOR_ICMS",
                        "VALOR_ISENTO_ICMS", "OUTRAS_DESPESAS", "VALOR_TOTAL_IPI",
                        "OS_TOTAL_GERAL", "FRETE", "SEGURO"});
        lines << exactLine(exitLayout(), f);
        progress(++n, int(rows.size()));
    }
    writeFile(path, lines);
}

const text::FixedWidthLayout &AccountingExport::instalmentLayout()
{
    // The 30 widths add up to 303.
    static const text::FixedWidthLayout layout = accountingLayout(
        {1,  1,  14, 2, 20, 6, 6, 10, 3,  8,  20, 8,  14, 14, 14,
         14, 14, 14, 8, 14, 8, 8, 14, 11, 14, 11, 14, 11, 6,  1},
        303);
    return layout;
}

void AccountingExport::instalments(const QString &folder)
{
    const QString path = folder + kFaturas;
    progress(0, 0);
    log(QStringLiteral("Exportando Cadastro de Faturas..."), kGreen);
    const QVariantList period = {QDateTime(m_first, QTime(0, 0)),
                                 QDateTime(m_last.addDays(1), QTime(0, 0))};
    // The purchases of the company launched in the period, by number, supplier and launch, so
    // each instalment finds its purchase without a join the engine would run row by row.
    QMultiHash<QString, QString> series;
    // The separator keeps the parts apart: number 12 with supplier 3 and number 1 with supplier 23
    // would otherwise both read "123". The date is compared to the millisecond, so an instalment
    // finds its purchase only if both hold the same moment.
    auto purchaseKey = [](const QVariant &numero, const QVariant &supplier, const QVariant &day) {
        return numero.toString() + QLatin1Char('\x1f') + supplier.toString() + QLatin1Char('\x1f')
               + day.toDateTime().toString(Qt::ISODateWithMs);
    };
    {
        // The company is applied here and not in the instalment query, so the match against these
        // purchases is what limits the instalments to it. The block ends the query before the next
        // one runs.
        QSqlQuery q = db::exec(m_connection,
                               QStringLiteral("select numero, codfornecedor, data_lancamento, "
                                              "serie from c000087 where codempresa = ? "
                                              "and data_lancamento >= ? and data_lancamento < ?"),
                               {m_company, period[0], period[1]});
        while (q.next())
            series.insert(purchaseKey(q.value(0), q.value(1), q.value(2)), q.value(3).toString());
    }
    const QList<QSqlRecord> found = accountingRows(
        m_connection,
        QStringLiteral("select d.*, f.nome as f_nome, f.cnpj as f_cnpj, f.ie as f_ie, "
                       "f.uf as f_uf from c000046 d, c000009 f where d.codfornecedor = f.codigo "
                       "and d.data_emissao >= ? and d.data_emissao < ? "
                       "order by d.data_emissao, d.codigo"),
        period);
    QList<QSqlRecord> rows;
    for (const QSqlRecord &r : found) {
        // Works like an inner join: an instalment without a matching purchase is left out, and one
        // that matches two purchases gives two lines, each with its own series.
        const QList<QString> serie = series.values(purchaseKey(
            r.value(QStringLiteral("NOTAFISCAL")), r.value(QStringLiteral("CODFORNECEDOR")),
            r.value(QStringLiteral("DATA_EMISSAO"))));
        for (const QString &s : serie) {
            // A copy of the row gets the series as an extra column, so the loop below reads it
            // like any column of the table. The field has to be appended before its value can be
            // set.
            QSqlRecord withSerie = r;
            withSerie.append(QSqlField(QStringLiteral("N_SERIE"), QMetaType(QMetaType::QString)));
            withSerie.setValue(QStringLiteral("N_SERIE"), s);
            rows.append(withSerie);
        }
    }
    QStringList lines;
    int n = 0;
    for (const QSqlRecord &r : rows) {
        const QString nota = str(r, "NOTAFISCAL");
        const QString nome = str(r, "F_NOME");
        const QString head = QStringLiteral(" => ") + nota + QLatin1Char('-') + nome;
        auto check = [&](bool failed, const QString &suffix, const QString &message) {
            if (failed)
                addInconsistency(head + suffix, nota, nome, message, QStringLiteral("FATURAS"));
        };
        const QString issue = dateText(r.value(QStringLiteral("DATA_EMISSAO")));
        const QString documento = str(r, "DOCUMENTO");
        const QString due = dateText(r.value(QStringLiteral("DATA_VENCIMENTO")));
        const double valor = num(r, "VALOR");
        check(missingDate(issue), QStringLiteral(" - DATA DE ESCRITURAÇÃO Inválida"),
              QStringLiteral("DATA DE ESCRITURAÇÃO Inválida"));
        check(documento.trimmed().isEmpty(), QStringLiteral(" - NÚMERO DA DUPLICATA Inválido"),
              QStringLiteral("NÚMERO DA DUPLICATA Inválido"));
        check(missingDate(due), QStringLiteral(" - DATA DE VENCIMENTO Inválida"),
              QStringLiteral("DATA DE VENCIMENTO Inválida"));
        // Rounded to cents first, so a value of 0.004 counts as zero and is listed.
        check(text::Arredondar(2, valor) <= 0, QStringLiteral(" - VALOR BRUTO DA FATURA Inválido"),
              QStringLiteral("VALOR BRUTO DA FATURA Inválido"));
        check(num(r, "VALORPAGO") < 0, QStringLiteral(" - VALOR NEGATIVO"),
              QStringLiteral("VALOR NEGATIVO"));
        QStringList f;
        // The CNPJ and the note number are zero-filled in this file, while the note files write
        // the CNPJ with prosoftText. A `valor` that is not above 0 goes into the first amount
        // field as a fixed zero.
        f << QStringLiteral("0") << QStringLiteral("1")
          << zeroFilled(text::somenteNumero(str(r, "F_CNPJ")), 14)
          << prosoftText(str(r, "F_UF"), 2) << prosoftText(str(r, "F_IE"), 20)
          << prosoftText(str(r, "N_SERIE"), 6) << blank(6) << zeroFilled(nota.trimmed(), 10)
          << QStringLiteral("00 ") << ddmmyyyy(issue) << prosoftText(documento, 20)
          << ddmmyyyy(due) << (valor > 0 ? prosoftAmount(14, valor) : zeroAmount(14));
        for (int i = 0; i < 4; ++i)
            f << zeroAmount(14);
        // The same value again, five fields after the first; the four between them are fixed
        // zeros.
        f << prosoftAmount(14, valor) << blank(8) << zeroAmount(14) << blank(8) << blank(8)
          << prosoftAmount(14, num(r, "VALORPAGO")) << zeroAmount(11) << zeroAmount(14)
          << zeroAmount(11) << zeroAmount(14) << zeroAmount(11) << zeroAmount(6)
          << QStringLiteral("S");
        lines << exactLine(instalmentLayout(), f);
        progress(++n, int(rows.size()));
    }
    writeFile(path, lines);
}

const text::FixedWidthLayout &AccountingExport::zReductionLayout()
{
    static const text::FixedWidthLayout layout = [] {
        QList<int> w = {8,  1,  3,  20, 20, 6,  6,  54, 6,  24, 6,  6,  12, 17,
                        17, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14};
        // Round brackets matter: QList<int>(8, 7) is eight fields of width 7, while braces would
        // make two fields of widths 8 and 7.
        w += QList<int>(8, 7);
        w += {14};
        w += QList<int>(8, 14);
        w += {28};
        w += QList<int>(8, 14);
        w += {28};
        w += QList<int>(10, 3);
        w += QList<int>(7, 7);
        w += QList<int>(3, 3);
        // Each of the five groups is ten fields of 14, filled in zReductions by seven zero amounts
        // and three blanks: 140 characters a group, 700 in all.
        for (int i = 0; i < 5; ++i)
            w += QList<int>(10, 14);
        // Seven blank fields of 800 make up 5600 of the 7145 characters.
        w += QList<int>(7, 800);
        w += {1, 12, 3, 3};
        return accountingLayout(w, 7145);
    }();
    return layout;
}

void AccountingExport::zReductions(const QString &folder)
{
    const QString path = folder + kReducaoZ;
    progress(0, 0);
    log(QStringLiteral("Exportando Redução Z..."), kGreen);
    const QList<QSqlRecord> rows = accountingRows(
        m_connection,
        QStringLiteral("select * from sintegra_reg60 where codigo_empresa = ? "
                       "and data_emissao >= ? and data_emissao < ? "
                       "order by data_emissao, nro_serie_eqp"),
        {m_company.toInt(), QDateTime(m_first, QTime(0, 0)),
         QDateTime(m_last.addDays(1), QTime(0, 0))});
    QStringList lines;
    int n = 0;
    for (const QSqlRecord &r : rows) {
        QStringList f;
        // The equipment order is zero-filled, while the counters are left-aligned with blanks
        // behind them.
        f << yyyymmdd(dateText(r.value(QStringLiteral("DATA_EMISSAO")))) << QStringLiteral("0")
          << numberField(r, "NRO_ORDEM_EQP", 3) << blank(20)
          << prosoftText(str(r, "NRO_SERIE_EQP"), 20) << counterField(r, "NRO_CONTADOR_INICIO", 6)
          << counterField(r, "NRO_CONTADOR_FIM", 6) << blank(54)
          << counterField(r, "NRO_CONTADOR_Z", 6) << blank(24) << blank(6)
          << counterField(r, "CONTADOR_REINICIO", 6) << blank(12)
          << prosoftAmount(17, num(r, "TOTAL_INICIO_DIA"))
          << prosoftAmount(17, num(r, "TOTAL_FINAL_DIA"));
        for (const char *c : {"TOTAL_DIA", "CANCELAMENTO", "DESCONTO"})
            f << prosoftAmount(14, num(r, c));
        f << zeroAmount(14) << zeroAmount(14) << zeroAmount(14);
        for (const char *c : {"SUBSTITUICAO_TRIBUTARIA", "ISENTO", "NAO_INCIDENCIA"})
            f << prosoftAmount(14, num(r, c));
        f << zeroAmount(14) << zeroAmount(14) << zeroAmount(14) << blank(14);
        // The two-digit number gives "ALIQUOTA01" to "ALIQUOTA05". The pointer from constData()
        // points into a temporary that lives until the end of the statement, so it must not be
        // kept in a variable.
        for (int i = 1; i <= 5; ++i)
            f << prosoftAmount(7, num(r, QStringLiteral("ALIQUOTA%1")
                                             .arg(i, 2, 10, QLatin1Char('0'))
                                             .toLatin1()
                                             .constData()));
        // Three zeros complete the group of eight fields, of which the table fills five. The
        // partial totals and the bases below follow the same pattern, each closed by its blank
        // field.
        f << zeroAmount(7) << zeroAmount(7) << zeroAmount(7) << blank(14);
        for (int i = 1; i <= 5; ++i)
            f << prosoftAmount(
                14, r.value(QStringLiteral("VALOR_TPARCIAL%1").arg(i, 2, 10, QLatin1Char('0')))
                        .toDouble());
        f << zeroAmount(14) << zeroAmount(14) << zeroAmount(14) << blank(28);
        for (int i = 1; i <= 5; ++i)
            f << prosoftAmount(
                14, r.value(QStringLiteral("BASE%1").arg(i, 2, 10, QLatin1Char('0'))).toDouble());
        f << zeroAmount(14) << zeroAmount(14) << zeroAmount(14) << blank(28);
        for (int i = 0; i < 10; ++i)
            f << blank(3);
        for (int i = 0; i < 7; ++i)
            f << zeroAmount(7);
        for (int i = 0; i < 3; ++i)
            f << blank(3);
        // The inner counts, seven and three, must add up to the ten fields of each group in the
        // layout.
        for (int g = 0; g < 5; ++g) {
            for (int i = 0; i < 7; ++i)
                f << zeroAmount(14);
            for (int i = 0; i < 3; ++i)
                f << blank(14);
        }
        for (int i = 0; i < 7; ++i)
            f << blank(800);
        f << blank(1) << blank(12) << blank(3) << blank(3);
        // The file has no room for a sign: a negative amount is listed rather than lost.
        const QString day = dateText(r.value(QStringLiteral("DATA_EMISSAO")));
        // Built once for all rows: eight fixed names and three for each of the five rates, 23
        // columns in all. An amount column newly written to the line has to be named here too, or
        // its negative values go unlisted.
        static const QStringList amounts = [] {
            QStringList c = {"TOTAL_INICIO_DIA", "TOTAL_FINAL_DIA", "TOTAL_DIA",
                             "CANCELAMENTO",     "DESCONTO",        "SUBSTITUICAO_TRIBUTARIA",
                             "ISENTO",           "NAO_INCIDENCIA"};
            for (int i = 1; i <= 5; ++i) {
                for (const char *p : {"ALIQUOTA", "VALOR_TPARCIAL", "BASE"})
                    c << QStringLiteral("%1%2")
                             .arg(QLatin1String(p))
                             .arg(i, 2, 10, QLatin1Char('0'));
            }
            return c;
        }();
        for (const QString &column : amounts) {
            if (r.value(column).toDouble() < 0) {
                // The Z counter and the serial number take the places of code and name in the
                // entry, since the row has no participant.
                addInconsistency(QStringLiteral(" => ") + str(r, "NRO_SERIE_EQP")
                                     + QLatin1Char('-') + day
                                     + QStringLiteral(" - VALOR NEGATIVO"),
                                 str(r, "NRO_CONTADOR_Z"), str(r, "NRO_SERIE_EQP"),
                                 QStringLiteral("VALOR NEGATIVO"), QStringLiteral("REDUCAO Z"));
                // One entry per row is enough here, unlike negativeValues, which adds one for each
                // column.
                break;
            }
        }
        lines << exactLine(zReductionLayout(), f);
        progress(++n, int(rows.size()));
    }
    writeFile(path, lines);
}

} // namespace kd::exchange::accounting
