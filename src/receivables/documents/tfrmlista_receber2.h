#pragma once

// "CONTAS A RECEBER | Relatórios": the receivables reports. Instalments of a period of due,
// purchase or payment dates narrowed by customer, seller, register, situation, form of
// payment and cedente (listed, grouped by customer, by form or by cedente), the per-customer
// summary with and without interest, and the receipts of the period. Every filter value is
// bound; the header row lives in memory (ReportHeader). Failures of the statements are
// kd::db::Error, shown by the base window.

#include "receivables/interest.h"
#include "registers/lookups/reportwindow.h"

#include <QDate>

#include <memory>

class QDateEdit;

namespace kd::receivables {

class Tfrmlista_receber2 : public lookups::ReportWindow
{
    Q_OBJECT

public:
    // combo_relatorio's entries, in its order.
    enum Variant {
        Sintetica,
        PorCliente,
        PorClienteEndereco,
        PorForma,
        ResumoCliente,
        PorCedente,
        Recebimentos
    };

    Tfrmlista_receber2(frame::Tfrmmodulo &modulo, lookups::ReportServices &services,
                       QWidget *owner = nullptr);
    ~Tfrmlista_receber2() override;

    // The show: the interest settings read again, every list on its first entry, the cedentes
    // listed again, both dates the general cash register's date.
    void FormShow();

    QComboBox *combo_cliente() const { return m_cliente; }
    QComboBox *combo_vendedor() const { return m_vendedor; }
    QComboBox *combo_caixa() const { return m_caixa; }
    QComboBox *combo_situacao() const { return m_situacao; }
    QComboBox *combo_forma() const { return m_forma; }
    QComboBox *COMBOCONTA() const { return m_cedente; }
    QComboBox *combo_periodo() const { return m_periodo; }
    QDateEdit *DateEdit1() const { return m_datai; }
    QDateEdit *DateEdit2() const { return m_dataf; }

    // What the last preview read: "fscontas_receber", "fsresumo", "fscontasreceber1".
    const report::RowSet &contasReceber() const { return *m_contas; }
    const report::RowSet &resumo() const { return *m_resumo; }
    const report::RowSet &recebimentos() const { return *m_recebimentos; }

    // The date interest counts to; the computer's date unless a test sets another.
    void setToday(const QDate &today) { m_today = today; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    Run prepareRun() override;
    void variantChanged() override;

private:
    struct Conditions
    {
        QString sql;
        QVariantList params;
    };
    // The period and every active filter of the instalment reports; fills the header lines.
    Conditions instalmentConditions();
    void loadInstalments(const Conditions &where, const QString &order);
    void loadSummary(const Conditions &where);
    void loadReceipts();
    void listCedentes();
    void listForms();

    QComboBox *m_cliente = nullptr;
    QComboBox *m_vendedor = nullptr;
    QComboBox *m_caixa = nullptr;
    QComboBox *m_situacao = nullptr;
    QComboBox *m_forma = nullptr;
    QComboBox *m_cedente = nullptr;
    QComboBox *m_periodo = nullptr;
    QDateEdit *m_datai = nullptr;
    QDateEdit *m_dataf = nullptr;
    InterestSettings m_settings;
    QDate m_today;
    std::unique_ptr<report::RowSet> m_contas;
    std::unique_ptr<report::RowSet> m_resumo;
    std::unique_ptr<report::RowSet> m_recebimentos;
};

} // namespace kd::receivables
