/*
 * Runs the employee card: it builds the form over the shared `qrfunci` dataset, applies the rules
 * of each field and prints password and code labels. Most fields are bound to their column, and an
 * event filter runs the exit rules when the user leaves one. The salary and the password need
 * more, because what they show differs from what is stored: the salary gains a currency sign while
 * browsing, and the password is stored scrambled and put in clear only between entrarSenha and
 * sairSenha, with m_senhaAberta marking that span. Saving repeats the exit rules in validate,
 * since a save by key can happen with the cursor still in a field.
 */
#include "registers/partners/funcionario.h"

#include "frame/cript.h"
#include "frame/datamodule.h"
#include "frame/shareddatasets.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/dialogs/dialogs.h"
#include "platform/os/paths.h"
#include "platform/report/report.h"
#include "platform/text/numberformat.h"
#include "platform/ui/databinding.h"
#include "platform/ui/datebox.h"
#include "platform/ui/fieldfactory.h"
#include "platform/ui/formregistry.h"
#include "platform/ui/maskededit.h"
#include "registers/lookups/postcodecheck.h"
#include "registers/partners/cartao_frentista.h"
#include "registers/partners/etiqueta_senha.h"
#include "registers/partners/funcionario_campos.h"
#include "registers/partners/funcionariocadastro.h"
#include "registers/partners/partnerchecks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

namespace kd::partners {

namespace {

const QString kEmployeeMoney = QStringLiteral("###,###,##0.00");

// These three are positions in the list returned by funcoes(), counted from 0: CAIXA is 3, GERENTE
// 9 and SUPERVISOR 10. They must change together with that list.
const int kCaixa = 3;
const int kGerente = 9;
const int kSupervisor = 10;

bool isLeaving(QEvent *event)
{
    if (event->type() != QEvent::FocusOut)
        return false;
    // Focus taken by a message or a look-up is not the user leaving the field.
    const auto reason = static_cast<QFocusEvent *>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

// Lower-cases while the user types. It listens to textEdited, which setText does not emit, so the
// correction does not call itself again.
void makeEmployeeLowerCase(QLineEdit *edit)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        const QString lower = text.toLower();
        if (lower != text) {
            // setText moves the cursor to the end; restoring the position lets the user type in
            // the middle of an address.
            const int at = edit->cursorPosition();
            edit->setText(lower);
            edit->setCursorPosition(at);
        }
    });
}

// Undoes the sign that showSalary puts in front: "R$ 1500" becomes "1500". The space is optional
// and the letter may be in either case, so a sign typed by hand goes too.
QString withoutCurrency(QString text)
{
    static const QRegularExpression sign(QStringLiteral("R\\$ ?"),
                                         QRegularExpression::CaseInsensitiveOption);
    return text.remove(sign).trimmed();
}

// The scrambling settings come from ini/com.ini under the program folder, located without regard
// to letter case, which matters on file systems that distinguish it.
frame::Cript criptFromSettings()
{
    return frame::Cript::fromSettings(
        os::resolveNoCase(os::programPath(QStringLiteral("ini/com.ini"))));
}

} // namespace

// The order is part of the contract: applyDisplayRules and gerarSenha recognise jobs by index. A
// new job is best added at the end, because inserting one before GERENTE would shift the
// constants' targets.
QStringList Tfrmfuncionario::funcoes()
{
    return {QStringLiteral("AUXILIAR SERVICOS"), QStringLiteral("AUXILIAR TECNICO"),
            QStringLiteral("BALCONISTA"),        QStringLiteral("CAIXA"),
            QStringLiteral("DIRETOR"),           QStringLiteral("ESTAGIARIO"),
            QStringLiteral("SECRETARIO"),        QStringLiteral("TECNICO"),
            QStringLiteral("VENDEDOR"),          QStringLiteral("GERENTE"),
            QStringLiteral("SUPERVISOR")};
}

// The base class receives the dataset by reference, so the data module must already hold `qrfunci`
// when this runs. The field factory is created before buildWindow, which makes nearly all its
// edits through it.
Tfrmfuncionario::Tfrmfuncionario(frame::Tfrmmodulo &modulo, ui::RegisterServices &services,
                                 ui::FormRegistry *forms, QWidget *owner)
    : ui::RegisterWindow(services, *modulo.datasets().dataset(QStringLiteral("qrfunci")),
                         QStringLiteral("Funcionarios"), owner)
    , m_modulo(modulo)
    , m_forms(forms)
    , m_cadastro(std::make_unique<FuncionarioCadastro>(modulo.Conexao, criptFromSettings()))
{
    setObjectName(QStringLiteral("frmfuncionario"));
    setWindowTitle(QStringLiteral("FUNCIONÁRIOS | Ficha de Cadastro"));
    browseMenu()->setObjectName(QStringLiteral("Pop1"));
    editMenu()->setObjectName(QStringLiteral("Pop2"));
    if (QPushButton *relatorios = button(QStringLiteral("brelatorios")))
        relatorios->setObjectName(QStringLiteral("bitbtn5"));
    // A save by key writes the salary still being typed through its binding first, which
    // puts the stored value back in place of text that is no amount: what was typed is kept
    // for the save's own check. Connected before the binding, so it runs first.
    connect(&dataset(), &db::Dataset::flushRequested, this, [this] {
        // A null string means that no salary was being typed, which validate tells apart from a
        // salary field the user has emptied.
        m_salarioDigitado = m_esalario && m_esalario->hasFocus() && isEditing()
                                ? m_esalario->text()
                                : QString();
    });
    m_factory = std::make_unique<ui::FieldFactory>(dataset());
    buildWindow();
    resize(900, 640);
}

