#pragma once

// "CONTAS A RECEBER | Inclusão" (one instalment by hand, within the customer's credit) and
// "CONTAS A RECEBER | Alteração de Conta" (dates, document, kind and value of an open
// instalment that received nothing). Each save is one unit of work on the main connection.

#include "receivables/receiptdesk.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class DateBox;
} // namespace kd::ui

namespace kd::receivables {

using Authorise = std::function<bool(const QString &funcao, int nivel)>;

class Tfrmcontasreceber_ficha final : public QDialog
{
    Q_OBJECT

public:
    Tfrmcontasreceber_ficha(frame::Tfrmmodulo &modulo, Authorise autentica,
                            QWidget *owner = nullptr);

    // Leaving "Cliente:": the name and the credit panel.
    void customerLeft();
    // "F2 | Gravar": answers whether a row was written (the window stays open).
    bool gravar();
    const QString &lastCode() const { return m_lastCode; }

private:
    frame::Tfrmmodulo &m_modulo;
    Authorise m_autentica;
    QString m_lastCode;
    ui::DateBox *m_emissao, *m_vencimento;
    QLineEdit *m_venda, *m_documento, *m_cliente, *m_vendedor;
    QLabel *m_nome, *m_limite, *m_utilizado, *m_disponivel;
    QComboBox *m_forma, *m_tipo;
    QDoubleSpinBox *m_valor;
};

class Tfrmcontasreceber_alterar final : public QDialog
{
    Q_OBJECT

public:
    Tfrmcontasreceber_alterar(frame::Tfrmmodulo &modulo, InstalmentKey key,
                              QWidget *owner = nullptr);

    bool gravar();
    // Leaving "Cedente:": the description typed or chosen gives CODCEDENTE; an empty one
    // clears it; an unknown one says "Cedente não encontrado!" and is emptied.
    bool cedenteSaiu();

private:
    void showCedente(const QString &codigo);

    frame::Tfrmmodulo &m_modulo;
    InstalmentKey m_key;
    QString m_nome;
    QString m_codcedente;
    QComboBox *m_cedente;
    QLabel *m_banco, *m_agencia, *m_conta;
    ui::DateBox *m_emissao, *m_vencimento;
    QLineEdit *m_documento, *m_nossonumero;
    QComboBox *m_forma;
    QDoubleSpinBox *m_valor;
};

} // namespace kd::receivables
