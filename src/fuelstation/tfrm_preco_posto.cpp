/*
 * Takes a new price per litre and passes it to FuelPrices, for one fuel or for one nozzle. The
 * chosen method fills the second list with fuels or nozzles, and picking a fuel puts its present
 * price into the value box. Finishing needs both choices and a price above zero, and adds the
 * payment form and the clock's time. The fuel list on screen and m_fuels share one order, since
 * the same index is used for both.
 */
#include "fuelstation/tfrm_preco_posto.h"

#include "frame/datamodule.h"
#include "fuelstation/fuelwindow.h"
#include "platform/db/error.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/numberformat.h"
#include "platform/ui/numberboxes.h"

#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kd::fuelstation {

// The clock starts as the system time and is read only when a change is written, so setClock takes
// effect at any moment before that.
Tfrm_preco_posto::Tfrm_preco_posto(frame::Tfrmmodulo &modulo, QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_clock([] { return QDateTime::currentDateTime(); })
{
    setObjectName(QStringLiteral("frm_preco_posto"));
    setWindowTitle(QStringLiteral("MUDANÇA DE PREÇO EM MASSA"));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    layout->addLayout(grid);
    grid->addWidget(new QLabel(QStringLiteral("Metodo de Mudança:")), 0, 0, 1, 2);
    m_tipo = new QComboBox;
    m_tipo->setObjectName(QStringLiteral("cb_tipo"));
    m_tipo->addItems({QStringLiteral("Combustivel"), QStringLiteral("Bico")});
    m_tipo->setCurrentIndex(-1);
    grid->addWidget(m_tipo, 1, 0);
    m_modo = new QComboBox;
    m_modo->setObjectName(QStringLiteral("cb_modo"));
    grid->addWidget(m_modo, 1, 1);
    m_preco = new QComboBox;
    m_preco->setObjectName(QStringLiteral("cb_preco"));
    m_preco->addItems({QStringLiteral("A Vista"), QStringLiteral("A Prazo")});
    m_preco->setCurrentIndex(0);
    grid->addWidget(m_preco, 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("Valor:")), 3, 0);
    m_valor = new QLineEdit(QStringLiteral("0,00"));
    m_valor->setObjectName(QStringLiteral("edit_valor"));
    // A litre's price has three places.
    ui::makeNumberBox(m_valor, QStringLiteral("Valor:"), text::NumberRule::amount(3));
    grid->addWidget(m_valor, 3, 1);
    QPushButton *finish = addFinishBar(this, layout);
    // Connected after the lists have their starting values, so building the window runs no handler
    // and no query.
    connect(m_tipo, &QComboBox::currentIndexChanged, this, [this] { cb_TIPOChange(); });
    connect(m_modo, &QComboBox::currentIndexChanged, this, [this] { cb_modoChange(); });
    connect(finish, &QPushButton::clicked, this, [this] { Btn_finalizarClick(); });
}

void Tfrm_preco_posto::cb_TIPOChange()
{
    const FuelPrices prices(m_modulo.Conexao, m_modulo.Conexao_Posto);
    // The first item added to an empty list becomes the current one; with signals on,
    // cb_modoChange would fetch that fuel's price, or warn about it, before the clerk has chosen
    // anything.
    const QSignalBlocker quiet(m_modo);
    m_modo->clear();
    m_fuels.clear();
    try {
        if (m_tipo->currentIndex() == 0) {
            m_fuels = prices.fuels();
            // The code travels as item data for the price look-up, while the position leads back
            // to the full Fuel when finishing.
            for (const Fuel &fuel : std::as_const(m_fuels))
                m_modo->addItem(fuel.produto, fuel.codigo);
        } else if (m_tipo->currentIndex() == 1) {
            m_modo->addItems(prices.nozzles());
        }
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
    m_modo->setCurrentIndex(-1);
}

void Tfrm_preco_posto::cb_modoChange()
{
    // Emptied first, so the price of the previous choice can't stay beside a new one. Only fuels
    // get a price filled in; for a nozzle the clerk types it.
    m_valor->clear();
    if (m_tipo->currentIndex() != 0 || m_modo->currentIndex() < 0)
        return;
    std::optional<double> price;
    try {
        price = FuelPrices(m_modulo.Conexao, m_modulo.Conexao_Posto)
                    .priceOf(m_modo->currentData().toString());
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return;
    }
    if (!price) {
        // The zero is refused when finishing, so a fuel without a price needs one typed in.
        m_valor->setText(QStringLiteral("0,00"));
        warn(QStringLiteral("Preço Não encontrado!"));
        return;
    }
    m_valor->setText(text::formatFloat(QString(), *price));
}

bool Tfrm_preco_posto::Btn_finalizarClick()
{
    if (m_tipo->currentIndex() < 0 || m_modo->currentIndex() < 0) {
        warn(QStringLiteral("Escolha o combustível ou o bico!"));
        return false;
    }
    const std::optional<double> price = aboveZero(
        m_valor, QStringLiteral("Informe um preço maior que zero!"));
    if (!price)
        return false;
    const FuelPrices prices(m_modulo.Conexao, m_modulo.Conexao_Posto);
    try {
        if (m_tipo->currentIndex() == 0) {
            const int index = m_modo->currentIndex();
            // The index was checked above and m_fuels was filled in step with the list, so it
            // points at the chosen fuel. The payment form goes as its list position, 0 for "A
            // Vista" and 1 for "A Prazo", so those entries must keep their order.
            prices.changeFuel(m_fuels.value(index), *price, m_preco->currentIndex(), m_clock());
        } else {
            prices.changeNozzle(m_modo->currentText(), *price, m_preco->currentIndex(), m_clock());
        }
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return false;
    }
    accept();
    return true;
}

} // namespace kd::fuelstation
