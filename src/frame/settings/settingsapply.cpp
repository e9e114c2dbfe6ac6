/*
 * Copies the current rows of the configuration and issuer datasets into the data module's shared
 * fields. The settings part also works out the quantity and money masks and puts them on the
 * product and price datasets. Both functions read whichever row is current and do not open or move
 * a dataset, so the caller must have positioned it.
 */
#include "frame/settings/settingsapply.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"

namespace kd::frame {

void refreshSettingsGlobals(Tfrmmodulo &m)
{
    db::Dataset &config = *m.qrconfig;
    auto field = [&config](const char *name) { return config.field(QString::fromLatin1(name)); };
    m.modelo_ecf = field("ECF_MODELO").asString();
    m.imprime_duplicata = QString::number(field("IMPRIME_DUPLICATA").asInt());
    m.ramo_loja = field("RAMO_ATIVIDADE").asInt();
    m.porta_impressora = field("VENDA_PORTA_IMPRESSORA").asString();
    // Only a stored 1 allows it; 0 or another number gives false.
    m.estoque_negativo = field("ESTOQUE_NEGATIVO").asInt() == 1;

    // The module's present mask, places and rounding go in as arguments, so this call must come
    // before the three assignments that replace them.
    const DecimalFormat quantity = decimalFormatFor(
        field("CASAS_DECIMAIS_QTDE").asInt(), true,
        {m.mascara_qtde, m.casas_qtde, m.arredonda_qtde});
    m.mascara_qtde = quantity.mascara;
    m.casas_qtde = quantity.casas;
    m.arredonda_qtde = quantity.arredonda;
    const DecimalFormat money = decimalFormatFor(
        field("CASAS_DECIMAIS_VALOR").asInt(), false,
        {m.mascara_valor, m.casas_valor, m.arredonda_valor});
    m.mascara_valor = money.mascara;
    m.casas_valor = money.casas;
    m.arredonda_valor = money.arredonda;

    // The display formats are copies of the masks, so they are set after both masks are final.
    for (const char *name : {"ESTOQUE", "ESTOQUEMINIMO"})
        m.qrproduto->setDisplayFormat(QString::fromLatin1(name), m.mascara_qtde);
    for (const char *name :
         {"PRECOCUSTO", "PRECOVENDA", "PRECOCUSTO_ANTERIOR", "PRECOVENDA_ANTERIOR", "CUSTOMEDIO"})
        m.qrproduto->setDisplayFormat(QString::fromLatin1(name), m.mascara_valor);
    for (const char *name : {"CUSTO_COMPRA", "VALOR_ULTIMA_COMPRA", "PRECO_VENDA", "LUCRO"})
        m.qrpreco->setDisplayFormat(QString::fromLatin1(name), m.mascara_valor);
}

void refreshIssuerGlobals(Tfrmmodulo &m)
{
    db::Dataset &issuer = *m.qremitente;
    auto text = [&issuer](const char *name) {
        return issuer.field(QString::fromLatin1(name)).asString();
    };
    m.emitente_nome = text("NOME");
    m.emitente_fantasia = text("FANTASIA");
    // The separator is added even when a part is empty: "Rua A" without a district gives "Rua A -
    // ".
    m.emitente_endereco = text("ENDERECO") + QStringLiteral(" - ") + text("BAIRRO");
    m.emitente_cidade = text("CIDADE") + QLatin1Char('/') + text("UF");
    m.emitente_cep = text("CEP");
    m.emitente_telefone = text("TELEFONE");
    m.emitente_cnpj = text("CNPJ");
    m.emitente_ie = text("IE");
}

} // namespace kd::frame
