/*
 * Takes back what an invoice did to receivables, stock and serials and marks its row cancelled,
 * for an invoice cancelled locally and for one cancelled at the authority. Both routes meet in
 * reverseInvoice and markInvoiceCancelled, which write through the caller's open transaction, so
 * the reversal and the marks commit together. For an authorised note, the event is sent first, its
 * XML is kept on disk, and only then is the database written; a consult can reach the same
 * recording later from the authority's reply. The linked sale and the voiding of the number are
 * separate calls with no part in that transaction.
 */
#include "invoicing/list/invoicecancellation.h"

#include "frame/datamodule.h"
#include "invoicing/tables/invoicestock.h"
#include "invoicing/tables/invoicestore.h"
#include "nfe/model/events/teventonfe.h"
#include "nfe/services/tconfiguracoes.h"
#include "nfe/services/tfisnfe.h"
#include "nfe/services/tnfeconsulta.h"
#include "nfe/services/twebservices.h"
#include "nfe/services/workerrunner.h"
#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogs.h"
#include "receivables/instalments.h"
#include "sales/list/salecancellation.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>

namespace kd::invoicing {

const QString InvoiceCancellation::kVoidingReason = QStringLiteral(
    "Inutilizacao por conta de cancelamento");
const QString InvoiceCancellation::kJustificativaFora = QStringLiteral(
    "A justificativa deve ter de 15 a 255 caracteres.");
const QString InvoiceCancellation::kPrestacaoPaga = QStringLiteral(
    "Esta nota fiscal possue prestações que já foram feito pagamentos! Favor verificar!");

namespace {

// Sets both status columns, the letter and the reason in one statement, because checkLocal and
// markCancelled judge an invoice by SITUACAO and NFE_SITUACAO together. It does not commit; the
// caller's transaction does.
void markInvoiceCancelled(db::Connection &connection, const QString &codigo, const QString &motivo)
{
    db::exec(connection,
             QStringLiteral("update c000061 set MOTIVO = ?, SITUACAO_A = 'C', SITUACAO = 2, "
                            "NFE_SITUACAO = 8 where CODIGO = ?"),
             {motivo, codigo});
}

// Receivables are keyed by "NF" plus the invoice code, so invoice 000123 is looked up as CODVENDA
// "NF000123". One instalment with any amount paid is enough to answer true.
bool paidInstalment(db::Connection &connection, const QString &codigo)
{
    return db::scalar(connection,
                      QStringLiteral("select count(*) from c000049 where CODVENDA = ? and "
                                     "VALOR_PAGO > 0"),
                      {QStringLiteral("NF") + codigo})
               .toInt()
           > 0;
}

// Duplicates, receivables, movements and grid cells given back, every serial freed; the items
// stay. Runs in the caller's unit of work.
void reverseInvoice(db::Connection &connection, db::Transaction &work, const QString &codigo,
                    const std::function<void(const char *)> &step)
{
    // The header is read before anything is deleted, as its MOVIMENTO and BAIXA_ESTOQUE decide
    // below how the stock is given back.
    InvoiceStore store(connection, {});
    const QVariantMap header = store.header(codigo);
    db::exec(connection, QStringLiteral("delete from c000117 where COD_NOTA = ?"), {codigo});
    receivables::InstalmentRepository(connection)
        .removeOrigin(work, QStringLiteral("NF") + codigo);
    // The step names reach the caller's hook while the work is still uncommitted, so an exception
    // thrown from the hook leaves before the commit.
    step("receivables");
    InvoiceStockHeader stock;
    stock.codigo = codigo;
    // MOVIMENTO "S" marks an outgoing invoice; any other value is treated as incoming. The flag
    // tells giveBack the direction of the movement being undone, so it must be set before that
    // call.
    stock.outgoing = header.value(QStringLiteral("MOVIMENTO")).toString().trimmed()
                     == QLatin1String("S");
    stock.movesGrid = header.value(QStringLiteral("BAIXA_ESTOQUE")).toString().trimmed()
                      == QLatin1String("S");
    QList<InvoiceItem> items = store.items(codigo);
    // A serial column holding only blanks becomes empty here, and the loop below then skips it
    // instead of updating c000022 for a serial that is not there.
    for (InvoiceItem &item : items)
        item.serial = item.serial.trimmed();
    InvoiceStock(connection, {}).giveBack(stock, items);
    for (const InvoiceItem &item : items) {
        // Clearing DATAVENDA frees the serial. The product code is part of the condition because
        // the serial alone might also match another product's row.
        if (!item.serial.isEmpty())
            db::exec(connection,
                     QStringLiteral("update c000022 set DATAVENDA = null where SERIAL = ? and "
                                    "CODPRODUTO = ?"),
                     {item.serial, item.codproduto});
    }
    step("stock");
}

// The justification the authority registered, from the cancellation event of a saved
// procEventoNFe or of a consult's reply.
QString justificationIn(const QString &xml)
{
    // Takes the first xJust element whose text holds no markup. The pattern is static, so it is
    // compiled once and not on each call.
    static const QRegularExpression tag(QStringLiteral("<xJust>([^<]*)</xJust>"));
    const QRegularExpressionMatch m = tag.match(xml);
    if (!m.hasMatch())
        return {};
    // The captured text is still XML-escaped. The ampersand is decoded last on purpose: "&amp;lt;"
    // must end as "&lt;", whereas decoding it first would turn it into "<".
    QString text = m.captured(1);
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&apos;"), QStringLiteral("'"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text;
}

} // namespace

InvoiceCancellation::InvoiceCancellation(db::Connection &connection, StepHook hook)
    : m_connection(connection)
    , m_hook(std::move(hook))
{
}

// Reads the row without writing, so it can be asked before the prompts and again inside
// cancelLocally. Cancelled here means "may be cancelled", not that anything was done.
LocalCancellation InvoiceCancellation::checkLocal(const QString &codigo) const
{
    QSqlQuery q = db::exec(
        m_connection,
        QStringLiteral("select coalesce(NFE_SITUACAO, 0), coalesce(SITUACAO, 0) "
                       "from c000061 where CODIGO = ?"),
        {codigo});
    if (!q.next())
        return LocalCancellation::Missing;
    const int nfeState = q.value(0).toInt();
    // The NFE state is tested first, so an invoice with NFE_SITUACAO 8 and SITUACAO 2 answers
    // NotLocal, while one with 0 and 2 answers AlreadyCancelled. State 6 is authorised and has to
    // go through the cancellation event.
    if (nfeState == 6 || nfeState == 8)
        return LocalCancellation::NotLocal;
    // Only SITUACAO 1 can go on. A null is read as 0 by the coalesce and is refused like any other
    // value.
    if (q.value(1).toInt() != 1)
        return LocalCancellation::AlreadyCancelled;
    return LocalCancellation::Cancelled;
}

LocalCancellation InvoiceCancellation::cancelLocally(const QString &codigo, const QString &motivo)
{
    db::Connection &connection = m_connection;
    db::Transaction work(connection);
    // The check is repeated inside the transaction because the invoice may have changed while the
    // user was answering the prompts. The refusals return before the reversal, so nothing has been
    // written by then.
    const LocalCancellation check = checkLocal(codigo);
    if (check != LocalCancellation::Cancelled)
        return check;
    if (paidInstalment(connection, codigo))
        return LocalCancellation::PaidInstalment;
    // The reversal comes before the marks, and one commit covers both: no invoice is left marked
    // cancelled with its stock still moved, or the other way round.
    reverseInvoice(connection, work, codigo, [this](const char *name) { step(name); });
    markInvoiceCancelled(connection, codigo, motivo);
    step("header");
    work.commit();
    return LocalCancellation::Cancelled;
}

void InvoiceCancellation::step(const char *name) const
{
    if (m_hook)
        m_hook(QString::fromLatin1(name));
}

// The same test cancelLocally makes for itself. sendCancellationEvent does not make it, so a
// caller has to ask here before sending.
bool InvoiceCancellation::hasPaidInstalment(const QString &codigo) const
{
    return paidInstalment(m_connection, codigo);
}

bool InvoiceCancellation::justificationFits(const QString &justificativa)
{
    // Length is counted after trimming: "Erro de emissao" with blanks around it counts 15 and
    // fits, while "Nota com erro" counts 13 and is refused.
    const qsizetype length = justificativa.trimmed().size();
    return length >= 15 && length <= 255;
}

void InvoiceCancellation::markCancelled(const QString &codigo, const QString &motivo)
{
    db::Transaction work(m_connection);
    QSqlQuery q = db::exec(
        m_connection,
        QStringLiteral("select coalesce(SITUACAO, 0), coalesce(NFE_SITUACAO, 0) "
                       "from c000061 where CODIGO = ?"),
        {codigo});
    if (!q.next())
        return;
    // SITUACAO 2 alone shows that the stock and receivables were already given back; the mark is
    // complete only with NFE_SITUACAO 8 as well. For example, 1 and 6 gets reversal and marks, 2
    // and 0 gets the marks only, and 2 and 8 gets nothing.
    const bool reversed = q.value(0).toInt() == 2;
    const bool marked = reversed && q.value(1).toInt() == 8;
    // Lets go of the select's result before the writes run on the same connection.
    q = QSqlQuery();
    // Reversed once only: a second recording (a consult after a recorded event) changes
    // nothing, and one after a local cancellation only completes the marks.
    if (marked)
        return;
    // Without this test a second recording would return the same stock twice.
    if (!reversed)
        reverseInvoice(m_connection, work, codigo, [this](const char *name) { step(name); });
    markInvoiceCancelled(m_connection, codigo, motivo);
    step("header");
    work.commit();
}

// Has no transaction of its own around the sale, and turns a failure into a dialog and a false
// result, so the invoice's cancellation stands whatever happens here.
bool InvoiceCancellation::cancelLinkedSale(const QString &codigo,
                                           const sales::CancellationServices &services)
{
    const QString numero = db::scalar(
                               m_connection,
                               QStringLiteral("select NUMERO from c000061 where CODIGO = ?"),
                               {codigo})
                               .toString()
                               .trimmed();
    // An invoice with no number has nothing to match a sale by.
    if (numero.isEmpty())
        return false;
    // When several sales carry the number, the earliest by DATA is taken, and the lowest CODIGO
    // among those of the same date.
    const QString saleCode
        = db::scalar(
              m_connection,
              db::Dialect(m_connection)
                  .firstRows(QStringLiteral("select CODIGO from c000048 where "
                                            "NUMERO_CUPOM_FISCAL = ? order by DATA, CODIGO"),
                             1),
              {numero})
              .toString();
    if (saleCode.isEmpty())
        return false;
    // The flag is shared through the data module, so it must go back to false on the failure path
    // too. That is why the exception is caught here and not passed on.
    services.modulo.cancelou_venda_nf = true;
    bool done = false;
    try {
        done = sales::SaleCancellation(services).cancel(saleCode).has_value();
    } catch (const std::exception &e) {
        dialogs::error(QStringLiteral("Erro"), QString::fromUtf8(e.what()));
    }
    services.modulo.cancelou_venda_nf = false;
    return done;
}

int InvoiceCancellation::sendCancellationEvent(nfe::services::TFisNFe &fisNFe,
                                               const QString &codigo, std::int64_t lot,
                                               const QString &typed, QString &reason)
{
    // Refused here, in Portuguese, before the event's schema refuses it in English.
    const QString justificativa = typed.trimmed();
    // Thrown before the worker starts, so a justification of the wrong length sends nothing and
    // changes nothing.
    if (!justificationFits(justificativa))
        throw kd::Error(kJustificativaFora);
    const QString file = db::scalar(m_connection,
                                    QStringLiteral("select NFE_XML from c000061 where CODIGO = ?"),
                                    {codigo})
                             .toString()
                             .trimmed();
    // The job captures locals by reference and the lines after it read the reply, so both depend
    // on run having finished the job when it returns.
    nfe::services::WorkerRunner(fisNFe).run([&] {
        fisNFe.NotasFiscais().Clear();
        fisNFe.NotasFiscais().LoadFromFile(file);
        auto &events = fisNFe.EventoNFe();
        // Earlier events are cleared so that the one added below is the only one in the lot; the
        // reply, keepEvent and recordAccepted all read index 0.
        events.Evento.Clear();
        events.idLote = lot;
        nfe::events::TInfEvento &event = events.Evento.New().InfEvento;
        const QDateTime now = QDateTime::currentDateTime();
        event.dhEvento = nfe::document::DateTime::fromDateTime(
            now.date().year(), now.date().month(), now.date().day(), now.time().hour(),
            now.time().minute(), now.time().second());
        event.tpEvento = nfe::codes::TnfeTpEvento::teCancelamento;
        event.detEvento.xJust = justificativa.toStdString();
        return fisNFe.EnviarEvento(lot);
    });
    const auto &events = fisNFe.EventoNFe().Evento;
    // With no event to read, the answer is 0 and reason is left as the caller passed it.
    if (events.Count() == 0)
        return 0;
    const nfe::events::TRetInfEvento &result = events[0].RetInfEvento;
    reason = QString::fromStdString(result.xMotivo);
    // 135 and 155 are the two statuses taken as acceptance. With any other status the invoice
    // stays untouched, and the caller gets the status and its reason.
    if (result.cStat == 135 || result.cStat == 155)
        recordAccepted(fisNFe, codigo, justificativa);
    return result.cStat;
}

// Reads event 0, so at least one event must be present; sendCancellationEvent has checked that
// before it gets here.
QString InvoiceCancellation::keepEvent(nfe::services::TFisNFe &fisNFe)
{
    const nfe::events::TInfEventoCollectionItem &item = fisNFe.EventoNFe().Evento[0];
    const QString saved = QString::fromStdString(item.RetInfEvento.NomeArquivo);
    if (!saved.isEmpty() && QFile::exists(saved))
        return saved;
    // The component keeps it only when its settings say so: the record of the cancellation is
    // kept here whatever they say.
    const nfe::events::TInfEvento &event = item.InfEvento;
    QString folder = fisNFe.Configuracoes().Arquivos().GetPathEvento(
        event.tpEvento, QString::fromStdString(event.CNPJ),
        QString::fromStdString(event.detEvento.IE));
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // The name is built from the digits of the event's id. With no digits there it is put together
    // from the type, the access key and the sequence number padded to two places, so sequence 1
    // ends in "01".
    QString digits = QString::fromStdString(event.id);
    digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    if (digits.isEmpty())
        digits = QStringLiteral("110111") + QString::fromStdString(event.chNFe)
                 + QStringLiteral("%1").arg(event.nSeqEvento, 2, 10, QLatin1Char('0'));
    const QString name = digits + QStringLiteral("-procEventoNFe.xml");
    QDir().mkpath(folder);
    // A failed write gives an empty path and not an exception, so that the database is still
    // updated after it.
    if (!fisNFe.Gravar(name, QByteArray::fromStdString(item.RetInfEvento.XML), folder))
        return {};
    return folder + name;
}

void InvoiceCancellation::recordAccepted(nfe::services::TFisNFe &fisNFe, const QString &codigo,
                                         const QString &justificativa)
{
    // The event is saved before the database is touched, so a failed write there still leaves the
    // accepted event on disk and its path can go into the message.
    const QString eventFile = keepEvent(fisNFe);
    // What the authority accepted is recorded: a failed write is tried once more, then
    // reported with the event kept for "Consultar".
    QString failure;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Each attempt opens a new transaction in markCancelled and looks at the invoice's state
        // again. Only database errors are retried; any other exception leaves at once.
        try {
            markCancelled(codigo, justificativa);
            return;
        } catch (const db::Error &e) {
            failure = e.text();
        }
    }
    const QString protocolo = QString::fromStdString(
        fisNFe.EventoNFe().Evento[0].RetInfEvento.nProt);
    // Both values go into a single arg call, so a "%1" that happens to be in the database's error
    // text is not taken for a placeholder.
    throw kd::Error(
        QStringLiteral("A SEFAZ homologou o cancelamento desta nota (protocolo %1), mas não foi "
                       "possível gravá-lo no banco de dados: %2\r")
            .arg(protocolo, failure)
        + (eventFile.isEmpty()
               ? QString()
               : QStringLiteral("O evento foi guardado em \"%1\". ").arg(eventFile))
        + QStringLiteral("Não envie o cancelamento de novo: use \"Consultar\" para gravar a nota "
                         "como cancelada."));
}

