#pragma once

// "CONTAS A PAGAR | Ficha de Lançamento": one supplier document split into monthly instalments
// (or one fixed monthly bill) in a grid held by the form, adjusted by hand and written as one
// open payable per instalment; and "CONTAS A PAGAR | Alterar" for one open payable.

#include "treasury/payables/payables.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class CodeField;
class DateBox;
class FormRegistry;
} // namespace kd::ui

namespace kd::payables {

using UserLogWriter = std::function<void(const QString &text, int kind)>;

// The kinds of document the forms offer; any other text is taken too.
QStringList documentKinds();

class Tfrmcontaspagar_ficha final : public QDialog
{
    Q_OBJECT

public:
    Tfrmcontaspagar_ficha(frame::Tfrmmodulo &modulo, ui::FormRegistry *forms, UserLogWriter logUC,
                          QWidget *owner = nullptr);

    // "GERAR...".
    void gerar();
    // "F2 | Gravar": true when the entry was written (or had nothing to write) and closed.
    bool gravar();
    // The grid as it stands.
    QList<Instalment> instalments() const;
    const QStringList &written() const { return m_written; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fixedToggled(bool on);
    void fill(const QList<Instalment> &rows);
    void showTotal();
    void addRow();

    frame::Tfrmmodulo &m_modulo;
    ui::FormRegistry *m_forms;
    UserLogWriter m_logUC;
    QStringList m_written;
    bool m_filling = false;

    ui::DateBox *m_emissao;
    ui::CodeField *m_fornecedor, *m_conta;
    QLineEdit *m_nomeFornecedor, *m_nomeConta;
    QLineEdit *m_notaFiscal, *m_historico, *m_quantidade;
    QDoubleSpinBox *m_valor;
    QPushButton *m_gerar;
    QCheckBox *m_fixa;
    QTableWidget *m_grid;
    QLabel *m_total;
};

class Tfrmcontaspagar_fichaAlteracao final : public QDialog
{
    Q_OBJECT

public:
    // payable: the open payable as the list shows it, with its supplier's and account's names.
    Tfrmcontaspagar_fichaAlteracao(frame::Tfrmmodulo &modulo, ui::FormRegistry *forms,
                                   UserLogWriter logUC, const Payable &payable,
                                   const QString &supplierName, const QString &accountName,
                                   QWidget *owner = nullptr);

    bool gravar();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    frame::Tfrmmodulo &m_modulo;
    UserLogWriter m_logUC;
    Payable m_payable;

    ui::DateBox *m_emissao, *m_vencimento;
    ui::CodeField *m_fornecedor, *m_conta;
    QLineEdit *m_nomeFornecedor, *m_nomeConta;
    QLineEdit *m_notaFiscal, *m_documento, *m_historico, *m_c, *m_e;
    QComboBox *m_especie;
    QDoubleSpinBox *m_valor;
};

} // namespace kd::payables
