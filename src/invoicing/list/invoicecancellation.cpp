#include "invoicing/list/invoicecancellation.h"

#include "frame/datamodule.h"
#include "invoicing/tables/invoicestock.h"
#include "invoicing/tables/invoicestore.h"
#include "nfe/model/events/teventonfe.h"
#include "nfe/services/tfisnfe.h"
#include "nfe/services/twebservices.h"
#include "nfe/services/workerrunner.h"
#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogs.h"
#include "sales/list/salecancellation.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlQuery>

namespace kd::invoicing {

const QString InvoiceCancellation::kVoidingReason = QStringLiteral(
    "Inutilizacao por conta de cancelamento");

namespace {

void markInvoiceCancelled(db::Connection &connection, const QString &codigo, const QString &motivo)
{
    db::exec(connection,
             QStringLiteral("update c000061 set MOTIVO = ?, SITUACAO_A = 'C', SITUACAO = 2, "
                            "NFE_SITUACAO = 8 where CODIGO = ?"),
             {motivo, codigo});
}

} // namespace

InvoiceCancellation::InvoiceCancellation(db::Connection &connection, StepHook hook)
    : m_connection(connection)
    , m_hook(std::move(hook))
{
}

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
    if (nfeState == 6 || nfeState == 8)
        return LocalCancellation::NotLocal;
    if (q.value(1).toInt() != 1)
        return LocalCancellation::AlreadyCancelled;
    return LocalCancellation::Cancelled;
}

LocalCancellation InvoiceCancellation::cancelLocally(const QString &codigo, const QString &motivo)
{
    db::Connection &connection = m_connection;
    const auto step = [this](const char *name) {
        if (m_hook)
            m_hook(QString::fromLatin1(name));
    };
    db::Transaction work(connection);
    const LocalCancellation check = checkLocal(codigo);
    if (check != LocalCancellation::Cancelled)
        return check;
    const QString sale = QStringLiteral("NF") + codigo;
    if (db::scalar(connection,
                   QStringLiteral("select count(*) from c000049 where CODVENDA = ? and "
                                  "VALOR_PAGO > 0"),
                   {sale})
            .toInt()
        > 0)
        return LocalCancellation::PaidInstalment;
    InvoiceStore store(connection, {});
    const QVariantMap header = store.header(codigo);
    db::exec(connection, QStringLiteral("delete from c000117 where COD_NOTA = ?"), {codigo});
    db::exec(connection, QStringLiteral("delete from c000049 where CODVENDA = ?"), {sale});
    step("receivables");
    InvoiceStockHeader stock;
    stock.codigo = codigo;
    stock.outgoing = header.value(QStringLiteral("MOVIMENTO")).toString().trimmed()
                     == QLatin1String("S");
    stock.movesGrid = header.value(QStringLiteral("BAIXA_ESTOQUE")).toString().trimmed()
                      == QLatin1String("S");
    QList<InvoiceItem> items = store.items(codigo);
    for (InvoiceItem &item : items)
        item.serial = item.serial.trimmed();
    InvoiceStock(connection, {}).giveBack(stock, items);
    for (const InvoiceItem &item : items) {
        if (!item.serial.isEmpty())
            db::exec(connection,
                     QStringLiteral("update c000022 set DATAVENDA = null where SERIAL = ? and "
                                    "CODPRODUTO = ?"),
                     {item.serial, item.codproduto});
    }
    step("stock");
    markInvoiceCancelled(connection, codigo, motivo);
    step("header");
    work.commit();
    return LocalCancellation::Cancelled;
}

void InvoiceCancellation::markCancelled(const QString &codigo, const QString &motivo)
{
    db::Transaction work(m_connection);
    markInvoiceCancelled(m_connection, codigo, motivo);
    work.commit();
}

bool InvoiceCancellation::cancelLinkedSale(const QString &codigo,
                                           const sales::CancellationServices &services)
{
    const QString numero = db::scalar(
                               m_connection,
                               QStringLiteral("select NUMERO from c000061 where CODIGO = ?"),
                               {codigo})
                               .toString()
                               .trimmed();
    if (numero.isEmpty())
        return false;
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
                                               const QString &justificativa, QString &reason)
{
    const QString file = db::scalar(m_connection,
                                    QStringLiteral("select NFE_XML from c000061 where CODIGO = ?"),
                                    {codigo})
                             .toString()
                             .trimmed();
    nfe::services::WorkerRunner(fisNFe).run([&] {
        fisNFe.NotasFiscais().Clear();
        fisNFe.NotasFiscais().LoadFromFile(file);
        auto &events = fisNFe.EventoNFe();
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
    if (events.Count() == 0)
        return 0;
    const nfe::events::TRetInfEvento &result = events[0].RetInfEvento;
    reason = QString::fromStdString(result.xMotivo);
    if (result.cStat == 135 || result.cStat == 155)
        markCancelled(codigo, justificativa);
    return result.cStat;
}

void InvoiceCancellation::voidNumber(db::Connection &connection, nfe::services::TFisNFe &fisNFe,
                                     const QString &codigo)
{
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
    nfe::services::WorkerRunner(fisNFe).run([&] {
        return fisNFe.WebServices().Inutiliza(cnpj, kVoidingReason, ano, 55, serie, numero,
                                              numero);
    });
}

} // namespace kd::invoicing
