/*
 * Collects one manual stock movement for a product and saves it through ManualMovement.
 * abrirProduto has to succeed first, since it sets the product code that gravar refuses to work
 * without; prepare supplies the date on the first showing. calcularTotal reformats the number
 * boxes and refreshes the total when one loses focus, and once more just before saving. gravar
 * then validates, asks the authorizer about an exit, and closes the window with accept only when
 * the save has succeeded.
 */
#include "stock/ledger/produto_movimentar.h"

#include "frame/datamodule.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/numberformat.h"
#include "platform/ui/datebox.h"
#include "platform/ui/focuscolor.h"
#include "platform/ui/numberboxes.h"
#include "stock/ledger/manualmovement.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace kd::stock {

namespace {

// Unit values use this mask too, matching the three decimals the movement rows are rounded to;
// only the total is shown with two.
const QString kQuantityMask = QStringLiteral("###,###,##0.000");
const QString kTotalMask = QStringLiteral("###,###,##0.00");

// Throws text::NumberError naming the box.
double valueOf(const QLineEdit *edit)
{
    return ui::boxNumber(edit);
}

} // namespace

// The code source captures modulo by reference, so modulo must outlive this window and the copies
// made of m_codes.
Tfrmproduto_movimentar::Tfrmproduto_movimentar(frame::Tfrmmodulo &modulo, Authorizer authorizer,
                                               QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_authorizer(std::move(authorizer))
    , m_codes([&modulo](const QString &counter) { return modulo.codifica(counter); })
{
    setObjectName(QStringLiteral("frmproduto_movimentar"));
    setWindowTitle(QStringLiteral("PRODUTO | Movimentar Estoque"));
    auto *layout = new QVBoxLayout(this);

    auto *product = new QFormLayout;
    const auto label = [this](const QString &name) {
        auto *l = new QLabel(this);
        l->setObjectName(name);
        return l;
    };
    m_LCODIGO = label(QStringLiteral("LCODIGO"));
    m_LPRODUTO = label(QStringLiteral("LPRODUTO"));
    m_lunidade = label(QStringLiteral("lunidade"));
    m_LESTOQUE = label(QStringLiteral("LESTOQUE"));
    product->addRow(QStringLiteral("Código:"), m_LCODIGO);
    product->addRow(QStringLiteral("Produto:"), m_LPRODUTO);
    product->addRow(QStringLiteral("Unidade:"), m_lunidade);
    product->addRow(QStringLiteral("Estoque Atual:"), m_LESTOQUE);
    layout->addLayout(product);

    auto *fields = new QFormLayout;
    m_DateEdit1 = new ui::DateBox(QStringLiteral("Data:"), this);
    m_DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    fields->addRow(QStringLiteral("Data:"), m_DateEdit1);
    m_ComboBox1 = new QComboBox(this);
    m_ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // The order matters: gravar takes index 1 as an exit.
    m_ComboBox1->addItems({QStringLiteral("ENTRADA"), QStringLiteral("SAÍDA")});
    fields->addRow(QStringLiteral("Tipo:"), m_ComboBox1);
    m_rqtde = numberEdit(QStringLiteral("rqtde"));
    fields->addRow(QStringLiteral("Quantidade:"), m_rqtde);
    m_runitario = numberEdit(QStringLiteral("runitario"));
    fields->addRow(QStringLiteral("Valor Unitário:"), m_runitario);
    ui::makeNumberBox(m_rqtde, QStringLiteral("Quantidade:"));
    ui::makeNumberBox(m_runitario, QStringLiteral("Valor Unitário:"));
    // The total is output only: it is not made a number box, its text is never read back, and
    // anything typed there is overwritten by the next successful calcularTotal.
    m_rtotal = numberEdit(QStringLiteral("rtotal"));
    fields->addRow(QStringLiteral("Total:"), m_rtotal);
    layout->addLayout(fields);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_bgravar = new QPushButton(QStringLiteral("F2 | Gravar"), this);
    m_bgravar->setObjectName(QStringLiteral("bgravar"));
    m_bgravar->setAutoDefault(false);
    buttons->addWidget(m_bgravar);
    m_bcancelar = new QPushButton(QStringLiteral("ESC | Cancelar"), this);
    m_bcancelar->setObjectName(QStringLiteral("bcancelar"));
    m_bcancelar->setAutoDefault(false);
    buttons->addWidget(m_bcancelar);
    layout->addLayout(buttons);

    auto *gravarAction = new QAction(QStringLiteral("Gravar"), this);
    gravarAction->setObjectName(QStringLiteral("Gravar1"));
    gravarAction->setShortcut(Qt::Key_F2);
    addAction(gravarAction);
    connect(gravarAction, &QAction::triggered, this, &Tfrmproduto_movimentar::gravar);
    connect(m_bgravar, &QPushButton::clicked, this, &Tfrmproduto_movimentar::gravar);
    connect(m_bcancelar, &QPushButton::clicked, this, &QDialog::reject);

    m_rqtde->setText(text::formatFloat(kQuantityMask, 1.0));
    m_runitario->setText(text::formatFloat(kQuantityMask, 0.0));
    m_rtotal->setText(text::formatFloat(kTotalMask, 0.0));
    // These five form the Enter chain in eventFilter; a new field needs both a place here and a
    // branch there.
    for (QWidget *w : {static_cast<QWidget *>(m_DateEdit1), static_cast<QWidget *>(m_ComboBox1),
                       static_cast<QWidget *>(m_rqtde), static_cast<QWidget *>(m_runitario),
                       static_cast<QWidget *>(m_rtotal)}) {
        w->installEventFilter(this);
    }
    ui::installFocusColors(this);
}

Tfrmproduto_movimentar::~Tfrmproduto_movimentar() = default;

QLineEdit *Tfrmproduto_movimentar::numberEdit(const QString &name)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

// Loads a product and resets quantity, unit value and total for it. An unknown code answers false
// before anything is changed, so a product opened earlier stays loaded. Database errors are left
// to the caller.
bool Tfrmproduto_movimentar::abrirProduto(const QString &codigo)
{
    QSqlQuery query = db::exec(
        m_modulo.Conexao,
        QStringLiteral(
            "select CODIGO, PRODUTO, UNIDADE, PRECOVENDA from C000025 where CODIGO = ?"),
        {codigo});
    if (!query.next())
        return false;
    m_codigo = query.value(0).toString();
    m_LCODIGO->setText(m_codigo);
    m_LPRODUTO->setText(query.value(1).toString());
    m_lunidade->setText(query.value(2).toString());
    const double preco = query.value(3).toDouble();
    query.finish();
    const double estoque = Ledger(m_modulo.Conexao, m_codes).balance(m_codigo).estoqueAtual;
    m_LESTOQUE->setText(text::formatFloat(kQuantityMask, estoque));
    m_rqtde->setText(text::formatFloat(kQuantityMask, 1.0));
    m_runitario->setText(text::formatFloat(kQuantityMask, preco));
    // The quantity is back at 1, so the total equals the price: 12.50 goes into both boxes.
    m_rtotal->setText(text::formatFloat(kTotalMask, preco));
    return true;
}

// Sets the flag that showEvent checks, so hiding and showing the window again keeps the date
// already in the box. When called before the first showing, showEvent skips it.
void Tfrmproduto_movimentar::prepare()
{
    m_prepared = true;
    m_DateEdit1->setDate(m_clock().date());
    m_DateEdit1->setFocus(Qt::OtherFocusReason);
}

void Tfrmproduto_movimentar::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_prepared)
        prepare();
}

