/*
 * Asks for a register code and its password and reports whether the log-in succeeded. The code
 * goes to m_login through leaveCode(), reached by Enter, by leaving the field or by the ENTRAR
 * button; m_checked holds the last text examined, so the same code is not checked twice. entrar()
 * then tests the password or has a first one created. The outcome stays in m_senhaOk, and
 * m_closing keeps the focus changes of a closing window from starting another check.
 */
#include "treasury/cash/tfrmsenha_caixa.h"

#include "platform/dialogs/dialogs.h"
#include "platform/ui/focuscolor.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kd::cash {

Tfrmsenha_caixa::Tfrmsenha_caixa(frame::Tfrmmodulo &modulo, RegisterPasswords passwords,
                                 QWidget *owner)
    : QDialog(owner)
    , m_login(modulo, std::move(passwords))
{
    setObjectName(QStringLiteral("Tfrmsenha_caixa"));
    setWindowTitle(QStringLiteral("Sistema Lumbra"));
    setWindowOpacity(230.0 / 255.0);

    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Identifique-se por favor"), this);
    title->setObjectName(QStringLiteral("Label1"));
    QFont big = title->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 2);
    title->setFont(big);
    layout->addWidget(title);
    auto *product = new QLabel(QStringLiteral("BROVAST - Manager"), this);
    product->setObjectName(QStringLiteral("Label2"));
    layout->addWidget(product);
    auto *version = new QLabel(QStringLiteral("2.0"), this);
    version->setObjectName(QStringLiteral("lversao"));
    layout->addWidget(version);
    m_lfuncao = new QLabel(this);
    m_lfuncao->setObjectName(QStringLiteral("lfuncao"));
    layout->addWidget(m_lfuncao);

    auto *form = new QFormLayout;
    m_caixa = new QLineEdit(this);
    m_caixa->setObjectName(QStringLiteral("combobox1"));
    m_caixa->setMaxLength(6);
    form->addRow(QStringLiteral("CAIXA:"), m_caixa);
    m_senha = new QLineEdit(this);
    m_senha->setObjectName(QStringLiteral("edit2"));
    m_senha->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("SENHA:"), m_senha);
    layout->addLayout(form);

    auto *buttons = new QHBoxLayout;
    m_entrar = new QPushButton(QStringLiteral("ENTRAR"), this);
    m_entrar->setObjectName(QStringLiteral("bentrar"));
    // Enter in "SENHA:" brings the focus here; the next Enter presses the button it is on.
    m_entrar->setAutoDefault(true);
    m_cancelar = new QPushButton(QStringLiteral("CANCELAR"), this);
    m_cancelar->setObjectName(QStringLiteral("bcancelar"));
    m_cancelar->setAutoDefault(true);
    buttons->addWidget(m_entrar);
    buttons->addWidget(m_cancelar);
    layout->addLayout(buttons);

    ui::installFocusColors(this);
    // Both fields send their events through eventFilter(), which handles Enter, Escape and the
    // leaving of the code.
    m_caixa->installEventFilter(this);
    m_senha->installEventFilter(this);
    connect(m_entrar, &QPushButton::clicked, this, &Tfrmsenha_caixa::entrar);
    connect(m_cancelar, &QPushButton::clicked, this, &Tfrmsenha_caixa::cancelar);
}

// Runs the dialog modally and returns senhaOk() rather than the result of exec(). The level is
// only displayed: 3 and "Vendas" give the line "3 - Vendas".
bool Tfrmsenha_caixa::autentica_caixa(frame::Tfrmmodulo &modulo, QWidget *owner,
                                      const QString &funcao, int nivel)
{
    Tfrmsenha_caixa window(modulo, RegisterPasswords::fromSettings(), owner);
    window.setFuncao(QString::number(nivel) + QStringLiteral(" - ") + funcao);
    window.exec();
    return window.senhaOk();
}

void Tfrmsenha_caixa::setFuncao(const QString &line)
{
    m_lfuncao->setText(line);
}

void Tfrmsenha_caixa::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The log-in is started once per window; a later show event must not reset a register that was
    // already chosen.
    if (m_started)
        return;
    m_started = true;
    m_senhaOk = false;
    m_login.start();
    m_caixa->setFocus();
}

bool Tfrmsenha_caixa::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter walks from the code to the password and then to the button. Returning true
        // consumes the key, which would otherwise reach QDialog and could press a default button
        // at once.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_senha) {
                m_entrar->setFocus();
                return true;
            }
            // The code is checked here, not only on the focus change, which an offscreen or
            // inactive window may not get.
            if (m_caixa->text() == m_checked || leaveCode())
                m_senha->setFocus();
            return true;
        }
        if (key == Qt::Key_Escape) {
            cancelar();
            return true;
        }
    }
    // Leaving the field checks a changed code, except when the window is closing or the focus went
    // to CANCELAR, so that a user who gives up is not first told that the code is unknown.
    if (watched == m_caixa && event->type() == QEvent::FocusOut && !m_closing
        && QApplication::focusWidget() != m_cancelar && m_caixa->text() != m_checked) {
        leaveCode();
    }
    return QDialog::eventFilter(watched, event);
}

