#pragma once

// The invoice file of the outside NF-e issuing program, layout "1.10": IniciaNotaFiscalTXT,
// AdicionaCabecalhoTXT, AdicionaItemTXT per item, AdicionaTotaisTXT, for an invoice on credit
// AdicionaFaturaTXT and AdicionaDuplicataTXT per instalment, and FinalizaNotaFiscalTXT.
//
// Lines gather beside the file from the header call on and replace it at the finishing call,
// so a failed export never leaves half a file under the name. Every call answers false when
// the export is not in the state it needs, and the header, item and finishing calls also
// when writing fails (then the state stays as it was).

#include <QDate>
#include <QString>

#include <memory>

namespace kd::text {
class LineFileWriter;
} // namespace kd::text

namespace kd::invoicing {

struct TxtAddress
{
    QString street, number, complement, district, cityCode, city, state, cep, phone;
};

struct TxtPlace
{
    QString cnpj, street, number, complement, district, cityCode, city, state;
};

struct InvoiceTxtHeader
{
    int invoiceCount = 1;
    QString issuerState;
    QString nature;
    int paymentIndicator = 0;
    QString model, series, number;
    QDate issueDate, exitDate;
    int operationType = 1;
    int eventCityCode = 0;
    int purpose = 1;
    QString issuerName, issuerStateRegistration, issuerCnpj;
    TxtAddress issuerAddress;
    QString recipientName, recipientStateRegistration, recipientThirdDocument;
    QString recipientCnpj, recipientCpf;
    TxtAddress recipientAddress;
    TxtPlace pickup, delivery;
};

struct InvoiceTxtItem
{
    int item = 0;
    QString productCode, barcode, description, ncm, cfop, unit;
    double quantity = 0, unitPrice = 0, total = 0, freight = 0, insurance = 0, discount = 0;
    QString icmsSituation; // origin digit and two-digit CST
    int origin = 0, mode = 0;
    double icmsBase = 0, icmsRate = 0, icmsValue = 0, baseReduction = 0;
    int stMode = 0;
    double stMargin = 0, stBaseReduction = 0, stBase = 0, stRate = 0, stValue = 0;
    QString ipiSituation;
    double ipiValue = 0, ipiBase = 0, ipiRate = 0;
    double pisRate = 0, pisBase = 0, pisValue = 0;
    double cofinsRate = 0, cofinsValue = 0, cofinsBase = 0;
};

struct InvoiceTxtTotals
{
    int freightMode = 0;
    QString carrierName, carrierStateRegistration;
    double icmsBase = 0, icmsValue = 0, stBase = 0, stValue = 0, products = 0, freight = 0,
           insurance = 0, discount = 0, ipi = 0, pis = 0, cofins = 0, otherExpenses = 0,
           invoiceTotal = 0;
    QString carrierAddress, carrierState, carrierCity, carrierCnpj, carrierCpf;
    QString plate, plateState;
    double volumeQuantity = 0;
    QString species, brand, numbering;
    double netWeight = 0, grossWeight = 0;
};

class InvoiceTxt
{
public:
    InvoiceTxt();
    ~InvoiceTxt();
    InvoiceTxt(const InvoiceTxt &) = delete;
    InvoiceTxt &operator=(const InvoiceTxt &) = delete;

    bool IniciaNotaFiscalTXT(const QString &fileName);
    bool AdicionaCabecalhoTXT(const InvoiceTxtHeader &header);
    bool AdicionaItemTXT(const InvoiceTxtItem &item);
    bool AdicionaTotaisTXT(const InvoiceTxtTotals &totals);
    bool AdicionaFaturaTXT(const QString &billNumber, double before, double discount, double net);
    bool AdicionaDuplicataTXT(const QString &number, const QDate &due, double value);
    // The additional information, at most 255 characters; "Z" only when it is not empty.
    bool FinalizaNotaFiscalTXT(const QString &additional);

    bool started() const { return m_started; }
    bool itemsOpen() const { return m_itemsOpen; }
    // The text of the last write failure.
    const QString &lastError() const { return m_lastError; }

private:
    bool write(const QStringList &lines);

    QString m_fileName;
    std::unique_ptr<text::LineFileWriter> m_file;
    bool m_started = false;
    bool m_itemsOpen = false;
    QString m_lastError;
};

} // namespace kd::invoicing