// The child widgets are deleted by the base class, after this class's own members are gone, so a
// late signal would find a window without its state.
Tfrmfuncionario::~Tfrmfuncionario()
{
    // Nothing the children say while they go may reach this half-destroyed window.
    for (QObject *child : findChildren<QObject *>())
        child->blockSignals(true);
}

// Lays the card out as a grid of six columns, caption and field side by side, with `row` advanced
// by hand before each new line. Qt's default tab order follows the order in which widgets are
// created, so moving a block also moves its fields in the tab sequence.
void Tfrmfuncionario::buildWindow()
{
    // Each field from its row; the window places it and its caption itself.
    const auto addEdit = [this](QWidget *parent, const QString &column, int length,
                                bool upper = true) {
        QLineEdit *edit = m_factory->edit(parent, cardFieldRow(column, length, upper));
        // Without the filter the exit rules in eventFilter would not see this field losing the
        // focus.
        edit->installEventFilter(this);
        m_fields.insert(column, edit);
        return edit;
    };
    // A date in the one date box; this window refuses what is no date when it is left.
    const auto addDate = [this](const QString &name, const QString &caption,
                                const QString &column) {
        auto *box = new ui::DateBox(caption, pficha());
        box->setObjectName(name);
        ui::bindDateBox(box, dataset(), column, ui::DateRefusal::ByWindow);
        box->installEventFilter(this);
        return box;
    };
    auto *outer = new QVBoxLayout(pficha());
    auto *title = new QLabel(QStringLiteral("Cadastro de Funcionario"), pficha());
    title->setObjectName(QStringLiteral("ltitulo"));
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    title->setFont(bold);
    outer->addWidget(title);

    auto *grid = new QGridLayout;
    outer->addLayout(grid);
    auto label = [this](const QString &text, const QString &name = {}) {
        auto *l = new QLabel(text, pficha());
        if (!name.isEmpty())
            l->setObjectName(name);
        return l;
    };
    int row = 0;

    auto *ecodigo = new QLineEdit(pficha());
    ecodigo->setObjectName(QStringLiteral("ecodigo"));
    // The code is displayed from the record and cannot be typed; having no focus either, it is
    // skipped by Tab and by a click.
    ecodigo->setReadOnly(true);
    ecodigo->setFocusPolicy(Qt::NoFocus);
    ui::bindLineEdit(ecodigo, dataset(), QStringLiteral("CODIGO"));
    grid->addWidget(label(QStringLiteral("Código:")), row, 0);
    grid->addWidget(ecodigo, row, 1);
    m_esituacao = addEdit(pficha(), QStringLiteral("SITUACAO"), 1, false);
    ui::makeDigitsOnly(m_esituacao);
    m_esituacao->setMaximumWidth(40);
    grid->addWidget(label(QStringLiteral("Situação:")), row, 2);
    auto *situacao = new QHBoxLayout;
    situacao->addWidget(m_esituacao);
    situacao->addWidget(label(QStringLiteral("1 - Ativo"), QStringLiteral("lsituacao1")));
    situacao->addWidget(label(QStringLiteral("2 - Demitido"), QStringLiteral("lsituacao2")));
    situacao->addStretch();
    grid->addLayout(situacao, row, 3, 1, 3);

    ++row;
    m_enome = addEdit(pficha(), QStringLiteral("NOME"), 80);
    grid->addWidget(label(QStringLiteral("Nome:")), row, 0);
    grid->addWidget(m_enome, row, 1, 1, 5);

    ++row;
    grid->addWidget(label(QStringLiteral("Endereço:")), row, 0);
    grid->addWidget(addEdit(pficha(), QStringLiteral("ENDERECO"), 80), row, 1, 1, 3);
    QLineEdit *numero = addEdit(pficha(), QStringLiteral("NUMERO"), 5, false);
    ui::makeDigitsOnly(numero);
    grid->addWidget(label(QStringLiteral("Número:")), row, 4);
    grid->addWidget(numero, row, 5);

    ++row;
    grid->addWidget(label(QStringLiteral("Bairro:")), row, 0);
    grid->addWidget(addEdit(pficha(), QStringLiteral("BAIRRO"), 30), row, 1);
    m_ecidade = addEdit(pficha(), QStringLiteral("CIDADE"), 40);
    grid->addWidget(label(QStringLiteral("Cidade:")), row, 2);
    auto *cidade = new QHBoxLayout;
    cidade->addWidget(m_ecidade, 1);
    auto *bcidade = new QPushButton(QStringLiteral("..."), pficha());
    bcidade->setObjectName(QStringLiteral("bcidade"));
    bcidade->setAutoDefault(false);
    // A click on this button must leave the focus in the city field. If it took the focus, leaving
    // an empty city would open the search by itself, before the click could open it.
    bcidade->setFocusPolicy(Qt::NoFocus);
    bcidade->setToolTip(QStringLiteral("Pesquisa o Municipio,IBGE"));
    connect(bcidade, &QPushButton::clicked, this, &Tfrmfuncionario::pesquisarCidade);
    cidade->addWidget(bcidade);
    grid->addLayout(cidade, row, 3);
    QLineEdit *uf = addEdit(pficha(), QStringLiteral("UF"), 2);
    grid->addWidget(label(QStringLiteral("UF:")), row, 4);
    grid->addWidget(uf, row, 5);

    ++row;
    QLineEdit *cep = addEdit(pficha(), QStringLiteral("CEP"), 10, false);
    ui::makeDigitsOnly(cep);
    grid->addWidget(label(QStringLiteral("CEP:")), row, 0);
    grid->addWidget(cep, row, 1);
    grid->addWidget(label(QStringLiteral("Telefone:")), row, 2);
    grid->addWidget(addEdit(pficha(), QStringLiteral("TELEFONE"), 13, false), row, 3);
    grid->addWidget(label(QStringLiteral("Celular:")), row, 4);
    grid->addWidget(addEdit(pficha(), QStringLiteral("CELULAR"), 13, false), row, 5);

    ++row;
    QLineEdit *email = addEdit(pficha(), QStringLiteral("EMAIL"), 50, false);
    makeEmployeeLowerCase(email);
    grid->addWidget(label(QStringLiteral("E-mail:")), row, 0);
    grid->addWidget(email, row, 1, 1, 3);
    m_enascimento = addDate(QStringLiteral("enascimento"), QStringLiteral("Nascimento:"),
                            QStringLiteral("NASCIMENTO"));
    grid->addWidget(label(QStringLiteral("Nascimento:")), row, 4);
    grid->addWidget(m_enascimento, row, 5);

    ++row;
    m_ecpf = addEdit(pficha(), QStringLiteral("CPF"), 15, false);
    grid->addWidget(label(QStringLiteral("CPF:")), row, 0);
    grid->addWidget(m_ecpf, row, 1);
    grid->addWidget(label(QStringLiteral("Identidade:")), row, 2);
    grid->addWidget(addEdit(pficha(), QStringLiteral("RG"), 25), row, 3);
    grid->addWidget(label(QStringLiteral("CTPS/Série:")), row, 4);
    grid->addWidget(addEdit(pficha(), QStringLiteral("CTPS"), 25), row, 5);

    ++row;
    m_efuncao = new QComboBox(pficha());
    m_efuncao->setObjectName(QStringLiteral("efuncao"));
    // The list only suggests jobs. Another text can be typed, and applyDisplayRules then treats it
    // as neither cashier nor manager.
    m_efuncao->setEditable(true);
    m_efuncao->addItems(funcoes());
    m_efuncao->lineEdit()->setMaxLength(30);
    ui::makeUpperCase(m_efuncao->lineEdit());
    ui::bindComboBoxText(m_efuncao, dataset(), QStringLiteral("FUNCAO"));
    // Connected after the list is filled and bound, because applyDisplayRules uses the dismissal
    // date and password widgets, which are created further down.
    connect(m_efuncao, &QComboBox::currentTextChanged, this, [this] { applyDisplayRules(); });
    grid->addWidget(label(QStringLiteral("Cargo:")), row, 0);
    grid->addWidget(m_efuncao, row, 1);
    m_edata_admissao = addDate(QStringLiteral("edata_admissao"), QStringLiteral("Dt Admissão:"),
                               QStringLiteral("DATA_ADMISSAO"));
    grid->addWidget(label(QStringLiteral("Dt Admissão:")), row, 2);
    grid->addWidget(m_edata_admissao, row, 3);
    m_edata_demissao = addDate(QStringLiteral("edata_demissao"), QStringLiteral("Dt Demissão:"),
                               QStringLiteral("DATA_DEMISSAO"));
    m_ldata_demissao = label(QStringLiteral("Dt Demissão:"), QStringLiteral("ldata_demissao"));
    grid->addWidget(m_ldata_demissao, row, 4);
    grid->addWidget(m_edata_demissao, row, 5);

    ++row;
    m_esalario = addEdit(pficha(), QStringLiteral("SALARIO"), 20, false);
    grid->addWidget(label(QStringLiteral("Salário:")), row, 0);
    grid->addWidget(m_esalario, row, 1);
    grid->addWidget(label(QStringLiteral("Comissão:")), row, 2);
    grid->addWidget(addEdit(pficha(), QStringLiteral("COMISSAO"), 20, false), row, 3);
    // Qt calls slots in the order they were connected, so showSalary runs after whatever addEdit
    // attached to the same signals and has the last word on the text shown.
    connect(&dataset(), &db::Dataset::currentChanged, this, [this] { showSalary(); });
    connect(&dataset(), &db::Dataset::stateChanged, this, [this] { showSalary(); });

    ++row;
    grid->addWidget(label(QStringLiteral("Observações:")), row, 0);
    grid->addWidget(addEdit(pficha(), QStringLiteral("OBS1"), 80), row, 1, 1, 5);
    ++row;
    grid->addWidget(addEdit(pficha(), QStringLiteral("OBS2"), 80), row, 1, 1, 5);
    ++row;
    m_eobs3 = addEdit(pficha(), QStringLiteral("OBS3"), 80);
    grid->addWidget(m_eobs3, row, 1, 1, 5);

    // The point-of-sale log-in, the fuel card and the roles.
    auto *bottom = new QHBoxLayout;
    outer->addLayout(bottom);
    m_gpdv = new QGroupBox(QStringLiteral("Login PDV"), pficha());
    m_gpdv->setObjectName(QStringLiteral("gpdv"));
    auto *pdv = new QGridLayout(m_gpdv);
    m_lsenha = new QLabel(QStringLiteral("Senha Caixa"), m_gpdv);
    m_lsenha->setObjectName(QStringLiteral("lsenha"));
    // Made without the field factory and left unbound: a binding would write the clear text
    // straight into SENHA. showPassword fills it from the record, and sairSenha writes it back
    // scrambled.
    m_esenha = new QLineEdit(m_gpdv);
    m_esenha->setObjectName(QStringLiteral("esenha"));
    m_esenha->setEchoMode(QLineEdit::Password);
    m_esenha->setMaxLength(20);
    m_esenha->installEventFilter(this);
    connect(&dataset(), &db::Dataset::currentChanged, this, [this] { showPassword(); });
    connect(&dataset(), &db::Dataset::stateChanged, this, [this] { showPassword(); });
    pdv->addWidget(m_lsenha, 0, 0);
    pdv->addWidget(m_esenha, 0, 1);
    auto *login = new QLabel(QStringLiteral("Login:"), m_gpdv);
    pdv->addWidget(login, 1, 0);
    QLineEdit *elogin = addEdit(m_gpdv, QStringLiteral("LOGIN_PDV"), 120);
    pdv->addWidget(elogin, 1, 1);
    auto *buttons = new QHBoxLayout;
    const struct
    {
        const char *name;
        const char *caption;
        void (Tfrmfuncionario::*slot)();
    } actions[] = {
        {"bgerar_senha", "Gerar Senha", &Tfrmfuncionario::gerarSenha},
        {"bimprimir_senha", "Imprimir Senha", &Tfrmfuncionario::imprimirSenha},
        {"bimprimir_codigo", "Imprimir Código", &Tfrmfuncionario::imprimirCodigo},
    };
    for (const auto &action : actions) {
        auto *b = new QPushButton(QString::fromUtf8(action.caption), m_gpdv);
        b->setObjectName(QString::fromLatin1(action.name));
        b->setAutoDefault(false);
        // These buttons take no focus when clicked, so a password being typed does not get its
        // exit rule from the click. That is why imprimirSenha calls sairSenha itself.
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, action.slot);
        buttons->addWidget(b);
    }
    pdv->addLayout(buttons, 2, 0, 1, 2);
    bottom->addWidget(m_gpdv, 2);

    auto *side = new QVBoxLayout;
    auto *tag = new QHBoxLayout;
    tag->addWidget(label(QStringLiteral("Tag Frentista:")));
    m_etag = addEdit(pficha(), QStringLiteral("TAG"), 255);
    tag->addWidget(m_etag, 1);
    side->addLayout(tag);
    auto *roles = new QHBoxLayout;
    auto checkBox = [this, roles](const QString &name, const QString &caption,
                                  const QString &field) {
        auto *box = new QCheckBox(caption, pficha());
        box->setObjectName(name);
        // The column holds 1 for a ticked box and 0 for an empty one, the same 0 that newRecord
        // gives the three roles.
        ui::bindCheckBox(box, dataset(), field, 1, 0);
        roles->addWidget(box);
        return box;
    };
    m_cvendedor = checkBox(QStringLiteral("cvendedor"), QStringLiteral("Vendedor"),
                           QStringLiteral("F_VENDEDOR"));
    checkBox(QStringLiteral("ctecnico"), QStringLiteral("Técnico"), QStringLiteral("F_TECNICO"));
    m_ccaixa = checkBox(QStringLiteral("ccaixa"), QStringLiteral("Caixa"),
                        QStringLiteral("F_CAIXA"));
    roles->addStretch();
    side->addLayout(roles);
    side->addStretch();
    bottom->addLayout(side, 3);
    outer->addStretch();

    setEnterTarget(m_ccaixa, button(QStringLiteral("bgravar")));
}

