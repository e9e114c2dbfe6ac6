#pragma once

// The agreement's receivables ("CONTAS RECEBER | Convênio"): for the chosen agreement the
// open "CONVENIO" instalments of its members up to the base date, per member with the
// goods behind them, the statement (F3) and the summary of debts (F4), and the closing
// (F2) that opens the payment form.

#include "platform/report/rowset.h"
#include "receivables/tfrmconvenio_pgto.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QDateEdit;
class QTableWidget;
class QTabWidget;

namespace kd::receivables {

class Tfrmconvenio_receber : public QDialog
{
    Q_OBJECT

public:
    Tfrmconvenio_receber(frame::Tfrmmodulo &modulo, AgreementServices services,
                         QWidget *owner = nullptr);

    // Enter in "CONVÊNIO:": finds the agreement by the beginning of its name (the look-up
    // when several begin so) and loads it. False when none was chosen.
    bool chooseAgreement();
    // Loads the lists for the agreement and the base date shown.
    void load();
    // "F2 | Fechamento", "F3 | Extrato", "F4 | Resumo".
    void fechamento();
    bool extrato();
    bool resumo();

    const QString &agreementCode() const { return m_code; }
    QDate baseDate() const;
    // The summary's rows (CODIGO, NOME, CODCONVENIO, TOTAL) and the items of qrproduto3.
    report::RowSet &summary() { return m_summary; }
    report::RowSet &items() { return m_items; }
    report::RowSet &debts() { return m_debts; }
    const QList<AgreementReceivable> &lines() const { return m_lines; }

    // What the payment form gets once it is created (tests act on it before it shows).
    void setPaymentHook(std::function<void(Tfrmconvenio_pgto &)> hook)
    {
        m_paymentHook = std::move(hook);
    }

private:
    void takeAgreement(const QString &code, const QString &name, const QString &closingDay);
    void showMember();
    bool preview(const QString &templateName, const QString &title,
                 const QList<QPair<QString, report::RowSource *>> &datasets);

    frame::Tfrmmodulo &m_modulo;
    AgreementServices m_services;
    QString m_code;
    QString m_name;
    report::RowSet m_summary; // qrcliente
    report::RowSet m_receber; // qrreceber
    report::RowSet m_items;   // qrproduto3
    report::RowSet m_goods;   // qrproduto / qrproduto2: every item of the members
    report::RowSet m_debts;   // query
    QList<AgreementReceivable> m_lines;
    std::function<void(Tfrmconvenio_pgto &)> m_paymentHook;
    QLineEdit *m_locconvenio = nullptr;
    QLineEdit *m_edit2 = nullptr;
    QDateEdit *m_edata = nullptr;
    QTabWidget *m_pages = nullptr;
    QTableWidget *m_grid = nullptr;
    QTableWidget *m_sales = nullptr;
    QTableWidget *m_saleItems = nullptr;
    QTableWidget *m_memberItems = nullptr;
    QTableWidget *m_itemsGrid = nullptr;
    QLabel *m_footer = nullptr;
};

} // namespace kd::receivables
