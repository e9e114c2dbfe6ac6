/*
 * Turns a write-off held in memory into the row sets its print template reads, then loads that
 * template and prepares the pages. writeOffRows comes first and takes the names to show from the
 * caller; prepareWriteOff joins its result with the issuer and header rows. A template that is not
 * found, loaded or prepared comes back as message text.
 */
#include "stock/documents/writeoffprint.h"

#include "platform/report/report.h"
#include "platform/report/templatefinder.h"

namespace kd::stock {

WriteOffRows writeOffRows(const WriteOff &doc, const WriteOffNames &names)
{
    WriteOffRows rows;
    // Values are appended by position, so this column list and the appendRow below must change
    // together.
    rows.fsorcamento = report::RowSet(
        {QStringLiteral("CODIGO"), QStringLiteral("DATA"), QStringLiteral("CODCLIENTE"),
         QStringLiteral("CODVENDEDOR"), QStringLiteral("SUBTOTAL"), QStringLiteral("DESCONTO"),
         QStringLiteral("ACRESCIMO"), QStringLiteral("TOTAL"), QStringLiteral("OBS1"),
         QStringLiteral("OBS2"), QStringLiteral("OBS3"), QStringLiteral("OBS4"),
         QStringLiteral("TIPO"), QStringLiteral("FINALIZADO"), QStringLiteral("CODFILIAL"),
         QStringLiteral("cliente"), QStringLiteral("vendedor"), QStringLiteral("filial"),
         QStringLiteral("nome_tipo")});
    // Totals are worked out here: a subtotal of 100 with ACRESCIMO 5 and DESCONTO 10 gives 95. A
    // tipo outside the kind list gives an empty nome_tipo.
    rows.fsorcamento.appendRow({doc.codigo, doc.data, doc.codcliente, doc.codvendedor,
                                doc.subtotal(), doc.desconto, doc.acrescimo, doc.total(),
                                doc.obs[0], doc.obs[1], doc.obs[2], doc.obs[3], doc.tipo,
                                doc.finalizado, doc.codfilial, names.cliente, names.vendedor,
                                names.filial, writeOffKinds().value(doc.tipo)});
    rows.fsitembaixaProdutos = report::RowSet(
        {QStringLiteral("CODORCAMENTO"), QStringLiteral("CODPRODUTO"), QStringLiteral("PRODUTO"),
         QStringLiteral("UNIDADE"), QStringLiteral("QTDE"), QStringLiteral("UNITARIO"),
         QStringLiteral("DESCONTO"), QStringLiteral("ACRESCIMO"), QStringLiteral("TOTAL")});
    // Free lines (999999) are included too, as movesStock is not asked here; CODORCAMENTO repeats
    // the header's code on each line.
    for (const WriteOffLine &line : doc.lines)
        rows.fsitembaixaProdutos.appendRow({doc.codigo, line.codproduto, line.produto,
                                            line.unidade, line.qtde, line.unitario, line.desconto,
                                            line.acrescimo, line.total()});
    return rows;
}

QString prepareWriteOff(report::Report &printout, const QString &programFolder, int tipo,
                        WriteOffRows &rows, report::RowSet &emitente, report::RowSet &header)
{
    const QString name = writeOffTemplate(tipo);
    const QString path = report::findTemplate(programFolder, name);
    if (path.isEmpty())
        return report::missingTemplateMessage(name);
    if (!printout.load(path))
        return printout.errorString();
    // The caller may already have read through these sets, so each goes back to its first row
    // before the pages are built.
    for (report::RowSet *set : {&rows.fsorcamento, &rows.fsitembaixaProdutos, &emitente, &header})
        set->first();
    printout.setDataset(QStringLiteral("fsorcamento"), &rows.fsorcamento);
    printout.setDataset(QStringLiteral("fsitembaixa_produtos"), &rows.fsitembaixaProdutos);
    printout.setDataset(QStringLiteral("fxemitente"), &emitente);
    printout.setDataset(QStringLiteral("fxrelatorio"), &header);
    if (!printout.prepare())
        return printout.errorString();
    return {};
}

} // namespace kd::stock
