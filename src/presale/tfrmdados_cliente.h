#pragma once

// "Dados Cadastrais dos Clientes": the customer's data as the pre-sale printout shows it,
// edited in memory only (the register c000007 is never written). "Imprimir" opens the
// pre-sale print prompt of the form registry when it is registered.

#include <QDialog>

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::presale {

struct PrintCustomer;

class Tfrmdados_cliente : public QDialog
{
    Q_OBJECT

public:
    Tfrmdados_cliente(const PrintCustomer &record, ui::FormRegistry *forms,
                      QWidget *owner = nullptr);

    // The record as the edits hold it.
    PrintCustomer record() const;
    void imprimir();

private:
    ui::FormRegistry *m_forms;
    QString m_codigo;
};

} // namespace kd::presale
