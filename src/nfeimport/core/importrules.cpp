/*
 * Holds the conversions and price rules that the reader and later edits of an item share. One
 * group turns document codes and numbers into the form the tables use: CFOP, tax situation, CNPJ,
 * CPF, postal code and barcode. The other keeps PRECOCUSTO, PRECOVENDA and PMARGEM of an item
 * consistent: each edit function stores the value given and derives the one that depends on it.
 * None of them touches the database.
 */
#include "nfeimport/core/importrules.h"

#include "frame/codehelpers.h"
#include "platform/text/numberformat.h"
#include "platform/text/text.h"
#include "validators/tfisvalidador.h"

#include <QHash>

namespace kd::nfeimport {

using Cst = nfe::codes::TnfeCSTIcms;

// Maps the supplier's outgoing CFOP to the buyer's entry code: 5102 becomes 1102 and 6403 becomes
// 2403. A code outside the table comes back unchanged.
QString entryCfop(const QString &outgoing)
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("5405"), QStringLiteral("1403")},
        {QStringLiteral("5403"), QStringLiteral("1403")},
        {QStringLiteral("5101"), QStringLiteral("1102")},
        {QStringLiteral("5102"), QStringLiteral("1102")},
        {QStringLiteral("6101"), QStringLiteral("2102")},
        {QStringLiteral("6102"), QStringLiteral("2102")},
        {QStringLiteral("6403"), QStringLiteral("2403")},
        {QStringLiteral("6910"), QStringLiteral("2102")},
        {QStringLiteral("6911"), QStringLiteral("2102")},
        {QStringLiteral("5910"), QStringLiteral("1102")},
        {QStringLiteral("5911"), QStringLiteral("1102")},
        {QStringLiteral("5401"), QStringLiteral("1401")},
        {QStringLiteral("6401"), QStringLiteral("2401")},
    };
    return table.value(outgoing, outgoing);
}

// Builds the three-digit situation, origin digit first. The CST decides if it is one of those
// listed, otherwise the CSOSN is translated: origin 1 with CSOSN 500 gives 160. With neither, the
// result is empty and not a bare origin digit.
QString cstText(nfe::codes::TnfeOrigemMercadoria origin, nfe::codes::TnfeCSTIcms situation,
                nfe::codes::TnfeCSOSNIcms csosn)
{
    using Csosn = nfe::codes::TnfeCSOSNIcms;
    QString digits;
    switch (situation) {
    case Cst::cst00:
    case Cst::cst10:
    case Cst::cst20:
    case Cst::cst30:
    case Cst::cst40:
    case Cst::cst41:
    case Cst::cst50:
    case Cst::cst51:
    case Cst::cst60:
    case Cst::cst70:
    case Cst::cst90:
        digits = QString::fromStdString(nfe::codes::CSTIcmsToStr(situation));
        break;
    // Other situations leave digits empty, which hands the decision to the CSOSN below.
    default:
        break;
    }
    // A supplier on the Simples Nacional states its situation by CSOSN: the substitution
    // already charged, immune, not taxed, or taxed.
    if (digits.isEmpty()) {
        switch (csosn) {
        case Csosn::csosn201:
        case Csosn::csosn202:
        case Csosn::csosn203:
        case Csosn::csosn500:
            digits = QStringLiteral("60");
            break;
        case Csosn::csosn300:
            digits = QStringLiteral("40");
            break;
        case Csosn::csosn400:
            digits = QStringLiteral("41");
            break;
        case Csosn::csosn101:
        case Csosn::csosn102:
        case Csosn::csosn103:
        case Csosn::csosn900:
            digits = QStringLiteral("00");
            break;
        case Csosn::csosnVazio:
            break;
        }
    }
    if (digits.isEmpty())
        return QString();
    // The first digit is the good's origin (an imported good stays imported).
    return QString::fromStdString(nfe::codes::OrigemMercadoriaToStr(origin)).left(1) + digits;
}

// Returns a one-letter tax class with the matching CSOSN. The origin is replaced by 0 before
// comparing, so 160 and 060 both give F and 101.
QPair<QString, QString> taxSituation(const QString &text)
{
    // The origin digit aside: the situation is in the last two.
    const QString cst = text.size() == 3 ? QLatin1Char('0') + text.right(2) : text;
    if (cst == QLatin1String("060") || cst == QLatin1String("010") || cst == QLatin1String("070"))
        return {QStringLiteral("F"), QStringLiteral("101")};
    if (cst == QLatin1String("040") || cst == QLatin1String("030"))
        return {QStringLiteral("I"), QStringLiteral("300")};
    if (cst == QLatin1String("041") || cst == QLatin1String("050") || cst == QLatin1String("051")
        || cst == QLatin1String("090"))
        return {QStringLiteral("N"), QStringLiteral("400")};
    // Whatever was not caught above counts as taxed: 000, 020, and also an empty or unknown text.
    return {QStringLiteral("T"), QStringLiteral("102")};
}

// The rate that would give the same tax on the full base: 18 % with a reduction of 33.33 % gives
// 12.00. Without a reduction the answer is 0, not pICMS.
double effectiveIcmsRate(double pICMS, double pRedBC)
{
    if (!(pRedBC > 0))
        return 0;
    return text::Arredondar(2, pICMS * (100.0 - pRedBC) / 100.0);
}

