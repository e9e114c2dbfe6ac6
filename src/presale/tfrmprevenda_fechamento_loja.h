#pragma once

// "PRÉ-VENDA LOJA| Fechamento": the shop's closing of a pending pre-sale. Six forms of
// payment, the commission shares P5/P3 and the grid cells of the items; when the branch
// prints invoices (ECF not "N") the invoice model and numbers are asked before anything is
// written, and the sale, the pre-sale's claim, the invoices and the counter go in one unit
// of work. The invoices print after the commit (a failed print is offered again, never
// written again), then the trade bills.

#include "presale/presaleclosingboxes.h"
#include "presale/shopinvoice.h"
#include "presale/tfrmprevenda_fechamento.h"

#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;

namespace kd::presale {

class Tfrmprevenda_impressao_loja;
class Tfrmprevenda_nf_loja;

class Tfrmprevenda_fechamento_loja : public QDialog, public PreSaleClosingBoxes
{
    Q_OBJECT

public:
    using Outcome = Tfrmprevenda_fechamento::Outcome;

    Tfrmprevenda_fechamento_loja(sales::ClosingServices services, PreSaleContext context,
                                 QWidget *owner = nullptr);
    ~Tfrmprevenda_fechamento_loja() override;

    // "F5 | Confirmar". Editing when a check stopped it.
    Outcome confirmar();

    Outcome outcome() const { return m_outcome; }
    const QString &saleCode() const { return m_code; }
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
    // A test's fault inside the writer: the writer's steps, then 100 + n after invoice n.
    void setStepHook(std::function<void(int step)> hook) { m_stepHook = std::move(hook); }

    static QString nextInvoiceText()
    {
        return QStringLiteral("Pressione [ENTER] para Imprimir a Nota Fiscal de Saída.");
    }

public slots:
    void reject() override;

private:
    struct Config;
    bool checkCustomer();
    bool checkPayments();
    bool runSubWindows();
    bool askInvoices();
    Outcome write();
    void printInvoices();
    bool printInvoice(const ShopInvoice &invoice);
    void printTradeBills();
    void giveCodeBack();

    sales::ClosingServices m_services;
    PreSaleContext m_context;
    std::unique_ptr<Config> m_config;
    QString m_code;
    bool m_codeUsed = true;
    Outcome m_outcome = Outcome::Editing;
    salesdocs::SalePrintContext m_written;
    QList<receivables::PlanRow> m_plan;
    QList<ShopInvoice> m_invoices;
    ShopInvoiceModel m_model = ShopInvoiceModel::None;
    std::function<void(Tfrmprevenda_impressao_loja &)> m_promptRunner;
    std::function<void(Tfrmprevenda_nf_loja &)> m_numberRunner;
    sales::SinkFactory m_sinkFactory;
    std::function<void(int)> m_stepHook;
    QPushButton *m_bconfirmar = nullptr;
};

} // namespace kd::presale
