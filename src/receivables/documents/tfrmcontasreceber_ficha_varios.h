#pragma once

// "Contas a Receber - Lançamento em Grupo": a customer, a total split into monthly
// instalments that the user adjusts in the grid, and "F2 | Gravar", which writes them through
// SeveralInstalments.

#include "receivables/documents/severalinstalments.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kd::ui {
class DateBox;
class FormRegistry;
} // namespace kd::ui

namespace kd::receivables::documents {

class Tfrmcontasreceber_ficha_varios final : public QDialog
{
    Q_OBJECT

public:
    Tfrmcontasreceber_ficha_varios(frame::Tfrmmodulo &modulo,
                                   std::function<bool(const QString &, int)> autentica,
                                   ui::FormRegistry *forms, QWidget *owner = nullptr);
    ~Tfrmcontasreceber_ficha_varios() override;

    // Leaving "Cliente:".
    void customerLeft();
    void locateCustomer();
    // "GERAR...".
    void gerar();
    // "F2 | Gravar": answers whether the instalments were written (the window then closes).
    bool gravar();

    QList<EntryRow> rows() const;
    const QStringList &codes() const { return m_codes; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void takeCustomer(const QString &code, const QString &name);
    void showTotal();

    frame::Tfrmmodulo &m_modulo;
    std::function<bool(const QString &, int)> m_autentica;
    ui::FormRegistry *m_forms;
    QStringList m_codes;
    ui::DateBox *m_emissao;
    QLineEdit *m_cliente, *m_venda, *m_qtde;
    QLabel *m_nome;
    QPushButton *m_locate;
    QComboBox *m_tipo;
    QDoubleSpinBox *m_valor, *m_total;
    QTableWidget *m_grid;
};

} // namespace kd::receivables::documents
