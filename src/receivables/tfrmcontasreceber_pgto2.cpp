/*
 * Collects a set of marked instalments in one dialog: the constructor sums them into net, interest
 * and total, the user sets discount, interest, destination and date, and gravar passes the result
 * to the receipt desk. request() is the one place where the boxes become a ReceiptRequest;
 * showTotal and gravar both use it, so the total on screen and the recorded receipt start from the
 * same input. The two discount boxes mirror each other under m_syncing. m_received turns true only
 * once the desk has returned without throwing.
 */
#include "receivables/tfrmcontasreceber_pgto2.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/money.h"
#include "platform/text/numberformat.h"
#include "platform/ui/datebox.h"
#include "platform/ui/focuscolor.h"
#include "platform/ui/formregistry.h"
#include "platform/ui/numberboxes.h"
#include "treasury/bank/bankaccounts.h"
#include "treasury/cash/currentregister.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kd::receivables {

namespace {

// The decimals are set before the range because QDoubleSpinBox rounds its limits to the decimals
// in force. The wide range, negatives included, is a default: a caller that needs tighter limits
// calls setRange again, as the discount and interest boxes do.
QDoubleSpinBox *moneyBox(QWidget *owner, const QString &name, int decimals = 2)
{
    auto *box = new QDoubleSpinBox(owner);
    box->setObjectName(name);
    box->setDecimals(decimals);
    box->setRange(-999999999, 999999999);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setAlignment(Qt::AlignRight);
    ui::installFocusColor(box);
    // Typing over "0,00" replaces it.
    ui::selectOnEntry(box);
    return box;
}

} // namespace