void Tfrmfuncionario::open(const QString &className)
{
    if (m_forms)
        m_forms->open(className, this);
}

// Both datasets are shared through the data module and may be open with another statement, so each
// is closed before its SQL is replaced. The region list is optional and skipped when absent; the
// employee dataset is required and ends on its first record.
void Tfrmfuncionario::openDataset()
{
    if (db::Dataset *regioes = m_modulo.datasets().dataset(QStringLiteral("qrregiao"))) {
        regioes->close();
        regioes->setSql(QStringLiteral("select * from c000005 order by regiao"));
        regioes->open();
    }
    db::Dataset &employees = dataset();
    employees.close();
    employees.setSql(QStringLiteral("select * from c000008 order by codigo"));
    employees.open();
    employees.first();
}

QWidget *Tfrmfuncionario::firstField() const
{
    return m_esituacao;
}

// A new record starts with the three roles at 0 rather than null, so a box the user never touches
// is still saved as a definite "no".
void Tfrmfuncionario::newRecord()
{
    db::Dataset &ds = dataset();
    for (const char *flag : {"F_CAIXA", "F_VENDEDOR", "F_TECNICO"})
        ds.field(QString::fromLatin1(flag)).setValue(0);
}

void Tfrmfuncionario::modeChanged(Mode)
{
    // Must come before showPassword, which returns at once while the password is open; otherwise
    // the clear text would stay on screen after the mode changed.
    m_senhaAberta = false;
    applyDisplayRules();
    showSalary();
    showPassword();
}

