/*
 * Edits one manual entry of the cash book and has CashDay write it. The caller runs load first; it
 * keeps the whole entry in m_entry and spreads it over the fields. The account is checked against
 * the chart when its field is left, and a miss leads to the look-up window, which answers through
 * a field of the shared modulo. confirmar builds a changed copy of the entry from the fields and,
 * when it has been saved, keeps the code for savedCode.
 */
#include "treasury/cash/tfrmcaixa_ficha.h"

#include "frame/codehelpers.h"
#include "frame/datamodule.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/focuscolor.h"
#include "platform/ui/numberboxes.h"
#include "treasury/cash/cashformparts.h"
#include "treasury/cash/openingdialogs.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kd::cash {

Tfrmcaixa_ficha::Tfrmcaixa_ficha(frame::Tfrmmodulo &modulo, CashServices services, QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("Tfrmcaixa_ficha"));
    setWindowTitle(QStringLiteral("CAIXA | Ficha de Lançamento"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    // These fields are filled by load only; without focus they are also skipped by the Tab key.
    auto readOnly = [this](const char *name) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::NoFocus);
        return edit;
    };
    m_ecodigo = readOnly("ecodigo");
    m_ecaixa = readOnly("ecaixa");
    m_edata = readOnly("edata");
    form->addRow(QStringLiteral("Código:"), m_ecodigo);
    form->addRow(QStringLiteral("Caixa:"), m_ecaixa);
    form->addRow(QStringLiteral("Data:"), m_edata);
    auto *kinds = new QHBoxLayout;
    m_rentrada = new QRadioButton(QStringLiteral("Entrada"), this);
    m_rentrada->setObjectName(QStringLiteral("rentrada"));
    m_rsaida = new QRadioButton(QStringLiteral("Saída"), this);
    m_rsaida->setObjectName(QStringLiteral("rsaida"));
    kinds->addWidget(m_rentrada);
    kinds->addWidget(m_rsaida);
    form->addRow(QStringLiteral("Tipo:"), kinds);
    auto *account = new QHBoxLayout;
    m_econta = new QLineEdit(this);
    m_econta->setObjectName(QStringLiteral("econta"));
    // Six characters match the width to which leaveConta and confirmar zero-fill the code.
    m_econta->setMaxLength(6);
    m_bconta = makeButton(this, QStringLiteral("bconta"), QStringLiteral("..."));
    m_lconta = new QLabel(this);
    m_lconta->setObjectName(QStringLiteral("lconta"));
    account->addWidget(m_econta);
    account->addWidget(m_bconta);
    account->addWidget(m_lconta, 1);
    form->addRow(QStringLiteral("Conta:"), account);
    m_ehistorico = new QLineEdit(this);
    m_ehistorico->setObjectName(QStringLiteral("ehistorico"));
    m_ehistorico->setMaxLength(60);
    form->addRow(QStringLiteral("Histórico:"), m_ehistorico);
    m_evalor = makeAmountEdit(this, QStringLiteral("evalor"), QStringLiteral("Valor-R$:"));
    form->addRow(QStringLiteral("Valor-R$:"), m_evalor);
    layout->addLayout(form);
    QPushButton *confirm = addConfirmButtons(this, layout, [this] { confirmar(); });
    ui::installFocusColors(this);
    moveOnEnter(m_rentrada, m_econta);
    moveOnEnter(m_rsaida, m_econta);
    moveOnEnter(m_econta, m_ehistorico);
    moveOnEnter(m_ehistorico, m_evalor);
    moveOnEnter(m_evalor, confirm);
    connect(m_econta, &QLineEdit::editingFinished, this, &Tfrmcaixa_ficha::leaveConta);
    connect(m_bconta, &QPushButton::clicked, this, &Tfrmcaixa_ficha::localizarConta);
}

Tfrmcaixa_ficha::~Tfrmcaixa_ficha()
{
    // Leaving the field while the window goes must not run its handler.
    disconnect(m_econta, nullptr, this, nullptr);
}

