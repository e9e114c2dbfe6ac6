/*
 * Builds the trade bills of a pre-sale closing as report rows and prepares the report that prints
 * them. preSaleBillRows turns each instalment into a row of ready text, so the template only
 * places strings. prepareBills then loads the program folder's template or the built-in one,
 * attaches the rows under the dataset name "fsduplicata" and prepares the pages. Column names tie
 * the two halves together: a field in a template finds its value only through the name listed in
 * billColumns.
 */
#include "presale/presaletradebills.h"

#include "platform/report/report.h"
#include "platform/report/templatefinder.h"
#include "platform/text/extenso.h"
#include "platform/text/numberformat.h"

#include <QStringList>

namespace kd::presale {

namespace {

// The order here is the order in which preSaleBillRows lists its 26 values, which are matched by
// position. A column added or moved in one place must be added or moved in the other, or values
// land under the wrong name. The names are also used by the templates, so "notas_ficais" has to
// keep its spelling.
const QStringList &billColumns()
{
    // Built on the first call and shared by later ones; callers get a reference to the one list.
    static const QStringList columns = {
        QStringLiteral("emitente_fantasia"), QStringLiteral("emitente_razao"),
        QStringLiteral("emitente_slogan"),   QStringLiteral("emitente_telefone"),
        QStringLiteral("emitente_endereco"), QStringLiteral("emitente_cnpj"),
        QStringLiteral("emitente_ie"),       QStringLiteral("data_emissao"),
        QStringLiteral("fatura_numero"),     QStringLiteral("fatura_valor"),
        QStringLiteral("duplicata_numero"),  QStringLiteral("duplicata_valor"),
        QStringLiteral("data_vencimento"),   QStringLiteral("desconto"),
        QStringLiteral("desconto_ate"),      QStringLiteral("condicoes_especiais"),
        QStringLiteral("sacado_nome"),       QStringLiteral("sacado_endereco"),
        QStringLiteral("sacado_municipio"),  QStringLiteral("sacado_uf"),
        QStringLiteral("sacado_cep"),        QStringLiteral("sacado_praca"),
        QStringLiteral("sacado_cnpj"),       QStringLiteral("sacado_ie"),
        QStringLiteral("notas_ficais"),      QStringLiteral("extenso")};
    return columns;
}

QString money(double value)
{
    return text::formatFloat(QStringLiteral("###,###,##0.00"), value);
}

// An invalid date gives an empty string, so the bill shows a blank there.
QString dateText(const QDate &date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

// One copy: its caption over the bill of the current row, a page per bill.
QString copyPage(const QString &caption)
{
    // Sizes are in millimetres: 210 less two side margins of 5 leaves the 200 of the full-width
    // boxes, and 140 less 8 and 5 leaves 127. The band of 125 fits that once, which is what puts a
    // single bill on a page; a much lower band would let a second one in.
    QString page = QStringLiteral(
        R"(  <page size="custom" width="210" height="140" left="5" right="5" top="8" bottom="5">
    <data name="Bills" dataset="fsduplicata" height="125">
      <text left="0" top="0" width="200" height="5" size="9" bold="true" align="right">%1</text>
      <text left="0" top="0" width="120" height="6" size="12" bold="true">[fsduplicata.emitente_fantasia]</text>
      <text left="0" top="6" width="120" height="4" size="8">[fsduplicata.emitente_razao]</text>
      <text left="0" top="10" width="120" height="4" size="8">[fsduplicata.emitente_slogan]</text>
      <text left="0" top="14" width="140" height="4" size="8">[fsduplicata.emitente_endereco]</text>
      <text left="0" top="18" width="70" height="4" size="8">[fsduplicata.emitente_telefone]</text>
      <text left="0" top="22" width="70" height="4" size="8">CNPJ: [fsduplicata.emitente_cnpj]</text>
      <text left="70" top="22" width="70" height="4" size="8">INSC.ESTADUAL: [fsduplicata.emitente_ie]</text>
      <text left="140" top="8" width="60" height="5" size="8" frame="all">DATA DA EMISSÃO: [fsduplicata.data_emissao]</text>
      <rect left="0" top="28" width="200" height="18" frame="all"/>
      <text left="1" top="29" width="60" height="4" size="7" bold="true">FATURA</text>
      <text left="1" top="34" width="30" height="4" size="7">Valor-R$</text>
      <text left="1" top="39" width="30" height="5" size="9">[fsduplicata.fatura_valor]</text>
      <text left="32" top="34" width="30" height="4" size="7">Número</text>
      <text left="32" top="39" width="30" height="5" size="9">[fsduplicata.fatura_numero]</text>
      <text left="64" top="29" width="80" height="4" size="7" bold="true">DUPLICATA</text>
      <text left="64" top="34" width="30" height="4" size="7">VALOR</text>
      <text left="64" top="39" width="30" height="5" size="9">[fsduplicata.duplicata_valor]</text>
      <text left="96" top="34" width="40" height="4" size="7">NÚMERO DE ORDEM</text>
      <text left="96" top="39" width="40" height="5" size="9">[fsduplicata.duplicata_numero]</text>
      <text left="138" top="34" width="30" height="4" size="7">VENCIMENTO</text>
      <text left="138" top="39" width="30" height="5" size="9">[fsduplicata.data_vencimento]</text>
      <text left="0" top="48" width="200" height="4" size="7">DESCONTO DE [fsduplicata.desconto] ATÉ [fsduplicata.desconto_ate]</text>
      <text left="0" top="52" width="200" height="4" size="7">CONDIÇÕES ESPECIAIS [fsduplicata.condicoes_especiais]</text>
      <rect left="0" top="57" width="200" height="30" frame="all"/>
      <text left="1" top="58" width="198" height="4" size="8">NOME DO SACADO: [fsduplicata.sacado_nome]</text>
      <text left="1" top="62" width="198" height="4" size="8">ENDEREÇO: [fsduplicata.sacado_endereco]</text>
      <text left="1" top="66" width="100" height="4" size="8">MUNICÍPIO: [fsduplicata.sacado_municipio]</text>
      <text left="101" top="66" width="40" height="4" size="8">ESTADO: [fsduplicata.sacado_uf]</text>
      <text left="141" top="66" width="58" height="4" size="8">CEP: [fsduplicata.sacado_cep]</text>
      <text left="1" top="70" width="198" height="4" size="8">PRAÇA DE PGTO.: [fsduplicata.sacado_praca]</text>
      <text left="1" top="74" width="100" height="4" size="8">CPF/CNPJ: [fsduplicata.sacado_cnpj]</text>
      <text left="101" top="74" width="98" height="4" size="8">RG/INSC.ESTADUAL: [fsduplicata.sacado_ie]</text>
      <text left="0" top="89" width="25" height="10" size="7" bold="true" frame="all">VALOR POR</text>
      <text left="25" top="89" width="175" height="10" size="8" frame="all">[fsduplicata.extenso]</text>
      <text left="0" top="101" width="200" height="4" size="7" bold="true">N O T A S    F I S C A I S</text>
      <text left="0" top="105" width="200" height="4" size="7">[fsduplicata.notas_ficais]</text>
      <line left="0" top="118" width="55" height="0"/>
      <line left="70" top="118" width="60" height="0"/>
      <line left="145" top="118" width="55" height="0"/>
      <text left="0" top="119" width="55" height="4" size="7" align="center">DATA DO ACEITE</text>
      <text left="70" top="119" width="60" height="4" size="7" align="center">ASSINATURA DO SACADO</text>
      <text left="145" top="119" width="55" height="4" size="7" align="center">ASSINATURA DO EMITENTE</text>
    </data>
  </page>
)");
    // Only the caption is filled in here; the names in square brackets stay as they are for the
    // report to replace. The caption goes into the XML unescaped, so it must not contain
    // characters such as & or <.
    return page.arg(caption);
}

} // namespace

// Instalment 1 gives "A", 3 gives "C" and 26 gives "Z"; 27 gives "Z27". Anything below 1 also
// takes the second form, so 0 gives "Z0".
QString billLetter(int prestacao)
{
    if (prestacao >= 1 && prestacao <= 26)
        return QString(QChar(u'A' + (prestacao - 1)));
    return QStringLiteral("Z") + QString::number(prestacao);
}

// Order 123 with a register date in 2024 and instalment 3 gives "000123/24C". An order of more
// than six digits is kept whole, since the padding does not cut.
QString billNumber(int faturaOrdem, const QDate &cashDate, int prestacao)
{
    return QString::number(faturaOrdem).rightJustified(6, u'0') + u'/'
           + cashDate.toString(QStringLiteral("yy")) + billLetter(prestacao);
}

// Issuer, customer and invoice values repeat on every row, because the template reads everything
// from the current row. An empty instalment list gives a row set with columns and no rows.
report::RowSet preSaleBillRows(const PreSaleBills &b)
{
    report::RowSet rows(billColumns());
    const salesdocs::SaleIssuer &shop = b.issuer;
    const salesdocs::SaleCustomer &c = b.customer;
    for (const receivables::PlanRow &row : b.rows) {
        // Values follow billColumns by position. The empty strings hold the places of the slogan,
        // the discount and its limit date, the special conditions and the invoice notes, which
        // have no source here; leaving one out would shift all values after it. The place of
        // payment is the issuer's city, not the customer's. The amount in words is taken from the
        // instalment rounded to two decimals, so that it spells whole cents.
        rows.appendRow({shop.fantasia,
                        shop.nome,
                        QString(),
                        QStringLiteral("Fone: ") + shop.telefone,
                        shop.endereco + QStringLiteral(" - ") + shop.cidade + QStringLiteral(" - ")
                            + shop.cep,
                        shop.cnpj,
                        shop.ie,
                        dateText(b.cashDate),
                        b.faturaNumero,
                        money(b.faturaValor),
                        billNumber(b.faturaOrdem, b.cashDate, row.prestacao),
                        money(row.valor),
                        dateText(row.vencimento),
                        QString(),
                        QString(),
                        QString(),
                        c.nome,
                        c.endereco + u' ' + c.bairro,
                        c.cidade,
                        c.uf,
                        c.cep,
                        shop.cidade,
                        c.cpf,
                        c.rg,
                        QString(),
                        text::extenso(text::Arredondar(2, row.valor)).toUpper()});
    }
    // Bills of one closing share order and year, so the instalment's letter alone decides their
    // order.
    rows.sort(QStringLiteral("duplicata_numero"));
    return rows;
}

// The pages differ only in their caption. All four read the same dataset, so each copy covers
// every bill of the closing before the next copy begins.
QByteArray builtInBillTemplate()
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<report name=\"Duplicatas\">\n");
    // The captions are plain ASCII, which is why reading them as Latin-1 is enough; an accented
    // caption would need another conversion.
    for (const char *caption :
         {"VIA 1 - EMPRESA", "VIA 2 - CLIENTE", "VIA 3 - CONTABILIDADE/FATURAMENTO",
          "VIA 4 - CONTABILIDADE/RECEBIMENTO"})
        xml += copyPage(QString::fromLatin1(caption));
    xml += QStringLiteral("</report>\n");
    // The encoding must agree with the one the XML declaration names, as the layout has accented
    // labels.
    return xml.toUtf8();
}

// The rows are handed over by address and belong to the caller, who has to keep them alive while
// the report uses them.
bool prepareBills(report::Report &report, report::RowSet &rows, const QString &programFolder)
{
    const QString path = report::findTemplate(programFolder, QStringLiteral("rel\\f000150.fr3"));
    // An empty path means the folder has no template of its own. A template that is there but does
    // not load ends in false; the built-in layout is not tried in its place.
    const bool loaded = path.isEmpty() ? report.loadFromText(builtInBillTemplate())
                                       : report.load(path);
    if (!loaded)
        return false;
    // The name must equal the one used by the template's band and fields, and the dataset has to
    // be in place before prepare, which fills the pages from it.
    report.setDataset(QStringLiteral("fsduplicata"), &rows);
    return report.prepare();
}

} // namespace kd::presale
