/*
 * Builds one dialog in three shapes, for a sale, a manual entry and a change, and turns what was
 * typed into a FinanceLaunch. A typed company or customer code is read from the database, while an
 * empty field opens a look-up window that answers through the data module's loc_retorno fields.
 * Both ways of choosing a company end in takeCompany, which may also propose the reimbursement
 * date. confirmar checks the fields, copies them to the data module and keeps them as the result
 * before closing. The date, customer, value, observation and sale number widgets are not created
 * for a sale, so their pointers stay null there and code must test the pointer or m_kind first.
 */
#include "receivables/financeentryform.h"

#include "frame/datamodule.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/numberformat.h"
#include "platform/ui/datebox.h"
#include "platform/ui/focuscolor.h"
#include "receivables/formparts.h"
#include "receivables/tfrmxloc_financeira.h"
#include "registers/lookups/tfrmxloc_cliente.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace kd::receivables {

namespace {

// The object name matters beyond styling: the constructor finds its look-up buttons again by
// theirs, and the fields follow the same scheme.
QLineEdit *lineEdit(QWidget *parent, const QString &name, int length, bool readOnly = false)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    // A length of 0 keeps Qt's own limit; the read-only name fields use it because they show
    // whatever name was read.
    if (length > 0)
        edit->setMaxLength(length);
    edit->setReadOnly(readOnly);
    return edit;
}

ui::DateBox *dateBox(QWidget *parent, const QString &name, const QString &caption)
{
    auto *box = new ui::DateBox(caption, parent);
    box->setObjectName(name);
    return box;
}

// Pads short numeric codes to six characters, since codes are looked up as text: "42" becomes
// "000042". A code with six or more digits, or with any other character, such as "A12", is only
// trimmed. An empty text stays empty, which the callers take as a request for the look-up window.
QString zeroFilledCode(const QString &typed)
{
    const QString t = typed.trimmed();
    // Starting from false for an empty text keeps it from being padded to "000000", which would be
    // searched as a code.
    bool digits = !t.isEmpty();
    for (QChar c : t)
        digits = digits && c.isDigit();
    return digits && t.size() < 6 ? t.rightJustified(6, u'0') : t;
}

} // namespace

