/*
 * Produces the freight lines of records 70 and 71 from the documents of the run's period. Each
 * build reads its rows in date order, turns the columns into texts and gives LineSink two lambdas
 * per line: one calls the library, the other describes the document if the line is rejected.
 * Record 70 goes through C000087 and then C000068, while record 71 reads C000068 alone and may
 * give a document no line, one or two. RowCache supplies the supplier or customer data, and an
 * abort request is looked at after each document.
 */
#include "fiscalfiles/sintegra/records/transportrecords.h"

#include "fiscalfiles/sintegra/library/sintegralibrary.h"
#include "fiscalfiles/sintegra/records/recordsupport.h"

namespace kd::fiscalfiles::sintegra::records {

namespace {

// Both rounding stages send halves to the even digit: 0.125 is held as 0.1250 and written "0,12",
// where EvenThenAway would write "0,13". A column absent from the row reads as a null value and so
// becomes "0,00".
QString freightMoney(const RecordRow &row, const char *column)
{
    return amountText(row.value(QLatin1String(column)), Staging::EvenTwice);
}

// The rows are keyed by upper-case column name and the hash lookup is case sensitive, so `column`
// must be given in upper case; another spelling finds nothing and reads as null.
QString freightText(const RecordRow &row, const char *column)
{
    return rawText(row.value(QLatin1String(column)));
}

// The two values fill the first two placeholders of a statement, `>= ?` and then `< ?`, in that
// order. For a run from the 1st to the 31st they are midnight of the 1st and midnight of the
// following 1st.
QVariantList period(SintegraRun &run)
{
    const SintegraRunOptions &o = run.options();
    return {QDateTime(o.first, QTime(0, 0)), QDateTime(dayAfter(o.last), QTime(0, 0))};
}

// The period and the company: the freight documents of another company of the same database
// belong in that company's file.
QVariantList periodOfCompany(SintegraRun &run)
{
    // The company code goes last because the statements that use this list have `CODFILIAL = ?` as
    // their third placeholder.
    return period(run) << run.options().company.CODIGO;
}

// A register row by code, looked up once per run.
class RowCache
{
public:
    // `sql` must hold exactly one placeholder, which takes the code. The connection is kept by
    // reference and has to outlive the cache.
    RowCache(db::Connection &connection, QString sql)
        : m_connection(connection)
        , m_sql(std::move(sql))
    {
    }
    // The returned reference points into the hash, and a later call may insert a row and move the
    // entries. Use it before the next get() on the same cache, as the loops below do by fetching
    // one row per line.
    const RecordRow &get(const QString &code)
    {
        auto it = m_rows.find(code);
        if (it == m_rows.end()) {
            const auto rows = selectRows(m_connection, m_sql, {code});
            // An unknown code is stored as an empty row, so it is not queried again and its
            // columns read as null values. The document still gets a line attempt, without the
            // partner's data.
            it = m_rows.insert(code, rows.isEmpty() ? RecordRow() : rows.first());
        }
        return *it;
    }

private:
    db::Connection &m_connection;
    QString m_sql;
    QHash<QString, RecordRow> m_rows;
};

} // namespace

// Purchases are handed before the freight documents of C000068, and both passes share one sink, so
// the counters, the error text and the result cover the two together.
bool Registro70Builder::build(SintegraRun &run, QString &Err_Msg, int &qnt_ok, int &qnt_erro)
{
    LineSink sink(run, Err_Msg, qnt_ok, qnt_erro);
    const SintegraCompany &company = run.options().company;
    RowCache suppliers(run.connection(),
                       QStringLiteral("SELECT CNPJ, IE, UF FROM C000009 WHERE CODIGO = ?"));
    // CODIGO settles the order of documents with the same date, which keeps the line order from
    // depending on how the database happens to return them.
    const auto purchases = selectRows(
        run.connection(),
        QStringLiteral("SELECT * FROM C000087 WHERE DATA_LANCAMENTO >= ? AND DATA_LANCAMENTO < ? "
                       "AND MODELO IN ('07', '08', '09', '10', '11', '26', '27') ORDER BY "
                       "DATA_LANCAMENTO, CODIGO"),
        period(run));
    for (const RecordRow &p : purchases) {
        // In this pass the other party is the supplier, so CNPJ, IE and UF come from the
        // supplier's register row and not from the run's company.
        const RecordRow &s = suppliers.get(freightText(p, "CODFORNECEDOR"));
        const QString cnpj = freightText(s, "CNPJ");
        const QString ie = freightText(s, "IE");
        const QString uf = freightText(s, "UF");
        const QString date = dateText(p.value("DATA_LANCAMENTO"));
        // The library takes only the first character of TRANSP_FRETE, and an empty text stays
        // empty. The error block shows the whole column.
        const QString payer = freightText(p, "TRANSP_FRETE").left(1);
        // The return value is not used: a rejected document is counted and described by the sink,
        // and the loop goes on to the next one.
        sink.hand(
            [&] {
                return run.library().Registro70(
                    cnpj, ie, date, uf, freightText(p, "MODELO"), freightText(p, "SERIE"),
                    QString(), freightText(p, "NUMERO"), freightText(p, "CFOP"),
                    freightMoney(p, "TOTAL_NOTA"), freightMoney(p, "BASE_ICMS"),
                    freightMoney(p, "VALOR_ICMS"), freightMoney(p, "ICMS_ISENTO"),
                    freightMoney(p, "ICMS_OUTRAS"), payer, QStringLiteral("N"));
            },
            [&] {
                // Amounts appear here as stored, not as the rounded texts given to the library, so
                // the two can differ in their last digits.
                return errorBlock({
                    QStringLiteral("    Cod_Nf_Entrada: ") + freightText(p, "CODIGO"),
                    QStringLiteral("    CNPJ: ") + cnpj,
                    QStringLiteral("    IE: ") + ie,
                    QStringLiteral("    Emissao: ") + date,
                    QStringLiteral("    UF: ") + uf,
                    QStringLiteral("    Modelo: ") + freightText(p, "MODELO"),
                    QStringLiteral("    Serie: ") + freightText(p, "SERIE"),
                    QStringLiteral("    Sub-Serie: "),
                    QStringLiteral("    Nº: ") + freightText(p, "NUMERO"),
                    QStringLiteral("    CFOP: ") + freightText(p, "CFOP"),
                    QStringLiteral("    Total: ") + freightText(p, "TOTAL_NOTA"),
                    QStringLiteral("    Base ICMS: ") + freightText(p, "BASE_ICMS"),
                    QStringLiteral("    Valor ICMS: ") + freightText(p, "VALOR_ICMS"),
                    QStringLiteral("    Isenta: ") + freightText(p, "ICMS_ISENTO"),
                    QStringLiteral("    Outras: ") + freightText(p, "ICMS_OUTRAS"),
                    QStringLiteral("    CIF/FOB: ") + freightText(p, "TRANSP_FRETE"),
                    QStringLiteral("    Situacao: N"),
                });
            });
        // The check comes after the line is handed, so the current document is complete when the
        // loop stops, and the second pass is then skipped.
        if (run.abortRequested())
            return sink.result();
    }

    // Here the identification fields of the line are those of the run's company, so no register
    // lookup is needed. The three values of periodOfCompany match the placeholders for first day,
    // day after the last and CODFILIAL.
    const auto freights = selectRows(
        run.connection(),
        QStringLiteral(
            "SELECT * FROM C000068 WHERE DATA >= ? AND DATA < ? AND CODFILIAL = ? AND "
            "MODELO IN ('07', '08', '09', '10', '11', '26', '27') ORDER BY DATA, CODIGO"),
        periodOfCompany(run));
    for (const RecordRow &f : freights) {
        // Only the exact text "PAGO" gives "1"; every other value, null included, gives "2".
        const QString payer = freightText(f, "TIPO") == QLatin1String("PAGO")
                                  ? QStringLiteral("1")
                                  : QStringLiteral("2");
        const QString date = dateText(f.value("DATA"));
        sink.hand(
            [&] {
                // The two empty texts after the ICMS value stand where the purchases pass sends
                // ICMS_ISENTO and ICMS_OUTRAS. They go out empty, not as "0,00".
                return run.library().Registro70(
                    company.CNPJ, company.IE, date, company.UF, freightText(f, "MODELO"),
                    freightText(f, "SERIE"), QString(), freightText(f, "NUMERO"),
                    freightText(f, "CFOP"), freightMoney(f, "FRETE_TOTAL"),
                    freightMoney(f, "FRETE_BASE"), freightMoney(f, "FRETE_ICMS"), QString(),
                    QString(), payer, QStringLiteral("N"));
            },
            [&] {
                return errorBlock({
                    QStringLiteral("    Cod_Nf_Entrada: ") + freightText(f, "CODIGO"),
                    QStringLiteral("    CNPJ: ") + company.CNPJ,
                    QStringLiteral("    IE: ") + company.IE,
                    QStringLiteral("    Emissao: ") + date,
                    QStringLiteral("    UF: ") + company.UF,
                    QStringLiteral("    Modelo: ") + freightText(f, "MODELO"),
                    QStringLiteral("    Serie: ") + freightText(f, "SERIE"),
                    QStringLiteral("    Sub-Serie: "),
                    QStringLiteral("    Nº: ") + freightText(f, "NUMERO"),
                    QStringLiteral("    CFOP: ") + freightText(f, "CFOP"),
                    QStringLiteral("    Total: ") + freightText(f, "FRETE_TOTAL"),
                    QStringLiteral("    Base ICMS: ") + freightText(f, "FRETE_BASE"),
                    QStringLiteral("    Valor ICMS: ") + freightText(f, "FRETE_ICMS"),
                    QStringLiteral("    Isenta: "),
                    QStringLiteral("    Outras: "),
                    QStringLiteral("    CIF/FOB: ") + payer,
                    QStringLiteral("    Situacao: N"),
                });
            });
        if (run.abortRequested())
            return sink.result();
    }
    return sink.result();
}

// The outer loop takes the freight documents and the inner one their two invoice slots. The
// freight columns repeat on both lines of a document, and only the invoice columns change.
bool Registro71Builder::build(SintegraRun &run, QString &Err_Msg, int &qnt_ok, int &qnt_erro)
{
    LineSink sink(run, Err_Msg, qnt_ok, qnt_erro);
    const SintegraCompany &company = run.options().company;
    // The customer's CPF and RG columns fill the places of the recipient's CNPJ and IE in the
    // line.
    RowCache customers(run.connection(),
                       QStringLiteral("SELECT CPF, RG, UF FROM C000007 WHERE CODIGO = ?"));
    // The model list is narrower than that of record 70: documents of models 07, 26 and 27 give no
    // line here.
    const auto freights = selectRows(
        run.connection(),
        QStringLiteral("SELECT * FROM C000068 WHERE DATA >= ? AND DATA < ? AND CODFILIAL = ? AND "
                       "MODELO IN ('08', '09', '10', '11') ORDER BY DATA, CODIGO"),
        periodOfCompany(run));
    // Column names of one invoice slot, so that the same code can read either set of columns from
    // the row.
    struct Slot
    {
        const char *date;
        const char *model;
        const char *serie;
        const char *number;
        const char *value;
    };
    // The order of the entries is the order of the lines within a document. A further slot would
    // need only another entry, provided C000068 has its five columns.
    static const Slot invoiceSlots[] = {
        {"DATA_NF", "MODELO_NF", "SERIE_NF", "CARGA_NF", "VALOR_CONHECIMENTO"},
        {"DATA_NF2", "MODELO_NF2", "SERIE_NF2", "CARGA_NF2", "VALOR_CONHECIMENTO2"},
    };
    for (const RecordRow &f : freights) {
        const QString date = dateText(f.value("DATA"));
        for (const Slot &s : invoiceSlots) {
            // The value decides whether a slot is filled; null and text that is not a number
            // convert to 0 and are skipped too. With VALOR_CONHECIMENTO 150 and
            // VALOR_CONHECIMENTO2 0, the document gives one line.
            if (f.value(QLatin1String(s.value)).toDouble() <= 0)
                continue;
            const RecordRow &c = customers.get(freightText(f, "CODDESTINATARIO"));
            // This is the invoice's own date, while `date` above is that of the freight document;
            // the line carries both.
            const QString nfDate = dateText(f.value(QLatin1String(s.date)));
            sink.hand(
                [&] {
                    return run.library().Registro71(
                        company.CNPJ, company.IE, date, company.UF, freightText(f, "MODELO"),
                        freightText(f, "SERIE"), QString(), freightText(f, "NUMERO"),
                        freightText(c, "UF"), freightText(c, "CPF"), freightText(c, "RG"), nfDate,
                        freightText(f, s.model), freightText(f, s.serie), freightText(f, s.number),
                        freightMoney(f, s.value), QString());
                },
                [&] {
                    // CNPJ and IE appear twice in this block: first those of the company, then,
                    // after "UF Dest.", those of the customer.
                    return errorBlock({
                        QStringLiteral("    CNPJ: ") + company.CNPJ,
                        QStringLiteral("    IE: ") + company.IE,
                        QStringLiteral("    Emissao: ") + date,
                        QStringLiteral("    UF: ") + company.UF,
                        QStringLiteral("    Modelo: ") + freightText(f, "MODELO"),
                        QStringLiteral("    Serie: ") + freightText(f, "SERIE"),
                        QStringLiteral("    Sub-Serie: "),
                        QStringLiteral("    Nº: ") + freightText(f, "NUMERO"),
                        QStringLiteral("    UF Dest.: ") + freightText(c, "UF"),
                        QStringLiteral("    CNPJ: ") + freightText(c, "CPF"),
                        QStringLiteral("    IE: ") + freightText(c, "RG"),
                        QStringLiteral("    Data NF: ") + nfDate,
                        QStringLiteral("    Modelo NF: ") + freightText(f, s.model),
                        QStringLiteral("    Serie NF: ") + freightText(f, s.serie),
                        QStringLiteral("    Nota Fiscal: ") + freightText(f, s.number),
                        QStringLiteral("    Valor NF: ") + freightText(f, s.value),
                    });
                });
        }
        // Checked once per document and not per slot, so an abort does not separate the two lines
        // of one document.
        if (run.abortRequested())
            return sink.result();
    }
    return sink.result();
}

} // namespace kd::fiscalfiles::sintegra::records
