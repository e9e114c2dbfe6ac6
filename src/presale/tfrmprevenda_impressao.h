#pragma once

// "Aviso de Impressão" of a pending pre-sale: "01 - Papel A4" through the rel/f000131
// template (LINHA8 in the window's own report header), or the razão and carta text layouts
// on the sale printer, the copies on one open device. Nothing is written to the database.

#include "presale/presaledesk.h"
#include "presale/presaleprintout.h"
#include "presale/tfrmprevenda.h"
#include "registers/lookups/reportwindow.h"
#include "sales/closing/closingparts.h"
#include "sales/closing/closingservices.h"

#include <QDialog>

#include <functional>
#include <optional>

class QComboBox;
class QSpinBox;

namespace kd::report {
class Report;
} // namespace kd::report

namespace kd::presale {

class Tfrmprevenda_impressao : public QDialog
{
    Q_OBJECT

public:
    // `record`: the customer as the customer-data window holds it (none: the register's).
    Tfrmprevenda_impressao(sales::ClosingServices services, PreSaleHeader header,
                           std::optional<PrintCustomer> record, QWidget *owner = nullptr);

    QComboBox *combo_modelo() const { return m_modelo; }
    QSpinBox *evias() const { return m_vias; }
    // "Imprimir": the selected model, then the window closes (it stays open on a printer
    // failure).
    void imprimir();

    const PrintoutCustomer &customer() const { return m_customer; }
    lookups::ReportHeader &reportHeader() { return m_reportHeader; }
    TextPrintout textLayout(TextPrintout layout) const;

    void setSinkFactory(sales::SinkFactory factory) { m_sinkFactory = std::move(factory); }
    void setPreviewRunner(std::function<void(report::Report &)> runner)
    {
        m_previewRunner = std::move(runner);
    }
    void setProgramFolder(const QString &folder) { m_programFolder = folder; }

private:
    void printA4();
    void printText(TextPrintout layout);

    sales::ClosingServices m_services;
    PreSaleHeader m_header;
    QVector<PreSaleItem> m_items;
    PrintoutCustomer m_customer;
    std::optional<PrintCustomer> m_record;
    lookups::ReportHeader m_reportHeader;
    QString m_porta;
    int m_codePage = 437;
    QComboBox *m_modelo = nullptr;
    QSpinBox *m_vias = nullptr;
    sales::SinkFactory m_sinkFactory;
    std::function<void(report::Report &)> m_previewRunner;
    QString m_programFolder;
};

} // namespace kd::presale
