#pragma once

// The sale start ("Pedido de Venda"): salesman, customer (or supplier in the modes
// "devolucao" and "garantia") and the person who picks the goods up; OK runs the credit
// checks of the customer, takes the sale code and opens the sale form with its header
// filled in, and closes when the sale form closes.

#include "sales/counter/counterservices.h"
#include "sales/counter/salestartchecks.h"

#include <QDialog>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kd::db {
class Dataset;
} // namespace kd::db

namespace kd::sales {

class Tfrmvenda;

class Tfrmvenda_inicio : public QDialog
{
    Q_OBJECT

public:
    explicit Tfrmvenda_inicio(CounterServices services, QWidget *owner = nullptr);
    ~Tfrmvenda_inicio() override;

    // How the sale form is shown; by default modally. Tests drive it instead.
    void setSaleRunner(std::function<void(Tfrmvenda &)> runner)
    {
        m_saleRunner = std::move(runner);
    }

    QLineEdit *evendedor() const { return m_evendedor; }
    QLineEdit *ecliente() const { return m_ecliente; }
    QLineEdit *eretirado() const { return m_eretirado; }
    QComboBox *combobox1() const { return m_combobox1; }
    QPushButton *bgravar() const { return m_bgravar; }
    db::Dataset &qrfunci() const { return *m_qrfunci; }

    bool isSaleMode() const;

    void EVENDEDORExit();
    void evendedorButtonClick();
    void ECLIENTEExit();
    void eclienteButtonClick();
    // OK / F2: true when the sale form was opened.
    bool bgravarClick();
    void Convenio1Click();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadPartner(const QString &code);
    void openSale(const CustomerCredit *credit);
    void clearPartner();

    CounterServices m_services;
    std::function<void(Tfrmvenda &)> m_saleRunner;
    std::unique_ptr<db::Dataset> m_qrfunci;
    QLineEdit *m_evendedor = nullptr;
    QLineEdit *m_enomevendedor = nullptr;
    QLineEdit *m_ecliente = nullptr;
    QLineEdit *m_enomecliente = nullptr;
    QLineEdit *m_eendereco = nullptr;
    QLineEdit *m_etelefone = nullptr;
    QLabel *m_lcliente = nullptr;
    QLabel *m_lretirado = nullptr;
    QComboBox *m_combobox1 = nullptr;
    QLineEdit *m_eretirado = nullptr;
    QPushButton *m_bgravar = nullptr;
    QString m_vendorCode;  // the salesman found; empty when none
    QString m_partnerCode; // the code found; empty when none
    QString m_partnerName;
    QString m_partnerDocument; // CPF or CNPJ
};

} // namespace kd::sales