// Spreads the item's net total and its charges over stock units, not purchased ones. Two boxes of
// 10 with a total of 120, freight of 14 and IPI of 6 cost 140 / 20 = 7 each.
double costPerSaleUnit(const purchasing::ColumnRow &item)
{
    double fracao = item.number(QStringLiteral("FRACAO"));
    if (!(fracao > 0))
        fracao = 1;
    const double units = item.number(QStringLiteral("QTDE")) * fracao;
    // No quantity means no unit cost; 0 is returned in place of a division by zero.
    if (units == 0)
        return 0;
    const double sum = item.number(QStringLiteral("TOTAL")) + item.number(QStringLiteral("FRETE"))
                       + item.number(QStringLiteral("SEGURO"))
                       + item.number(QStringLiteral("OUTRAS"))
                       + item.number(QStringLiteral("IPI_VALOR"))
                       + item.number(QStringLiteral("SUB_VALOR"));
    return sum / units;
}

// The margin is a percentage on top of cost: 10 at 30 % gives 13.
double priceFromMargin(double cost, double margin)
{
    return cost * (100.0 + margin) / 100.0;
}

// Reverses priceFromMargin: 13 over a cost of 10 gives 30. A cost of 0 has no percentage, so 0 is
// returned whatever the price.
double marginFromPrice(double price, double cost)
{
    if (cost == 0)
        return 0;
    return price * 100.0 / cost - 100.0;
}

// Groups 14 digits as 11.222.333/0001-81. Any other count returns the input as given, punctuation
// included.
QString formatCnpj(const QString &cnpj)
{
    const QString d = text::somenteNumero(cnpj);
    if (d.size() != 14)
        return cnpj;
    return d.mid(0, 2) + QLatin1Char('.') + d.mid(2, 3) + QLatin1Char('.') + d.mid(5, 3)
           + QLatin1Char('/') + d.mid(8, 4) + QLatin1Char('-') + d.mid(12, 2);
}

// Eleven digits are grouped as a CPF, 3-3-3-2; the rest is left to formatCnpj.
QString formatCpfCnpj(const QString &document)
{
    const QString d = text::somenteNumero(document);
    if (d.size() == 11)
        return d.mid(0, 3) + QLatin1Char('.') + d.mid(3, 3) + QLatin1Char('.') + d.mid(6, 3)
               + QLatin1Char('-') + d.mid(9, 2);
    return formatCnpj(document);
}

// A foreign party has no CNPJ or CPF, so its foreign id is shown instead, unformatted.
QString partyDocument(const std::string &cnpjCpf, const std::string &idEstrangeiro)
{
    const QString document = QString::fromStdString(cnpjCpf).trimmed();
    if (document.isEmpty())
        return QString::fromStdString(idEstrangeiro).trimmed();
    return formatCpfCnpj(document);
}

// The number has lost its leading zeros and gets them back: 1234567 becomes 01234567. Zero or less
// means no postal code.
QString cepText(int cep)
{
    return cep > 0 ? QStringLiteral("%1").arg(cep, 8, 10, QLatin1Char('0')) : QString();
}

// Blank text is rejected before the validator is asked. Dots, slashes and hyphens in the number
// are ignored.
bool isGtin(const QString &text)
{
    if (text.trimmed().isEmpty())
        return false;
    validators::TFisValidador validator;
    validator.setTipoDocto(validators::TFisValTipoDocto::docGTIN);
    validator.setIgnorarChar("./-");
    validator.setDocumento(text.toStdString());
    return validator.Validar();
}

// The fixed prefix and six digits of the item's code make the twelve that the EAN-13 check digit
// needs: code 123 gives 978100000123 and then 5.
QString generatedBarcode(const QString &itemCode)
{
    const QString twelve = QStringLiteral("978100") + frame::zerarcodigo(itemCode, 6);
    return twelve + text::CalculaDigEAN13(twelve);
}

// The order matters: FRACAO feeds the cost, and PRECOCUSTO must hold the new cost before editPrice
// derives the margin from it. A positive catalogue price is kept. Otherwise the old margin, read
// before editPrice overwrites it, is applied to the new cost, or the price equals the cost if
// there was none.
void editFraction(purchasing::ColumnRow &item, double fracao, double catalogPrice)
{
    item.set(QStringLiteral("FRACAO"), fracao > 0 ? fracao : 1.0);
    const double cost = costPerSaleUnit(item);
    item.set(QStringLiteral("PRECOCUSTO"), cost);
    if (catalogPrice > 0) {
        editPrice(item, catalogPrice);
        return;
    }
    const double margin = item.number(QStringLiteral("PMARGEM"));
    // The margin shown is always the one the new cost and price give.
    editPrice(item, margin > 0 ? priceFromMargin(cost, margin) : cost);
}

// Cost stays and price follows, so PRECOCUSTO must be set beforehand.
void editMargin(purchasing::ColumnRow &item, double margin)
{
    item.set(QStringLiteral("PMARGEM"), margin);
    item.set(QStringLiteral("PRECOVENDA"),
             priceFromMargin(item.number(QStringLiteral("PRECOCUSTO")), margin));
}

// Cost stays and margin follows; with a cost of 0 the margin stored is 0.
void editPrice(purchasing::ColumnRow &item, double price)
{
    item.set(QStringLiteral("PRECOVENDA"), price);
    item.set(QStringLiteral("PMARGEM"),
             marginFromPrice(price, item.number(QStringLiteral("PRECOCUSTO"))));
}

// Price stays and margin follows, so raising the cost lowers the margin and leaves the sale price
// alone.
void editCost(purchasing::ColumnRow &item, double cost)
{
    item.set(QStringLiteral("PRECOCUSTO"), cost);
    item.set(QStringLiteral("PMARGEM"),
             marginFromPrice(item.number(QStringLiteral("PRECOVENDA")), cost));
}

} // namespace kd::nfeimport