// The kind is fixed at construction and decides which widgets exist, how Enter moves between them
// and which of them are locked.
FinanceEntryForm::FinanceEntryForm(frame::Tfrmmodulo &modulo, Kind kind, const QString &caption,
                                   std::function<void(const QString &, int)> logUC, QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_kind(kind)
    , m_logUC(std::move(logUC))
    , m_today(QDate::currentDate())
{
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    // Puts the code field, its "..." button and the name field in one row. Capturing locals by
    // reference is fine here because the helper runs only inside the constructor; connect keeps
    // its own copy of lookUp.
    const auto codeRow = [&](QLineEdit *code, QLineEdit *name, const QString &button,
                             const std::function<void()> &lookUp) {
        auto *row = new QHBoxLayout;
        code->setMaximumWidth(90);
        row->addWidget(code);
        auto *b = new QPushButton(QStringLiteral("..."), this);
        b->setObjectName(button);
        // Without focus the button stays out of the Tab order, and clicking it does not take the
        // focus from the field being typed in.
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, lookUp);
        row->addWidget(b);
        row->addWidget(name, 1);
        return row;
    };
    m_financeira = lineEdit(this, QStringLiteral("efinanceira"), 10);
    m_nomeFinanceira = lineEdit(this, QStringLiteral("enome_financeira"), 0, true);
    m_nomeFinanceira->setFocusPolicy(Qt::NoFocus);
    form->addRow(QStringLiteral("Financeira:"),
                 codeRow(m_financeira, m_nomeFinanceira, QStringLiteral("bfinanceira"), [this] {
                     // Emptying the field first makes enterFinanceira skip the code search, so the
                     // button opens the look-up even when a code is already typed.
                     m_financeira->clear();
                     enterFinanceira();
                 }));
    m_proposta = lineEdit(this, QStringLiteral("eproposta"), 20);
    m_bordero = lineEdit(this, QStringLiteral("ebordero"), 10);
    m_dataPgto = dateBox(this, QStringLiteral("edata_pgto"),
                         QStringLiteral("Data Ressarcimento:"));
    m_dataPgto->setDate(m_today);
    form->addRow(QStringLiteral("Proposta:"), m_proposta);
    form->addRow(QStringLiteral("Borderô:"), m_bordero);
    form->addRow(QStringLiteral("Data Ressarcimento:"), m_dataPgto);
    // The widgets in the order Enter visits them; the loop further down connects each line edit to
    // the one that follows it here.
    QList<QWidget *> order{m_financeira, m_proposta, m_bordero, m_dataPgto};
    // From here on the widgets belong only to the manual entry and the change. m_data and
    // m_cliente also serve later as the test for whether this group exists.
    if (m_kind != Kind::Sale) {
        m_data = dateBox(this, QStringLiteral("edata"), QStringLiteral("Data:"));
        m_data->setDate(m_today);
        m_cliente = lineEdit(this, QStringLiteral("ecliente"), 10);
        m_nomeCliente = lineEdit(this, QStringLiteral("enome_cliente"), 0, true);
        m_nomeCliente->setFocusPolicy(Qt::NoFocus);
        m_valor = moneyBox(this, QStringLiteral("evalor"));
        m_obs = lineEdit(this, QStringLiteral("eobs"), 100);
        m_codvenda = lineEdit(this, QStringLiteral("ecodvenda"), 10);
        form->addRow(QStringLiteral("Data:"), m_data);
        form->addRow(QStringLiteral("Cliente:"),
                     codeRow(m_cliente, m_nomeCliente, QStringLiteral("bcliente"), [this] {
                         m_cliente->clear();
                         enterCliente();
                     }));
        form->addRow(QStringLiteral("Valor:"), m_valor);
        form->addRow(QStringLiteral("Observação:"), m_obs);
        form->addRow(QStringLiteral("Venda Nº:"), m_codvenda);
        order = {m_financeira, m_proposta, m_bordero, m_dataPgto, m_data,
                 m_cliente,    m_valor,    m_obs,     m_codvenda};
    }
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    m_confirmar = new QPushButton(QStringLiteral("Confirmar"), this);
    m_confirmar->setObjectName(QStringLiteral("bconfirmar"));
    auto *cancelar = new QPushButton(QStringLiteral("ESC | Cancelar"), this);
    cancelar->setObjectName(QStringLiteral("bcancelar"));
    buttons->addStretch(1);
    buttons->addWidget(m_confirmar);
    buttons->addWidget(cancelar);
    layout->addLayout(buttons);
    connect(m_confirmar, &QPushButton::clicked, this, [this] { confirmar(); });
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);

    // Enter moves on; the company and the customer are read first.
    connect(m_financeira, &QLineEdit::returnPressed, this, &FinanceEntryForm::enterFinanceira);
    if (m_cliente)
        connect(m_cliente, &QLineEdit::returnPressed, this, &FinanceEntryForm::enterCliente);
    // Index 0 is left out because the company field has its own handler, and the last widget
    // because nothing follows it. The cast passes over widgets that are not line edits, such as
    // the value box, and the customer field is excluded because enterCliente moves the focus
    // itself.
    for (int i = 1; i + 1 < order.size(); ++i) {
        QWidget *next = order[i + 1];
        if (auto *edit = qobject_cast<QLineEdit *>(order[i]); edit && edit != m_cliente)
            connect(edit, &QLineEdit::returnPressed, next, [next] { next->setFocus(); });
    }
    // The loop has already connected this field to the sale number. Slots run in the order they
    // were connected, so this one runs last and the focus ends on the confirm button.
    if (m_obs)
        connect(m_obs, &QLineEdit::returnPressed, m_confirmar,
                [this] { m_confirmar->setFocus(); });
    ui::installFocusColors(this);

    // A change may not move the entry to another company, date, customer or sale, so those fields
    // and both look-up buttons are disabled. The casts give the list a single element type.
    if (m_kind == Kind::Change) {
        for (QWidget *fixed :
             {static_cast<QWidget *>(m_financeira), static_cast<QWidget *>(m_data),
              static_cast<QWidget *>(m_cliente), static_cast<QWidget *>(m_codvenda)})
            fixed->setEnabled(false);
        // The button names must match those passed to codeRow above, because the pointers found
        // are used without a test.
        findChild<QPushButton *>(QStringLiteral("bfinanceira"))->setEnabled(false);
        findChild<QPushButton *>(QStringLiteral("bcliente"))->setEnabled(false);
        m_proposta->setFocus();
    } else if (m_kind == Kind::Manual) {
        m_data->setFocus();
    } else {
        m_financeira->setFocus();
    }
}

