#pragma once

// "PRÉ-VENDA | Fechamento": the standard closing of a pending pre-sale. The cashier adjusts
// the discount, the increase and the split of the total; "Confirmar" checks the customer's
// credit and the payments (change only out of the cash), asks the cheque, finance-company
// and instalment windows before anything is written, and then writes the sale through the
// one sale writer in one unit of work that also claims the pre-sale. The trade bills come
// after the commit; a printer failure never undoes the sale. The sale code taken when the
// window opens is given back when nothing was written.

#include "presale/presaleclosingwindow.h"
#include "sales/closing/closingparts.h"

#include <functional>
#include <memory>

namespace kd::report {
class Report;
} // namespace kd::report

namespace kd::presale {

class Tfrmprevenda_fechamento : public PreSaleClosingWindow
{
    Q_OBJECT

public:
    Tfrmprevenda_fechamento(sales::ClosingServices services, PreSaleContext context,
                            QWidget *owner = nullptr);
    ~Tfrmprevenda_fechamento() override;

    // "Confirmar".
    Outcome confirmar() override;
    // The window's boxes and the messages of its checks.
    static Shape shape();
    static sales::ClosingCheck closingCheck()
    {
        return PreSaleClosingWindow::closingCheck(shape());
    }

    // A single form of payment follows the new total.
    void leaveDiscountValue() override;
    void leaveAgreement();

    const salesdocs::SalePrintContext &written() const { return m_written; }

    void setTradeBillSink(sales::SinkFactory factory) { m_sinkFactory = std::move(factory); }
    void setPreviewRunner(std::function<void(report::Report &)> runner)
    {
        m_previewRunner = std::move(runner);
    }
    void setProgramFolder(const QString &folder) { m_programFolder = folder; }

protected:
    void paymentLeft(const QLineEdit *box) override;

private:
    struct Config;
    bool checkPayments();
    bool runSubWindows();
    bool openInstalments();
    Outcome write();
    void printTradeBills();

    std::unique_ptr<Config> m_config;
    sales::SinkFactory m_sinkFactory;
    std::function<void(report::Report &)> m_previewRunner;
    QString m_programFolder;
};

} // namespace kd::presale