// The boxes get their opening values before the signals are connected, so no slot of this class
// runs while the dialog is half built. The order matters: showTotal goes through request(), which
// reads m_tipo, m_conta and m_data, and those pointers hold nothing usable until they are created
// here.
Tfrmcontasreceber_pgto2::Tfrmcontasreceber_pgto2(frame::Tfrmmodulo &modulo,
                                                 QList<ReceiptLine> lines, ui::FormRegistry *forms,
                                                 QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_lines(std::move(lines))
    , m_forms(forms)
    , m_desk(modulo)
{
    setObjectName(QStringLiteral("Tfrmcontasreceber_pgto2"));
    setWindowTitle(QStringLiteral("CONTAS A RECEBER | Recebimento"));
    // Reads m_lines, since the lines parameter has already been moved from.
    for (const ReceiptLine &l : m_lines) {
        m_liquido += l.valorAtual;
        m_juros += l.juros;
        m_total += l.restante;
    }
    // Sums of doubles carry a binary residue, as 0.1 + 0.2 gives 0.30000000000000004; rounding
    // keeps it out of the discount arithmetic that uses m_total later.
    m_liquido = text::Arredondar(2, m_liquido);
    m_juros = text::Arredondar(2, m_juros);
    m_total = text::Arredondar(2, m_total);

    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_rliquido = moneyBox(this, QStringLiteral("rliquido"));
    m_rliquido->setReadOnly(true);
    m_rliquido->setValue(m_liquido);
    form->addRow(QStringLiteral("Líquido:"), m_rliquido);
    auto *discount = new QHBoxLayout;
    m_rdesconto1 = moneyBox(this, QStringLiteral("rdesconto1"), 3);
    m_rdesconto1->setSuffix(QStringLiteral("%"));
    m_rdesconto1->setRange(0, 100);
    m_rdesconto2 = moneyBox(this, QStringLiteral("rdesconto2"));
    m_rdesconto2->setRange(0, 999999999);
    discount->addWidget(m_rdesconto1);
    discount->addWidget(m_rdesconto2);
    form->addRow(QStringLiteral("Desconto:"), discount);
    auto *interest = new QHBoxLayout;
    m_rjuros = moneyBox(this, QStringLiteral("rjuros"));
    m_rjuros->setReadOnly(true);
    m_rjuros->setRange(0, 999999999);
    m_rjuros->setValue(m_juros);
    auto *bmudar = new QPushButton(QStringLiteral("Mudar Juros"), this);
    bmudar->setObjectName(QStringLiteral("bmudarjuros"));
    // A push button in a QDialog is auto-default, so Enter in a field could press it. It is
    // switched off on each button created here.
    bmudar->setAutoDefault(false);
    interest->addWidget(m_rjuros);
    interest->addWidget(bmudar);
    form->addRow(QStringLiteral("Juros:"), interest);
    m_rtotal = moneyBox(this, QStringLiteral("rtotal"));
    m_rtotal->setReadOnly(true);
    m_rtotal->setValue(m_total);
    form->addRow(QStringLiteral("Total:"), m_rtotal);
    m_tipo = new QComboBox(this);
    m_tipo->setObjectName(QStringLiteral("cb_tipo"));
    // The order is relied on: destinationChanged and request() both take index 1 to mean the bank.
    m_tipo->addItems({QStringLiteral("Cofre"), QStringLiteral("Banco")});
    form->addRow(QStringLiteral("Pagamento:"), m_tipo);
    m_data = new ui::DateBox(QStringLiteral("Recebimento em:"), this);
    m_data->setObjectName(QStringLiteral("edata"));
    m_data->setDate(cash::CurrentRegister(modulo).businessDate());
    form->addRow(QStringLiteral("Recebimento em:"), m_data);
    layout->addLayout(form);

    m_banco = new QGroupBox(QStringLiteral("Banco"), this);
    m_banco->setObjectName(QStringLiteral("gbanco"));
    auto *bank = new QHBoxLayout(m_banco);
    m_conta = new QLineEdit(m_banco);
    m_conta->setObjectName(QStringLiteral("edit_conta"));
    ui::installFocusColor(m_conta);
    auto *blocate = new QPushButton(QStringLiteral("..."), m_banco);
    blocate->setObjectName(QStringLiteral("blocalizar_conta"));
    blocate->setAutoDefault(false);
    m_nomeConta = new QLineEdit(m_banco);
    m_nomeConta->setObjectName(QStringLiteral("edit_nomeconta"));
    m_nomeConta->setReadOnly(true);
    bank->addWidget(new QLabel(QStringLiteral("Conta:"), m_banco));
    bank->addWidget(m_conta);
    bank->addWidget(blocate);
    bank->addWidget(m_nomeConta);
    // Hidden by hand because index 0 is current from the start and destinationChanged runs only
    // when the index changes.
    m_banco->hide();
    layout->addWidget(m_banco);

    auto *buttons = new QHBoxLayout;
    auto *bgravar = new QPushButton(QStringLiteral("Gravar"), this);
    bgravar->setObjectName(QStringLiteral("bgravar"));
    bgravar->setAutoDefault(false);
    auto *bcancelar = new QPushButton(QStringLiteral("ESC | Cancelar"), this);
    bcancelar->setObjectName(QStringLiteral("bcancelar"));
    bcancelar->setAutoDefault(false);
    buttons->addWidget(bgravar);
    buttons->addWidget(bcancelar);
    layout->addLayout(buttons);

    connect(bgravar, &QPushButton::clicked, this, &Tfrmcontasreceber_pgto2::gravar);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(bmudar, &QPushButton::clicked, this, &Tfrmcontasreceber_pgto2::mudarJuros);
    connect(blocate, &QPushButton::clicked, this, &Tfrmcontasreceber_pgto2::localizarConta);
    connect(m_tipo, &QComboBox::currentIndexChanged, this,
            &Tfrmcontasreceber_pgto2::destinationChanged);
    connect(m_rdesconto1, &QDoubleSpinBox::valueChanged, this,
            &Tfrmcontasreceber_pgto2::discountPercentChanged);
    connect(m_rdesconto2, &QDoubleSpinBox::valueChanged, this,
            &Tfrmcontasreceber_pgto2::discountMoneyChanged);
    // The total shown is always what "Gravar" records.
    connect(m_rjuros, &QDoubleSpinBox::valueChanged, this, &Tfrmcontasreceber_pgto2::showTotal);
    // A second slot on this signal, not held back by m_syncing: when a percentage is typed,
    // discountPercentChanged sets this box and the total follows through here.
    connect(m_rdesconto2, &QDoubleSpinBox::valueChanged, this,
            &Tfrmcontasreceber_pgto2::showTotal);
    // A number that matches no account clears the name, so the name of an earlier account does not
    // stay beside it.
    connect(m_conta, &QLineEdit::editingFinished, this, [this] {
        const auto account = bank::accountByNumber(m_modulo.Conexao, m_conta->text().trimmed());
        m_nomeConta->setText(account ? account->agencyName : QString());
    });
    m_rdesconto1->setFocus();
}

// Works on m_total, the sum taken at opening. With a total of 80.00, 12.5% gives 80.00 * 12.5 /
// 100 = 10.00.
void Tfrmcontasreceber_pgto2::discountPercentChanged()
{
    if (m_syncing)
        return;
    m_syncing = true;
    m_rdesconto2->setValue(text::Arredondar(2, m_total * m_rdesconto1->value() / 100.0));
    m_syncing = false;
}

void Tfrmcontasreceber_pgto2::discountMoneyChanged()
{
    if (m_syncing)
        return;
    // setValue emits valueChanged at once, which would call discountPercentChanged and overwrite
    // what the user typed with a figure derived from a rounded percentage. On a total of 30000.00
    // a typed 1.00 shows as 0.003%, and that turned back into money would be 0.90.
    m_syncing = true;
    // A total of zero gives 0% instead of a division by zero.
    m_rdesconto1->setValue(m_total != 0 ? m_rdesconto2->value() * 100.0 / m_total : 0);
    m_syncing = false;
}

void Tfrmcontasreceber_pgto2::destinationChanged()
{
    m_banco->setVisible(m_tipo->currentIndex() == 1);
}

// The read-only state doubles as the record of whether the interest was opened for change:
// request() tests it and sends the interest only when the box is editable. Nothing here locks the
// box again.
void Tfrmcontasreceber_pgto2::mudarJuros()
{
    m_rjuros->setReadOnly(false);
    m_rjuros->setFocus();
}

void Tfrmcontasreceber_pgto2::localizarConta()
{
    if (!m_forms || !m_forms->contains(QStringLiteral("Tfrmloc_contacorrente")))
        return;
    // Starts as 0, which is QDialog::Rejected, so a look-up that reports nothing counts as
    // cancelled.
    int result = 0;
    m_forms->open(QStringLiteral("Tfrmloc_contacorrente"), this, &result);
    if (result != QDialog::Accepted)
        return;
    db::Dataset &accounts = m_modulo.dataset(QStringLiteral("qrcontacorrente"));
    if (!accounts.isOpen() || accounts.isEmpty())
        return;
    // The choice is read from the current row of the shared dataset. setText does not emit
    // editingFinished, so the name is filled in here too.
    m_conta->setText(accounts.field(QStringLiteral("CONTA")).asString());
    m_nomeConta->setText(accounts.field(QStringLiteral("NOME_AGENCIA")).asString());
}

ReceiptRequest Tfrmcontasreceber_pgto2::request() const
{
    ReceiptRequest request;
    request.lines = m_lines;
    request.destination = m_tipo->currentIndex() == 1 ? ReceiptDestination::Bank
                                                      : ReceiptDestination::Safe;
    request.bankAccount = m_conta->text().trimmed();
    request.date = m_data->date();
    request.discount = text::Arredondar(2, m_rdesconto2->value());
    // While the box is still read-only, request.interest keeps the value it was constructed with,
    // and the interest comes from the lines themselves.
    if (!m_rjuros->isReadOnly())
        request.interest = text::Arredondar(2, m_rjuros->value());
    return request;
}

void Tfrmcontasreceber_pgto2::showTotal()
{
    // Adds up the shares shareReceipt makes of the request instead of computing net, discount and
    // interest again, so the rule for splitting a receipt stays in one place.
    text::Money collected;
    for (const ReceiptShare &share : shareReceipt(request()))
        collected += text::Money(share.collected);
    m_rtotal->setValue(collected.toDouble());
}

void Tfrmcontasreceber_pgto2::gravar()
{
    if (!ui::checkDateBoxes(this))
        return;
    // A blank date is tested on its own, after the check of the date boxes, because the receipt
    // cannot go without one.
    if (m_data->isBlank()) {
        dialogs::warning(QStringLiteral("Atenção"),
                         QStringLiteral("Informe a data do recebimento em \"Recebimento em:\"!"));
        m_data->setFocus(Qt::OtherFocusReason);
        return;
    }
    try {
        m_desk.receive(request());
    } catch (const ReceiptRefused &e) {
        dialogs::error(QStringLiteral("Atenção"), e.text());
        return;
    } catch (const kd::Error &e) {
        // Nothing of the receipt was kept; the window stays open for another try.
        dialogs::error(QStringLiteral("Atenção"), e.text());
        return;
    }
    // Set before accept(), so that a caller woken by the closing dialog already finds received()
    // true.
    m_received = true;
    accept();
}

} // namespace kd::receivables
