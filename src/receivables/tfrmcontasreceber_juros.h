#pragma once

// "JUROS | Configurações": the daily interest rate, the fine and the days of grace of the
// configuration row, edited through the data module's qrconfig. A database failure is shown
// and leaves the window open with nothing saved.

#include "receivables/interest.h"

#include <QDialog>

class QLineEdit;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::receivables {

class Tfrmcontasreceber_juros final : public QDialog
{
    Q_OBJECT

public:
    explicit Tfrmcontasreceber_juros(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);

    // "Gravar": posts, commits and closes.
    void gravar();
    // "ESC | Cancelar" and "Sair".
    void cancelar();

    // What was saved (valid once saved()).
    bool saved() const { return m_saved; }
    const InterestSettings &settings() const { return m_settings; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void load();

    frame::Tfrmmodulo &m_modulo;
    QLineEdit *m_taxa = nullptr;
    QLineEdit *m_multa = nullptr;
    QLineEdit *m_carencia = nullptr;
    InterestSettings m_settings;
    bool m_saved = false;
};

} // namespace kd::receivables
