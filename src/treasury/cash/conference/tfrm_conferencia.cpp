/*
 * Collects a supervisor's count for one terminal and employee, hands it as typed to CashConference
 * and tells the user how the confrontation ended. The employee counts as chosen only while
 * m_employeeCode is filled: typing clears it, and a lookup by code or name, or the look-up form,
 * fills it again before salvar goes on. Further forms for inactivation, reports and card entry are
 * opened through m_run. The inactivation dialog at the end passes its fields to CashConference in
 * the same way, and both report a kd::Error in a message and return false.
 */
#include "treasury/cash/conference/tfrm_conferencia.h"

#include "frame/codehelpers.h"
#include "frame/datamodule.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "registers/lookups/reportwindow.h"
#include "registers/lookups/tfrmxloc_funcionario.h"
#include "treasury/bank/bankwidgets.h"
#include "treasury/cards/conci/cardforms.h"
#include "treasury/cash/conference/tfrm_conf_rel.h"

#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace kd::cash {

using namespace bank::detail;

namespace {

// Object name and label of one amount edit. Names are read as Latin-1 and captions as UTF-8, so
// accents belong in the captions only.
struct AmountField
{
    const char *name;
    const char *caption;
};

// Indexed by Counted, so the rows must keep that enum's order; a swapped pair would put a label
// over another kind's amount. A kind added to Counted needs a row here, or its pointers stay null.
const AmountField kAmountFields[kCountedKinds] = {
    {"edinheiro", "Dinheiro:"},       {"ecredito", "Cartão de Crédito:"},
    {"edebito", "Cartão de Dédito:"}, {"eoutros", "Outros:"},
    {"ecredlj", "Crédito Loja:"},     {"evale_ali", "Vale Alimentação:"},
    {"evale_ref", "Vale Refeição:"},  {"econvenio", "Convênio:"},
    {"esangria", "Sangria:"},         {"esuprimento", "Suprimento:"},
};

} // namespace

