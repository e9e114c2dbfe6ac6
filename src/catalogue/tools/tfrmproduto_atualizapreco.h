#pragma once

#include <QDialog>

class QDoubleSpinBox;
class QLineEdit;
class QProgressBar;
class QRadioButton;
class QGroupBox;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::catalogue {

// "PRODUTOS | Atualização de Preços": the sale price of the products of a code range, a
// group, a subgroup, a supplier or a brand, raised by a percentage or set to a value, in
// one unit of work (priceupdate::bulk). The look-ups are opened by name through the forms
// and answer in loc_retorno1 (code) and loc_retorno2 (name).
class Tfrmproduto_atualizapreco : public QDialog
{
    Q_OBJECT

public:
    Tfrmproduto_atualizapreco(frame::Tfrmmodulo &modulo, ui::FormRegistry *forms,
                              QWidget *owner = nullptr);

    // The look-up button of the box shown.
    void escolher();
    // "Confirmar" (F2).
    void processar();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void selectionChanged();

    frame::Tfrmmodulo &m_modulo;
    ui::FormRegistry *m_forms;
    QRadioButton *m_rproduto, *m_rgrupo, *m_rsubgrupo, *m_rfornecedor, *m_rmarca;
    QGroupBox *m_gproduto, *m_ggrupo, *m_gsubgrupo, *m_gfornecedor, *m_gmarca;
    QLineEdit *m_eproduto1, *m_eproduto2;
    QLineEdit *m_egrupo, *m_nomegrupo, *m_esubgrupo, *m_nomesubgrupo;
    QLineEdit *m_efornecedor, *m_nomefornecedor, *m_emarca, *m_nomemarca;
    QDoubleSpinBox *m_eperc, *m_evalor;
    QProgressBar *m_bar;
};

} // namespace kd::catalogue