// Moves the day from which proposals are counted. The date boxes follow it except in a change,
// where they hold the entry's own dates.
void FinanceEntryForm::setToday(const QDate &today)
{
    m_today = today;
    if (m_kind != Kind::Change) {
        m_dataPgto->setDate(today);
        if (m_data)
            m_data->setDate(today);
    }
}

// Fills the fields directly instead of going through takeCompany, so the stored reimbursement date
// is not replaced by a newly proposed one.
void FinanceEntryForm::setEntry(const FinanceEntry &entry)
{
    m_financeira->setText(entry.codbanco);
    m_nomeFinanceira->setText(entry.banco);
    m_proposta->setText(entry.proposta);
    m_bordero->setText(entry.bordero);
    // An entry without a payment date shows m_today, so setToday has to be called before this
    // method to have an effect here.
    m_dataPgto->setDate(entry.dataPgto.isValid() ? entry.dataPgto : m_today);
    if (m_data) {
        m_data->setDate(entry.data);
        m_cliente->setText(entry.codcliente);
        m_nomeCliente->setText(entry.nome);
        m_valor->setValue(entry.valor);
        m_obs->setText(entry.obs);
        m_codvenda->setText(entry.codvenda);
    }
}

// Common end of the typed code and the look-up. An invalid date is passed as the current one, so
// that a company without a rule gives back an invalid date and the box is left alone.
void FinanceEntryForm::takeCompany(const QString &numero, const QString &banco,
                                   const QVariant &ressarcimento, const QVariant &prazo)
{
    m_financeira->setText(numero);
    m_nomeFinanceira->setText(banco);
    // The company's rule may leave the date as typed, even one that does not read yet.
    if (const QDate proposed = reimbursementDate(ressarcimento, prazo, m_today, QDate());
        proposed.isValid())
        m_dataPgto->setDate(proposed);
    m_proposta->setFocus();
}

// Enter with a code reads that company; with an empty field it opens the look-up. An unknown code
// stays in the field with the focus on it, while leaving the look-up without a choice clears both
// code and name.
void FinanceEntryForm::enterFinanceira()
{
    const QString typed = zeroFilledCode(m_financeira->text());
    if (!typed.isEmpty()) {
        const std::optional<FinanceCompany> company = findFinanceCompany(m_modulo.Conexao, typed);
        if (!company) {
            dialogs::error(QStringLiteral("Erro"), QStringLiteral("Registro não encontrado!"));
            m_financeira->setFocus();
            return;
        }
        takeCompany(company->numero, company->banco, company->ressarcimento, company->prazo);
        return;
    }
    // The return fields are shared through the data module. An empty loc_retorno1 after exec is
    // the only sign that nothing was chosen, so an answer left by an earlier window has to be
    // cleared first.
    m_modulo.loc_retorno1.clear();
    m_modulo.loc_retorno2.clear();
    Tfrmxloc_financeira look(m_modulo, this);
    look.exec();
    if (m_modulo.loc_retorno1.isEmpty()) {
        m_financeira->clear();
        m_nomeFinanceira->clear();
        m_financeira->setFocus();
        return;
    }
    // The look-up answers with texts, while a company read from the database gives null for a
    // value that is not set. Blank texts become null variants below so that both sources mean the
    // same to takeCompany.
    const QString prazo = m_modulo.loc_retorno4;
    const QString ressarcimento = m_modulo.loc_retorno3;
    takeCompany(m_modulo.loc_retorno1, m_modulo.loc_retorno2,
                ressarcimento.trimmed().isEmpty() ? QVariant() : QVariant(ressarcimento),
                prazo.trimmed().isEmpty() ? QVariant() : QVariant(prazo));
}

