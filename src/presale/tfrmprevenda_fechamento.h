#pragma once

// "PRÉ-VENDA | Fechamento": the standard closing of a pending pre-sale. The cashier adjusts
// the discount, the increase and the split of the total; "Confirmar" checks the customer's
// credit and the payments (change only out of the cash), asks the cheque, finance-company
// and instalment windows before anything is written, and then writes the sale through the
// one sale writer in one unit of work that also claims the pre-sale. The trade bills come
// after the commit; a printer failure never undoes the sale. The sale code taken when the
// window opens is given back when nothing was written.

#include "presale/presaleclosing.h"
#include "presale/presaleclosingboxes.h"
#include "sales/closing/closingparts.h"
#include "sales/closing/closingservices.h"
#include "salesdocs/printing/salecontext.h"

#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;

namespace kd::report {
class Report;
} // namespace kd::report

namespace kd::presale {

// What the list hands to a closing window.
struct PreSaleContext
{
    PreSaleHeader header;
    QVector<PreSaleItem> items;
    PreSaleCustomer customer;
    double saldoLimite = 0.0; // saldo_limite_prevenda
    QString dataTexto;        // lvenda_data: the pre-sale's date as text
};

class Tfrmprevenda_fechamento : public QDialog, public PreSaleClosingBoxes
{
    Q_OBJECT

public:
    enum class Outcome { Editing, Written, Failed };

    Tfrmprevenda_fechamento(sales::ClosingServices services, PreSaleContext context,
                            QWidget *owner = nullptr);
    ~Tfrmprevenda_fechamento() override;

    // "Confirmar". Editing when a check stopped it (the window stays open).
    Outcome confirmar();

    // A single form of payment follows the new total.
    void leaveDiscountValue();
    void leaveAgreement();

    const QString &saleCode() const { return m_code; }
    Outcome outcome() const { return m_outcome; }
    const salesdocs::SalePrintContext &written() const { return m_written; }

    void setTradeBillSink(sales::SinkFactory factory) { m_sinkFactory = std::move(factory); }
    void setPreviewRunner(std::function<void(report::Report &)> runner)
    {
        m_previewRunner = std::move(runner);
    }
    void setProgramFolder(const QString &folder) { m_programFolder = folder; }
    // A test's fault inside the writer.
    void setStepHook(std::function<void(int step)> hook) { m_stepHook = std::move(hook); }

    static QString mismatchText()
    {
        return QStringLiteral("Os valores informados nas formas de pagamento não confere com o "
                              "valor total desta venda! Favor verificar!");
    }
    static QString failureText()
    {
        return QStringLiteral("Esta venda não poder ser concluída por ter gerado erros! Todos os "
                              "lançamentos feitos nela serão cancelados!");
    }

public slots:
    void reject() override;

private:
    struct Config;
    bool checkCustomer();
    bool checkPayments();
    bool runSubWindows();
    bool openInstalments();
    Outcome write();
    void printTradeBills();
    void giveCodeBack();

    sales::ClosingServices m_services;
    PreSaleContext m_context;
    std::unique_ptr<Config> m_config;
    QString m_code;
    bool m_codeUsed = false;
    Outcome m_outcome = Outcome::Editing;
    salesdocs::SalePrintContext m_written;
    QList<receivables::PlanRow> m_plan;
    sales::SinkFactory m_sinkFactory;
    std::function<void(report::Report &)> m_previewRunner;
    std::function<void(int)> m_stepHook;
    QString m_programFolder;
    QPushButton *m_bconfirmar = nullptr;
};

} // namespace kd::presale