bool InvoiceCancellation::completeFromConsult(const QString &codigo,
                                              const nfe::services::TNFeConsulta &reply)
{
    // The authority may show the cancellation in two ways: in the status of the reply itself, or
    // only in the list of events. A reply whose own status is not a cancelled one still counts
    // when it lists an event 110111 with status 135 or 155.
    if (!nfe::services::TFisNFe::CstatCancelada(reply.cStat)) {
        bool cancelling = false;
        for (const auto &event : reply.procEventoNFe) {
            // The registered type is preferred; the plain type is used only when the registered
            // one is empty.
            const std::string &type = event.tpEventoRegistrado.empty() ? event.tpEvento
                                                                       : event.tpEventoRegistrado;
            if (type == "110111" && (event.cStat == 135 || event.cStat == 155))
                cancelling = true;
        }
        if (!cancelling)
            return false;
    }
    // The reason is sought in order: the parsed events, where the last non-empty one wins, then
    // the raw reply, then the MOTIVO already stored. The last step keeps an existing reason from
    // being overwritten with an empty one.
    QString motivo;
    for (const auto &event : reply.procEventoNFe) {
        if (!event.xJust.empty())
            motivo = QString::fromStdString(event.xJust);
    }
    if (motivo.isEmpty())
        motivo = justificationIn(QString::fromUtf8(reply.RetWS));
    if (motivo.isEmpty())
        motivo = db::scalar(m_connection,
                            QStringLiteral("select MOTIVO from c000061 where CODIGO = ?"),
                            {codigo})
                     .toString();
    // Does nothing when the invoice is already fully marked, so consulting the same note again is
    // harmless; the answer is true in that case too.
    markCancelled(codigo, motivo);
    return true;
}

void InvoiceCancellation::voidNumber(db::Connection &connection, nfe::services::TFisNFe &fisNFe,
                                     const QString &codigo)
{
    // The inner join takes the CNPJ and series from the invoice's own branch. If the invoice or
    // its branch is not found, there is no row and no request is sent.
    QSqlQuery q = db::exec(connection,
                           QStringLiteral("select e.CNPJ, e.CONHECIMENTO, n.DATA, n.NUMERO from "
                                          "c000061 n join c000004 e on e.CODIGO = n.CODFILIAL "
                                          "where n.CODIGO = ?"),
                           {codigo});
    if (!q.next())
        return;
    QString cnpj = q.value(0).toString();
    cnpj.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    const int serie = q.value(1).toString().trimmed().toInt();
    const int ano = q.value(2).toDate().year();
    const int numero = q.value(3).toString().trimmed().toInt();
    q = QSqlQuery();
    // The number is passed as both the first and the last of the range, so only this one is
    // voided: NUMERO "001234" asks for 1234 to 1234.
    nfe::services::WorkerRunner(fisNFe).run([&] {
        return fisNFe.WebServices().Inutiliza(cnpj, kVoidingReason, ano, 55, serie, numero,
                                              numero);
    });
}

} // namespace kd::invoicing
