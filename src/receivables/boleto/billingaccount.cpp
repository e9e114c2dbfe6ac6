/*
 * Reads the billing setup behind a boleto and tells whether one can be issued with it.
 * loadBillingAccount joins the billing record to its current account in one row, problemaDoBoleto
 * checks the holder, the account and the bank before use, and layoutDaRemessa turns the stored
 * layout name into the remittance format. Whether a bank is supported is decided in one place,
 * cobrancaDoBanco, which asks the boleto library.
 */
#include "receivables/boleto/billingaccount.h"

#include "boleto/bancos.h"
#include "platform/db/query.h"
#include "platform/error/error.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace kd::receivables::boleto {

// The LEFT JOIN keeps a billing record whose current account is not found; its CC_ fields then
// come back empty. The CC_ names are needed because c.* already brings columns of its own such as
// AGENCIADIG, which fills agenciaDig while the current account's goes to agenciaDigConta.
std::optional<BillingAccount> loadBillingAccount(db::Connection &connection, const QString &codigo)
{
    QSqlQuery q = db::exec(connection,
                           QStringLiteral("SELECT c.*, a.NOME_AGENCIA AS CC_BANCO, a.AGENCIA AS "
                                          "CC_AGENCIA, a.CODBANCO AS CC_CODBANCO, a.CONTA AS "
                                          "CC_CONTA, a.CONTADIG AS CC_CONTADIG, a.AGENCIADIG AS "
                                          "CC_AGENCIADIG FROM C000064 c LEFT JOIN C000041 a ON "
                                          "a.CONTA = c.CODCONTA WHERE c.CODIGO = ?"),
                           {codigo});
    if (!q.next())
        return std::nullopt;
    // A NULL column reads as an empty string here, and as 0 through the integer helper below.
    auto s = [&q](const char *name) { return q.value(QLatin1String(name)).toString().trimmed(); };
    auto i = [&q](const char *name) { return q.value(QLatin1String(name)).toInt(); };
    BillingAccount a;
    a.codigo = s("CODIGO");
    a.descricao = s("DESCRICAO");
    a.codconta = s("CODCONTA");
    a.codigoCedente = s("CODIGO_CEDENTE");
    a.cnpj = s("CNPJ");
    a.convenio = s("CONVENIO");
    a.tipo = s("TIPO");
    a.agenciaDig = s("AGENCIADIG");
    a.nossoNumeroFim = s("NOSSONUMERO_FIM");
    a.nossoNumeroProximo = s("NOSSONUMERO_PROXIMO");
    a.variacaoModalidade = s("VARIACAO_MODALIDADE");
    a.remessaLayout = s("REMESSA_LAYOUT");
    a.remessaLocal = s("REMESSA_LOCAL");
    a.remessaUtiliza = i("REMESSA_UTILIZA");
    a.remessaSequencia = i("REMESSA_SEQUENCIA");
    // The instruction lines are not trimmed, unlike the other texts, so leading spaces are kept.
    a.instrucoes[0] = q.value(QStringLiteral("INSTRUCOES_1")).toString();
    a.instrucoes[1] = q.value(QStringLiteral("INSTRUCOES_2")).toString();
    a.instrucoes[2] = q.value(QStringLiteral("INSTRUCOES_3")).toString();
    a.banco = s("CC_BANCO");
    a.agencia = s("CC_AGENCIA");
    a.codigoBanco = s("CC_CODBANCO");
    a.conta = s("CC_CONTA");
    a.contaDig = s("CC_CONTADIG");
    a.agenciaDigConta = s("CC_AGENCIADIG");
    const QSqlRecord r = q.record();
    // Print positions are picked by column name, so a new LIN_ or COL_ column is loaded without a
    // change here. The keys are upper case whatever case the driver reports, and a NULL position
    // is stored as 0.
    for (int k = 0; k < r.count(); ++k) {
        const QString name = r.fieldName(k).toUpper();
        if (name.startsWith(QLatin1String("LIN_")) || name.startsWith(QLatin1String("COL_"))
            || name == QLatin1String("ENTRE_LINHAS")
            || name == QLatin1String("ACERTO_ENTRE_LINHAS"))
            a.posicoes.insert(name, q.value(k).toInt());
    }
    return a;
}

std::optional<kd::boleto::TFisTipoCobranca> cobrancaDoBanco(const QString &codigoBanco)
{
    return kd::boleto::cobrancaDoNumero(codigoBanco);
}

// Answers the first problem found as a text for the user, or an empty string when there is none.
// The checks that need no database come first.
QString problemaDoBoleto(db::Connection &connection, const QString &cedente,
                         const QString &codconta)
{
    if (cedente.trimmed().isEmpty())
        return QStringLiteral("Informe o nome do cedente: é o beneficiário que sai no boleto!");
    const QString conta = codconta.trimmed();
    if (conta.isEmpty())
        return QStringLiteral("Informe a conta corrente do cedente!");
    QSqlQuery q = db::exec(connection,
                           QStringLiteral("SELECT a.CODBANCO, b.BANCO FROM C000041 a LEFT JOIN "
                                          "C000013 b ON b.NUMERO = a.CODBANCO WHERE a.CONTA = ?"),
                           {conta});
    if (!q.next()) {
        QString texto = QStringLiteral("A conta \"%1\" não está cadastrada em Contas "
                                       "Correntes.")
                            .arg(conta);
        // The account must match CONTA exactly, so a number typed with its digit, such as 1234-5,
        // fails where 1234 is registered; the dash selects the hint about that.
        if (conta.contains(u'-'))
            texto += QStringLiteral(" Informe o número da conta sem o dígito: o dígito vai no "
                                    "campo \"Dígito\".");
        else
            texto += QStringLiteral(" Cadastre a conta ou escolha uma das contas cadastradas.");
        return texto;
    }
    const QString banco = q.value(0).toString().trimmed();
    if (cobrancaDoBanco(banco))
        return {};
    // The bank's name may be missing, as its table is joined with a LEFT JOIN; the message then
    // shows the code alone instead of code and name.
    const QString nome = q.value(1).toString().trimmed();
    return QStringLiteral("O banco \"%1\" da conta %2 não tem layout de boleto. O banco deve "
                          "ter o número de compensação de três dígitos (001 Banco do Brasil, "
                          "033 Santander, 041 Banrisul, 104 Caixa, 237 Bradesco, 341 Itaú): "
                          "acerte-o em Bancos e Financeiras e na conta corrente.")
        .arg(nome.isEmpty() ? banco : banco + QStringLiteral(" - ") + nome, conta);
}

kd::boleto::TFisLayoutRemessa layoutDaRemessa(const QString &nome)
{
    const QString n = nome.trimmed();
    if (n == QLatin1String("FEBRABAN240"))
        return kd::boleto::TFisLayoutRemessa::c240;
    // An empty name means the 400 layout. Names are compared exactly after trimming, so cnab400 in
    // lower case is refused; an unknown name throws instead of falling back to a format the bank
    // may not expect.
    if (n.isEmpty() || n == QLatin1String("CBR641") || n == QLatin1String("CBR643")
        || n == QLatin1String("CNAB400"))
        return kd::boleto::TFisLayoutRemessa::c400;
    throw kd::Error(QStringLiteral("Layout de remessa não disponível: ") + n);
}

} // namespace kd::receivables::boleto
