/*
 * Carries the invoice form's F2 from the typed draft to the stored invoice. saveLegacyInvoice()
 * has the draft checked and computed, asks for the payment split and, depending on it, for cheques
 * and deliveries, then gives the collected LegacySaveResult to the writer. That one result object
 * passes through the steps, which add their parts to it. The windows that can hold the save back
 * run before the write, so no transaction stays open while the user decides. The form's own draft
 * is replaced once the write has succeeded, and the trade bills are previewed last.
 */
#include "invoicing/legacy/legacysave.h"

#include "frame/datamodule.h"
#include "invoicing/legacy/tfrmnotafiscal.h"
#include "invoicing/legacy/tfrmnotafiscal_pagamento.h"
#include "invoicing/tables/invoicenumbering.h"
#include "invoicing/tables/invoicestore.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/os/paths.h"
#include "platform/text/numberformat.h"
#include "receivables/documents/tradebills.h"
#include "receivables/instalments.h"
#include "salesdocs/delivery/tfrmvenda_entrega.h"
#include "treasury/bank/tfrmcheque_avulso.h"

#include <QSqlQuery>
#include <QWidget>

namespace kd::invoicing {

namespace {

// A branch code without a row in c000004 leaves the defaults of LegacySaveSettings: both flags off
// and a rate of 0. The flags are trimmed before the comparison, so a blank-padded "S" still
// counts.
LegacySaveSettings legacySettingsOf(frame::Tfrmmodulo &modulo, const QString &branch)
{
    LegacySaveSettings s;
    QSqlQuery q = db::exec(modulo.Conexao,
                           QStringLiteral("select SUBSTITUTO_TRIBUTARIO, OPTANTE_SIMPLES, ISS "
                                          "from c000004 where CODIGO = ?"),
                           {branch});
    if (q.next()) {
        s.substituto = q.value(0).toString().trimmed() == QLatin1String("S");
        s.optanteSimples = q.value(1).toString().trimmed() == QLatin1String("S");
        s.iss = q.value(2).toDouble();
    }
    s.natureza = modulo.natoperacao;
    s.numeroCupom = modulo.numero_cupom_nf;
    return s;
}

} // namespace

namespace legacyflow {

// True for the integer 1 alone. The column name becomes part of the SQL text, since a name cannot
// be a bound parameter, so callers have to pass a literal from the code and not typed text.
bool legacyConfigOn(db::Connection &c, const char *column)
{
    return db::scalar(
               c,
               db::Dialect(c).firstRows(
                   QStringLiteral("select %1 from c000001").arg(QString::fromLatin1(column)), 1))
               .toInt()
           == 1;
}

// The cheque capture (its cheques held for the invoice's unit of work) and the delivery
// control, both before that unit of work opens.
void gatherAfterSplit(Tfrmnotafiscal &form, LegacySaveResult &save)
{
    // Precondition: save.payment is set, as it is dereferenced at once. saveLegacyInvoice() calls
    // this right after storing a split that is not "semPagamento".
    frame::Tfrmmodulo &modulo = form.services().modulo;
    const LegacyInvoiceDraft &d = save.draft;
    if (!save.payment->cheque.isZero()
        && legacyConfigOn(modulo.Conexao, "VENDA_CADASTRO_CHEQUE")) {
        // The cheque window gets its customer and document through these shared fields of the data
        // module, so they are set before it is built.
        modulo.cheque_codcliente = d.text(QStringLiteral("CODCLIENTE"));
        modulo.cheque_coddocumento = d.codigo();
        bank::Tfrmcheque_avulso cheques(modulo, &form);
        cheques.holdForCaller();
        form.services().run(cheques);
        save.cheques = cheques.held();
    }
    if (legacyConfigOn(modulo.Conexao, "CONTROLA_ENTREGA")) {
        QList<salesdocs::DeliveryLine> lines;
        for (const InvoiceItem &i : d.items) {
            salesdocs::DeliveryLine line;
            // Three digits with leading zeros: item 7 becomes "007".
            line.item = QStringLiteral("%1").arg(i.item, 3, 10, QLatin1Char('0'));
            line.codigo = i.codproduto;
            line.produto = i.produto;
            line.unidade = i.grade;
            line.qtdeVendida = i.qtde;
            // The list starts as fully delivered, sold 5 and delivered 5; what the window holds
            // when it closes is read back below.
            line.qtdeEntregue = i.qtde;
            lines << line;
        }
        salesdocs::DeliveryContext context{d.codigo(), d.text(QStringLiteral("CODCLIENTE")),
                                           d.header.value(QStringLiteral("DATA")).toDate()};
        salesdocs::TfrmVenda_Entrega entrega(modulo.Conexao, context,
                                             salesdocs::deliveryList(lines), &form);
        form.services().run(entrega);
        save.delivery = entrega.context();
        save.deliveries = entrega.lines();
    }
}

} // namespace legacyflow

// Turns each instalment of the draft into one bill row. The invoice's number and formatted total
// are prepared once and shared by the rows; a draft without instalments gives an empty set.
report::RowSet legacyTradeBills(frame::Tfrmmodulo &modulo, const LegacyInvoiceDraft &draft)
{
    report::RowSet bills = receivables::documents::tradeBillRowSet();
    receivables::documents::TradeBillInvoice invoice;
    invoice.numero = draft.text(QStringLiteral("NUMERO"));
    invoice.valor = text::formatFloat(QStringLiteral("###,###,##0.00"),
                                      draft.number(QStringLiteral("TOTAL_NOTA")));
    for (const QVariantMap &p : draft.instalments) {
        receivables::Instalment row;
        row.codigo = p.value(QStringLiteral("DOCUMENTO")).toString();
        row.codcliente = draft.text(QStringLiteral("CODCLIENTE"));
        row.dataEmissao = draft.header.value(QStringLiteral("DATA")).toDate();
        row.dataVencimento = p.value(QStringLiteral("VENCIMENTO")).toDate();
        receivables::documents::appendTradeBill(bills, modulo, modulo.Conexao, row,
                                                p.value(QStringLiteral("VALOR")).toDouble(),
                                                invoice);
    }
    bills.sort(QStringLiteral("duplicata_numero"));
    return bills;
}

// `draft` is the form's own, `save.draft` the computed copy that the later steps work on. A failed
// check, a declined question, an unconfirmed split or an error in the write returns false with the
// form's draft as it was, so F2 can be pressed again.
bool saveLegacyInvoice(Tfrmnotafiscal &form)
{
    frame::Tfrmmodulo &modulo = form.services().modulo;
    LegacyInvoiceDraft &draft = form.draft();
    LegacySaveResult save = computeLegacySave(
        draft, legacySettingsOf(modulo, draft.text(QStringLiteral("CODFILIAL"))));
    if (save.failure) {
        dialogs::error(QStringLiteral("Erro"), save.failure->message);
        // The check names its field by the widget's object name; a name that no child carries
        // moves no focus.
        if (auto *field = form.findChild<QWidget *>(save.failure->field))
            field->setFocus();
        return false;
    }
    // An invoice without items is stored after a Yes. It skips the split below, so save.payment
    // stays empty and the stored split is left alone.
    if (save.draft.items.isEmpty()
        && dialogs::question(QStringLiteral("Atenção"),
                             QStringLiteral("Não há nenhum Produto lançado para esta Nota ou a "
                                            "Nota é de Correção! Continua?"),
                             dialogs::Button::Yes | dialogs::Button::No)
               != dialogs::Button::Yes) {
        if (auto *grid = form.findChild<QWidget *>(QStringLiteral("grid1")))
            grid->setFocus();
        if (auto *cupom = form.findChild<QWidget *>(QStringLiteral("bimportar_cupom")))
            cupom->setVisible(false);
        return false;
    }
    if (!save.draft.items.isEmpty()) {
        // The split is asked before the unit of work opens; not confirmed, nothing is written
        // and the form stays open.
        Tfrmnotafiscal_pagamento split(
            form.services(), save.draft,
            InvoiceStore(modulo.Conexao, {}).payment(save.draft.codigo()), &form);
        form.services().run(split);
        if (!split.bFinalizado)
            return false;
        save.payment = split.payment();
        if (!save.payment->semPagamento)
            legacyflow::gatherAfterSplit(form, save);
    }
    // For a new invoice the numbering is asked again now, as other workstations may have taken
    // numbers since the form opened; a stored invoice offers the number it has.
    const QString proposal
        = draft.isNew
              ? InvoiceNumbering(modulo.Conexao).proposal(draft.text(QStringLiteral("CODFILIAL")))
              : draft.text(QStringLiteral("NUMERO"));
    LegacyInvoiceWriter writer(
        modulo.Conexao, [&modulo](const QString &counter) { return modulo.codifica(counter); });
    try {
        // The writer changes `save` itself: receivablesPaid, read just below, is set there.
        writer.write(save, proposal);
    } catch (const std::exception &e) {
        dialogs::error(QStringLiteral("Erro"), QString::fromUtf8(e.what()));
        return false;
    }
    if (save.receivablesPaid)
        dialogs::warning(QStringLiteral("Aviso"),
                         QStringLiteral("Esta nota fiscal possue prestações que já foram feito "
                                        "pagamentos! Não será possível recriar as prestações!"));
    // The form takes over the stored header, items and instalments, and the trade bills below are
    // made from them.
    draft = save.draft;
    // After the commit: a failed print undoes nothing.
    if (form.gerarDuplicata() && !draft.instalments.isEmpty()) {
        // A failed preview is told to the user, but the result stays true because the invoice is
        // already stored.
        QString failure;
        try {
            report::RowSet bills = legacyTradeBills(modulo, draft);
            const LegacyInvoiceServices &services = form.services();
            failure = receivables::documents::previewTradeBills(bills,
                                                                services.programFolder.isEmpty()
                                                                    ? os::sDiretorioAplicacao()
                                                                    : services.programFolder,
                                                                services.preview, &form);
        } catch (const kd::Error &e) {
            failure = e.text();
        }
        if (!failure.isEmpty())
            dialogs::error(QStringLiteral("Atenção"), failure);
    }
    return true;
}

} // namespace kd::invoicing
