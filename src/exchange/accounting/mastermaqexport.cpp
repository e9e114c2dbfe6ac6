/*
 * Writes one text file of fixed-width lines for a company and a period: the company, then all
 * suppliers, all customers and the entry documents found in the work table. The write method
 * drives the run: it reads each set of rows into memory, turns every row into a line and hands
 * that line to the optional callback and to the file. Document lines need a supplier lookup, whose
 * prepared statement is kept between rows, and they leave their number in m_note for the warnings
 * of the amount method. The work table must be filled before write is called, and the file is
 * committed as the last step.
 */
#include "exchange/accounting/mastermaqexport.h"

#include "exchange/accounting/accountingformat.h"
#include "exchange/accounting/accountingrows.h"
#include "frame/codehelpers.h"
#include "platform/db/query.h"
#include "platform/text/fixedwidth.h"
#include "platform/text/linefile.h"
#include "platform/text/text.h"

#include <QSqlRecord>

#include <cmath>

namespace kd::exchange::accounting {

namespace {

const QColor kMastermaqRed = Qt::red;

// The text is converted before it is padded, so the width is counted on the characters that are
// really written and a conversion that changes the length can't shift the columns behind it.
QString mmLeft(const QString &text, int width)
{
    return PreencheDireita(text::plainAscii(text), width, QLatin1Char(' '));
}

QString mmRight(const QString &text, int width)
{
    return PreencheEsquerda(text::plainAscii(text), width, QLatin1Char('0'));
}

// A NULL column gives an empty text, which the padding turns into blanks or zeros. A column name
// that the record doesn't have also gives an empty text and no error, so a misspelt name shows up
// only as an empty field.
QString field(const QSqlRecord &r, const char *column)
{
    return r.value(QLatin1String(column)).toString();
}

// Every "/", "-" and "." taken out.
QString sonumeros(QString text)
{
    text.remove(QLatin1Char('/'));
    text.remove(QLatin1Char('-'));
    text.remove(QLatin1Char('.'));
    return text;
}

// The first eight characters of "dd/mm/yyyy": "dd/mm/yy".
QString shortDate(const QVariant &value)
{
    return PreencheDireita(dateText(value).left(8), 8, QLatin1Char(' '));
}

// The fields shared by the supplier and customer lines, in order.
QString partyLine(const QSqlRecord &r, bool supplier)
{
    QString line;
    // A customer's CPF has eleven digits, so it gets three zeros in front to fill the same 14
    // columns as a CNPJ.
    line += mmRight(text::somenteNumero(field(r, supplier ? "CNPJ" : "CPF")), 14);
    line += mmLeft(text::somenteNumero(field(r, supplier ? "IE" : "RG")), 14);
    line += mmLeft(field(r, "NOME"), 40);
    line += mmLeft(field(r, "CIDADE"), 30);
    line += mmLeft(field(r, "UF"), 2);
    // Customer lines carry ten zeros in place of a fax number, which keeps the columns behind it
    // where they are on supplier lines.
    line += supplier ? mmRight(field(r, "FAX"), 10) : QStringLiteral("0000000000");
    line += mmLeft(field(r, "ENDERECO"), 40);
    line += QLatin1Char(' ');
    line += mmLeft(field(r, "COMPLEMENTO"), 40);
    line += mmLeft(field(r, "BAIRRO"), 30);
    line += mmRight(field(r, "CEP"), 8);
    // Only supplier lines have the contact, and its 28 characters are the whole difference in
    // length between the two kinds: 267 - 28 = 239.
    if (supplier)
        line += mmLeft(field(r, "CONTATO1"), 28);
    line += mmRight(field(r, "TELEFONE1"), 10);
    return line;
}

} // namespace

MastermaqExport::MastermaqExport(db::Connection &connection,
                                 fiscalfiles::sintegra::SintegraCompany company, QDate first,
                                 QDate last, QString terminal, Services services)
    : m_connection(connection)
    , m_company(std::move(company))
    , m_first(first)
    , m_last(last)
    , m_terminal(std::move(terminal))
    , m_services(std::move(services))
{
}

// The callback is optional, so messages are dropped when none was given.
void MastermaqExport::log(const QString &text, const QColor &colour)
{
    if (m_services.log)
        m_services.log(text, colour);
}

// Uses just the company and the period, so it needs no database and can be called before write.
// Every field has a fixed width, with one blank between address and complement.
QString MastermaqExport::companyLine() const
{
    const auto &c = m_company;
    return mmRight(text::somenteNumero(c.CNPJ), 14) + mmLeft(text::somenteNumero(c.IE), 14)
           + mmLeft(c.FILIAL, 40) + mmLeft(c.CIDADE, 30) + mmLeft(c.UF, 2) + mmRight(c.FAX, 10)
           + FormataDataExporta(m_first) + FormataDataExporta(m_last) + mmLeft(c.ENDERECO, 40)
           + QLatin1Char(' ') + mmLeft(c.COMPLEMENTO, 40) + mmLeft(c.BAIRRO, 30)
           + mmRight(c.CEP, 8) + mmLeft(c.RESPONSAVEL, 28) + mmRight(c.TELEFONE, 10);
}

// Takes one amount column of a document; a NULL counts as 0 and gives zeros. The sign is dropped
// before formatting because mastermaqAmount keeps digits alone: -5 would be padded to
// 000000000-5.00 and lose two characters instead of one, leaving the line a column short. The
// warning names the document through m_note, so noteLine must have set it first.
QString MastermaqExport::amount(const QSqlRecord &note, const char *column, int padded)
{
    const double value = note.value(QLatin1String(column)).toDouble();
    if (value < 0)
        log(QStringLiteral(" => Nota Fiscal : ") + m_note + QStringLiteral(" - ")
                + QLatin1String(column) + QStringLiteral(" NEGATIVO"),
            kMastermaqRed);
    return mastermaqAmount(std::fabs(value), padded);
}

// Builds the line of one document from its row and from the supplier found under CODIGO_CLIENTE.
// m_note is set before the first amount is formatted, since a warning about a negative value has
// to name this document and not the one before it.
QString MastermaqExport::noteLine(const QSqlRecord &r)
{
    QString numero = field(r, "NOTAFISCAL");
    numero = numero.mid(std::max<qsizetype>(0, numero.size() - 7)).trimmed();
    m_note = numero;
    // Prepared at the first document and run again for each later one with a new code, so a period
    // without documents never prepares it.
    if (!m_supplier) {
        m_supplier = std::make_unique<QSqlQuery>(db::prepare(
            m_connection, QStringLiteral("SELECT CNPJ, IE, UF FROM C000009 WHERE CODIGO = ?")));
    }
    QSqlQuery &supplier = *m_supplier;
    db::bindAndExec(supplier, {frame::zerarcodigo(field(r, "CODIGO_CLIENTE"), 6)});
    QString cnpj, ie, uf;
    // With no supplier under that code the three texts stay empty, and the line gets 14 zeros for
    // the CNPJ and blanks for IE and UF, so its length doesn't change.
    if (supplier.next()) {
        cnpj = text::somenteNumero(supplier.value(0).toString());
        ie = sonumeros(supplier.value(1).toString());
        uf = supplier.value(2).toString();
    }
    const QString tipoFrete = field(r, "TIPO_FRETE");
    const QString cancelada = field(r, "NOTA_CANCELADA");
    QString line;
    line += QString(4, QLatin1Char(' '));
    line += mmRight(cnpj, 14);
    line += shortDate(r.value(QStringLiteral("DATA_ESCRITURACAO")));
    line += shortDate(r.value(QStringLiteral("DATA")));
    line += mmLeft(numero.left(6), 6);
    line += QLatin1Char(' ');
    line += mmLeft(field(r, "SERIE"), 2);
    line += mmLeft(field(r, "SUBSERIE"), 2);
    line += QStringLiteral("0") + QStringLiteral("00000") + QStringLiteral("000");
    // The order of these names is the order of the columns in the line. Each amount takes 13
    // characters and the rate below takes three, so the 17 amounts and the rate fill 17 * 13 + 3 =
    // 224 of the 810 characters.
    for (const char *c : {"VALOR_MERCADORIAS", "BASE_ICMS", "VALOR_ICMS_CREDITADO",
                          "VALOR_ICMS_ISENTAS", "VALOR_ICMS_OUTRAS", "VALOR_IPI_NAO_CREDITADO"})
        line += amount(r, c);
    line += amount(r, "ALIQUOTA_ICMS", 4);
    for (const char *c : {"BASE_IPI", "VALOR_IPI_CREDITADO", "VALOR_IPI_CREDITADO50",
                          "VALOR_IPI_ISENTAS", "VALOR_IPI_OUTRAS", "VALOR_CONTABIL"})
        line += amount(r, c);
    line += QString(315, QLatin1Char(' '));
    line += mmLeft(ie, 14);
    line += mmLeft(uf, 2);
    // An empty value must still fill its single column: a blank here, and "0" for the cancelled
    // mark further down.
    line += tipoFrete.isEmpty() ? QStringLiteral(" ") : tipoFrete.left(1);
    line += QString(5 + 14 + 2 + 131, QLatin1Char(' '));
    line += mmLeft(field(r, "CFOP"), 4);
    line += QString(10, QLatin1Char(' '));
    line += QStringLiteral("135");
    line += QString(2, QLatin1Char(' '));
    line += amount(r, "BASE_SUBSTITUICAO");
    line += amount(r, "VALOR_SUBSTITUICAO");
    line += QString(6, QLatin1Char(' '));
    line += cancelada.isEmpty() ? QStringLiteral("0") : cancelada.left(1);
    line += QString(6, QLatin1Char(' '));
    for (const char *c : {"VALOR_FRETE", "VALOR_SEGURO", "VALOR_DESPESAS"})
        line += amount(r, c);
    line += QStringLiteral(" 0");
    line += mmLeft(field(r, "SERIE"), 2);
    line += mmLeft(field(r, "SUBSERIE"), 2);
    line += QString(10, QLatin1Char(' '));
    return line;
}

// Runs the whole export in the order of the file. Any exception from the database or the file
// leaves this method before the commit at its end.
void MastermaqExport::write(const QString &path)
{
    text::LineFileWriter file(path, text::LineFileWriter::Mode::Whole);
    auto put = [&](const QString &line) {
        if (m_services.line)
            m_services.line(line);
        file.writeLine(line);
    };
    auto progress = [this](int value, int maximum) {
        if (m_services.progress)
            m_services.progress(value, maximum);
    };

    log(QStringLiteral("EMPRESAS...................: 1"), kMastermaqRed);
    put(companyLine());

    QSqlQuery suppliers = db::exec(m_connection,
                                   QStringLiteral("SELECT * FROM C000009 ORDER BY CNPJ, CODIGO"));
    // The rows are read to the end before the first line is written, because the count is needed
    // for the message and as the maximum of the progress.
    QList<QSqlRecord> rows = readRecords(suppliers);
    log(QStringLiteral("FORNECEDORES...............: %1").arg(rows.size()), kMastermaqRed);
    for (int i = 0; i < rows.size(); ++i) {
        progress(i + 1, int(rows.size()));
        put(partyLine(rows[i], true));
    }

    QSqlQuery customers = db::exec(m_connection,
                                   QStringLiteral("SELECT * FROM C000007 ORDER BY CPF, CODIGO"));
    rows = readRecords(customers);
    log(QStringLiteral("CLIENTES...................: %1").arg(rows.size()), kMastermaqRed);
    for (int i = 0; i < rows.size(); ++i) {
        progress(i + 1, int(rows.size()));
        put(partyLine(rows[i], false));
    }

    // The upper limit is the start of the day after the last one, so a document with a time of day
    // still counts: for a period ending 31/01, DATA must be before 01/02 00:00. The grouping names
    // every selected column, so it merges only rows equal in all of them, CODIGO included. A
    // column added to the selection must be added to the grouping too.
    QSqlQuery notes = db::exec(
        m_connection,
        QStringLiteral(
            "SELECT NOTAFISCAL, DATA, DATA_ESCRITURACAO, MODELO_NF, SERIE, SUBSERIE, ESPECIE, "
            "CPF_CLIENTE, CNPJ_CLIENTE, IE_CLIENTE, UF_IE_CLIENTE, CFOP, NOTA_CANCELADA, "
            "CODIGO_CLIENTE, VALOR_ICMS_ISENTAS, BASE_SUBSTITUICAO, VALOR_SUBSTITUICAO, "
            "ALIQUOTA_ICMS, VALOR_CONTABIL, VALOR_MERCADORIAS, VALOR_ICMS_OUTRAS, "
            "VALOR_IPI_NAO_CREDITADO, BASE_ICMS, BASE_IPI, VALOR_IPI_CREDITADO, "
            "VALOR_IPI_CREDITADO50, VALOR_IPI_ISENTAS, VALOR_IPI_OUTRAS, TIPO_FRETE, "
            "VALOR_FRETE, VALOR_SEGURO, VALOR_DESPESAS, VALOR_ICMS_CREDITADO, CODIGO "
            "FROM SINTEGRA_ENTRADA WHERE TIPO = 'E' AND TERMINAL = ? AND DATA >= ? AND DATA < ? "
            "AND MODELO_NF IN ('01', '1A', '03', '06', '22') "
            "GROUP BY NOTAFISCAL, DATA, DATA_ESCRITURACAO, MODELO_NF, SERIE, SUBSERIE, ESPECIE, "
            "CPF_CLIENTE, CNPJ_CLIENTE, IE_CLIENTE, UF_IE_CLIENTE, CFOP, NOTA_CANCELADA, "
            "CODIGO_CLIENTE, VALOR_ICMS_ISENTAS, BASE_SUBSTITUICAO, VALOR_SUBSTITUICAO, "
            "ALIQUOTA_ICMS, VALOR_CONTABIL, VALOR_MERCADORIAS, VALOR_ICMS_OUTRAS, "
            "VALOR_IPI_NAO_CREDITADO, BASE_ICMS, BASE_IPI, VALOR_IPI_CREDITADO, "
            "VALOR_IPI_CREDITADO50, VALOR_IPI_ISENTAS, VALOR_IPI_OUTRAS, TIPO_FRETE, "
            "VALOR_FRETE, VALOR_SEGURO, VALOR_DESPESAS, VALOR_ICMS_CREDITADO, CODIGO "
            "ORDER BY DATA, NOTAFISCAL, CODIGO"),
        {m_terminal, QDateTime(m_first, QTime(0, 0)), QDateTime(m_last.addDays(1), QTime(0, 0))});
    rows = readRecords(notes);
    // Unlike suppliers and customers, documents are not mentioned when there are none.
    if (!rows.isEmpty())
        log(QStringLiteral("NOTA FISCAL DE ENTRADA.....: %1").arg(rows.size()), kMastermaqRed);
    for (int i = 0; i < rows.size(); ++i) {
        progress(i + 1, int(rows.size()));
        put(noteLine(rows[i]));
    }
    progress(0, 0);
    // Releases the lookup statement with the run; a later write on the same object prepares it
    // again.
    m_supplier.reset();
    file.commit();
}

} // namespace kd::exchange::accounting
