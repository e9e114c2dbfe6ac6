#pragma once

#include <QDialog>

class QPushButton;

namespace kd::invoicing {

// "NOTA FISCAL | Cancelamento ": the confirmation of an invoice's cancellation. The focus
// starts on "ESC | Retornar", so an Enter at once does not confirm.
class Tfrmnotafiscal_cancelar : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrmnotafiscal_cancelar(QWidget *owner = nullptr);

    // cancelamento_confirmado.
    bool confirmed() const { return m_confirmed; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_confirmed = false;
    QPushButton *m_bretornar = nullptr;
};

} // namespace kd::invoicing
