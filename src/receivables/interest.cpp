/*
 * Turns the stored fields of an instalment into the figures shown, by handing them to the customer
 * register's calculation together with settings read from the configuration table, and supplies
 * the captions for the shown states.
 */
#include "receivables/interest.h"

#include "platform/db/query.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace kd::receivables {

QString shownStateCaption(int state)
{
    switch (state) {
    case AVencer:
        return QStringLiteral("A vencer");
    case Pagas:
        return QStringLiteral("Pagas");
    case Vencidas:
        return QStringLiteral("Vencidas");
    case VencendoHoje:
        return QStringLiteral("Vencendo Hoje");
    case CreditoCliente:
        return QStringLiteral("Crédito do Cliente");
    default:
        return {};
    }
}

InterestSettings readInterestSettings(db::Connection &connection)
{
    InterestSettings settings;
    QSqlQuery query = db::exec(connection,
                               QStringLiteral("SELECT CONTASRECEBER_CARENCIA, "
                                              "CONTASRECEBER_TAXAJUROS, CONTASRECEBER_MULTA "
                                              "FROM C000001"));
    // Only the first row is read. A NULL column gives 0, and without a row the struct keeps its
    // own defaults.
    if (query.next()) {
        settings.carencia = query.value(0).toInt();
        settings.taxaJuros = query.value(1).toDouble();
        settings.multa = query.value(2).toDouble();
    }
    return settings;
}

InstalmentFigures instalmentFigures(const Instalment &row, const InterestSettings &settings,
                                    const QDate &today)
{
    // The shared rule sees only the fields copied here, so one that needs another column of the
    // row must have it added.
    partners::ClienteParcela parcela;
    parcela.situacao = row.situacao;
    parcela.vencimento = row.dataVencimento;
    parcela.pagamento = row.dataPagamento;
    parcela.valorAtual = row.valorAtual;
    return partners::calculaParcelaCliente(parcela, settings, today);
}

} // namespace kd::receivables
