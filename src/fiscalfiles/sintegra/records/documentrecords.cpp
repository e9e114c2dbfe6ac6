/*
 * Writes records 50, 51 and 53, one line per row of the document tables. Each builder runs over
 * its sources in passes, outgoing documents first, fetches the rows in date order, turns them into
 * texts and gives a LineSink two functions: one that calls the library and one that composes the
 * error text for the same row. Record 50 looks the other party up through ParticipantCache, while
 * 51 and 53 take it from the document row. Records 51 and 53 are skipped entirely for companies
 * without the matching tax status. After each row an abort ends all passes.
 */
#include "fiscalfiles/sintegra/records/documentrecords.h"

#include "fiscalfiles/sintegra/library/sintegralibrary.h"
#include "fiscalfiles/sintegra/records/recordsupport.h"

#include <QVariantList>

namespace kd::fiscalfiles::sintegra::records {

namespace {

// Amounts for the library pass through here with one rounding mode. The error texts use docText on
// the same columns instead, so they show the value as it was stored.
QString docAmount(const RecordRow &row, const char *column)
{
    return amountText(row.value(QLatin1String(column)), Staging::EvenThenAway);
}

QString docText(const RecordRow &row, const char *column)
{
    return rawText(row.value(QLatin1String(column)));
}

// 17 gives "1700", 7.5 gives "750".
QString rateTimesHundred(const QVariant &rate)
{
    // Fifteen significant digits hide the noise of binary multiplication: 0.07 * 100 is
    // 7.000000000000001 as a double, but is printed as "7".
    return QString::number(rate.toDouble() * 100, 'g', 15);
}

using D = DocumentColumn;

// The rows of the run's fill, table `entryTable`, pass `tipo`: what record 50 prints (one line
// a distinct row), or what the IPI and substitution records print.
QList<RecordRow> workDocuments(SintegraRun &run, bool entryTable, const QString &tipo,
                               const std::vector<const char *> &models, bool grouped)
{
    DocumentSelection s;
    s.entryTable = entryTable;
    s.tipo = tipo;
    s.models = models;
    // Rows come by date, then document, then CFOP and rate, which is also the order in which the
    // lines reach the file. fiscalBookEntries sorts by the same four columns.
    s.order = {D::DATA, D::CODIGO, D::CFOP, D::ALIQUOTA_ICMS};
    // Distinct rows are judged on the selected columns alone, so adding a column to the list below
    // can turn one line of record 50 into two. CODIGO is in that list, which keeps two documents
    // apart even when all their other values agree.
    s.distinct = grouped;
    if (grouped) {
        s.columns = {D::NOTAFISCAL,
                     D::DATA,
                     D::MODELO_NF,
                     D::SERIE,
                     D::SUBSERIE,
                     D::ESPECIE,
                     D::CPF_CLIENTE,
                     D::CNPJ_CLIENTE,
                     D::IE_CLIENTE,
                     D::UF_IE_CLIENTE,
                     D::CFOP,
                     D::NOTA_CANCELADA,
                     D::CODIGO_CLIENTE,
                     D::VALOR_ICMS_ISENTAS,
                     D::VALOR_ICMS_OUTRAS,
                     D::ALIQUOTA_ICMS,
                     D::VALOR_CONTABIL,
                     D::BASE_ICMS,
                     D::VALOR_ICMS_CREDITADO,
                     D::CODIGO};
    } else {
        // The set for records 51 and 53 together: the IPI columns serve the first, the
        // substitution and expense columns the second. A builder that reads a further column from
        // these rows must have it added here.
        s.columns = {D::NOTAFISCAL,          D::DATA,
                     D::MODELO_NF,           D::SERIE,
                     D::CNPJ_CLIENTE,        D::IE_CLIENTE,
                     D::UF_IE_CLIENTE,       D::CFOP,
                     D::NOTA_CANCELADA,      D::VALOR_CONTABIL,
                     D::VALOR_IPI_CREDITADO, D::VALOR_IPI_ISENTAS,
                     D::VALOR_IPI_OUTRAS,    D::BASE_SUBSTITUICAO,
                     D::VALOR_SUBSTITUICAO,  D::VALOR_DESPESAS};
    }
    return selectDocuments(run, s);
}

// The entry documents of c000086 of the run's company.
QList<RecordRow> fiscalBookEntries(SintegraRun &run)
{
    const SintegraRunOptions &o = run.options();
    // The upper bound is midnight of the day after the last, and excluded: for a period ending on
    // 31 January the test is DATA < 1 February 00:00. Documents with a time of day on the last day
    // are thus included. The three placeholders are filled by position: company, start, end. The
    // builders read these rows by the same column names as those of workDocuments.
    return selectRows(run.connection(),
                      QStringLiteral("SELECT * FROM C000086 WHERE CODIGO_EMPRESA = ? AND TIPO = "
                                     "'E' AND DATA >= ? AND DATA < ? AND MODELO_NF IN ('01', "
                                     "'55', '1A') ORDER BY DATA, CODIGO, CFOP, ALIQUOTA_ICMS"),
                      {o.company.CODIGO.toInt(), QDateTime(o.first, QTime(0, 0)),
                       QDateTime(dayAfter(o.last), QTime(0, 0))});
}

const std::vector<const char *> kModels50 = {"01", "1A", "03", "06", "04", "55", "22"};
// Used for the outgoing pass of both record 51 and record 53. The statement in fiscalBookEntries
// spells out the same three models for the incoming pass, so the two lists have to be changed
// together.
const std::vector<const char *> kModels51 = {"01", "55", "1A"};

} // namespace

// Fills with zeros on the left and never shortens: "42" with length 6 becomes "000042", a code of
// seven characters stays as it is, and an empty one becomes "000000".
QString zerarcodigo(const QString &code, int length)
{
    return code.rightJustified(length, QLatin1Char('0'));
}

// Takes out slashes, hyphens and dots and nothing else, so "12.345-6/7" becomes "1234567" while
// letters, as in "ISENTO", and blanks remain.
QString sonumeros(const QString &text)
{
    QString out = text;
    out.remove(QLatin1Char('/')).remove(QLatin1Char('-')).remove(QLatin1Char('.'));
    return out;
}

// Looks in the cache first and queries C000007 only for a code not seen before, so a customer with
// many documents costs one query. The reference points into the cache; Registro50Builder is done
// with it before its next lookup. The registration is not read here, so IE stays empty for
// customers.
const Participant &ParticipantCache::customer(const QString &code)
{
    auto it = m_customers.find(code);
    if (it != m_customers.end())
        return *it;
    Participant p;
    const auto rows = selectRows(
        m_connection, QStringLiteral("SELECT NOME, CPF, UF FROM C000007 WHERE CODIGO = ?"),
        {code});
    if (!rows.isEmpty()) {
        p.NOME = rawText(rows[0].value("NOME"));
        p.DOCUMENTO = rawText(rows[0].value("CPF"));
        p.UF = rawText(rows[0].value("UF"));
    }
    // Stored even when no row was found: an unknown code then yields empty texts and is not
    // queried again.
    return *m_customers.insert(code, p);
}

// Works as customer does, on C000009 and with a map of its own, so a customer and a supplier with
// the same code do not mix. Here the registration is read as well, stripped of its punctuation,
// because the received documents take it from the supplier.
const Participant &ParticipantCache::supplier(const QString &code)
{
    auto it = m_suppliers.find(code);
    if (it != m_suppliers.end())
        return *it;
    Participant p;
    const auto rows = selectRows(
        m_connection, QStringLiteral("SELECT NOME, CNPJ, IE, UF FROM C000009 WHERE CODIGO = ?"),
        {code});
    if (!rows.isEmpty()) {
        p.NOME = rawText(rows[0].value("NOME"));
        p.DOCUMENTO = rawText(rows[0].value("CNPJ"));
        p.IE = sonumeros(rawText(rows[0].value("IE")));
        p.UF = rawText(rows[0].value("UF"));
    }
    return *m_suppliers.insert(code, p);
}

// Makes three passes: exits and entries from the table of the company's own documents, then
// entries from the table of received ones. The received flag decides four things together: which
// table is read, whether the party is a supplier or a customer, where the registration comes from,
// and whether the issuer is T or P.
bool Registro50Builder::build(SintegraRun &run, QString &Err_Msg, int &qnt_ok, int &qnt_erro)
{
    LineSink sink(run, Err_Msg, qnt_ok, qnt_erro);
    ParticipantCache parties(run.connection());
    struct Pass
    {
        const char *table;
        const char *tipo;
        bool received;
    };
    const Pass passes[] = {
        {"SINTEGRA_SAIDA", "S", false},
        {"SINTEGRA_SAIDA", "E", false},
        {"SINTEGRA_ENTRADA", "E", true},
    };
    for (int pass = 0; pass < 3; ++pass) {
        const Pass &p = passes[pass];
        const auto rows = workDocuments(run, p.received, QString::fromLatin1(p.tipo), kModels50,
                                        true);
        for (const RecordRow &row : rows) {
            const QString number = noteNumber(row.value("NOTAFISCAL"));
            // The lookup needs the code filled to six places, as "000042"; without the zeros a
            // short code would be a different key in both the cache and the query.
            const QString code = zerarcodigo(rawText(row.value("CODIGO_CLIENTE")), 6);
            const Participant &who = p.received ? parties.supplier(code) : parties.customer(code);
            const QString date = dateText(row.value("DATA"));
            // Only the outgoing pass cuts its texts; amounts reach the library whole.
            const auto cut = [&](const QString &text, int n) {
                return pass == 0 ? text.left(n) : text;
            };
            // Both functions capture by reference, so they can be used only while this row's
            // number, date and party exist, that is within the current round of the loop.
            sink.hand(
                [&] {
                    return run.library().Registro50(
                        cut(who.DOCUMENTO, 14),
                        p.received ? who.IE : cut(docText(row, "IE_CLIENTE"), 14), date,
                        cut(who.UF, 2), cut(docText(row, "MODELO_NF"), 2),
                        cut(docText(row, "SERIE"), 3), cut(number, 6),
                        cut(docText(row, "CFOP"), 4),
                        p.received ? QStringLiteral("T") : QStringLiteral("P"),
                        docAmount(row, "VALOR_CONTABIL"), docAmount(row, "BASE_ICMS"),
                        docAmount(row, "VALOR_ICMS_CREDITADO"),
                        docAmount(row, "VALOR_ICMS_ISENTAS"), docAmount(row, "VALOR_ICMS_OUTRAS"),
                        cut(docAmount(row, "ALIQUOTA_ICMS"), 4),
                        cut(docText(row, "NOTA_CANCELADA"), 1));
                },
                [&] {
                    // Rates are shown here times a hundred, so 17 appears as 1700, and the other
                    // amounts as stored.
                    return errorBlock({
                        hyphenHeader(p.received ? QStringLiteral("-REGISTRO 50 - Entrada")
                                                : QStringLiteral("-REGISTRO 50 - Saida")),
                        QStringLiteral("    Codigo.....: ") + docText(row, "CODIGO"),
                        QStringLiteral("    Fornecedor.: ") + who.NOME,
                        QStringLiteral("    Emissao....: ") + date,
                        QStringLiteral("    Modelo.....: ") + docText(row, "MODELO_NF"),
                        QStringLiteral("    Serie......: ") + docText(row, "SERIE"),
                        QStringLiteral("    Nota Fiscal: ") + number,
                        QStringLiteral("    CFOP.......: ") + docText(row, "CFOP"),
                        QStringLiteral("    Valor_Total: ") + docText(row, "VALOR_CONTABIL"),
                        QStringLiteral("    Base ICMS..: ") + docText(row, "BASE_ICMS"),
                        QStringLiteral("    Valor ICMS.: ") + docText(row, "VALOR_ICMS_CREDITADO"),
                        QStringLiteral("    Isenta.....: ") + docText(row, "VALOR_ICMS_ISENTAS"),
                        QStringLiteral("    Outras.....: ") + docText(row, "VALOR_ICMS_OUTRAS"),
                        QStringLiteral("    Aliquota...: ")
                            + rateTimesHundred(row.value("ALIQUOTA_ICMS")),
                        QStringLiteral("    Situacao...: ") + docText(row, "NOTA_CANCELADA"),
                        hyphenLine(),
                    });
                });
            // Returning from here leaves the remaining rows and also the passes that have not
            // started.
            if (sink.aborted())
                return sink.result();
        }
    }
    return sink.result();
}

bool Registro51Builder::build(SintegraRun &run, QString &Err_Msg, int &qnt_ok, int &qnt_erro)
{
    // Without IPI the record does not apply, which counts as success. Leaving before the sink
    // exists means this builder has not touched the message or the two counters.
    if (!run.options().company.contribuinteIpi())
        return true;
    LineSink sink(run, Err_Msg, qnt_ok, qnt_erro);
    for (int pass = 0; pass < 2; ++pass) {
        // The first pass takes the exits from the run's work table, the second the entries
        // straight from C000086. The rows differ in origin but answer to the same column names, so
        // one loop serves both.
        const auto rows = pass == 0
                              ? workDocuments(run, false, QStringLiteral("S"), kModels51, false)
                              : fiscalBookEntries(run);
        // The labels of the second pass are one dot longer.
        const QStringList labels
            = pass == 0 ? QStringList{"    Cod_Pedidos..: ", "    CNPJ.........: ",
                                      "    IE...........: ", "    Emissao......: ",
                                      "    UF...........: ", "    Serie........: ",
                                      "    Nro..........: ", "    CFOP.........: ",
                                      "    Valor Total..: ", "    Valor IPI....: ",
                                      "    Isenta IPI...: ", "    Outras IPI...: ",
                                      "    Brancos......: ", "    Situacao.....: "}
                        : QStringList{
                            "    Cod_NF_Entrada: ", "    CNPJ..........: ", "    IE............: ",
                            "    Emissao.......: ", "    UF............: ", "    Serie.........: ",
                            "    Nro...........: ", "    CFOP..........: ", "    Valor Total...: ",
                            "    Valor IPI.....: ", "    Isenta IPI....: ", "    Outras IPI....: ",
                            "    Brancos.......: ", "    Situacao......: "};
        for (const RecordRow &row : rows) {
            const QString number = noteNumber(row.value("NOTAFISCAL"));
            const QString date = dateText(row.value("DATA"));
            sink.hand(
                [&] {
                    // Thirteen texts in the order of the layout, without the record type, which is
                    // fixed. The twenty blanks stand for the filler between the last IPI amount
                    // and the situation.
                    return run.library().Registro51(
                        docText(row, "CNPJ_CLIENTE"), docText(row, "IE_CLIENTE"), date,
                        docText(row, "UF_IE_CLIENTE"), docText(row, "SERIE"), number,
                        docText(row, "CFOP"), docAmount(row, "VALOR_CONTABIL"),
                        docAmount(row, "VALOR_IPI_CREDITADO"), docAmount(row, "VALOR_IPI_ISENTAS"),
                        docAmount(row, "VALOR_IPI_OUTRAS"), QString(20, QLatin1Char(' ')),
                        docText(row, "NOTA_CANCELADA"));
                },
                [&] {
                    // The note number stands twice on purpose of the labels: first under the
                    // document code, then under "Nro". The empty text fills the place of the
                    // blanks.
                    const QStringList values = {number,
                                                docText(row, "CNPJ_CLIENTE"),
                                                docText(row, "IE_CLIENTE"),
                                                date,
                                                docText(row, "UF_IE_CLIENTE"),
                                                docText(row, "SERIE"),
                                                number,
                                                docText(row, "CFOP"),
                                                docText(row, "VALOR_CONTABIL"),
                                                docText(row, "VALOR_IPI_CREDITADO"),
                                                docText(row, "VALOR_IPI_ISENTAS"),
                                                docText(row, "VALOR_IPI_OUTRAS"),
                                                QString(),
                                                docText(row, "NOTA_CANCELADA")};
                    QStringList lines = {QStringLiteral(" CLIENTE EMITENTE DE IPI")};
                    // Runs over the labels and indexes the values, so a label without a value
                    // would read past the end of the list.
                    for (int i = 0; i < labels.size(); ++i)
                        lines << labels[i] + values[i];
                    return errorBlock(lines);
                });
            if (sink.aborted())
                return sink.result();
        }
    }
    return sink.result();
}

bool Registro53Builder::build(SintegraRun &run, QString &Err_Msg, int &qnt_ok, int &qnt_erro)
{
    // As in record 51, a company without the tax status is a success with no lines, decided before
    // the sink is set up.
    if (!run.options().company.substitutoTributario())
        return true;
    LineSink sink(run, Err_Msg, qnt_ok, qnt_erro);
    for (int pass = 0; pass < 2; ++pass) {
        // The same two sources as record 51; the models, the period and the order are therefore
        // the same, and only the columns that are printed differ.
        const auto rows = pass == 0
                              ? workDocuments(run, false, QStringLiteral("S"), kModels51, false)
                              : fiscalBookEntries(run);
        // P goes with the exits of the first pass and T with the entries of the second, the same
        // letters record 50 uses for its own and its received documents.
        const QString issuer = pass == 0 ? QStringLiteral("P") : QStringLiteral("T");
        const QStringList labels
            = pass == 0
                  ? QStringList{"  Cod_Pedidos: ", "  CNPJ.......: ", "  IE.........: ",
                                "  Emissao....: ", "  UF.........: ", "  Modelo.....: ",
                                "  Serie......: ", "  Nro........: ", "  CFOP.......: ",
                                "  Emitente...: ", "  Base ICMS..: ", "  ICMS Retido: ",
                                "  Despesas...: ", "  Situacao...: ", "  Brancos....: "}
                  : QStringList{"    Cod_NF_Entrada: ", "  CNPJ........: ", "  IE..........: ",
                                "  Emissao.....: ",     "  UF..........: ", "  Modelo......: ",
                                "  Serie.......: ",     "  Nro.........: ", "  CFOP........: ",
                                "  Emitente....: ",     "  Base ICMS...: ", "  ICMS Retido.: ",
                                "  Despesas....: ",     "  Situacao....: ", "  Brancos.....: "};
        for (const RecordRow &row : rows) {
            const QString number = noteNumber(row.value("NOTAFISCAL"));
            const QString date = dateText(row.value("DATA"));
            sink.hand(
                [&] {
                    // Fifteen texts in layout order. The single blank near the end is the
                    // anticipation code, which the layout lets be empty, and the 29 blanks are the
                    // filler.
                    return run.library().Registro53(
                        docText(row, "CNPJ_CLIENTE"), docText(row, "IE_CLIENTE"), date,
                        docText(row, "UF_IE_CLIENTE"), docText(row, "MODELO_NF"),
                        docText(row, "SERIE"), number, docText(row, "CFOP"), issuer,
                        docAmount(row, "BASE_SUBSTITUICAO"), docAmount(row, "VALOR_SUBSTITUICAO"),
                        docAmount(row, "VALOR_DESPESAS"), docText(row, "NOTA_CANCELADA"),
                        QStringLiteral(" "), QString(29, QLatin1Char(' ')));
                },
                [&] {
                    // Fifteen values for fifteen labels, paired by position. The first is the note
                    // number as stored, the eighth the same number after noteNumber, so the
                    // message shows both forms.
                    const QStringList values = {docText(row, "NOTAFISCAL"),
                                                docText(row, "CNPJ_CLIENTE"),
                                                docText(row, "IE_CLIENTE"),
                                                date,
                                                docText(row, "UF_IE_CLIENTE"),
                                                docText(row, "MODELO_NF"),
                                                docText(row, "SERIE"),
                                                number,
                                                docText(row, "CFOP"),
                                                issuer,
                                                docText(row, "BASE_SUBSTITUICAO"),
                                                docText(row, "VALOR_SUBSTITUICAO"),
                                                docText(row, "VALOR_DESPESAS"),
                                                docText(row, "NOTA_CANCELADA"),
                                                QString()};
                    QStringList lines;
                    for (int i = 0; i < labels.size(); ++i)
                        lines << labels[i] + values[i];
                    return errorBlock(lines);
                });
            if (sink.aborted())
                return sink.result();
        }
    }
    return sink.result();
}

} // namespace kd::fiscalfiles::sintegra::records
