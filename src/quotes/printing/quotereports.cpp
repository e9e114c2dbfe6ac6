/*
 * Fills and prepares the A4 quote and the check sheets, and writes the quote as a PDF. For the
 * quote, the rows are read first, then the header is set, the template loaded and the row sets
 * bound by name, and only then is the report prepared. The report is given pointers to the row
 * sets and header rows, so the caller's objects must stay alive and in place meanwhile.
 */
#include "quotes/printing/quotereports.h"

#include "frame/datamodule.h"
#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "registers/lookups/reportwindow.h"

#include <QSqlQuery>

namespace kd::quotes::printing {

namespace {

// The query lives only inside this call; callers go on with the row set alone.
report::RowSet rowsOf(db::Connection &connection, const QString &statement,
                      const QVariantList &params = {})
{
    QSqlQuery q = db::exec(connection, statement, params);
    return report::RowSet::fromQuery(q);
}

bool loadTemplate(report::Report &report, const QString &programFolder, const QString &name)
{
    return report.loadByName(programFolder, name);
}

} // namespace

QString itemsLine(int itemCount)
{
    // 28 items give "1" and 29 give "2"; a quote without items also gives "1".
    return itemCount < 29 ? QStringLiteral("1") : QStringLiteral("2");
}

void loadQuoteReportSources(frame::Tfrmmodulo &modulo, const QString &quote, QuoteReportSources &s)
{
    db::Connection &c = modulo.Conexao;
    // The left joins keep the quote's row when its customer or seller is not in the register; the
    // name is then null. An inner join would leave the report without its main row.
    s.quote = rowsOf(c,
                     QStringLiteral("select cl.NOME as cliente, v.NOME as vendedor, o.* from "
                                    "c000056 o left join c000007 cl on cl.CODIGO = o.CODCLIENTE "
                                    "left join c000008 v on v.CODIGO = o.CODVENDEDOR where "
                                    "o.CODIGO = ?"),
                     {quote});
    s.items = rowsOf(
        c, QStringLiteral("select * from c000057 where CODORCAMENTO = ? order by ITEM"), {quote});
    s.instalments = rowsOf(
        c, QStringLiteral("select * from c000060 where CODORCAMENTO = ? order by PRESTACAO"),
        {quote});
    // Here the inner join is enough: a quote whose customer is not in the register yields an empty
    // row set, while the quote's own row above is still there.
    s.customer = rowsOf(c,
                        QStringLiteral("select cl.* from c000007 cl join c000056 o on "
                                       "o.CODCLIENTE = cl.CODIGO where o.CODIGO = ?"),
                        {quote});
    s.issuer = rowsOf(c, db::Dialect(c).firstRows(QStringLiteral("select * from C999999"), 1));
}

bool prepareQuoteReport(const QString &programFolder, QuoteReportSources &s,
                        lookups::ReportHeader &header, report::Report &report)
{
    header.clear();
    header.setLine(8, itemsLine(s.items.rowCount()));
    if (!loadTemplate(report, programFolder, kQuoteTemplate))
        return false;
    // The names are the link between template and data; renaming one here needs the same change in
    // the template file.
    report.setDataset(QStringLiteral("fsorcamento"), &s.quote);
    report.setDataset(QStringLiteral("fsorcamento_produto"), &s.items);
    report.setDataset(QStringLiteral("fsorcamento_receber"), &s.instalments);
    report.setDataset(QStringLiteral("fsorcamento_cliente"), &s.customer);
    report.setDataset(QStringLiteral("fxemitente"), &s.issuer);
    report.setDataset(QStringLiteral("fxrelatorio"), &header.rows());
    return report.prepare();
}

bool prepareQuoteReport(frame::Tfrmmodulo &modulo, const QString &programFolder,
                        const QString &quote, QuoteReportSources &sources,
                        lookups::ReportHeader &header, report::Report &report)
{
    loadQuoteReportSources(modulo, quote, sources);
    return prepareQuoteReport(programFolder, sources, header, report);
}

bool exportQuotePdf(frame::Tfrmmodulo &modulo, const QString &programFolder, const QString &quote,
                    const QString &path, QString *error)
{
    report::Report report;
    QuoteReportSources sources;
    lookups::ReportHeader header;
    report::PdfOptions options;
    options.title = QStringLiteral("Orçamento ") + quote;
    // The export runs only when preparation succeeded, and either failure leaves its reason to be
    // read from the report.
    if (!prepareQuoteReport(modulo, programFolder, quote, sources, header, report)
        || !report.exportPdf(path, options)) {
        // The caller may pass null when it has no use for the reason.
        if (error)
            *error = report.errorString();
        return false;
    }
    return true;
}

QString checkListText(const QStringList &items, const QList<bool> &ticked)
{
    QString out;
    // An item with no entry in ticked counts as defective, so a short list never reads past its
    // end. Items "A" and "B" with only one true tick give "A : <b>OK. </b>  B : <b>DEFEITO. </b>
    // ".
    for (qsizetype i = 0; i < items.size(); ++i)
        out += items.at(i)
               + (i < ticked.size() && ticked.at(i) ? QStringLiteral(" : <b>OK. </b>  ")
                                                    : QStringLiteral(" : <b>DEFEITO. </b>  "));
    return out;
}

QString remarksText(const QStringList &remarks)
{
    // Empty remarks keep their separator: "a", an empty one and "b" give "a. . b".
    return remarks.join(QStringLiteral(". "));
}

bool prepareCheckSheet(const QString &programFolder, const CheckSheetInput &in,
                       lookups::ReportHeader &header, report::Report &report)
{
    header.clear();
    header.setLine(1, in.sheet == CheckSheet::In
                          ? QStringLiteral("Ordem de Serviço - Checklist / Defeitos - Entrada")
                          : QStringLiteral("Ordem de Serviço - Checklist / Defeitos - Saída"));
    header.setLine(3, QStringLiteral("CLIENTE: ") + in.customerName + QStringLiteral(" / ")
                          + in.customerDocument);
    if (!loadTemplate(report, programFolder, kCheckTemplate))
        return false;
    report.setDataset(QStringLiteral("fxrelatorio"), &header.rows());
    // The variables are set on the loaded template and before prepare, which is when the bands
    // take their values. The check list may carry the bold tags written by checkListText.
    report.setVariable(QStringLiteral("checklist"), in.checklist);
    report.setVariable(QStringLiteral("observacoes"), in.observacoes);
    return report.prepare();
}

} // namespace kd::quotes::printing