// The default runner blocks in exec(). One set in its place must also be done with the dialog when
// it returns, because the forms given to it are locals and chooseEmployee reads the answer
// straight afterwards.
TFrm_conferencia::TFrm_conferencia(frame::Tfrmmodulo &modulo, lookups::ReportServices &services,
                                   QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_services(services)
    , m_run([](QDialog &d) { return d.exec(); })
{
    setObjectName(QStringLiteral("TFrm_conferencia"));
    setWindowTitle(QStringLiteral("Conferência de Caixa"));
    auto *layout = new QVBoxLayout(this);
    auto *head = new QFormLayout;
    m_caixa = lineEdit(QStringLiteral("ecaixa"), this, 7);
    m_caixa->setText(QStringLiteral("1"));
    head->addRow(QStringLiteral("Caixa:"), m_caixa);
    m_data = new QDateTimeEdit(QDateTime::currentDateTime(), this);
    m_data->setObjectName(QStringLiteral("edata"));
    m_data->setCalendarPopup(true);
    m_data->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm"));
    head->addRow(QStringLiteral("Data:"), m_data);
    auto *employee = new QHBoxLayout;
    // Typed by code or name as well as chosen through "...", so it takes the focus.
    m_funcionario = lineEdit(QStringLiteral("efuncionario"), this);
    // Any edit by the user makes the stored code stale. textEdited is not emitted by setText, so
    // the name written by setEmployee does not wipe the code just set.
    connect(m_funcionario, &QLineEdit::textEdited, this, [this] { m_employeeCode.clear(); });
    connect(m_funcionario, &QLineEdit::editingFinished, this, &TFrm_conferencia::employeeTyped);
    auto *bfuncionario = button(QStringLiteral("bfuncionario"), QStringLiteral("..."), this);
    employee->addWidget(m_funcionario, 1);
    employee->addWidget(bfuncionario);
    head->addRow(QStringLiteral("Funcionário:"), employee);
    layout->addLayout(head);

    auto *received = new QGroupBox(QStringLiteral("Recebido"), this);
    auto *receivedForm = new QFormLayout(received);
    auto *moves = new QGroupBox(this);
    auto *movesForm = new QFormLayout(moves);
    // All ten edits are created here in Counted order, but only indexes 0 to 7, those before
    // Sangria, get their row now. Sangria (8) and Suprimento (9) are placed by the next loop,
    // which needs their edits to exist.
    for (int i = 0; i < kCountedKinds; ++i) {
        m_amounts[i] = lineEdit(QString::fromLatin1(kAmountFields[i].name), this);
        m_amounts[i]->setText(QStringLiteral("0,00"));
        if (i < int(Counted::Sangria))
            receivedForm->addRow(QString::fromUtf8(kAmountFields[i].caption), m_amounts[i]);
    }
    // "Suprimento:" comes first on the screen.
    for (Counted kind : {Counted::Suprimento, Counted::Sangria})
        movesForm->addRow(QString::fromUtf8(kAmountFields[int(kind)].caption),
                          m_amounts[int(kind)]);
    layout->addWidget(received);
    layout->addWidget(moves);
    auto *notes = new QGroupBox(QStringLiteral("Observações"), this);
    auto *notesLayout = new QVBoxLayout(notes);
    m_obs = new QPlainTextEdit(notes);
    m_obs->setObjectName(QStringLiteral("mobs"));
    notesLayout->addWidget(m_obs);
    layout->addWidget(notes);
    auto *cards = new QGroupBox(QStringLiteral("Conciliação de Cartões"), this);
    auto *cardsLayout = new QHBoxLayout(cards);
    auto *blancar = button(QStringLiteral("blancar"), QStringLiteral("Lançar Cartões"), this);
    cardsLayout->addWidget(blancar);
    layout->addWidget(cards);

    auto *buttons = new QHBoxLayout;
    m_bsalvar = button(QStringLiteral("bsalvar"), QStringLiteral("F2 | Salvar"), this);
    auto *binativar = button(QStringLiteral("binativar"), QStringLiteral("F3 | Inativar"), this);
    auto *brelatorios = button(QStringLiteral("brelatorios"), QStringLiteral("F7 | Relatórios"),
                               this);
    auto *bfechar = button(QStringLiteral("bfechar"), QStringLiteral("ESC | Fechar"), this);
    for (QPushButton *b : {m_bsalvar, binativar, brelatorios})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(bfechar);
    layout->addLayout(buttons);
    shortcut(this, Qt::Key_F2, m_bsalvar);
    shortcut(this, Qt::Key_F3, binativar);
    shortcut(this, Qt::Key_F7, brelatorios);
    formConventions(this);

    connect(m_bsalvar, &QPushButton::clicked, this, [this] { salvar(); });
    connect(binativar, &QPushButton::clicked, this, &TFrm_conferencia::inativar);
    connect(brelatorios, &QPushButton::clicked, this, &TFrm_conferencia::relatorios);
    connect(bfechar, &QPushButton::clicked, this, &QDialog::reject);
    connect(bfuncionario, &QPushButton::clicked, this, &TFrm_conferencia::chooseEmployee);
    connect(blancar, &QPushButton::clicked, this, &TFrm_conferencia::lancarCartoes);
}

void TFrm_conferencia::setEmployee(const QString &code, const QString &name)
{
    m_employeeCode = code;
    m_funcionario->setText(name);
}

// The look-up answers through the module's shared loc_retorno fields. They are emptied first so
// that an answer left by an earlier search is not taken for this one; if the code is still empty
// afterwards, the employee and the text stay as they were.
void TFrm_conferencia::chooseEmployee()
{
    m_modulo.loc_retorno1.clear();
    m_modulo.loc_retorno2.clear();
    lookups::Tfrmxloc_Funcionario look(m_modulo, this);
    m_run(look);
    if (!m_modulo.loc_retorno1.isEmpty())
        setEmployee(m_modulo.loc_retorno1, m_modulo.loc_retorno2);
}

// Does nothing for an empty field or when a code is already held, so it can be called again at no
// cost. After a failed query the code stays empty, which makes salvar refuse.
void TFrm_conferencia::employeeTyped()
{
    const QString typed = m_funcionario->text().trimmed();
    if (typed.isEmpty() || !m_employeeCode.isEmpty())
        return;
    // Only the flag matters here: "12" is a number and goes through zerarcodigo with width 6,
    // while "12a" is compared as typed. In both cases the upper-cased text is also tried as the
    // beginning of a name.
    bool number = false;
    typed.toLongLong(&number);
    QStringList codes;
    QStringList names;
    try {
        QSqlQuery rows = db::exec(
            m_modulo.Conexao,
            QStringLiteral("select codigo, nome from c000008 where codigo = ? or %1 order by nome")
                .arg(db::Dialect(m_modulo.Conexao).startsWith("upper(nome)", "?")),
            {number ? frame::zerarcodigo(typed, 6) : typed, typed.toUpper()});
        // Two rows are enough to know that the text is ambiguous, so reading stops there. Typing
        // "MARIA" when "MARIA JOSE" also exists gives two rows and opens the look-up, as does no
        // match at all.
        while (codes.size() < 2 && rows.next()) {
            codes << rows.value(0).toString();
            names << rows.value(1).toString();
        }
    } catch (const kd::Error &e) {
        dialogs::error(QStringLiteral("Erro"), e.text());
        return;
    }
    if (codes.size() == 1)
        setEmployee(codes.first(), names.first());
    else
        chooseEmployee();
}

// Returns true once the conference is written, whatever the confrontation found.
bool TFrm_conferencia::salvar()
{
    // The name may still be unresolved here if the field has not reported the end of editing. This
    // call can open the look-up, so the code is tested only after it.
    employeeTyped();
    if (m_funcionario->text().trimmed().isEmpty() || m_employeeCode.isEmpty()) {
        dialogs::information(QStringLiteral("Atenção"),
                             QStringLiteral("Selecione o Funcionário!"));
        return false;
    }
    ConferenceInput input;
    input.date = m_data->dateTime();
    input.caixa = m_caixa->text();
    input.employeeCode = m_employeeCode;
    input.employeeName = m_funcionario->text();
    // Amounts travel as text in Counted order; save checks them, so a bad one arrives here as an
    // error and not as a zero.
    for (int i = 0; i < kCountedKinds; ++i)
        input.amounts[i] = m_amounts[i]->text();
    input.obs = m_obs->toPlainText();
    SavedConference saved;
    try {
        CashConference conference(m_modulo.Conexao,
                                  [this](const QString &t) { return m_modulo.codifica(t); });
        // save commits before it returns, so the code and notes are taken over only on success.
        // After an error the user's own notes are still in place and the next attempt does not
        // carry confrontation lines along.
        saved = conference.save(input);
        m_saved = saved.code;
        m_obs->setPlainText(saved.obs);
    } catch (const kd::Error &e) {
        dialogs::error(QStringLiteral("Erro"), e.text());
        return false;
    }
    // Success only where the count agrees with a closing that was there to agree with.
    if (!saved.closingFound)
        dialogs::warning(QStringLiteral("Atenção"),
                         QStringLiteral("Conferencia gravada sem confronto: não há fechamento do "
                                        "caixa %1 de %2 nesta data.")
                             .arg(input.caixa.trimmed(), input.employeeName.trimmed()));
    else if (!saved.differences.isEmpty())
        dialogs::warning(QStringLiteral("Atenção"),
                         QStringLiteral("Conferencia gravada com diferenças:\n")
                             + saved.differences.join(QLatin1Char('\n')));
    else
        dialogs::information(QStringLiteral("Informação"),
                             QStringLiteral("Conferencia Concluida com Sucesso!"));
    // One opening of the window saves one conference.
    m_bsalvar->setEnabled(false);
    // Missing closings and differences end here too: the warnings above speak of a conference that
    // is already stored.
    return true;
}

// The dialog works on the code typed into it; m_saved is not passed on.
void TFrm_conferencia::inativar()
{
    Tfrm_conf_inativar form(m_modulo, this);
    m_run(form);
}

void TFrm_conferencia::relatorios()
{
    TFrm_Conf_Rel report(m_modulo, m_services, this);
    m_run(report);
}

// The sale code comes from its own codifica call, not from m_saved: if that returned "000123", the
// entry would get "000123/CF". Both presets are set before the form is shown.
void TFrm_conferencia::lancarCartoes()
{
    cards::Tfrm_conci_cartao_ficha entry(m_modulo, this);
    entry.setCustomer(QStringLiteral("000001"));
    entry.setSaleCode(m_modulo.codifica(QStringLiteral("000136")) + QStringLiteral("/CF"));
    m_run(entry);
}

// ---------------------------------------------------------------------------------------

Tfrm_conf_inativar::Tfrm_conf_inativar(frame::Tfrmmodulo &modulo, QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
{
    setObjectName(QStringLiteral("Tfrm_conf_inativar"));
    setWindowTitle(QStringLiteral("Inativar Conferencia"));
    auto *layout = new QVBoxLayout(this);
    // finalizar reads the three members set below, so they have to be filled before the dialog is
    // shown and its callback can run.
    const InactivationFields fields = inactivationForm(
        this, layout, [this] { return finalizar(); }, QStringLiteral("Finalizar"));
    m_autor = fields.autorizador;
    m_codigo = fields.codigo;
    m_motivo = fields.motivo;
    formConventions(this);
}

// An unknown code reaches the catch as a ConferenceRefusal, which is a kd::Error, so the success
// message is shown only after inactivate has returned normally.
bool Tfrm_conf_inativar::finalizar()
{
    try {
        CashConference conference(m_modulo.Conexao,
                                  [this](const QString &t) { return m_modulo.codifica(t); });
        conference.inactivate(m_codigo->text(), m_motivo->toPlainText(), m_autor->text());
    } catch (const kd::Error &e) {
        dialogs::error(QStringLiteral("Erro"), e.text());
        return false;
    }
    dialogs::information(QStringLiteral("Informação"),
                         QStringLiteral("Inativação Concluida com Sucesso!"));
    return true;
}

} // namespace kd::cash
