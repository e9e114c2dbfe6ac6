#pragma once

#include "fuelstation/fuelprices.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLineEdit;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::fuelstation {

// "MUDANÇA DE PREÇO EM MASSA": a new price per litre for every nozzle of a fuel, or for one
// nozzle, queued for the pump automation.
class Tfrm_preco_posto : public QDialog
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    explicit Tfrm_preco_posto(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);

    void setClock(Clock clock) { m_clock = std::move(clock); }

    void cb_TIPOChange();
    void cb_modoChange();
    // False when nothing was written (the window stays open).
    bool Btn_finalizarClick();

private:
    frame::Tfrmmodulo &m_modulo;
    Clock m_clock;
    QComboBox *m_tipo = nullptr;
    QComboBox *m_modo = nullptr;
    QComboBox *m_preco = nullptr;
    QLineEdit *m_valor = nullptr;
    QVector<Fuel> m_fuels;
};

} // namespace kd::fuelstation