void Tfrmcaixa_ficha::load(const ManualEntry &entry, const QString &caixa, const QDate &date)
{
    // Kept whole, so that parts without an editable field, such as the code, reach saveEntry
    // unchanged.
    m_entry = entry;
    m_ecodigo->setText(entry.code);
    m_ecaixa->setText(caixa);
    m_edata->setText(date.toString(QStringLiteral("dd/MM/yyyy")));
    m_rentrada->setChecked(entry.entrada);
    // Both buttons have this dialog as parent, so Qt treats them as exclusive: checking one clears
    // the other, also when the form is loaded again.
    m_rsaida->setChecked(!entry.entrada);
    m_econta->setText(entry.account);
    showAccount(entry.account);
    m_ehistorico->setText(entry.history);
    setAmount(m_evalor, entry.amount);
    (entry.entrada ? m_rentrada : m_rsaida)->setFocus();
}

bool Tfrmcaixa_ficha::showAccount(const QString &code)
{
    const QVariant name = db::scalar(
        m_modulo.Conexao, QStringLiteral("SELECT CONTA FROM C000035 WHERE CODIGO = ?"), {code});
    // A miss empties the label, so the name of an earlier account does not stay beside an unknown
    // code.
    m_lconta->setText(name.toString());
    // An account whose name is NULL counts as not found, just like a missing row.
    return name.isValid() && !name.isNull();
}

void Tfrmcaixa_ficha::leaveConta()
{
    // Typing 12 gives 000012, which is looked up and written back to the field. An empty field
    // gives 000000, which stands for no account: it raises no error and the focus goes to the
    // look-up button.
    const QString code = frame::zerarcodigo(m_econta->text().trimmed(), 6);
    m_econta->setText(code);
    if (code == QLatin1String("000000")) {
        m_bconta->setFocus();
        return;
    }
    if (showAccount(code)) {
        m_ehistorico->setFocus();
        return;
    }
    dialogs::error(QStringLiteral("Erro"), QStringLiteral("Registro não encontrado!!"));
    localizarConta();
}

void Tfrmcaixa_ficha::localizarConta()
{
    // The look-up leaves its choice in this shared field. Clearing it first keeps an earlier
    // choice from being taken for a new one when the window closes without a selection; the code
    // in the form then stays as it was.
    m_modulo.loc_retorno1.clear();
    if (m_services.open(QStringLiteral("Tfrmloc_conta"), this)
        && !m_modulo.loc_retorno1.isEmpty()) {
        m_econta->setText(m_modulo.loc_retorno1);
        showAccount(m_modulo.loc_retorno1);
    }
    m_ehistorico->setFocus();
}

bool Tfrmcaixa_ficha::confirmar()
{
    if (!ui::checkNumberBoxes(this))
        return false;
    // The work is done on a copy: if saveEntry throws, m_entry is as loaded, and a new entry still
    // has its empty code for the next try.
    ManualEntry entry = m_entry;
    entry.entrada = m_rentrada->isChecked();
    // Zero-filled again, since confirming from within the account field can come before leaveConta
    // has run. The code 000000 is passed on as an empty account.
    const QString account = frame::zerarcodigo(m_econta->text().trimmed(), 6);
    entry.account = account == QLatin1String("000000") ? QString() : account;
    entry.history = m_ehistorico->text();
    entry.amount = amountOf(m_evalor);
    try {
        // Stores the code that saveEntry returns, which is how the caller learns the code of a new
        // row through savedCode.
        m_entry.code = CashDay(m_modulo).saveEntry(entry);
    } catch (const CashDayRefusal &refusal) {
        dialogs::message(dialogs::Icon::Critical, QStringLiteral("Atenção"), refusal.text());
        m_evalor->setFocus();
        return false;
    } catch (const kd::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return false;
    }
    // Written only after a successful save. New and changed entries share one text; only the kind,
    // entry or exit, tells them apart.
    m_services.log((entry.entrada ? QStringLiteral("Incluiu ou Alterou Movimento Entrada Caixa - ")
                                  : QStringLiteral("Incluiu ou Alterou Movimento Saida Caixa - "))
                       + entry.history,
                   2);
    accept();
    return true;
}

} // namespace kd::cash
