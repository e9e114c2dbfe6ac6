#pragma once

#include <QDialog>

#include <functional>

class QComboBox;
class QLineEdit;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::fuelstation {

// "ENTRADA TANQUE": fuel put into a tank or taken out of it by hand.
class Tfrm_entrada_tanque : public QDialog
{
    Q_OBJECT

public:
    using UserLog = std::function<void(const QString &text, int kind)>;

    Tfrm_entrada_tanque(frame::Tfrmmodulo &modulo, UserLog logUC, QWidget *owner = nullptr);

    // Fills the tank list from the automation (also at the first show).
    void FormShow();
    // Shows the chosen tank's fuel.
    void cb_tanqueChange();
    // False when nothing was moved (the window stays open).
    bool Btn_finalizarClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    frame::Tfrmmodulo &m_modulo;
    UserLog m_logUC;
    QComboBox *m_tanque = nullptr;
    QLineEdit *m_comb = nullptr;
    QComboBox *m_tipo = nullptr;
    QLineEdit *m_qt = nullptr;
    bool m_shown = false;
};

} // namespace kd::fuelstation
