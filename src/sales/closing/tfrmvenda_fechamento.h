#pragma once

// "PEDIDO DE VENDA | Fechamento": the total of a counter sale split over the forms of
// payment, with a discount or an increase on the whole sale. "F5 | Confirmar" runs the checks
// in their order (any refusal leaves every value as it was and F5 enabled), asks what the
// sub-windows supply (cheques, finance company, instalments, deliveries) and only then
// writes the sale through SaleWriter in one unit of work; the receipt, the trade bills and
// the delivery note are printed after the commit, and their failure never undoes the sale.

#include "sales/closing/closingboxes.h"
#include "sales/closing/closingcheck.h"
#include "sales/closing/closingservices.h"
#include "sales/closing/saledescriptor.h"
#include "sales/closing/salewriter.h"
#include "salesdocs/printing/salecontext.h"

#include <QDialog>

#include <functional>
#include <memory>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace kd::report {
class Report;
} // namespace kd::report
namespace kd::textprint {
class PrintSink;
} // namespace kd::textprint

namespace kd::sales {

class Tfrmvenda;

class Tfrmvenda_fechamento : public QDialog, public ClosingBoxes
{
    Q_OBJECT

public:
    using Printer = std::function<void(const salesdocs::SalePrintContext &)>;
    using SinkFactory = std::function<std::unique_ptr<textprint::PrintSink>(const QString &path)>;
    // Prints the delivery note chosen in the delivery window, after the commit (by default
    // the note of the stored sale on the sale printer, or the laser template's preview).
    using DeliveryNotePrinter
        = std::function<void(const salesdocs::DeliveryContext &,
                             const QList<salesdocs::DeliveryLine> &, int layout, int copies)>;

    Tfrmvenda_fechamento(ClosingServices services, Tfrmvenda &sale, QWidget *owner = nullptr);
    ~Tfrmvenda_fechamento() override;

    // "F5 | Confirmar": true when the sale was written (the window then closes).
    bool bgravarClick();
    // F2 "Condições de Pgto": the instalment window for what the typed payments leave of
    // the total (all of it when only store credit or agreement was typed).
    bool openInstalments();
    // F8 "Obs.".
    void bitbtn1Click();

    // Leaving a field (what editingFinished runs).
    void leaveDiscountPercent();
    void leaveDiscountValue();
    void leaveIncreasePercent();
    void leaveIncreaseValue();
    void leavePayment();
    void leaveAgreement();

    // The receipt dialog after the commit (by default the print dialog of the sale).
    void setPrinter(Printer printer) { m_printer = std::move(printer); }
    // Where the dot-matrix trade bills and the text delivery notes go (by default the
    // configured printer path).
    void setTradeBillSink(SinkFactory factory) { m_sinkFactory = std::move(factory); }
    // The laser trade bills' preview (by default shown over the window), and where their
    // template is found (by default the program's folder).
    void setPreviewRunner(std::function<void(report::Report &)> runner)
    {
        m_previewRunner = std::move(runner);
    }
    void setProgramFolder(const QString &folder) { m_programFolder = folder; }
    void setDeliveryNotePrinter(DeliveryNotePrinter printer)
    {
        m_notePrinter = std::move(printer);
    }
    SaleWriter &writer() { return m_writer; }

    double percent(const char *field) const;
    QPushButton *bgravar() const { return m_bgravar; }
    QComboBox *cb_credito() const { return m_cbCredito; }
    QComboBox *cb_debito() const { return m_cbDebito; }
    QSpinBox *spin_credito() const { return m_spinCredito; }
    QSpinBox *spin_debito() const { return m_spinDebito; }
    QFrame *pconvenio() const { return m_pconvenio; }

    // The sale of the last successful confirmation.
    const salesdocs::SalePrintContext &written() const { return m_written; }

    static QString shortfallText()
    {
        return QStringLiteral("O Somatório dos valores pagos é inferior ao total da venda!");
    }
    static QString negativePaymentText()
    {
        return QStringLiteral("Não é permitido valor negativo nas formas de pagamento! "
                              "Favor verificar!");
    }
    // The closing's boxes, with their captions and rules, and the checks of its amounts.
    static ClosingCheck closingCheck();
    static QString financeMissingText()
    {
        return QStringLiteral("É necessário informar a Instituição Financeira para prosseguir "
                              "com esta forma de pagamento!");
    }

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct Config;
    bool confirm();
    bool checkStoreCredit();
    bool runSubWindows();
    bool applyInstalments(bool planned);
    SaleDescriptor descriptor();
    void afterCommit(const SaleDescriptor &sale);
    void printTradeBills(const salesdocs::SalePrintContext &sale);
    void printSaleDeliveryNote(const salesdocs::DeliveryContext &context,
                               const QList<salesdocs::DeliveryLine> &lines, int layout,
                               int copies);
    void loadBrands();
    bool openByClassName(const QString &className);

    ClosingServices m_services;
    Tfrmvenda &m_sale;
    SaleWriter m_writer;
    std::unique_ptr<Config> m_config;
    ClosingCheck m_check;
    Printer m_printer;
    SinkFactory m_sinkFactory;
    std::function<void(report::Report &)> m_previewRunner;
    QString m_programFolder;
    DeliveryNotePrinter m_notePrinter;
    int m_noteLayout = -1; // the note asked for in the delivery window; -1 none
    int m_noteCopies = 0;
    salesdocs::SalePrintContext m_written;
    QDateTime m_moment;
    bool m_confirmado = false; // contasreceber_confirmado
    bool m_shown = false;
    double m_desconto1 = 0.0, m_acrescimo1 = 0.0;

    QPushButton *m_bgravar = nullptr;
    QPushButton *m_bcancelar = nullptr;
    QComboBox *m_cbCredito = nullptr;
    QComboBox *m_cbDebito = nullptr;
    QSpinBox *m_spinCredito = nullptr;
    QSpinBox *m_spinDebito = nullptr;
    QFrame *m_pconvenio = nullptr;
};

} // namespace kd::sales
