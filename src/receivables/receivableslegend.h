#pragma once

// The legend panel ("Legenda") of the receivables list: the five shown states with their
// icons and the three interest settings. "Alterar/Juros" asks for a supervisor's log-in and
// opens the settings window; settingsChanged tells the list to compute its rows again.

#include "receivables/interest.h"

#include <QFrame>

#include <functional>

class QLabel;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::receivables {

class ReceivablesLegend final : public QFrame
{
    Q_OBJECT

public:
    // authorise: a new log-in at a level for an operation (autentica); false when refused.
    using Authorise = std::function<bool(const QString &text, int level)>;

    ReceivablesLegend(frame::Tfrmmodulo &modulo, Authorise authorise, QWidget *parent = nullptr);

    void setSettings(const InterestSettings &settings);
    const InterestSettings &settings() const { return m_settings; }

    // The colour of a shown state's icon (the list paints its state column with it).
    static QColor stateColor(int state);

    // "Alterar/Juros".
    void alterarJuros();

signals:
    void settingsChanged(const kd::receivables::InterestSettings &settings);

private:
    frame::Tfrmmodulo &m_modulo;
    Authorise m_authorise;
    InterestSettings m_settings;
    QLabel *m_taxa = nullptr;
    QLabel *m_multa = nullptr;
    QLabel *m_carencia = nullptr;
};

} // namespace kd::receivables
