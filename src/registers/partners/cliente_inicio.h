#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;

namespace kd::db {
class Dataset;
} // namespace kd::db

namespace kd::partners {

class CustomerRegister;

// The first step of a new customer: the kind and the CPF/CNPJ, checked and sought among
// the customers before the register starts the row. It ends in one of three ways: go
// ahead (inclusaoLiberada() with pessoa() and cpf()), move `qrcliente` to the customer
// that already has the number, or cancel.
class Tfrmcliente_inicio : public QDialog
{
    Q_OBJECT

public:
    Tfrmcliente_inicio(CustomerRegister &cadastro, db::Dataset &qrcliente,
                       QWidget *owner = nullptr);

    bool inclusaoLiberada() const { return m_liberada; }
    // "FÍSICA" or "JURÍDICA".
    QString pessoa() const;
    QString cpf() const { return m_cpf; }

    // Enter in the document field.
    void confirmar();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void kindChanged();

    CustomerRegister &m_cadastro;
    db::Dataset &m_qrcliente;
    QComboBox *m_combo_pessoa = nullptr;
    QLineEdit *m_ED_CPF = nullptr;
    QLabel *m_lcpf = nullptr;
    bool m_liberada = false;
    QString m_cpf;
};

} // namespace kd::partners
