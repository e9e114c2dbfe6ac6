#pragma once

// The entry dialog of a payment form ("Incluir Forma de Pagamento"): kind, name, the card
// fee with the days until the administrator pays, and the anticipation fee.

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::cards {

class Tfrm_forma_incluir : public QDialog
{
    Q_OBJECT

public:
    explicit Tfrm_forma_incluir(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);

    // "F5 | Confirmar": the form is written and committed, "Forma Criada com Sucesso!" is
    // shown and the dialog closes; a database failure is shown and writes nothing.
    void confirmar();

private:
    frame::Tfrmmodulo &m_modulo;
    QComboBox *m_tipo = nullptr;
    QLineEdit *m_forma = nullptr;
    QLineEdit *m_taxa = nullptr;
    QLineEdit *m_ressarcimento = nullptr;
    QLineEdit *m_antecipacao = nullptr;
};

} // namespace kd::cards
