#pragma once

// "Dados Cadastrais dos Clientes": the customer's data as the pre-sale printout shows it,
// edited in memory only (the register c000007 is never written). "Imprimir" opens the
// pre-sale print window the list hands it, with the record as the edits hold it.

#include <QDialog>

#include <functional>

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
    using Printer = std::function<void(const PrintCustomer &record, QWidget *owner)>;
    void setPrinter(Printer printer) { m_printer = std::move(printer); }

private:
    Printer m_printer;
    ui::FormRegistry *m_forms;
    QString m_codigo;
};

} // namespace kd::presale
