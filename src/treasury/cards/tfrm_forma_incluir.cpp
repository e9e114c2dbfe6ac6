/*
 * Shows a dialog for one new payment form and stores it. The constructor lays out the boxes and
 * ties F5 and the confirm button to confirmar(), which checks the number boxes, copies the entries
 * into a PaymentForm and has PaymentConditions insert it in a transaction of its own. The dialog
 * is accepted after the commit; a database error leaves it open with what was typed.
 */
#include "treasury/cards/tfrm_forma_incluir.h"

#include "frame/datamodule.h"
#include "platform/db/error.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/numberformat.h"
#include "platform/ui/focuscolor.h"
#include "platform/ui/numberboxes.h"
#include "treasury/cards/paymentconditions.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kd::cards {

namespace {

// Starting at "0" gives an untouched box a number to read.
QLineEdit *numberEdit(const QString &name, QWidget *parent)
{
    auto *edit = new QLineEdit(QStringLiteral("0"), parent);
    edit->setObjectName(name);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

} // namespace

Tfrm_forma_incluir::Tfrm_forma_incluir(frame::Tfrmmodulo &modulo, QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
{
    setObjectName(QStringLiteral("Tfrm_forma_incluir"));
    setWindowTitle(QStringLiteral("Incluir Forma de Pagamento"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_tipo = new QComboBox(this);
    m_tipo->setObjectName(QStringLiteral("cbtipo"));
    m_tipo->addItems(paymentFormKinds());
    m_tipo->setPlaceholderText(QStringLiteral("Forma"));
    // Adding items to an empty box selects the first, so the selection is cleared afterwards; -1
    // is also what is stored as the kind when nothing is chosen.
    m_tipo->setCurrentIndex(-1);
    form->addRow(QStringLiteral("Tipo:"), m_tipo);
    m_forma = new QLineEdit(this);
    m_forma->setObjectName(QStringLiteral("eforma"));
    // Matches the 25 characters addPaymentForm() keeps.
    m_forma->setMaxLength(25);
    form->addRow(QStringLiteral("Forma de Pagamento:"), m_forma);
    layout->addLayout(form);

    auto *group = new QGroupBox(QStringLiteral("Comissões e Prazos"), this);
    auto *rates = new QFormLayout(group);
    m_taxa = numberEdit(QStringLiteral("etaxa"), group);
    m_ressarcimento = numberEdit(QStringLiteral("edias"), group);
    m_ressarcimento->setValidator(new QIntValidator(0, 9999, m_ressarcimento));
    m_antecipacao = numberEdit(QStringLiteral("etaxa_antecipacao"), group);
    ui::makeNumberBox(m_taxa, QStringLiteral("Taxa:"), text::NumberRule::percentage());
    ui::makeNumberBox(m_ressarcimento, QStringLiteral("Ressarcimento:"),
                      text::NumberRule::quantity(0));
    ui::makeNumberBox(m_antecipacao, QStringLiteral("Taxa de Antecipação:"),
                      text::NumberRule::percentage());
    rates->addRow(QStringLiteral("Venda no Cartão -->  Taxa:"), m_taxa);
    rates->addRow(QStringLiteral("Ressarcimento:"), m_ressarcimento);
    rates->addRow(QStringLiteral("Taxa de Antecipação -->  Taxa:"), m_antecipacao);
    layout->addWidget(group);

    auto *buttons = new QHBoxLayout;
    auto *confirmar = new QPushButton(QStringLiteral("F5 | Confirmar"), this);
    confirmar->setObjectName(QStringLiteral("bconfirmar"));
    // Without this, Enter in a field could press a button, as push buttons in a dialog are
    // auto-default.
    confirmar->setAutoDefault(false);
    auto *cancelar = new QPushButton(QStringLiteral("ESC | Cancelar"), this);
    cancelar->setObjectName(QStringLiteral("bcancelar"));
    cancelar->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(confirmar);
    buttons->addWidget(cancelar);
    layout->addLayout(buttons);
    auto *f5 = new QAction(this);
    f5->setShortcut(Qt::Key_F5);
    // The shortcut works once its action has been added to a widget; being its child is not
    // enough.
    addAction(f5);
    connect(f5, &QAction::triggered, this, &Tfrm_forma_incluir::confirmar);
    connect(confirmar, &QPushButton::clicked, this, &Tfrm_forma_incluir::confirmar);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    ui::installFocusColors(this);
}

void Tfrm_forma_incluir::confirmar()
{
    // The check comes first, since the values of boxNumber() are used below without a further
    // test.
    if (!ui::checkNumberBoxes(this))
        return;
    PaymentForm form;
    form.name = m_forma->text();
    form.kind = m_tipo->currentIndex();
    form.txAdmin = ui::boxNumber(m_taxa);
    form.txAdiant = ui::boxNumber(m_antecipacao);
    form.diasRec = int(ui::boxNumber(m_ressarcimento));
    try {
        // Declared inside the try block: an error leaves the block before commit(), and the
        // transaction's destructor then undoes the insert.
        db::Transaction unitOfWork(m_modulo.Conexao);
        // The PaymentConditions object lives for this one statement, and its code source draws the
        // next code from the data module.
        PaymentConditions(m_modulo.Conexao, [this](const QString &counter) {
            return m_modulo.codifica(counter);
        }).addPaymentForm(unitOfWork, form);
        unitOfWork.commit();
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return;
    }
    dialogs::information(QStringLiteral("Aviso"), QStringLiteral("Forma Criada com Sucesso!"));
    accept();
}

} // namespace kd::cards
