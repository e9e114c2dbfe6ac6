/*
 * Saves a renegotiation and then issues slips for the receivables of the resulting sale. The
 * request is checked first, the sale and its billing account are stored in one unit of work, and
 * only then are the receivables read back and sent to the boleto component or to pre-printed
 * forms, depending on the account's tipo. The two halves fail differently: refusals and errors
 * while saving are thrown, while a kd::Error in the second half is returned as text beside the
 * code of the saved sale.
 */
#include "receivables/boleto/renegotiationslips.h"

#include "frame/datamodule.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/os/paths.h"
#include "receivables/boleto/billingaccount.h"
#include "receivables/boleto/normalrun.h"
#include "receivables/boleto/preprinted.h"
#include "receivables/instalments.h"

#include <QSqlQuery>

#include <cmath>

namespace kd::receivables::boleto {

namespace {

using documents::RenegotiationRefused;

// Builds one slip per receivable of the sale, by due date and then by code, so it must run after
// the save. numero holds the receivable's code: it is printed on the form, and
// renegotiateIntoSlips also hands it to boletosNormais as the key.
QList<BoletoPreImpresso> slipsOfSale(db::Connection &conn, const QString &saleCode,
                                     const SlipRenegotiationRequest &request)
{
    QSqlQuery q = db::exec(
        conn,
        QStringLiteral("SELECT r.CODIGO, r.DATA_VENCIMENTO, r.DATA_EMISSAO, r.VALOR_ATUAL, "
                       "c.NOME, c.CPF, c.ENDERECO, c.BAIRRO, c.CIDADE, c.UF, c.CEP FROM C000049 "
                       "r LEFT JOIN C000007 c ON c.CODIGO = r.CODCLIENTE WHERE r.CODVENDA = ? "
                       "ORDER BY r.DATA_VENCIMENTO, r.CODIGO"),
        {saleCode});
    QList<BoletoPreImpresso> slips;
    while (q.next()) {
        auto s = [&q](int i) { return q.value(i).toString().trimmed(); };
        BoletoPreImpresso b;
        b.numero = s(0);
        b.vencimento = dataPreImpresso(q.value(1).toDate());
        b.dataDocumento = dataPreImpresso(q.value(2).toDate());
        b.valorDocumento = valorPreImpresso(q.value(3).toDouble());
        b.especieDoc = QStringLiteral("DUPLIC.");
        b.sacado = s(4) + QStringLiteral("  CPF/CNPJ: ") + s(5);
        b.enderecoSacado = s(6) + QStringLiteral(", ") + s(7) + QStringLiteral(" - ") + s(8) + u'/'
                           + s(9) + QStringLiteral("  CEP ") + s(10);
        // Places 0 to 2 take the instructions and 4 and 5 the notes; place 3 stays empty as a gap
        // between them.
        for (int i = 0; i < 3; ++i)
            b.instrucoes[i] = request.instrucoes[i];
        b.instrucoes[4] = request.notas[0];
        b.instrucoes[5] = request.notas[1];
        slips << b;
    }
    return slips;
}

} // namespace

SlipRenegotiationResult renegotiateIntoSlips(frame::Tfrmmodulo &modulo,
                                             SlipRenegotiationRequest request,
                                             const QString &printerPort)
{
    // A fraction differs from its floor, so 2.5 is refused, while 1 and 60 themselves pass. This
    // and the two checks below come before any write, so a refusal leaves the database unchanged.
    if (request.count != std::floor(request.count) || request.count < 1 || request.count > 60)
        throw RenegotiationRefused(QStringLiteral("A quantidade de prestações deve ser um "
                                                  "número inteiro de 1 a 60!"));
    if (request.renegotiation.liquido < 0)
        throw RenegotiationRefused(QStringLiteral("O valor líquido está negativo!"));
    if (request.renegotiation.plan.isEmpty())
        throw RenegotiationRefused(
            QStringLiteral("Nenhuma parcela foi gerada! Use \"Gerar Parcelas...\" antes de "
                           "gravar."));
    db::Connection &conn = modulo.Conexao;
    const QString kind = db::scalar(conn,
                                    db::Dialect(conn).firstRows(
                                        QStringLiteral("SELECT BOLETO_FORMAPGTO FROM C000001"), 1))
                             .toString()
                             .trimmed();
    // request was taken by value, so this changes a private copy. It has to come before the save,
    // which receives the plan with these rows.
    for (PlanRow &row : request.renegotiation.plan)
        row.tipo = kind;

    SlipRenegotiationResult result;
    {
        db::Transaction unitOfWork(conn);
        // The save answers the code that assignBillingAccount needs. Both run before the commit,
        // so the sale and its billing account are stored together.
        result.saleCode = documents::Renegotiation(modulo).save(request.renegotiation).saleCode;
        InstalmentRepository(conn).assignBillingAccount(unitOfWork, result.saleCode,
                                                        request.accountCode);
        unitOfWork.commit();
    }

    // The sale is committed by now, so trouble from here on must not look like a failed save. A
    // kd::Error from numbering, printing or the remittance ends up in printFailure with saleCode
    // still filled; a caller that sees it must not save the renegotiation again.
    try {
        const auto account = loadBillingAccount(conn, request.accountCode);
        if (!account)
            throw kd::Error(QStringLiteral("Cedente/Conta não localizado!"));
        const QList<BoletoPreImpresso> slips = slipsOfSale(conn, result.saleCode, request);
        // On this path the slips built above serve only for their codes: boletosNormais reads the
        // receivables again, and may also ask about a remittance. Its options get no clock, so the
        // current time is used.
        if (account->tipo == QLatin1String("1")) {
            // The boleto component numbers and prints them, in due-date order.
            NormalRunOptions o;
            o.programFolder = os::sDiretorioAplicacao();
            o.modeloImpressao = QStringLiteral("rel\\Boleto de Cobrança.fr3");
            o.arquivoImpressao = request.arquivoImpressao;
            // These become the cashier's instructions. The statement is passed separately and
            // follows the same places as slipsOfSale: three instructions, a blank, two notes.
            for (int i = 0; i < 3; ++i)
                o.instrucoes[i] = request.instrucoes[i];
            // The statement also names the renegotiated documents.
            o.demonstrativo = {request.instrucoes[0], request.instrucoes[1],
                               request.instrucoes[2], QString(),
                               request.notas[0],      request.notas[1]};
            QStringList codes;
            for (const BoletoPreImpresso &b : slips)
                codes << b.numero;
            boletosNormais(conn, request.accountCode, codes, o);
        } else {
            // The last argument selects feeds made of lines of spaces and the account's extra feed
            // after the first slip.
            imprimirPreImpressos(printerPort, *account, slips, true);
        }
    } catch (const kd::Error &e) {
        result.printFailure = e.text();
    }
    return result;
}

} // namespace kd::receivables::boleto
