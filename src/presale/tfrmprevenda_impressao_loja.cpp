/*
 * Two prompts that collect an answer and neither print nor store anything themselves. The first
 * yields an invoice model and the second an invoice number; each is accepted by its own action,
 * after which the caller reads model() or numero(). Both override reject() so that Esc does not
 * close them. The reprint mode, set up after construction, adds the one button that gives up.
 */
#include "presale/tfrmprevenda_impressao_loja.h"

#include "platform/dialogs/dialogs.h"
#include "platform/ui/enterchain.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kd::presale {

Tfrmprevenda_impressao_loja::Tfrmprevenda_impressao_loja(bool exchange, int copies, QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmprevenda_impressao_loja"));
    setWindowTitle(QStringLiteral("Aviso de Impressão"));
    // Drops the title bar's close button, in line with reject(), which refuses to close.
    setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);
    m_modelo = new QComboBox(this);
    m_modelo->setObjectName(QStringLiteral("combo_modelo"));
    m_modelo->addItems(
        {QStringLiteral("01 - Nota Fiscal"), QStringLiteral("02 - NF + NF (Troca)")});
    // Index 0 is the single invoice and 1 the exchange; model() and setModel() rely on the same
    // positions.
    m_modelo->setCurrentIndex(exchange ? 1 : 0);
    m_vias = new QSpinBox(this);
    m_vias->setObjectName(QStringLiteral("evias"));
    m_vias->setRange(0, 100);
    m_vias->setValue(copies);
    auto *bgravar = new QPushButton(QStringLiteral("Imprimir"), this);
    bgravar->setObjectName(QStringLiteral("bgravar"));
    connect(bgravar, &QPushButton::clicked, this, &Tfrmprevenda_impressao_loja::imprimir);
    // Enter in the model or the copies goes to "Imprimir", which Enter then presses, as a
    // dialog's button does while it has the focus.
    ui::chainEnter({m_modelo, bgravar});
    ui::chainEnter({m_vias, bgravar});
    auto *form = new QFormLayout;
    form->addRow(new QLabel(QStringLiteral("Pré-venda"), this));
    form->addRow(QStringLiteral("Modelo:"), m_modelo);
    form->addRow(QStringLiteral("Vias:"), m_vias);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(bgravar);
}

// Call it once per window, since each call adds another button. Disabling the box stops only the
// user: setModel() can still select the row.
void Tfrmprevenda_impressao_loja::setReprint()
{
    m_reprint = true;
    m_modelo->setEnabled(false);
    auto *bcancelar = new QPushButton(QStringLiteral("ESC | Sair"), this);
    bcancelar->setObjectName(QStringLiteral("bcancelar"));
    bcancelar->setAutoDefault(false);
    // Names the base class on purpose: a plain reject() would reach the override below, show the
    // warning and leave the window open.
    connect(bcancelar, &QPushButton::clicked, this, [this] { QDialog::reject(); });
    layout()->addWidget(bcancelar);
}

ShopInvoiceModel Tfrmprevenda_impressao_loja::model() const
{
    switch (m_modelo->currentIndex()) {
    case 0:
        return ShopInvoiceModel::Single;
    case 1:
        return ShopInvoiceModel::Exchange;
    // No row selected (-1) reads as None, which setModel() turns back into -1.
    default:
        return ShopInvoiceModel::None;
    }
}

void Tfrmprevenda_impressao_loja::setModel(ShopInvoiceModel model)
{
    m_modelo->setCurrentIndex(model == ShopInvoiceModel::Single     ? 0
                              : model == ShopInvoiceModel::Exchange ? 1
                                                                    : -1);
}

void Tfrmprevenda_impressao_loja::imprimir()
{
    accept();
}

// The base reject() is not called, so the window stays open after the warning.
void Tfrmprevenda_impressao_loja::reject()
{
    // Esc and Alt+F4: a model must be chosen (a reprint may be given up through its button).
    dialogs::warning(QStringLiteral("Atenção"), closeRefusal());
}

Tfrmprevenda_nf_loja::Tfrmprevenda_nf_loja(const QString &proposal, QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmprevenda_nf_loja"));
    setWindowTitle(QStringLiteral("VENDA | Impressão da Nota Fiscal"));
    // Replaces the window flags outright: a title is requested but no close button.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    m_enf = new QLineEdit(proposal.isEmpty() ? QStringLiteral("000000") : proposal, this);
    m_enf->setObjectName(QStringLiteral("enf"));
    connect(m_enf, &QLineEdit::returnPressed, this, &Tfrmprevenda_nf_loja::confirmar);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Número da Nota Fiscal:"), this));
    layout->addWidget(m_enf);
}

// Pads on the left but never cuts: "123" becomes "000123", an empty box "000000", and "1234567"
// stays at seven characters. Nothing checks for digits. numero() is empty until this has run.
void Tfrmprevenda_nf_loja::confirmar()
{
    m_numero = m_enf->text().trimmed().rightJustified(6, QLatin1Char('0'));
    accept();
}

void Tfrmprevenda_nf_loja::reject()
{
    // The number is asked for: Enter is the way out.
}

} // namespace kd::presale