void Tfrmfuncionario::currentRecordChanged()
{
    applyDisplayRules();
}

// Derives what is visible from the job and the situation. The job is trimmed and upper-cased
// before the search, so " gerente " gives index 9 and the caption "Senha Gerente", while an
// unlisted job gives -1 and hides the password. The dismissal date shows during any edit, so that
// it can be filled in, but while browsing only for situation 2.
void Tfrmfuncionario::applyDisplayRules()
{
    const int job = funcoes().indexOf(m_efuncao->currentText().trimmed().toUpper());
    const bool cashier = job == kCaixa;
    const bool manager = job == kGerente || job == kSupervisor;
    m_lsenha->setText(manager ? QStringLiteral("Senha Gerente") : QStringLiteral("Senha Caixa"));
    m_lsenha->setVisible(cashier || manager);
    m_esenha->setVisible(cashier || manager);
    const bool dismissed = dataset().isOpen() && !dataset().isEmpty()
                           && dataset().field(QStringLiteral("SITUACAO")).asInt() == 2;
    const bool showDismissal = isEditing() || dismissed;
    m_ldata_demissao->setVisible(showDismissal);
    m_edata_demissao->setVisible(showDismissal);
}

// Formats the salary for browsing only. During an edit the text belongs to the user, and rewriting
// it would disturb the typing. A null salary shows as blank, not as zero.
void Tfrmfuncionario::showSalary()
{
    if (isEditing() || dataset().isEditing() || !dataset().isOpen() || dataset().isEmpty())
        return;
    const db::Field salario = dataset().field(QStringLiteral("SALARIO"));
    const QString text = salario.isNull()
                             ? QString()
                             : QStringLiteral("R$ ")
                                   + text::formatFloat(kEmployeeMoney, salario.asDouble());
    if (m_esalario->text() != text) {
        // The sign is decoration: with signals blocked, the formatted text is not announced as a
        // change and cannot travel to the dataset as if it had been typed.
        const QSignalBlocker blocker(m_esalario);
        m_esalario->setText(text);
    }
}