// Returns true when the focus may move on, which includes an empty choice; entrar() deals with
// that case later. The field then shows the text that chooseRegister() handed back.
bool Tfrmsenha_caixa::leaveCode()
{
    QString shown;
    const CashRegisterLogin::Check check = m_login.chooseRegister(m_caixa->text(), &shown);
    m_caixa->setText(shown);
    // Recorded before any message opens: a message box takes the focus from the field, and with a
    // stale m_checked that focus change would run the check again.
    m_checked = shown;
    switch (check) {
    case CashRegisterLogin::Check::Nothing:
    case CashRegisterLogin::Check::Chosen:
        return true;
    case CashRegisterLogin::Check::Unknown:
        if (dialogs::message(dialogs::Icon::Critical, QStringLiteral("Atenção"),
                             CashRegisterLogin::unknownText(),
                             dialogs::Button::Yes | dialogs::Button::No)
            == dialogs::Button::Yes) {
            // Yes means another try: field and m_checked are emptied together, so the blank field
            // does not count as a new code. Any other answer cancels the log-in.
            m_caixa->clear();
            m_checked.clear();
            m_caixa->setFocus();
        } else {
            cancelar();
        }
        break;
    case CashRegisterLogin::Check::GeneralClosed:
        dialogs::message(dialogs::Icon::Warning, QStringLiteral("Aviso"),
                         CashRegisterLogin::generalClosedText());
        m_caixa->setFocus();
        break;
    }
    return false;
}

void Tfrmsenha_caixa::entrar()
{
    // The code may have changed since its last check, so it is checked again. If that ended in a
    // cancel, the window is already closing and nothing more may run.
    if (m_caixa->text() != m_checked) {
        leaveCode();
        if (m_closing)
            return;
    }
    // Nothing chosen: the window stays, saying why, so that a closed general cash or an
    // empty code is never a silent close.
    if (m_login.chosen().isEmpty()) {
        // An empty field or "000000" means that no register was given; with any other code still
        // standing, the closed general cash is named as the reason.
        if (m_caixa->text().isEmpty() || m_caixa->text() == QLatin1String("000000")) {
            dialogs::message(dialogs::Icon::Warning, QStringLiteral("Aviso"),
                             CashRegisterLogin::noCodeText());
        } else {
            dialogs::message(dialogs::Icon::Warning, QStringLiteral("Aviso"),
                             CashRegisterLogin::generalClosedText());
        }
        m_caixa->setFocus();
        return;
    }
    // Read once, before firstPassword() can set a password and change the answer. It also holds
    // back the wrong-password message, since firstPassword() reports its own failures.
    const bool first = m_login.needsFirstPassword();
    m_senhaOk = first ? firstPassword() : m_login.enter(m_senha->text());
    if (!m_senhaOk && !first)
        dialogs::message(dialogs::Icon::Warning, QStringLiteral("Aviso"),
                         CashRegisterLogin::wrongPasswordText(m_login.chosen()));
    // There is one attempt per window: a wrong password closes it too, and the caller gets false.
    // The flag is set before closing because closing moves the focus.
    m_closing = true;
    if (m_senhaOk)
        accept();
    else
        QDialog::reject();
}

// Both entries are asked for before either is judged, and cancelling one of them gives up without
// a message. A blank password or a differing pair, such as "abc" and "abd", is refused and nothing
// is stored.
bool Tfrmsenha_caixa::firstPassword()
{
    QString first;
    if (!dialogs::inputText(
            QStringLiteral("Nova Senha"),
            QStringLiteral("O caixa %1 ainda não tem senha.\nInforme a nova senha:")
                .arg(m_login.chosen()),
            &first, dialogs::Echo::Password))
        return false;
    QString second;
    if (!dialogs::inputText(QStringLiteral("Nova Senha"), QStringLiteral("Confirme a nova senha:"),
                            &second, dialogs::Echo::Password))
        return false;
    if (first.isEmpty()) {
        dialogs::error(QStringLiteral("Atenção"),
                       QStringLiteral("A senha do caixa não pode ficar em branco."));
        return false;
    }
    if (first != second) {
        dialogs::error(QStringLiteral("Atenção"), QStringLiteral("As senhas não conferem."));
        return false;
    }
    // A false result means that a password already exists by now; the one typed here is not used
    // and the log-in fails.
    if (m_login.setFirstPassword(first))
        return true;
    // Another workstation set it first: that one is the password now.
    dialogs::error(QStringLiteral("Atenção"),
                   QStringLiteral("A senha deste caixa acabou de ser definida em outra estação."));
    return false;
}

// The base reject() is called by its qualified name because the override below leads back here and
// would recurse without end.
void Tfrmsenha_caixa::cancelar()
{
    m_senhaOk = false;
    m_closing = true;
    QDialog::reject();
}

// Escape on a button and the window's close box arrive here through QDialog, so they leave the
// same state as CANCELAR.
void Tfrmsenha_caixa::reject()
{
    cancelar();
}

} // namespace kd::cash
