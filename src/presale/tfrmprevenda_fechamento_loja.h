#pragma once

// "PRÉ-VENDA LOJA| Fechamento": the shop's closing of a pending pre-sale. Six forms of
// payment, the commission shares P5/P3 and the grid cells of the items; when the branch
// prints invoices (ECF not "N") the invoice model and numbers are asked before anything is
// written, and the sale, the pre-sale's claim, the invoices and the counter go in one unit
// of work. The invoices print after the commit (a failed print is offered again, never
// written again), then the trade bills.

#include "presale/presaleclosingwindow.h"
#include "presale/shopinvoice.h"
#include "sales/closing/closingparts.h"

#include <functional>
#include <memory>

class QLineEdit;
class QPushButton;

namespace kd::presale {

class Tfrmprevenda_impressao_loja;
class Tfrmprevenda_nf_loja;

class Tfrmprevenda_fechamento_loja : public PreSaleClosingWindow
{
    Q_OBJECT

public:
    Tfrmprevenda_fechamento_loja(sales::ClosingServices services, PreSaleContext context,
                                 QWidget *owner = nullptr);
    ~Tfrmprevenda_fechamento_loja() override;

    // "F5 | Confirmar".
    Outcome confirmar() override;
    // The window's boxes and the messages of its checks.
    static Shape shape();
    static sales::ClosingCheck closingCheck()
    {
        return PreSaleClosingWindow::closingCheck(shape());
    }

    const QList<ShopInvoice> &invoices() const { return m_invoices; }

    // Tests and the benchmark drive the modal prompts through these (default: exec()).
    void setPromptRunner(std::function<void(Tfrmprevenda_impressao_loja &)> runner)
    {
        m_promptRunner = std::move(runner);
    }
    void setNumberRunner(std::function<void(Tfrmprevenda_nf_loja &)> runner)
    {
        m_numberRunner = std::move(runner);
    }
    void setPrintSink(sales::SinkFactory factory) { m_sinkFactory = std::move(factory); }
    // A test's fault inside the writer (setStepHook): the writer's steps, then 100 + n after
    // invoice n.

    static QString nextInvoiceText()
    {
        return QStringLiteral("Pressione [ENTER] para Imprimir a Nota Fiscal de Saída.");
    }

private:
    struct Config;
    bool runSubWindows();
    bool askInvoices();
    Outcome write();
    void printInvoices();
    bool printInvoice(const ShopInvoice &invoice);
    void printTradeBills();

    std::unique_ptr<Config> m_config;
    QList<ShopInvoice> m_invoices;
    ShopInvoiceModel m_model = ShopInvoiceModel::None;
    std::function<void(Tfrmprevenda_impressao_loja &)> m_promptRunner;
    std::function<void(Tfrmprevenda_nf_loja &)> m_numberRunner;
    sales::SinkFactory m_sinkFactory;
};

} // namespace kd::presale
