/*
 * Runs a stock count one product at a time on top of StockCount, which holds the position and the
 * counts taken so far. Each step checks the typed number, passes it to the StockCount to take and
 * move on or back, and then calls mostrar to redraw from the product that is now current. Enter
 * and Esc in the count box arrive through eventFilter, Esc elsewhere through keyPressEvent.
 * Database errors during a step or the conclusion are shown in a dialog and leave the window open.
 */
#include "stock/ledger/produto_balanco.h"

#include "frame/datamodule.h"
#include "platform/db/error.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/numberformat.h"
#include "platform/ui/focuscolor.h"
#include "platform/ui/numberboxes.h"
#include "stock/ledger/stockcount.h"

#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace kd::stock {

namespace {

const QString kCountMask = QStringLiteral("##,###,##0.000");

// The source holds a reference to modulo, so modulo must outlive every copy of it, the one given
// to StockCount included.
Ledger::CodeSource moduloCodes(frame::Tfrmmodulo &modulo)
{
    return [&modulo](const QString &counter) { return modulo.codifica(counter); };
}

} // namespace

Tfrmproduto_balanco::Tfrmproduto_balanco(frame::Tfrmmodulo &modulo, QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_count(std::make_unique<StockCount>(modulo.Conexao, moduloCodes(modulo)))
{
    setObjectName(QStringLiteral("frmproduto_balanco"));
    setWindowTitle(QStringLiteral("PRODUTO | Balancear Estoque"));
    auto *layout = new QVBoxLayout(this);

    const auto label = [this](const QString &name) {
        auto *l = new QLabel(this);
        l->setObjectName(name);
        return l;
    };
    m_lproduto = label(QStringLiteral("lproduto"));
    QFont bold = m_lproduto->font();
    bold.setBold(true);
    m_lproduto->setFont(bold);
    layout->addWidget(m_lproduto);
    auto *form = new QFormLayout;
    m_lcodigo = label(QStringLiteral("lcodigo"));
    m_lcodbarra = label(QStringLiteral("lcodbarra"));
    m_lestoque = label(QStringLiteral("lestoque"));
    m_lminimo = label(QStringLiteral("lminimo"));
    form->addRow(QStringLiteral("Código:"), m_lcodigo);
    form->addRow(QStringLiteral("Código de Barras:"), m_lcodbarra);
    form->addRow(QStringLiteral("Estoque Atual:"), m_lestoque);
    form->addRow(QStringLiteral("Estoque Mínimo:"), m_lminimo);
    m_edtestq = new QLineEdit(this);
    m_edtestq->setObjectName(QStringLiteral("edtestq"));
    m_edtestq->setAlignment(Qt::AlignRight);
    m_edtestq->installEventFilter(this);
    form->addRow(QStringLiteral("Estoque Contado:"), m_edtestq);
    ui::makeNumberBox(m_edtestq, QStringLiteral("Estoque Contado:"));
    layout->addLayout(form);

    auto *buttons = new QHBoxLayout;
    m_bvoltar = new QPushButton(QStringLiteral("ESC | Voltar"), this);
    m_bvoltar->setObjectName(QStringLiteral("bvoltar"));
    // With auto-default off, Enter can't press this button by way of QDialog's default-button
    // handling.
    m_bvoltar->setAutoDefault(false);
    buttons->addWidget(m_bvoltar);
    buttons->addStretch();
    m_bconcluir = new QPushButton(QStringLiteral("Concluir"), this);
    m_bconcluir->setObjectName(QStringLiteral("bconcluir"));
    m_bconcluir->setAutoDefault(false);
    buttons->addWidget(m_bconcluir);
    layout->addLayout(buttons);

    connect(m_bvoltar, &QPushButton::clicked, this, &Tfrmproduto_balanco::voltar);
    connect(m_bconcluir, &QPushButton::clicked, this, &Tfrmproduto_balanco::concluir);
    ui::installFocusColors(this);

    // A failed load is reported but does not stop construction; mostrar then draws whatever state
    // the count was left in.
    try {
        m_count->load();
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro!"), error.text());
    }
    mostrar();
}

// Defined here because StockCount is only forward-declared in the header, and unique_ptr needs the
// complete type to delete it.
Tfrmproduto_balanco::~Tfrmproduto_balanco() = default;

// Builds a new StockCount, so the position and any counts not yet concluded are lost; call it
// before counting starts. Unlike the constructor, it lets a db::Error from load reach the caller.
void Tfrmproduto_balanco::setCodeSource(Ledger::CodeSource codes)
{
    m_count = std::make_unique<StockCount>(m_modulo.Conexao, std::move(codes));
    m_count->load();
    mostrar();
}

bool Tfrmproduto_balanco::posicionar(const QString &codigo)
{
    const bool found = m_count->moveTo(codigo);
    mostrar();
    return found;
}

void Tfrmproduto_balanco::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Subtracting the window's own centre gives its top left corner: on an available area of 1920
    // x 1040 at the origin, a 400 x 300 window goes to (959 - 199, 519 - 149), which is (760,
    // 370).
    if (QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    m_edtestq->setFocus(Qt::OtherFocusReason);
    m_edtestq->selectAll();
}

void Tfrmproduto_balanco::mostrar()
{
    const bool empty = m_count->isEmpty();
    m_edtestq->setEnabled(!empty);
    m_bvoltar->setEnabled(!empty);
    if (empty) {
        for (QLabel *l : {m_lproduto, m_lcodigo, m_lcodbarra, m_lestoque, m_lminimo})
            l->clear();
        m_edtestq->clear();
        return;
    }
    const CountedProduct &product = m_count->current();
    double shown = 0.0;
    try {
        shown = m_count->shownBalance();
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro!"), error.text());
    }
    m_lproduto->setText(product.produto);
    m_lcodigo->setText(product.codigo);
    m_lcodbarra->setText(product.codbarra);
    m_lestoque->setText(text::formatFloat(kCountMask, shown));
    m_lminimo->setText(text::formatFloat(kCountMask, product.estoqueMinimo));
    // The box starts at the balance shown, so pressing Enter without typing counts the product at
    // that figure.
    m_edtestq->setText(text::formatFloat(kCountMask, shown));
    m_edtestq->setFocus(Qt::OtherFocusReason);
    m_edtestq->selectAll();
}

double Tfrmproduto_balanco::typedCount() const
{
    return ui::boxNumber(m_edtestq);
}

void Tfrmproduto_balanco::confirmar()
{
    // The check must come before typedCount, since boxNumber throws text::NumberError on text it
    // can't read and the handler below catches only db::Error.
    if (m_count->isEmpty() || !ui::checkNumberBoxes(this))
        return;
    try {
        m_count->confirmAndNext(typedCount());
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro!"), error.text());
    }
    mostrar();
}

void Tfrmproduto_balanco::voltar()
{
    if (m_count->isEmpty() || !ui::checkNumberBoxes(this))
        return;
    try {
        m_count->confirmAndBack(typedCount());
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro!"), error.text());
    }
    mostrar();
}

void Tfrmproduto_balanco::concluir()
{
    try {
        m_count->concluir();
    } catch (const db::Error &error) {
        // The counts stay in the session, so "Concluir" can be pressed again.
        dialogs::error(QStringLiteral("Erro!"), error.text());
        return;
    }
    accept();
}

void Tfrmproduto_balanco::keyPressEvent(QKeyEvent *event)
{
    // Esc goes back a product; the window's close box is the way out without concluding.
    if (event->key() == Qt::Key_Escape) {
        // Returning after this keeps Escape from QDialog, whose own handling would reject the
        // window.
        voltar();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool Tfrmproduto_balanco::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edtestq && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            confirmar();
            return true;
        }
        if (key == Qt::Key_Escape) {
            voltar();
            // Consuming the key keeps the same Esc from going on to keyPressEvent, which would
            // step back a second time.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kd::stock