// Works like enterFinanceira, but for the customer, and goes on to the value field. It does
// nothing in the sale shape, which has no customer field.
void FinanceEntryForm::enterCliente()
{
    if (!m_cliente)
        return;
    const QString typed = zeroFilledCode(m_cliente->text());
    if (!typed.isEmpty()) {
        const QVariant name = db::scalar(
            m_modulo.Conexao, QStringLiteral("SELECT NOME FROM C000007 WHERE CODIGO = ?"),
            {typed});
        // An invalid value is taken to mean that no customer has this code.
        if (!name.isValid()) {
            dialogs::error(QStringLiteral("Erro"), QStringLiteral("Registro não encontrado!"));
            m_cliente->setFocus();
            return;
        }
        // Writes the padded code back, because confirmar later takes the code from the field: a
        // typed "42" is handed on as "000042".
        m_cliente->setText(typed);
        m_nomeCliente->setText(name.toString().trimmed());
        m_valor->setFocus();
        return;
    }
    m_modulo.loc_retorno1.clear();
    lookups::Tfrmxloc_cliente look(m_modulo, this);
    look.exec();
    if (m_modulo.loc_retorno1.isEmpty()) {
        m_cliente->clear();
        m_nomeCliente->clear();
        return;
    }
    m_cliente->setText(m_modulo.loc_retorno1);
    m_nomeCliente->setText(m_modulo.loc_retorno2);
    m_valor->setFocus();
}

// The checks run in order and the first to fail stops the method, so no lanc_ field is written and
// nothing is logged until all of them have passed.
bool FinanceEntryForm::confirmar()
{
    // The name field is read-only, so in a fresh form a code that was typed but not yet read has
    // no name and is refused here.
    if (m_financeira->text().trimmed().isEmpty() || m_nomeFinanceira->text().isEmpty()) {
        dialogs::error(QStringLiteral("Erro"), QStringLiteral("Favor informar a Financeira!"));
        m_financeira->setFocus();
        return false;
    }
    if (m_cliente && (m_cliente->text().trimmed().isEmpty() || m_nomeCliente->text().isEmpty())) {
        dialogs::error(QStringLiteral("Erro"), QStringLiteral("Favor informar o Cliente!"));
        m_cliente->setFocus();
        return false;
    }
    if (!ui::checkRequiredDates({m_dataPgto}))
        return false;
    // Only the manual entry lets this date be typed: in a change the box is disabled, and in a
    // sale it does not exist.
    if (m_kind == Kind::Manual && !ui::checkRequiredDates({m_data}))
        return false;
    FinanceLaunch launch;
    launch.codbanco = m_financeira->text().trimmed();
    launch.nome = m_nomeFinanceira->text();
    launch.proposta = m_proposta->text();
    launch.bordero = m_bordero->text();
    launch.dataPgto = m_dataPgto->date();
    // The module's lanc_ dates are texts with the day first, so 7 March is written as 07/03
    // followed by the year. The result keeps real dates.
    const QString dateText = QStringLiteral("dd/MM/yyyy");
    frame::Tfrmmodulo &mod = m_modulo;
    mod.lanc_codbanco = launch.codbanco;
    mod.lanc_proposta = launch.proposta;
    mod.lanc_bordero = launch.bordero;
    mod.lanc_data_pgto = launch.dataPgto.toString(dateText);
    // A change leaves lanc_nome as it was, although the result still carries the company's name.
    if (m_kind != Kind::Change)
        mod.lanc_nome = launch.nome;
    if (m_kind != Kind::Sale) {
        launch.data = m_data->date();
        launch.codcliente = m_cliente->text().trimmed();
        launch.valor = m_valor->value();
        launch.obs = m_obs->text();
        launch.codvenda = m_codvenda->text().trimmed();
        const bool manual = m_kind == Kind::Manual;
        // The sale form passes an empty function, and calling one would throw, hence the test.
        // Action 1 goes with a manual entry and 2 with a change; the call comes before the dialog
        // closes.
        if (m_logUC)
            m_logUC((manual ? QStringLiteral("Incluiu Mov.Financeira - CodVenda: ")
                            : QStringLiteral("Alterou Mov.Financeira - CodVenda: "))
                        + launch.codvenda,
                    manual ? 1 : 2);
        mod.lanc_valor = text::formatFloat(manual ? QStringLiteral("#############0.00")
                                                  : QStringLiteral("#########0.00"),
                                           launch.valor);
        mod.lanc_obs = launch.obs;
        // A change does not write the date, customer and sale number to the module, as those
        // fields are locked; the three lanc_ texts keep their earlier contents.
        if (manual) {
            mod.lanc_data = launch.data.toString(dateText);
            mod.lanc_codcliente = launch.codcliente;
            mod.lanc_codvenda = launch.codvenda;
        }
    }
    // Set before accept, so that whoever reacts to the dialog's closing can already read it. A
    // cancelled dialog leaves result() empty.
    m_result = launch;
    accept();
    return true;
}

} // namespace kd::receivables
