/*
 * Builds a small panel that pairs each receivable state with its coloured dot and shows the
 * interest settings in force. setSettings stores a set of values and writes the three labels; it
 * is the way in both for the owner and for alterarJuros. A change starts in alterarJuros, which
 * asks for authorisation, runs the settings window, and on a save refreshes the labels and then
 * signals the new values. stateColor is static, so the grid can paint with the same colours.
 */
#include "receivables/receivableslegend.h"

#include "platform/dialogs/dialogs.h"
#include "platform/text/numberformat.h"
#include "receivables/tfrmcontasreceber_juros.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace kd::receivables {

ReceivablesLegend::ReceivablesLegend(frame::Tfrmmodulo &modulo, Authorise authorise,
                                     QWidget *parent)
    : QFrame(parent)
    , m_modulo(modulo)
    , m_authorise(std::move(authorise))
{
    setObjectName(QStringLiteral("plegenda"));
    setFrameShape(QFrame::Box);
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Legenda"), this), 0, 0, 1, 2);
    // The state number is also the grid row. Row 0 holds the title, so the states have to run
    // without gaps from AVencer to CreditoCliente and none of them may be 0.
    for (int state = AVencer; state <= CreditoCliente; ++state) {
        auto *icon = new QLabel(this);
        icon->setFixedSize(14, 14);
        icon->setStyleSheet(QStringLiteral("background-color: %1; border-radius: 7px;")
                                .arg(stateColor(state).name()));
        grid->addWidget(icon, state, 0);
        grid->addWidget(new QLabel(shownStateCaption(state), this), state, 1);
    }
    int row = CreditoCliente + 1;
    // Adds one caption and value pair and moves row on; row is captured by reference, so after
    // three calls it points at the free row that takes the buttons.
    auto addSetting = [this, grid, &row](const QString &caption, const QString &name) {
        grid->addWidget(new QLabel(caption, this), row, 0, 1, 1);
        auto *value = new QLabel(this);
        value->setObjectName(name);
        grid->addWidget(value, row++, 1);
        return value;
    };
    m_taxa = addSetting(QStringLiteral("Taxa de Juros Diária:"), QStringLiteral("ltaxa"));
    m_multa = addSetting(QStringLiteral("Multa por Atraso:"), QStringLiteral("lmulta"));
    m_carencia = addSetting(QStringLiteral("Carência:"), QStringLiteral("lcarencia"));

    auto *buttons = new QHBoxLayout;
    auto *alterar = new QPushButton(QStringLiteral("Alterar/Juros"), this);
    alterar->setObjectName(QStringLiteral("balterar_juros"));
    alterar->setAutoDefault(false);
    connect(alterar, &QPushButton::clicked, this, &ReceivablesLegend::alterarJuros);
    auto *fechar = new QPushButton(QStringLiteral("Fechar"), this);
    fechar->setObjectName(QStringLiteral("bfechar_legenda"));
    fechar->setAutoDefault(false);
    connect(fechar, &QPushButton::clicked, this, &QWidget::hide);
    buttons->addWidget(alterar);
    buttons->addWidget(fechar);
    grid->addLayout(buttons, row, 0, 1, 2);
    setSettings({});
}

QColor ReceivablesLegend::stateColor(int state)
{
    switch (state) {
    case AVencer:
        return QColor(0, 102, 204);
    case Pagas:
        return QColor(0, 153, 51);
    case Vencidas:
        return QColor(204, 0, 0);
    case VencendoHoje:
        return QColor(255, 153, 0);
    case CreditoCliente:
        return QColor(128, 0, 128);
    default:
        return QColor();
    }
}

void ReceivablesLegend::setSettings(const InterestSettings &settings)
{
    m_settings = settings;
    const QString mask = QStringLiteral("###,###,##0.00");
    m_taxa->setText(text::formatFloat(mask, settings.taxaJuros) + QLatin1Char('%'));
    m_multa->setText(text::formatFloat(mask, settings.multa) + QLatin1Char('%'));
    m_carencia->setText(QString::number(settings.carencia) + QStringLiteral(" dia(s)"));
}

void ReceivablesLegend::alterarJuros()
{
    // An empty m_authorise counts as a refusal; calling it would throw std::bad_function_call.
    if (!m_authorise || !m_authorise(QStringLiteral("Alterar Juros"), 4)) {
        dialogs::message(dialogs::Icon::Critical, QStringLiteral("Atenção"),
                         QStringLiteral("Acesso não permitido!"));
        return;
    }
    Tfrmcontasreceber_juros window(m_modulo, this);
    window.exec();
    if (!window.saved())
        return;
    // m_settings is replaced before the signal goes out, so a slot that reads settings() gets the
    // same values as the argument.
    setSettings(window.settings());
    emit settingsChanged(m_settings);
}

} // namespace kd::receivables
