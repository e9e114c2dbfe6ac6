#pragma once

// The manual entry form ("CAIXA | Ficha de Lançamento") of the cash book: an entry or an
// exit of the current register on a chart account. The work is CashDay::saveEntry.

#include "treasury/cash/cashday.h"
#include "treasury/cash/cashservices.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kd::cash {

class Tfrmcaixa_ficha : public QDialog
{
    Q_OBJECT

public:
    Tfrmcaixa_ficha(frame::Tfrmmodulo &modulo, CashServices services, QWidget *owner = nullptr);
    ~Tfrmcaixa_ficha() override;

    // The row shown: a new one (entry.code empty) or the row to change, its amount positive.
    void load(const ManualEntry &entry, const QString &caixa, const QDate &date);
    // Leaving "Conta:": zero-filled, looked up in the chart, the look-up opened on a miss.
    void leaveConta();
    // The look-up button: "PLANO DE CONTAS | Localizar".
    void localizarConta();
    // "F2 | Confirmar": true when the row was written (the form then closes).
    bool confirmar();

    const QString &savedCode() const { return m_entry.code; }

private:
    bool showAccount(const QString &code);

    frame::Tfrmmodulo &m_modulo;
    CashServices m_services;
    ManualEntry m_entry;
    QLineEdit *m_ecodigo = nullptr;
    QLineEdit *m_ecaixa = nullptr;
    QLineEdit *m_edata = nullptr;
    QRadioButton *m_rentrada = nullptr;
    QRadioButton *m_rsaida = nullptr;
    QLineEdit *m_econta = nullptr;
    QPushButton *m_bconta = nullptr;
    QLabel *m_lconta = nullptr;
    QLineEdit *m_ehistorico = nullptr;
    QLineEdit *m_evalor = nullptr;
};

} // namespace kd::cash
