/*
 * Runs the log-in dialog, which in any mode other than LogIn serves to authorise a single action.
 * Construction builds the widgets, reads two workstation settings and, in cloud mode, lists the
 * shops; choosing one moves the shared branch connection to that shop's database. "ENTRAR" first
 * applies a pending structure update, then checks the typed text as a password and after that as a
 * mailed code. Acceptance and cancellation each store their result in the members and the optional
 * outside flag before the dialog closes.
 */
#include "frame/tfrmsenha.h"

#include "frame/schema/updatemarker.h"
#include "frame/workstationsettings.h"
#include "platform/access/accesscontrol.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/os/paths.h"

#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVBoxLayout>

namespace kd::frame {

namespace {

// Two near-identical texts: this one is for a check that found no user, the next (no space after
// the comma) for a check that ended in an exception.
const QString kRetryQuestion = QStringLiteral(
    "Usuário ou Senha inválida, ou usuário não tem permissão!\nDeseja tentar outra vez?"
    "          ");
const QString kRetryQuestionAfterError = QStringLiteral(
    "Usuário ou Senha inválida,ou usuário não tem permissão!\nDeseja tentar outra vez?"
    "          ");
// The log-in window's password field takes ten characters, so a longer one could never
// be typed again.
constexpr int kPasswordLength = 10;

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

// buildWindow must come before the settings are read, because the code after it disables or fills
// cb_loja, which is created there. The frameless flag leaves the window without a title bar and
// its close button.
Tfrmsenha::Tfrmsenha(access::AccessControl &access, TfrmsenhaSetup setup, Mode mode,
                     QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_access(access)
    , m_setup(std::move(setup))
    , m_mode(mode)
{
    setObjectName(QStringLiteral("frmsenha"));
    if (m_setup.markerPath.isEmpty())
        m_setup.markerPath = defaultMarkerPath();
    buildWindow();
    const QString path = m_setup.comIniPath.isEmpty() ? WorkstationSettings::defaultPath()
                                                      : m_setup.comIniPath;
    // toInt gives 0 for a missing or non-numeric text, so such a workstation counts as not being
    // in cloud mode and its shop list is disabled.
    m_cloudMode = WorkstationSettings::readKey(path, QStringLiteral("999-004")).toInt();
    // 0 is a value of its own here: fillShops then leaves out the customer filter and lists the
    // shops of the whole directory.
    m_cloudCustomer = WorkstationSettings::readKey(path, QStringLiteral("999-005")).toInt();
    if (m_cloudMode != 1)
        cb_loja->setEnabled(false);
    else
        fillShops();
}

Tfrmsenha::~Tfrmsenha() = default;

QString Tfrmsenha::defaultMarkerPath()
{
    return schema::updateMarkerPath(os::baseFolder());
}

void Tfrmsenha::buildWindow()
{
    setFixedSize(528, 317);
    // Puts the window's middle on the middle of the usable screen area. With an area of 1920 x
    // 1040 at the origin, the centre is (959, 519), less (263, 158) for this window, so its corner
    // goes to (696, 361). Without a primary screen the position is left alone.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *top = new QFrame(this);
    top->setFrameShape(QFrame::StyledPanel);
    auto *topLayout = new QHBoxLayout(top);
    auto *title = caption(QStringLiteral("BROVAST - Manager"), top);
    QFont titleFont = title->font();
    titleFont.setPointSize(titleFont.pointSize() + 6);
    titleFont.setBold(true);
    title->setFont(titleFont);
    topLayout->addWidget(title);
    layout->addWidget(top);

    auto *middle = new QVBoxLayout;
    middle->setContentsMargins(60, 8, 60, 8);
    middle->addWidget(caption(QStringLiteral("USUÁRIO:"), this));
    editUsuario = new QLineEdit(this);
    editUsuario->setObjectName(QStringLiteral("editUsuario"));
    editUsuario->setAlignment(Qt::AlignCenter);
    editUsuario->setMaxLength(15);
    middle->addWidget(editUsuario);
    middle->addWidget(caption(QStringLiteral("SENHA:"), this));
    editSenha = new QLineEdit(this);
    editSenha->setObjectName(QStringLiteral("editSenha"));
    editSenha->setAlignment(Qt::AlignCenter);
    editSenha->setEchoMode(QLineEdit::Password);
    // A mailed code is typed into this same field, so the limit of ten characters holds for codes
    // too.
    editSenha->setMaxLength(kPasswordLength);
    middle->addWidget(editSenha);
    middle->addWidget(caption(QStringLiteral("SELECIONE A LOJA:"), this));
    cb_loja = new QComboBox(this);
    cb_loja->setObjectName(QStringLiteral("cb_loja"));
    middle->addWidget(cb_loja);

    auto *buttons = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("ENTRAR"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("CANCELAR"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // Enter is handled by the window itself: it moves between fields first.
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    middle->addLayout(buttons);
    layout->addLayout(middle, 1);

    auto *bottom = new QFrame(this);
    bottom->setFrameShape(QFrame::StyledPanel);
    auto *bottomLayout = new QHBoxLayout(bottom);
    lblIdentifique = new QLabel(QStringLiteral("Identifique-se por favor"), bottom);
    lblIdentifique->setObjectName(QStringLiteral("lblIdentifique"));
    bottomLayout->addWidget(lblIdentifique);
    lbl3 = new QLabel(QStringLiteral("Atualizando a estrutura de dados..."), bottom);
    lbl3->setObjectName(QStringLiteral("lbl3"));
    lbl3->setVisible(false);
    bottomLayout->addWidget(lbl3);
    bottomLayout->addStretch();
    auto *forgotten = new QPushButton(QStringLiteral("Esqueci minha senha"), bottom);
    forgotten->setObjectName(QStringLiteral("btnEsqueciSenha"));
    forgotten->setFlat(true);
    forgotten->setAutoDefault(false);
    bottomLayout->addWidget(forgotten);
    layout->addWidget(bottom);

    setTabOrder(editUsuario, editSenha);
    setTabOrder(editSenha, Button1);
    // Enter walks the form: user, password, then "ENTRAR", where the next Enter reaches
    // eventFilter and clicks the button.
    connect(editUsuario, &QLineEdit::returnPressed, this, [this] { editSenha->setFocus(); });
    connect(editSenha, &QLineEdit::returnPressed, this, [this] { Button1->setFocus(); });
    // With auto-default off, a QPushButton need not react to Enter by itself, so eventFilter
    // supplies the click.
    Button1->installEventFilter(this);
    Button2->installEventFilter(this);
    connect(Button1, &QPushButton::clicked, this, &Tfrmsenha::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tfrmsenha::Button2Click);
    connect(forgotten, &QPushButton::clicked, this, &Tfrmsenha::forgottenPassword);
    // textActivated is sent for a choice made by the user, not for changes made by code, so
    // filling the list does not switch the database.
    connect(cb_loja, &QComboBox::textActivated, this, &Tfrmsenha::cb_lojaChange);
}

// Without a directory connection the list simply stays empty. The connection is opened here on
// first need and left open for cb_lojaChange.
void Tfrmsenha::fillShops()
{
    if (!m_setup.global)
        return;
    if (!m_setup.global->isOpen())
        m_setup.global->open();
    // MariaDB on Linux tells table names by case: the directory's table is "lojas".
    QSqlQuery query = m_cloudCustomer != 0
                          ? db::exec(*m_setup.global,
                                     QStringLiteral("Select * from lojas where id_cliente=?"),
                                     {m_cloudCustomer})
                          : db::exec(*m_setup.global, QStringLiteral("Select * from lojas"));
    // QSqlRecord::indexOf ignores case, so the spelling of the column in the table does not
    // matter. The position is looked up once, before the loop.
    const int column = query.record().indexOf(QStringLiteral("RAZAO_SOCIAL"));
    while (query.next())
        cb_loja->addItem(query.value(column).toString());
}

// Finds the chosen shop in the directory by its name and reopens the branch connection on the
// database named in BD_REF. A name that is not found leaves the connection untouched.
void Tfrmsenha::cb_lojaChange(const QString &shop)
{
    if (m_cloudMode != 1 || !m_setup.global || !m_setup.conexao)
        return;
    if (!m_setup.global->isOpen())
        m_setup.global->open();
    QSqlQuery query = db::exec(*m_setup.global,
                               QStringLiteral("Select * from lojas where razao_social=?"), {shop});
    if (!query.next())
        return;
    const QString database
        = query.value(query.record().indexOf(QStringLiteral("BD_REF"))).toString();
    db::Connection &conexao = *m_setup.conexao;
    // The order matters: close, change the target, open. The host is kept and only the database
    // name changes. reopenBranches runs last, when the connection is already open on the new
    // database.
    conexao.close();
    conexao.repoint(conexao.params().host, database);
    conexao.open();
    if (m_setup.reopenBranches)
        m_setup.reopenBranches();
}

void Tfrmsenha::runMarkedUpdate()
{
    if (!m_setup.schemaUpdate)
        return;
    try {
        schema::runMarkedUpdate(m_setup.markerPath, [this] {
            dialogs::Aguarde(QStringLiteral("Aguarde"),
                             QStringLiteral("atualizando o banco de dados..."));
            // Whatever is thrown, the wait window is closed first and the exception passed on.
            // Swallowing it here would let schema::runMarkedUpdate take the failed update for a
            // finished one, and leaving the wait window open would keep it up beside the error
            // message.
            try {
                m_setup.schemaUpdate();
            } catch (...) {
                dialogs::FechaAguarde();
                throw;
            }
            dialogs::FechaAguarde();
        });
    } catch (const kd::Error &error) {
        // The marker stays, so the next "ENTRAR" tries again; the log-in goes on.
        dialogs::message(dialogs::Icon::Critical, QString(), error.text());
    }
}

// Tries the text as the current password, then as a reset code. An expired password or a code
// yields a user only after a new password has been chosen and stored; cancelling that question
// gives nullopt, just as wrong credentials do.
std::optional<access::UserRecord> Tfrmsenha::check(const QString &login, const QString &password)
{
    std::optional<access::UserRecord> user = m_access.checkCredentials(login, password);
    if (user && user->passwordExpired) {
        QString newPassword;
        // The expired password is handed over so that it cannot be chosen again. The reset path
        // below passes none, since there the typed text is a code and the old password is unknown.
        if (!askNewPassword(&newPassword, password))
            return std::nullopt;
        m_access.setPassword(user->id, newPassword, false, true);
        user->passwordExpired = false;
        return user;
    }
    if (user)
        return user;
    // A one-time code mailed for a forgotten password stands in for the password once.
    user = m_access.checkResetCode(login, password);
    if (!user)
        return std::nullopt;
    QString newPassword;
    // The short-circuit keeps resetPassword from being called when no new password was given. The
    // typed code goes along again as the proof for the change.
    if (!askNewPassword(&newPassword) || !m_access.resetPassword(login, password, newPassword))
        return std::nullopt;
    user->passwordExpired = false;
    return user;
}

// Asks twice and writes to *password only when every test has passed. A refusal does not ask again
// but returns false, which ends the check, and Button1Click then offers another try. An empty
// current skips the comparison with the old password.
bool Tfrmsenha::askNewPassword(QString *password, const QString &current)
{
    QString first;
    if (!dialogs::inputText(QStringLiteral("Nova Senha"), QStringLiteral("Informe a nova senha:"),
                            &first, dialogs::Echo::Password))
        return false;
    QString second;
    if (!dialogs::inputText(QStringLiteral("Nova Senha"), QStringLiteral("Confirme a nova senha:"),
                            &second, dialogs::Echo::Password))
        return false;
    // The input box is not given the limit, so the length is tested here: 10 characters pass, 11
    // are refused.
    if (first.isEmpty() || first.size() > kPasswordLength) {
        dialogs::error(QStringLiteral("Atenção"),
                       QStringLiteral("A senha deve ter de 1 a 10 caracteres."));
        return false;
    }
    if (first != second) {
        dialogs::error(QStringLiteral("Atenção"), QStringLiteral("As senhas não conferem."));
        return false;
    }
    // An expired password (the initial one above all) is known to others.
    if (!current.isEmpty() && first == current) {
        dialogs::error(QStringLiteral("Atenção"),
                       QStringLiteral("A nova senha deve ser diferente da senha atual."));
        return false;
    }
    *password = first;
    return true;
}

// One attempt: update, check, record the log-on, close. A failed check leads to the retry
// question; a failed log-on record leaves the window open with the fields as typed.
void Tfrmsenha::Button1Click()
{
    // Runs before the check so that the queries on users meet the updated structure.
    runMarkedUpdate();

    bool failed = false;
    std::optional<access::UserRecord> user;
    try {
        user = check(editUsuario->text(), editSenha->text());
    } catch (const kd::Error &) {
        // The user is asked again, in the words kept for a failed check.
        user.reset();
        failed = true;
    }
    // An authorisation skips makeCurrent: the person approving is kept in m_accepted and the
    // session's current user stays as it was.
    if (user && m_mode == Mode::LogIn) {
        try {
            m_access.makeCurrent(*user);
        } catch (const kd::Error &error) {
            // The user and password were right: the database refused to record the log-on
            // (a conflict that outlasted its retries, a lost server). Said as it is; the
            // window stays for another "ENTRAR".
            dialogs::error(QStringLiteral("Atenção"), error.text());
            return;
        }
    }

    if (user) {
        // The result is complete before accept(), which ends the dialog and hands control back to
        // whoever ran it.
        m_accepted = user;
        setSenhaOk(true);
        lbl3->setVisible(true);
        m_outcome = Outcome::Accepted;
        accept();
        return;
    }

    const dialogs::Button answer = dialogs::message(
        dialogs::Icon::Critical, QStringLiteral("Atenção"),
        failed ? kRetryQuestionAfterError : kRetryQuestion,
        dialogs::Button::Yes | dialogs::Button::No, dialogs::Button::Yes);
    // "Yes" empties both fields for a fresh start; any other answer takes the same path as
    // "CANCELAR".
    if (answer == dialogs::Button::Yes) {
        editUsuario->clear();
        editSenha->clear();
        editUsuario->setFocus();
        return;
    }
    Button2Click();
}

// Flag, user and outcome are set before the signal and reject(), so a directly connected slot
// already finds the cancelled state.
void Tfrmsenha::Button2Click()
{
    setSenhaOk(false);
    m_accepted.reset();
    m_outcome = Outcome::Cancelled;
    // Refusing an authorisation must not end the program and lose the open work.
    if (m_mode == Mode::LogIn)
        emit programEndRequested();
    reject();
}

void Tfrmsenha::setPurpose(const QString &action)
{
    if (action.isEmpty())
        lblIdentifique->setText(QStringLiteral("Identifique-se por favor"));
    else
        lblIdentifique->setText(QStringLiteral("Autorizar: ") + action);
}

// Only the user name is needed. The code that arrives by mail is later typed as the password and
// recognised by check.
void Tfrmsenha::forgottenPassword()
{
    const QString login = editUsuario->text();
    if (login.isEmpty()) {
        dialogs::warning(QStringLiteral("Atenção"), QStringLiteral("Informe o usuário."));
        editUsuario->setFocus();
        return;
    }
    net::NetResult result;
    try {
        result = m_access.requestPasswordReset(login);
    } catch (const kd::Error &error) {
        // A thrown error is turned into a failed result, so both kinds of failure end in the same
        // message below.
        result = net::NetResult::failure(net::NetError::Other, error.text());
    }
    if (result.ok())
        dialogs::information(QStringLiteral("Atenção"),
                             QStringLiteral("Um código de acesso foi enviado para o e-mail do "
                                            "usuário. Informe-o no campo SENHA."));
    else
        dialogs::error(QStringLiteral("Erro!"), result.message);
}

// Keeps the member and the caller's optional flag equal; change the value through here, or the two
// drift apart.
void Tfrmsenha::setSenhaOk(bool value)
{
    m_senhaOk = value;
    if (m_setup.senhaOk)
        *m_setup.senhaOk = value;
}

// Clears the flag at each showing, so an acceptance from an earlier use of the same window does
// not count for the next.
void Tfrmsenha::showEvent(QShowEvent *event)
{
    setSenhaOk(false);
    QDialog::showEvent(event);
    editUsuario->setFocus();
}

// Return and the keypad's Enter both click the focused button. Returning true consumes the key, so
// neither the button nor the window handles it a second time.
bool Tfrmsenha::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        auto *button = qobject_cast<QPushButton *>(watched);
        if (button && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            button->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// QDialog would answer Escape with a bare reject(), passing by Button2Click: the outcome would not
// be set and, at log-in, programEndRequested would not be sent.
void Tfrmsenha::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Handled by the fields and the buttons themselves; never a default button.
        return;
    case Qt::Key_Escape:
        // No way out but "CANCELAR".
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

} // namespace kd::frame
