#pragma once

// The credit form ("CONTAS A RECEBER | Banco") that the card settlement and the agreement
// receipt open to put an amount into a bank account: the caller sets Tag (100 = card
// settlement, with setCardSale), the caption, the date, the document, the history and the
// amount; "Gravar" records the credit through BankMovementWriter. Inside the caller's open
// unit of work on the main connection it joins it and commits nothing; alone it commits.
// success() tells the caller whether the credit was recorded.

#include <QDialog>

class QLineEdit;

namespace kd::ui {
class DateBox;
} // namespace kd::ui

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::bank {

class TfrmContasreceber_banco : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmContasreceber_banco(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);

    void setTag(int tag) { m_tag = tag; }
    int tag() const { return m_tag; }
    void setAmount(double amount) { m_amount = amount; }
    // Card settlement: the brand and the sale code of the card receivable.
    void setCardSale(const QString &brand, const QString &saleCode);

    // "Gravar". Without an account: "Escolha uma Conta!" and the form stays open (false).
    // A failed write shows "Houve erro no processamento!..." and closes with success false.
    bool gravar();
    // Leaving "Conta:": a number found shows its branch name; otherwise the account look-up.
    void leaveAccount();

    bool success() const { return m_success; }
    QString writtenCode() const { return m_written; }

    QLineEdit *econta() const { return m_conta; }
    QLineEdit *Edit1() const { return m_historico; }
    QLineEdit *Edit2() const { return m_documento; }
    ui::DateBox *DateEdit1() const { return m_data; }

private:
    void chooseAccount();

    frame::Tfrmmodulo &m_modulo;
    int m_tag = 0;
    double m_amount = 0.0;
    QString m_brand;
    QString m_saleCode;
    QString m_accountCode;
    bool m_success = false;
    QString m_written;
    QLineEdit *m_conta = nullptr;
    QLineEdit *m_nomeAgencia = nullptr;
    QLineEdit *m_documento = nullptr;
    QLineEdit *m_historico = nullptr;
    ui::DateBox *m_data = nullptr;
};

} // namespace kd::bank
