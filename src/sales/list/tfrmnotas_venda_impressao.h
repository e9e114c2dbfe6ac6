#pragma once

// "Aviso de Impressão" / "Pedido de Venda - Reimpressão": a finished sale printed again in
// one of the 17 models and a number of copies. Text models go to the sale printer path; the
// template models and "Visualizar" show their reports. Reads only: the report header row is
// the window's own, in memory.

#include "sales/list/saleslistservices.h"

#include "registers/lookups/reportwindow.h"
#include "salesdocs/printing/salecontext.h"

#include <QDialog>

#include <functional>
#include <memory>

class QComboBox;
class QPushButton;
class QSpinBox;

namespace kd::textprint {
class PrintSink;
} // namespace kd::textprint

namespace kd::sales {

class Tfrmnotas_venda_impressao : public QDialog
{
    Q_OBJECT

public:
    static QString noPrinterText()
    {
        return QStringLiteral("O caminho da impressora não foi configurado.\nInforme-o em "
                              "Configurações | Configurações, aba Faturamento, quadro "
                              "\"Impressora Matricial\", campo \"Caminho\".");
    }
    // Reads the sale, its customer, items and receivables and the printing settings.
    Tfrmnotas_venda_impressao(SalesListServices services, const QString &saleCode,
                              QWidget *owner = nullptr);
    ~Tfrmnotas_venda_impressao() override;

    static QString className() { return QStringLiteral("Tfrmnotas_venda_impressao"); }
    static QStringList models();

    // "Imprimir": the selected model, then the window closes; a printer failure is shown and
    // the window stays. Answers whether it closed.
    bool bgravarClick();
    // "Visualizar": the contract's templates; the window stays open.
    void AdvGlowButton1Click();

    const salesdocs::SalePrintContext &venda() const { return m_venda; }
    lookups::ReportHeader &header() { return m_header; }
    // The templates shown by the last model, in order.
    const QStringList &templatesShown() const { return m_templatesShown; }

    // Where the text goes; by default the sink of porta_impressora.
    using SinkFactory = std::function<std::unique_ptr<textprint::PrintSink>(const QString &path)>;
    void setSinkFactory(SinkFactory factory) { m_sinkFactory = std::move(factory); }
    void setProgramFolder(const QString &folder) { m_programFolder = folder; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool print(int model);
    void runTemplates(int model);

    SalesListServices m_services;
    salesdocs::SalePrintContext m_venda;
    lookups::ReportHeader m_header;
    QStringList m_templatesShown;
    SinkFactory m_sinkFactory;
    QString m_programFolder;
    QString m_printerPath;

    QComboBox *m_combo_modelo = nullptr;
    QSpinBox *m_evias = nullptr;
    QPushButton *m_bgravar = nullptr;
};

} // namespace kd::sales
