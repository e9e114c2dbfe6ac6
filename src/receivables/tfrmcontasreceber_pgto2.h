#pragma once

// "CONTAS A RECEBER | Recebimento": what the marked instalments collect, the discount, the
// interest (changed after "Mudar Juros"), the destination and the date; "Gravar" hands the
// receipt to ReceiptDesk, which keeps all of it or nothing.

#include "receivables/receiptdesk.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class DateBox;
class FormRegistry;
} // namespace kd::ui

namespace kd::receivables {

class Tfrmcontasreceber_pgto2 final : public QDialog
{
    Q_OBJECT

public:
    // lines: the marked rows; forms (optional) opens the account look-up.
    Tfrmcontasreceber_pgto2(frame::Tfrmmodulo &modulo, QList<ReceiptLine> lines,
                            ui::FormRegistry *forms, QWidget *owner = nullptr);

    void gravar();
    void mudarJuros();
    void localizarConta();
    bool received() const { return m_received; }
    ReceiptDesk &desk() { return m_desk; }

private:
    // What "Gravar" records, and "Total:" as the sum it collects.
    ReceiptRequest request() const;
    void showTotal();
    void discountPercentChanged();
    void discountMoneyChanged();
    void destinationChanged();

    frame::Tfrmmodulo &m_modulo;
    QList<ReceiptLine> m_lines;
    ui::FormRegistry *m_forms;
    ReceiptDesk m_desk;
    double m_liquido = 0, m_juros = 0, m_total = 0;
    bool m_received = false;
    bool m_syncing = false;

    QDoubleSpinBox *m_rliquido, *m_rdesconto1, *m_rdesconto2, *m_rjuros, *m_rtotal;
    QComboBox *m_tipo;
    ui::DateBox *m_data;
    QGroupBox *m_banco;
    QLineEdit *m_conta, *m_nomeConta;
};

} // namespace kd::receivables