// Reads both boxes before writing either, so one unreadable number leaves all three texts
// untouched. The total comes from the parsed values and is shortened only for display: 2.5 at
// 4.125 is 10.3125 and shows as 10.31.
void Tfrmproduto_movimentar::calcularTotal()
{
    double qtde = 0;
    double unitario = 0;
    try {
        qtde = valueOf(m_rqtde);
        unitario = valueOf(m_runitario);
    } catch (const text::NumberError &) {
        return; // what was typed stays, to be refused when saved
    }
    m_rqtde->setText(text::formatFloat(kQuantityMask, qtde));
    m_runitario->setText(text::formatFloat(kQuantityMask, unitario));
    m_rtotal->setText(text::formatFloat(kTotalMask, qtde * unitario));
}

void Tfrmproduto_movimentar::gravar()
{
    if (!ui::checkRequiredDates({m_DateEdit1}) || !ui::checkNumberBoxes(this))
        return;
    // Runs before the reads below, so the saved figures are the ones the boxes now show, limited
    // to three decimals by the mask.
    calcularTotal();
    ManualMovementEntry entry;
    entry.codproduto = m_codigo;
    entry.saida = m_ComboBox1->currentIndex() == 1;
    entry.qtde = valueOf(m_rqtde);
    entry.unitario = valueOf(m_runitario);
    entry.data = m_DateEdit1->date();
    // An exit goes through "SAÍDA" and its authorisation, never as a negative entry.
    if (m_codigo.isEmpty() || !ManualMovement::isValidQuantity(entry.qtde)) {
        // This also catches a window into which no product was loaded, because m_codigo is then
        // still empty.
        dialogs::warning(QStringLiteral("Atenção"),
                         QStringLiteral("Favor informar uma quantidade válida!"));
        m_rqtde->setFocus(Qt::OtherFocusReason);
        return;
    }
    // An unset authorizer counts as a refusal, and testing it first avoids calling an empty
    // function. A refusal closes the window, whereas a failed save below leaves it open with the
    // input intact.
    if (entry.saida && !(m_authorizer && m_authorizer(QStringLiteral("Excluir PRODUTO"), 4))) {
        dialogs::error(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        reject();
        return;
    }
    try {
        // The clock gives the rows their time of day; the date comes from the box checked above.
        ManualMovement(m_modulo.Conexao, m_codes).save(entry, m_clock());
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro!"), error.text());
        return;
    }
    accept();
}

bool Tfrmproduto_movimentar::eventFilter(QObject *watched, QEvent *event)
{
    const bool number = watched == m_rqtde || watched == m_runitario || watched == m_rtotal;
    // Recalculates without consuming the event, so the box still does its own focus-out handling.
    if (event->type() == QEvent::FocusOut && number)
        calcularTotal();
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_DateEdit1)
                m_ComboBox1->setFocus(Qt::TabFocusReason);
            else if (watched == m_ComboBox1)
                m_rqtde->setFocus(Qt::TabFocusReason);
            else if (watched == m_rqtde)
                m_runitario->setFocus(Qt::TabFocusReason);
            else if (watched == m_runitario)
                m_rtotal->setFocus(Qt::TabFocusReason);
            else if (watched == m_rtotal)
                m_bgravar->setFocus(Qt::TabFocusReason);
            else
                return QDialog::eventFilter(watched, event);
            // Consumed, so Enter doesn't go on to the dialog. Moving focus off a number box also
            // sends it a FocusOut, which runs calcularTotal.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kd::stock
