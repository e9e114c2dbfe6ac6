/*
 * Turns an invoice into tagged, pipe-separated text records and passes them to a LineFileWriter.
 * Starting an export stores the file name; the header call creates the writer and opens the item
 * section, the totals call closes that section, and the finishing call commits. The flags
 * m_started and m_itemsOpen enforce this order, so items and totals need the section open while
 * bill and instalments need it closed. The record-adding calls build their lines first and send
 * them through write(), which turns a writer exception into false plus m_lastError.
 */
#include "invoicing/exchange/invoicetxt.h"

#include "invoicing/exchange/txtvalues.h"

#include "platform/text/linefile.h"

#include <QStringList>

namespace kd::invoicing {

using namespace txt;

namespace {

// Serves both the issuer's C05 record and the recipient's E05 record, so a change of order here
// moves columns in both. The country columns are constant, and postal code and phone go through
// digits() instead of field().
QStringList addressFields(const TxtAddress &a)
{
    return {field(a.street),          field(a.number),   field(a.complement),
            field(a.district),        field(a.cityCode), field(a.city),
            field(a.state),           digits(a.cep),     QStringLiteral("1058"),
            QStringLiteral("BRASIL"), digits(a.phone)};
}

// Shared by the F (pickup) and G (delivery) records. Unlike an address record it leads with the
// CNPJ and carries no postal code, country or phone.
QStringList placeFields(const TxtPlace &p)
{
    return {digits(p.cnpj),    field(p.street),   field(p.number), field(p.complement),
            field(p.district), field(p.cityCode), field(p.city),   field(p.state)};
}

// The ICMS group line of an item, empty for a tax situation without one.
QString icmsGroup(const InvoiceTxtItem &i)
{
    const QString origin = QString::number(i.origin);
    // Skips the origin digit and keeps the two-digit CST: "060" gives "60". The origin column
    // comes from i.origin, not from the first character of the situation.
    const QString cst = field(i.icmsSituation.mid(1, 2));
    const QString mode = QString::number(i.mode);
    const QString stMode = QString::number(i.stMode);
    const QString &s = i.icmsSituation;
    const QStringList st = {stMode,           dec(i.stMargin, 2), dec(i.stBaseReduction, 2),
                            dec(i.stBase, 2), dec(i.stRate, 2),   dec(i.stValue, 2)};
    const QStringList stZero = {stMode,
                                decZero(i.stMargin, 2),
                                decZero(i.stBaseReduction, 2),
                                decZero(i.stBase, 2),
                                decZero(i.stRate, 2),
                                decZero(i.stValue, 2)};
    const QStringList reducedZero = {mode, decZero(i.baseReduction, 2), decZero(i.icmsBase, 2),
                                     decZero(i.icmsRate, 2), decZero(i.icmsValue, 2)};
    if (s == QLatin1String("000"))
        return line(QStringLiteral("N02"), {origin, cst, mode, decZero(i.icmsBase, 2),
                                            decZero(i.icmsRate, 2), decZero(i.icmsValue, 2)});
    if (s == QLatin1String("010"))
        return line(QStringLiteral("N03"), QStringList{origin, cst, mode, dec(i.icmsBase, 2),
                                                       dec(i.icmsRate, 2), decZero(i.icmsValue, 2)}
                                               + st);
    if (s == QLatin1String("020"))
        return line(QStringLiteral("N04"),
                    {origin, cst, mode, dec(i.baseReduction, 2), decZero(i.icmsBase, 2),
                     decZero(i.icmsRate, 2), decZero(i.icmsValue, 2)});
    if (s == QLatin1String("030"))
        return line(QStringLiteral("N05"), QStringList{origin, cst} + st);
    // These three situations share one record without amounts; the CST column (40, 41 or 50) tells
    // them apart.
    if (s == QLatin1String("040") || s == QLatin1String("041") || s == QLatin1String("050"))
        return line(QStringLiteral("N06"), {origin, cst});
    if (s == QLatin1String("051"))
        return line(QStringLiteral("N07"), QStringList{origin, cst} + reducedZero);
    // Of the ST figures just base and value are written here, without the margin, reduction and
    // rate that the st list would add.
    if (s == QLatin1String("060"))
        return line(QStringLiteral("N08"), {origin, cst, dec(i.stBase, 2), dec(i.stValue, 2)});
    if (s == QLatin1String("070"))
        return line(QStringLiteral("N09"), QStringList{origin, cst} + reducedZero + st);
    if (s == QLatin1String("090"))
        return line(QStringLiteral("N10"), QStringList{origin, cst} + reducedZero + stZero);
    return {};
}

// Compares whole strings exactly, so "0" or an empty value does not match "00".
bool oneOf(const QString &value, std::initializer_list<const char *> values)
{
    for (const char *v : values)
        if (value == QLatin1String(v))
            return true;
    return false;
}

} // namespace

// Constructor and destructor are defined here because the header only forward-declares
// LineFileWriter, and the unique_ptr needs the complete type to delete it.
InvoiceTxt::InvoiceTxt() = default;
InvoiceTxt::~InvoiceTxt() = default;

// Needs the writer made by the header call; without one it sets the error text and answers false.
// An exception ends the loop at the failing line, and the lines before it have already been given
// to the writer.
bool InvoiceTxt::write(const QStringList &lines)
{
    if (!m_file) {
        m_lastError = QStringLiteral("arquivo não criado");
        return false;
    }
    try {
        for (const QString &l : lines)
            m_file->writeLine(l);
        return true;
    } catch (const text::LineFileError &e) {
        m_lastError = e.text();
        return false;
    }
}

bool InvoiceTxt::IniciaNotaFiscalTXT(const QString &fileName)
{
    // Nothing is opened yet: the name is kept until the header call creates the writer. Resetting
    // m_file drops the writer of an unfinished export without committing it, so a new start is
    // accepted in any state.
    m_fileName = fileName;
    m_file.reset();
    m_started = true;
    m_itemsOpen = false;
    return true;
}

bool InvoiceTxt::AdicionaCabecalhoTXT(const InvoiceTxtHeader &h)
{
    if (!m_started)
        return false;
    try {
        // Creating the writer can throw; the item section is still unopened then, and the error
        // text is kept for lastError().
        m_file = std::make_unique<text::LineFileWriter>(m_fileName,
                                                        text::LineFileWriter::Mode::Whole);
    } catch (const text::LineFileError &e) {
        m_lastError = e.text();
        return false;
    }
    m_itemsOpen = true;
    QStringList lines;
    // Columns are positional, so the empty QString() entries hold places that must stay even
    // though they carry no value. The first record gives the invoice count, which comes from the
    // caller and is not counted here.
    lines << line(QStringLiteral("NOTAFISCAL"), {QString::number(h.invoiceCount)})
          << QStringLiteral("A|1.10|NFe")
          << line(QStringLiteral("B"),
                  {stateCode(h.issuerState), QString(), text60(h.nature),
                   QString::number(h.paymentIndicator), field(h.model), field(h.series),
                   field(h.number), date(h.issueDate), date(h.exitDate),
                   QString::number(h.operationType), QString::number(h.eventCityCode),
                   QStringLiteral("1"), QStringLiteral("1"), QString(), QStringLiteral("1"),
                   QString::number(h.purpose), QStringLiteral("3"), QStringLiteral("1.0")})
          << line(QStringLiteral("C"),
                  {text60(h.issuerName), QString(), digits(h.issuerStateRegistration), QString(),
                   QString(), QString(), QString()})
          << line(QStringLiteral("C02"), {digits(h.issuerCnpj)})
          << line(QStringLiteral("C05"), addressFields(h.issuerAddress))
          << line(QStringLiteral("E"),
                  {text60(h.recipientName), digits(h.recipientStateRegistration),
                   digits(h.recipientThirdDocument)});
    // The two documents are tested independently: a recipient with just a CPF gets E03 without
    // E02, and one with neither gets no document record.
    if (!h.recipientCnpj.isEmpty())
        lines << line(QStringLiteral("E02"), {digits(h.recipientCnpj)});
    if (!h.recipientCpf.isEmpty())
        lines << line(QStringLiteral("E03"), {digits(h.recipientCpf)});
    lines << line(QStringLiteral("E05"), addressFields(h.recipientAddress));
    // A pickup is written when its street is filled in and differs from the issuer's street; the
    // other address parts do not take part in the test. Delivery is compared with the recipient's
    // street in the same way.
    if (!h.pickup.street.isEmpty() && h.pickup.street != h.issuerAddress.street)
        lines << line(QStringLiteral("F"), placeFields(h.pickup));
    if (!h.delivery.street.isEmpty() && h.delivery.street != h.recipientAddress.street)
        lines << line(QStringLiteral("G"), placeFields(h.delivery));
    return write(lines);
}

bool InvoiceTxt::AdicionaItemTXT(const InvoiceTxtItem &i)
{
    // True only between the header call and a successful totals call, so items cannot land outside
    // their section.
    if (!m_started || !m_itemsOpen)
        return false;
    QStringList lines;
    lines << line(QStringLiteral("H"), {QString::number(i.item), QString()})
          << line(QStringLiteral("I"),
                  {field(i.productCode), field(i.barcode), field(i.description), field(i.ncm),
                   QString(), QString(), field(i.cfop), field(i.unit), dec(i.quantity, 4),
                   dec(i.unitPrice, 4), dec(i.total, 2), QString(), field(i.unit),
                   dec(i.quantity, 4), dec(i.unitPrice, 4), dec(i.freight, 2), dec(i.insurance, 2),
                   dec(i.discount, 2)})
          << QStringLiteral("M") << QStringLiteral("N");
    const QString group = icmsGroup(i);
    // An empty result means no group for this situation; the N line before it is written all the
    // same.
    if (!group.isEmpty())
        lines << group;
    lines << QStringLiteral("O|||||999");
    // Situations 00, 49, 50 and 99 carry value, base and rate in O07, while the other listed codes
    // carry just the code in O08. A code in neither list, or an empty one, leaves the O line
    // alone.
    if (oneOf(i.ipiSituation, {"00", "49", "50", "99"}))
        lines << line(QStringLiteral("O07"),
                      {field(i.ipiSituation), dec(i.ipiValue, 2), dec(i.ipiBase, 2),
                       dec(i.ipiRate, 2), QString(), QString()});
    else if (oneOf(i.ipiSituation, {"01", "02", "03", "04", "05", "51", "52", "53", "54", "55"}))
        lines << line(QStringLiteral("O08"), {field(i.ipiSituation)});
    lines << QStringLiteral("Q");
    // The choice rests on the value, not on base or rate: a base of 100.00 with a value of 0 gives
    // the Q04 line, and a value of 1.65 gives Q02 with all three figures. COFINS below is decided
    // the same way, independently of PIS.
    if (i.pisValue > 0)
        lines << line(QStringLiteral("Q02"), {QStringLiteral("01"), dec(i.pisBase, 2),
                                              dec(i.pisRate, 2), dec(i.pisValue, 2)});
    else
        lines << QStringLiteral("Q04|07");
    lines << QStringLiteral("S");
    if (i.cofinsValue > 0)
        lines << line(QStringLiteral("S02"), {QStringLiteral("01"), dec(i.cofinsBase, 2),
                                              dec(i.cofinsRate, 2), dec(i.cofinsValue, 2)});
    else
        lines << QStringLiteral("S04|07");
    return write(lines);
}

bool InvoiceTxt::AdicionaTotaisTXT(const InvoiceTxtTotals &t)
{
    // Outside the open item section the totals would land before the header or after the
    // bill: refused.
    if (!m_started || !m_itemsOpen)
        return false;
    QStringList lines;
    // The constant "0.00" fills the column between discount and IPI, for which the totals struct
    // has no field.
    lines << QStringLiteral("W")
          << line(QStringLiteral("W02"),
                  {dec(t.icmsBase, 2), dec(t.icmsValue, 2), dec(t.stBase, 2), dec(t.stValue, 2),
                   dec(t.products, 2), dec(t.freight, 2), dec(t.insurance, 2), dec(t.discount, 2),
                   QStringLiteral("0.00"), dec(t.ipi, 2), dec(t.pis, 2), dec(t.cofins, 2),
                   dec(t.otherExpenses, 2), dec(t.invoiceTotal, 2)})
          << line(QStringLiteral("X"), {QString::number(t.freightMode)});
    // Everything about transport hangs on the carrier's name: without one, the plate and the
    // volumes are left out too and only the freight mode in X remains.
    if (!t.carrierName.isEmpty()) {
        lines << line(QStringLiteral("X03"),
                      {text60(t.carrierName), digits(t.carrierStateRegistration),
                       text60(t.carrierAddress), field(t.carrierState), field(t.carrierCity)});
        if (!t.carrierCnpj.isEmpty())
            lines << line(QStringLiteral("X04"), {digits(t.carrierCnpj)});
        if (!t.carrierCpf.isEmpty())
            lines << line(QStringLiteral("X05"), {digits(t.carrierCpf)});
        if (!t.plate.isEmpty())
            lines << line(QStringLiteral("X18"), {field(t.plate), field(t.plateState), QString()});
        if (t.volumeQuantity > 0)
            lines << line(QStringLiteral("X26"),
                          {numberText(t.volumeQuantity), field(t.species), field(t.brand),
                           field(t.numbering), dec(t.netWeight, 3), dec(t.grossWeight, 3)});
    }
    // The section is closed only after the lines were written, so after a failure the bill and
    // instalment calls are still refused.
    if (!write(lines))
        return false;
    m_itemsOpen = false;
    return true;
}

bool InvoiceTxt::AdicionaFaturaTXT(const QString &billNumber, double before, double discount,
                                   double net)
{
    // Requires the totals to be written first. Right after a start the flag is false as well, and
    // then write() refuses because no writer exists yet.
    if (!m_started || m_itemsOpen)
        return false;
    return write({QStringLiteral("Y"),
                  line(QStringLiteral("Y02"),
                       {field(billNumber), dec(before, 2), dec(discount, 2), dec(net, 2)})});
}

bool InvoiceTxt::AdicionaDuplicataTXT(const QString &number, const QDate &due, double value)
{
    // Makes the same state check as the bill and adds one Y07 per call, in call order. It does not
    // check that a bill record came before.
    if (!m_started || m_itemsOpen)
        return false;
    return write({line(QStringLiteral("Y07"), {field(number), date(due), dec(value, 2)})});
}

bool InvoiceTxt::FinalizaNotaFiscalTXT(const QString &additional)
{
    if (!m_started)
        return false;
    // Cut after field() has processed the text, so the limit of 255 applies to what is actually
    // written.
    const QString text = field(additional).left(255);
    if (!text.isEmpty() && !write({line(QStringLiteral("Z"), {text})}))
        return false;
    // Reached without a writer when the additional text is empty, since write() and its own check
    // are then skipped.
    if (!m_file) {
        m_lastError = QStringLiteral("arquivo não criado");
        return false;
    }
    try {
        m_file->commit();
    } catch (const text::LineFileError &e) {
        m_lastError = e.text();
        return false;
    }
    // State is cleared only once the commit has succeeded; after a failed one started() stays true
    // and the writer is kept.
    m_file.reset();
    m_started = false;
    m_itemsOpen = false;
    return true;
}

} // namespace kd::invoicing