// Moves the typed salary into the record, without the currency sign. It returns false only when
// the field refuses the text, after telling the user and putting the focus back, so validate can
// stop the save; with the dataset not in edit there is nothing to write and it returns true.
bool Tfrmfuncionario::storeSalary()
{
    const QString text = withoutCurrency(m_esalario->text());
    if (text != m_esalario->text())
        m_esalario->setText(text);
    if (!dataset().isEditing())
        return true;
    try {
        dataset().field(QStringLiteral("SALARIO")).setAsString(text);
    } catch (const db::Error &error) {
        // What is no amount is refused, never saved as the salary stored before.
        dialogs::warning(QStringLiteral("Atenção"), error.text());
        m_esalario->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

QString Tfrmfuncionario::storedPassword() const
{
    // An empty dataset normally has no password to read, but during an insert into an empty table
    // the new record already has fields, so that case is let through.
    if (!dataset().isOpen() || (dataset().isEmpty() && !dataset().isEditing()))
        return {};
    return dataset().field(QStringLiteral("SENHA")).asString();
}

// Puts the stored, scrambled text in the box. While the password is open for typing it does
// nothing, because the dataset signals that call it would otherwise wipe out what the user is
// entering.
void Tfrmfuncionario::showPassword()
{
    if (m_senhaAberta)
        return;
    const QString stored = storedPassword();
    // The limit is widened before the text is set: with the 9 used for typing, a scrambled
    // password of up to 20 characters would be cut.
    m_esenha->setMaxLength(20);
    if (m_esenha->text() != stored)
        m_esenha->setText(stored);
}

// --- saving and deleting ---------------------------------------------------------------

bool Tfrmfuncionario::validate()
{
    // Tested with isNull, not isEmpty, so that a salary the user has emptied is also put back and
    // judged as typed. It is cleared after use, so a later save does not bring back an old text.
    if (!m_salarioDigitado.isNull()) {
        if (m_esalario->text() != m_salarioDigitado)
            m_esalario->setText(m_salarioDigitado);
        m_salarioDigitado.clear();
    }
    // This follows the restoring of the typed text above; run earlier, it would check the value
    // the binding had put back instead.
    if (!storeSalary())
        return false;
    // The password field's exit rule runs before the save.
    if (m_senhaAberta)
        sairSenha();
    if (m_enome->text().trimmed().isEmpty()) {
        dialogs::error(QStringLiteral("Atenção"),
                       QStringLiteral("Favor informar um nome válido para este funcionario!"));
        m_enome->setFocus(Qt::OtherFocusReason);
        return false;
    }
    for (ui::MaskedEdit *edit : pficha()->findChildren<ui::MaskedEdit *>())
        edit->applyMask();
    // A save takes no focus from the CPF: a number corrected after "CPF Inválido!" is
    // checked and masked here, and one still wrong stops the save.
    if (!sairCpf())
        return false;
    // Checking stops at the first bad date, so the user gets one message and the focus stays on
    // the field it is about.
    for (ui::DateBox *date : {m_edata_admissao, m_edata_demissao, m_enascimento}) {
        if (!sairData(date))
            return false;
    }
    // The postcode field is found by its object name, so it must go on being called `ecep` for
    // this check to reach it.
    return lookups::cepAccepted(findChild<QLineEdit *>(QStringLiteral("ecep")));
}

// The kinds are 1 for an insert, 2 for a change and 3 for a deletion; another number gives an
// empty text.
QString Tfrmfuncionario::userLogText(int kind) const
{
    const QString name = dataset().field(QStringLiteral("NOME")).asString();
    switch (kind) {
    case 1:
        return QStringLiteral("Incluiu Funcionario - ") + name;
    case 2:
        return QStringLiteral("Alterou Funcionario - ") + name;
    case 3:
        return QStringLiteral("Excluiu Funcionario - ") + name;
    default:
        return {};
    }
}

// Writes the attendant card through the station's own connection, separate from the one the
// register uses. The employee is already saved by then, so a failure here is reported and does not
// undo the record. With a blank tag no card is written.
void Tfrmfuncionario::afterSaved(bool)
{
    // The attendant card follows the commit.
    const QString tag = dataset().field(QStringLiteral("TAG")).asString().trimmed();
    if (tag.isEmpty())
        return;
    try {
        CartaoFrentista(m_modulo.Conexao_Posto)
            .gravar(dataset().field(QStringLiteral("NOME")).asString(), tag);
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"),
                       QStringLiteral("O funcionário foi gravado, mas o cartão do frentista "
                                      "não foi gravado na automação do posto:\n")
                           + error.text());
    }
}

QString Tfrmfuncionario::deleteAuthorisationText() const
{
    return QStringLiteral("Excluir funci");
}

// A failed query counts as a refusal: if the check cannot be made, the employee is not deleted.
// Otherwise an empty reason allows the deletion and any other text is shown to the user.
bool Tfrmfuncionario::mayDelete()
{
    QString reason;
    try {
        reason = m_cadastro->impedimentoExclusao(
            dataset().field(QStringLiteral("CODIGO")).asString());
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return false;
    }
    if (reason.isEmpty())
        return true;
    dialogs::error(QStringLiteral("Erro"), reason);
    return false;
}

void Tfrmfuncionario::locate()
{
    // Emptied first, so that a search closed without a choice is not mistaken for the code left by
    // an earlier one.
    m_modulo.loc_retorno1.clear();
    open(QStringLiteral("Tfrmxloc_Funcionario"));
    if (!m_modulo.loc_retorno1.isEmpty())
        locateCode(m_modulo.loc_retorno1);
}

void Tfrmfuncionario::reports()
{
    open(QStringLiteral("Tfrmlista_funcionario2"));
}

// --- field rules -----------------------------------------------------------------------

bool Tfrmfuncionario::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the last remark goes to the password if the job shows one, and otherwise to the
    // first role box. Returning true consumes the key, so the general Enter handling does not move
    // the focus a second time.
    if (event->type() == QEvent::KeyPress && watched == m_eobs3) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (m_esenha->isVisible() || m_esenha->isVisibleTo(m_gpdv))
                m_esenha->setFocus(Qt::TabFocusReason);
            else
                m_cvendedor->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    if (event->type() == QEvent::FocusIn && isEditing()) {
        if (watched == m_esenha)
            entrarSenha();
        // Entering a date of a new employee sets its admission to today, unless one was
        // typed: the focus put back by a refusal, or a later date entered, keeps it.
        const bool date = watched == m_edata_admissao || watched == m_edata_demissao
                          || watched == m_enascimento;
        // m_leaving is set while an exit rule runs, so a focus put back by a refusal is not taken
        // for the user entering a date. Outside an insert the admission date is never filled in.
        if (date && !m_leaving && dataset().state() == db::DatasetState::Insert) {
            db::Field admissao = dataset().field(QStringLiteral("DATA_ADMISSAO"));
            if (admissao.isNull()) {
                admissao.setValue(QDateTime(QDate::currentDate(), QTime()));
                // Today's date, put in the box as it is entered, is typed over: a click
                // would leave the cursor after it and the date typed after today's.
                if (watched == m_edata_admissao) {
                    // Delayed until the event loop runs again, because the mouse click that gave
                    // the focus would still place the cursor and drop the selection. By then the
                    // focus may have moved on, hence the test inside.
                    QTimer::singleShot(0, m_edata_admissao, [box = m_edata_admissao] {
                        if (box->hasFocus())
                            box->selectAll();
                    });
                }
            }
        }
    }
    if (isEditing() && !m_leaving && isLeaving(event)) {
        // Exit rules show messages and move the focus, which raises further focus events on the
        // same fields. The flag keeps those from starting another rule inside this one.
        m_leaving = true;
        if (watched == m_esenha)
            sairSenha();
        else if (watched == m_ecpf)
            sairCpf();
        else if (watched == m_esalario)
            storeSalary();
        else if (watched == m_ecidade && m_ecidade->text().isEmpty())
            pesquisarCidade();
        else if (auto *edit = qobject_cast<QLineEdit *>(watched))
            sairData(edit);
        m_leaving = false;
    }
    // The event is still passed on after the rules, so the base class and the widget itself handle
    // the focus change as usual.
    return RegisterWindow::eventFilter(watched, event);
}

// Checks the CPF and writes back its normalised text. A blank number is accepted, as is any call
// outside an edit. It serves both the focus change and validate, which uses the result to stop the
// save.
bool Tfrmfuncionario::sairCpf()
{
    if (!isEditing())
        return true;
    const QString texto = m_ecpf->text();
    if (texto.isEmpty())
        return true;
    const PartnerDocument documento = PartnerChecks::document(texto, false);
    if (!documento.valido) {
        dialogs::message(dialogs::Icon::None, QString(), QStringLiteral("CPF Inválido!"));
        m_ecpf->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (documento.texto != texto)
        m_ecpf->setText(documento.texto);
    return true;
}

bool Tfrmfuncionario::sairData(QLineEdit *edit)
{
    // What is read is written by the box's binding as it is left.
    auto *box = qobject_cast<ui::DateBox *>(edit);
    // eventFilter sends every other line edit here as well, so a widget that is not one of the
    // three date boxes simply passes.
    if (!isEditing() || !box
        || !(box == m_edata_admissao || box == m_edata_demissao || box == m_enascimento))
        return true;
    if (box->isDateOrBlank())
        return true;
    dialogs::message(dialogs::Icon::None, QString(), QStringLiteral("Data Inválida"));
    edit->setFocus(Qt::OtherFocusReason);
    return false;
}

// Replaces the scrambled text with the clear password so that it can be edited. A second focus-in
// while it is open is ignored, since reloading the stored value would discard what has been typed.
void Tfrmfuncionario::entrarSenha()
{
    if (!isEditing() || m_senhaAberta)
        return;
    // Set before the text changes, so that a showPassword call meanwhile leaves the clear text
    // alone. Nine characters scramble to 2 x 9 + 2 = 20, the limit used for the stored form.
    m_senhaAberta = true;
    // In clear the password fits the column once scrambled (two characters each, plus two).
    m_esenha->setMaxLength(9);
    m_esenha->setText(m_cadastro->cript()(QStringLiteral("D"), storedPassword()));
}

// Closes the password opened by entrarSenha: scrambles what was typed, stores it in the record and
// shows the stored form again. If it is not open, the box holds scrambled text, and the early
// return prevents scrambling that a second time.
void Tfrmfuncionario::sairSenha()
{
    if (!isEditing() || !m_senhaAberta)
        return;
    m_senhaAberta = false;
    // Read before the field is written, because the write can trigger showPassword, which now that
    // the flag is down replaces the text in the box.
    const QString plain = m_esenha->text();
    db::Field senha = dataset().field(QStringLiteral("SENHA"));
    // An emptied box clears the column, instead of storing the scrambled form of an empty text.
    if (plain.isEmpty())
        senha.clear();
    else
        senha.setValue(m_cadastro->cript()(QStringLiteral("C"), plain));
    showPassword();
}

// Used both by the button and when the city is left empty. If the search window cannot be opened,
// the record stays untouched; otherwise the city comes from loc_retorno2 and the state from
// loc_retorno3, and the focus returns to the city.
void Tfrmfuncionario::pesquisarCidade()
{
    if (!isEditing() || !m_forms)
        return;
    m_modulo.loc_sql.clear();
    if (!m_forms->open(QStringLiteral("Tfrmxloc_cidade"), this))
        return;
    // Copied whatever the outcome: Esc in the search empties both.
    dataset().field(QStringLiteral("CIDADE")).setValue(m_modulo.loc_retorno2);
    dataset().field(QStringLiteral("UF")).setValue(m_modulo.loc_retorno3);
    m_ecidade->setFocus(Qt::OtherFocusReason);
}

// --- password ----------------------------------------------------------------------------

void Tfrmfuncionario::gerarSenha()
{
    if (!isEditing())
        return;
    const bool cashier = m_efuncao->currentText().trimmed().toUpper() == funcoes().at(kCaixa);
    // Only the job CAIXA gets three digits; managers and all other jobs get six. Scrambled, these
    // take 2 x 3 + 2 = 8 and 2 x 6 + 2 = 14 characters.
    const int digits = cashier ? 3 : 6;
    QString senha;
    try {
        senha = m_cadastro->gerarSenha(digits,
                                       dataset().field(QStringLiteral("CODIGO")).asString());
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return;
    }
    // An empty result means that no combination of this length is free. Three digits allow at most
    // 1000 passwords, so cashiers reach this first.
    if (senha.isEmpty()) {
        dialogs::error(
            QStringLiteral("Atenção"),
            QStringLiteral("Todas as senhas de %1 dígitos já estão em uso!").arg(digits));
        return;
    }
    // The generated password takes the place of anything being typed. With the flag down, the
    // closing showPassword call can refresh the box, and a later focus-out will not store the old
    // text over the new one.
    m_senhaAberta = false;
    dataset()
        .field(QStringLiteral("SENHA"))
        .setValue(m_cadastro->cript()(QStringLiteral("C"), senha));
    showPassword();
}

// Builds a label for the text and either prints it directly or shows a preview. When m_printer or
// m_preview is set, it is called in place of the real printer or preview, and its answer is
// returned as it is.
bool Tfrmfuncionario::printLabel(const QString &text, bool direct)
{
    EtiquetaSenha etiqueta;
    if (!etiqueta.preparar(text)) {
        dialogs::error(QStringLiteral("Erro"), etiqueta.erro());
        return false;
    }
    if (direct) {
        if (m_printer)
            return m_printer(etiqueta.report());
        QPrinter printer(QPrinter::HighResolution);
        if (!etiqueta.report().print(printer)) {
            dialogs::error(QStringLiteral("Erro"), etiqueta.report().errorString());
            return false;
        }
        return true;
    }
    if (m_preview)
        return m_preview(etiqueta.report());
    etiqueta.report().showPreview(this);
    return true;
}

void Tfrmfuncionario::imprimirSenha()
{
    // Stores a password still being typed first, so the label carries what the user sees in the
    // box rather than the previous one, even before the record is saved.
    if (m_senhaAberta)
        sairSenha();
    if (!dialogs::ExibirDialogo(QStringLiteral("Deseja Imprimir a senha?"),
                                QStringLiteral("Kardomir"), dialogs::tdtPergunta))
        return;
    printLabel(m_cadastro->cript()(QStringLiteral("D"), storedPassword()), true);
}

void Tfrmfuncionario::imprimirCodigo()
{
    if (!dialogs::ExibirDialogo(QStringLiteral("Deseja Imprimir o código?"),
                                QStringLiteral("Kardomir"), dialogs::tdtPergunta))
        return;
    // Unlike the password, the code goes to the preview, and the user prints from there.
    printLabel(dataset().field(QStringLiteral("CODIGO")).asString(), false);
}

} // namespace kd::partners
