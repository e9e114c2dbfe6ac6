/*
 * Lets an administrator edit users and their rights, and the current user change his own password.
 * Widgets are filled from AccessControl and written back to it, and m_id links the two directions:
 * it holds the id of the user on screen, or 0 while a new one is being typed. Rights live in the
 * tree's check boxes between loadRights() and save(), each leaf carrying the kind, name and group
 * needed to store it. Writes go through guarded(), which turns refusals and database errors into
 * dialogs and a false result.
 */
#include "platform/access/usermanagementwindow.h"

#include "platform/access/accesscontrol.h"
#include "platform/db/error.h"
#include "platform/dialogs/dialogs.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kd::access {

namespace {

// Stored in each leaf under kKindRole; loadRights() and save() switch on it to choose the set a
// tick belongs to.
enum RightKind { ActionRight = 0, ControlRight = 1, FunctionRight = 2 };
constexpr int kKindRole = Qt::UserRole;
constexpr int kNameRole = Qt::UserRole + 1;
// Set for control rights, which are stored per group; the other kinds carry an empty text here.
constexpr int kGroupRole = Qt::UserRole + 2;
constexpr int kPasswordLength = 10; // what the log-in window lets one type

const QString kTitle = QStringLiteral("Atenção");

QPushButton *button(const QString &text, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // In a QDialog push buttons are auto-default, so Enter in a text field would click one of
    // them, perhaps the one that deletes.
    b->setAutoDefault(false);
    return b;
}

QLineEdit *lineEdit(const char *name, int maxLength, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(maxLength);
    return edit;
}

// Runs a write and shows its refusal or database error; false when it failed.
template<typename F>
bool guarded(F &&write)
{
    // Other exception types pass through to the caller. What write() did before it threw stays
    // done in the captured variables, so callers look at the result before using them.
    try {
        write();
        return true;
    } catch (const AccessError &error) {
        dialogs::error(kTitle, error.text());
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro!"), error.text());
    }
    return false;
}

// Shared by the password prompts and the change window, so both hold to the same length rule.
// Shows the reason itself; callers just stop on false.
bool checkNewPassword(const QString &first, const QString &second)
{
    if (first.isEmpty() || first.size() > kPasswordLength) {
        // The text spells out the limit, so it has to change together with kPasswordLength.
        dialogs::error(kTitle, QStringLiteral("A senha deve ter de 1 a 10 caracteres."));
        return false;
    }
    if (first != second) {
        dialogs::error(kTitle, QStringLiteral("As senhas não conferem."));
        return false;
    }
    return true;
}

} // namespace

UserManagementWindow::UserManagementWindow(AccessControl &access, QWidget *parent)
    : QDialog(parent)
    , m_access(access)
{
    // Every register's group, opened in this session or not.
    m_access.learnControlGroups();
    // The order below matters: fillTree() needs the widgets and the control groups learned above,
    // and reload() ends in loadRights(), which ticks leaves that must already exist.
    setObjectName(QStringLiteral("frmUsuarios"));
    setWindowTitle(QStringLiteral("Gerenciamento de Usuários"));
    buildWindow();
    fillTree();
    reload();
}

void UserManagementWindow::buildWindow()
{
    resize(760, 520);
    auto *layout = new QHBoxLayout(this);

    // Widgets get this window as parent and are deleted with it. The layouts made without a parent
    // are taken over when they are added to another layout.
    lstUsuarios = new QListWidget(this);
    lstUsuarios->setObjectName(QStringLiteral("lstUsuarios"));
    layout->addWidget(lstUsuarios, 1);

    auto *right = new QVBoxLayout;
    auto *form = new QFormLayout;
    edtNome = lineEdit("edtNome", 30, this);
    edtLogin = lineEdit("edtLogin", 15, this);
    edtEmail = lineEdit("edtEmail", 150, this);
    spnNivel = new QSpinBox(this);
    spnNivel->setObjectName(QStringLiteral("spnNivel"));
    spnNivel->setRange(0, 4);
    chkPrivilegiado = new QCheckBox(QStringLiteral("Administrador (todas as permissões)"), this);
    chkPrivilegiado->setObjectName(QStringLiteral("chkPrivilegiado"));
    chkInativo = new QCheckBox(QStringLiteral("Inativo"), this);
    chkInativo->setObjectName(QStringLiteral("chkInativo"));
    form->addRow(QStringLiteral("Nome:"), edtNome);
    form->addRow(QStringLiteral("Login:"), edtLogin);
    form->addRow(QStringLiteral("E-mail:"), edtEmail);
    form->addRow(QStringLiteral("Nível:"), spnNivel);
    form->addRow(QString(), chkPrivilegiado);
    form->addRow(QString(), chkInativo);
    chkOperadorPDV = new QCheckBox(QStringLiteral("Operador de caixa (PDV)"), this);
    chkOperadorPDV->setObjectName(QStringLiteral("chkOperadorPDV"));
    form->addRow(QString(), chkOperadorPDV);
    auto *operatorNote = new QLabel(
        QStringLiteral("A senha de um operador de caixa fica guardada também na forma que os "
                       "caixas (PDV) leem na carga dos terminais. A dos outros usuários não "
                       "fica guardada assim."),
        this);
    operatorNote->setObjectName(QStringLiteral("lblOperadorPDV"));
    operatorNote->setWordWrap(true);
    form->addRow(QString(), operatorNote);
    right->addLayout(form);

    treeDireitos = new QTreeWidget(this);
    treeDireitos->setObjectName(QStringLiteral("treeDireitos"));
    treeDireitos->setHeaderLabels({QStringLiteral("Permissões")});
    right->addWidget(treeDireitos, 1);

    auto *buttons = new QHBoxLayout;
    QPushButton *incluir = button(QStringLiteral("Incluir"), "btnIncluir", this);
    QPushButton *gravar = button(QStringLiteral("Gravar"), "btnGravar", this);
    QPushButton *excluir = button(QStringLiteral("Excluir"), "btnExcluir", this);
    QPushButton *senha = button(QStringLiteral("Redefinir Senha"), "btnRedefinirSenha", this);
    QPushButton *fechar = button(QStringLiteral("Fechar"), "btnFechar", this);
    for (QPushButton *b : {incluir, gravar, excluir, senha, fechar})
        buttons->addWidget(b);
    right->addLayout(buttons);
    layout->addLayout(right, 2);

    // Row -1 means no current row, for which item() would give null. The id travels in the item's
    // Qt::UserRole, put there by reload().
    connect(lstUsuarios, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            loadUser(lstUsuarios->item(row)->data(Qt::UserRole).toInt());
    });
    // An administrator has all rights, so single ticks can't be edited. The disabled tree keeps
    // its ticks and save() still writes them, so they are there again when the flag is taken away.
    connect(chkPrivilegiado, &QCheckBox::toggled, treeDireitos, &QWidget::setDisabled);
    connect(incluir, &QPushButton::clicked, this, &UserManagementWindow::newUser);
    connect(gravar, &QPushButton::clicked, this, &UserManagementWindow::save);
    connect(excluir, &QPushButton::clicked, this, &UserManagementWindow::removeCurrent);
    connect(senha, &QPushButton::clicked, this, &UserManagementWindow::resetPassword);
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);
}

// Builds one branch per action category, one per control group and one for the functions, with
// nothing ticked. Ticks come from loadRights(), which can run again for another user without
// rebuilding the tree.
void UserManagementWindow::fillTree()
{
    treeDireitos->clear();
    auto addItems = [this](const QString &title, const QList<RightAction> &rights, int kind,
                           const QString &group) {
        auto *top = new QTreeWidgetItem(treeDireitos, {title});
        // With auto-tristate the branch shows the state of its leaves, and ticking it ticks them
        // all. It carries no right of its own, which is why loading and saving look at the
        // children alone.
        top->setFlags(top->flags() | Qt::ItemIsAutoTristate | Qt::ItemIsUserCheckable);
        for (const RightAction &right : rights) {
            // A right without a caption is shown by its name. The name is also what is stored, so
            // a changed caption doesn't touch rights already given.
            auto *item = new QTreeWidgetItem(
                top, {right.caption.isEmpty() ? right.name : right.caption});
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, Qt::Unchecked);
            item->setData(0, kKindRole, kind);
            item->setData(0, kNameRole, right.name);
            item->setData(0, kGroupRole, group);
        }
    };
    const QList<RightAction> actions = m_access.actions();
    for (const QString &category : m_access.categories()) {
        QList<RightAction> inCategory;
        // One pass over the actions per category. An action whose category isn't among
        // categories() gets no leaf.
        for (const RightAction &action : actions)
            if (action.category == category)
                inCategory << action;
        addItems(category, inCategory, ActionRight, QString());
    }
    for (const QString &group : m_access.controlGroups())
        addItems(group, m_access.controls(group), ControlRight, group);
    if (!m_access.functions().isEmpty())
        addItems(QStringLiteral("Funções"), m_access.functions(), FunctionRight, QString());
}

// Reads the list again and keeps the current user selected. Example: with m_id 7 and users 3, 7
// and 9, row becomes 1 and user 7 is loaded. If he is gone the first user is taken, and with an
// empty list the form turns to a new user.
void UserManagementWindow::reload()
{
    const int keep = m_id;
    // clear() and setCurrentRow() would otherwise fire currentRowChanged and load users while the
    // list is half built. The block lasts to the end of the method, so loadUser() is called by
    // hand below.
    QSignalBlocker block(lstUsuarios);
    lstUsuarios->clear();
    QList<UserRecord> users;
    guarded([&] { users = m_access.users(); });
    int row = -1;
    for (const UserRecord &user : users) {
        auto *item = new QListWidgetItem(QStringLiteral("%1 - %2").arg(user.login, user.name),
                                         lstUsuarios);
        item->setData(Qt::UserRole, user.id);
        if (user.id == keep)
            row = lstUsuarios->count() - 1;
    }
    lstUsuarios->setCurrentRow(row);
    if (row >= 0)
        loadUser(keep);
    else if (!users.isEmpty()) {
        lstUsuarios->setCurrentRow(0);
        loadUser(users.first().id);
    } else {
        newUser();
    }
}

// Shows one user and makes him the current one. When the read fails or finds nobody, the method
// leaves before m_id changes, so the fields and the id still belong to the same user.
void UserManagementWindow::loadUser(int id)
{
    std::optional<UserRecord> user;
    if (!guarded([&] { user = m_access.user(id); }) || !user)
        return;
    m_id = user->id;
    edtNome->setText(user->name);
    edtLogin->setText(user->login);
    edtEmail->setText(user->email);
    spnNivel->setValue(user->level);
    // Fires toggled when the value changes, which enables or disables the rights tree.
    chkPrivilegiado->setChecked(user->privileged);
    chkInativo->setChecked(user->inactive);
    chkOperadorPDV->setChecked(user->checkoutOperator);
    // save() compares the box with this to see whether the flag was turned on since the read.
    m_wasOperator = user->checkoutOperator;
    loadRights();
}

// Reads the rights of m_id as sets of names and then sets each leaf from them. m_id must be set
// first, as loadUser() and newUser() do.
void UserManagementWindow::loadRights()
{
    QSet<QString> actions;
    QSet<QString> functions;
    QHash<QString, QSet<QString>> controls;
    if (m_id != 0) {
        guarded([&] {
            actions = m_access.actionRights(m_id);
            functions = m_access.functionRights(m_id);
            for (const QString &group : m_access.controlGroups())
                controls.insert(group, m_access.controlRights(m_id, group));
        });
    } else {
        // A new user starts as one whose groups were never set: every control of a window
        // he is given is his, until the owner unticks some.
        for (const QString &group : m_access.controlGroups()) {
            QSet<QString> all;
            for (const RightAction &control : m_access.controls(group))
                all.insert(control.name);
            controls.insert(group, all);
        }
    }
    // Each leaf is set either way, so no tick of the user shown before remains.
    for (int i = 0; i < treeDireitos->topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = treeDireitos->topLevelItem(i);
        for (int j = 0; j < top->childCount(); ++j) {
            QTreeWidgetItem *item = top->child(j);
            const QString name = item->data(0, kNameRole).toString();
            bool on = false;
            switch (item->data(0, kKindRole).toInt()) {
            case ActionRight:
                on = actions.contains(name);
                break;
            case FunctionRight:
                on = functions.contains(name);
                break;
            // ControlRight ends here. The group is looked up first, since a control's name counts
            // within its own group; a group not in the hash gives an empty set and so no tick.
            default:
                on = controls.value(item->data(0, kGroupRole).toString()).contains(name);
            }
            item->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
        }
    }
}

void UserManagementWindow::newUser()
{
    // Must come before loadRights(), which gives the starting ticks of a new user when the id is
    // 0.
    m_id = 0;
    lstUsuarios->clearSelection();
    for (QLineEdit *edit : {edtNome, edtLogin, edtEmail})
        edit->clear();
    spnNivel->setValue(1);
    chkPrivilegiado->setChecked(false);
    chkInativo->setChecked(false);
    chkOperadorPDV->setChecked(false);
    // Keeps the state of the user shown before from reaching the next save().
    m_wasOperator = false;
    loadRights();
    edtNome->setFocus();
}

// Asks twice and fills *password only when both entries agree and pass the length rule. A
// cancelled prompt answers false without a message, and the second prompt isn't shown after the
// first is cancelled.
bool UserManagementWindow::askPassword(QString *password)
{
    QString first;
    QString second;
    if (!dialogs::inputText(QStringLiteral("Senha"), QStringLiteral("Informe a senha:"), &first,
                            dialogs::Echo::Password)
        || !dialogs::inputText(QStringLiteral("Senha"), QStringLiteral("Confirme a senha:"),
                               &second, dialogs::Echo::Password))
        return false;
    if (!checkNewPassword(first, second))
        return false;
    *password = first;
    return true;
}

// Collects the fields and ticks first, then writes the user and after him his rights, which are
// stored under his id. A new user also needs a login and a password; leaving either prompt stops
// before anything is written.
bool UserManagementWindow::save()
{
    UserRecord user;
    user.id = m_id;
    user.name = edtNome->text().trimmed();
    user.login = edtLogin->text().trimmed();
    user.email = edtEmail->text().trimmed();
    user.level = spnNivel->value();
    user.privileged = chkPrivilegiado->isChecked();
    user.inactive = chkInativo->isChecked();
    user.checkoutOperator = chkOperadorPDV->isChecked();

    QSet<QString> actions;
    QSet<QString> functions;
    QHash<QString, QSet<QString>> controls;
    // Each group starts with an empty set, so a group with nothing ticked is written as empty.
    // Left out, it would not be written at all, and taking away its last control would have no
    // effect.
    for (const QString &group : m_access.controlGroups())
        controls.insert(group, {});
    for (int i = 0; i < treeDireitos->topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = treeDireitos->topLevelItem(i);
        for (int j = 0; j < top->childCount(); ++j) {
            QTreeWidgetItem *item = top->child(j);
            // Leaves have no partial state, so whatever isn't Checked is a right not given.
            if (item->checkState(0) != Qt::Checked)
                continue;
            const QString name = item->data(0, kNameRole).toString();
            switch (item->data(0, kKindRole).toInt()) {
            case ActionRight:
                actions.insert(name);
                break;
            case FunctionRight:
                functions.insert(name);
                break;
            default:
                controls[item->data(0, kGroupRole).toString()].insert(name);
            }
        }
    }

    QString password;
    if (user.id == 0) {
        if (user.login.isEmpty()) {
            dialogs::error(kTitle, QStringLiteral("Informe o login do usuário."));
            return false;
        }
        if (!askPassword(&password))
            return false;
    }
    // Worked out before the write, because addUser() fills user.id and reload() sets m_wasOperator
    // again. A new operator is left out: his password has just been typed, while an existing one
    // has to have his set again before the checkouts get it.
    const bool becameOperator = user.id != 0 && user.checkoutOperator && !m_wasOperator;
    const bool written = guarded([&] {
        if (user.id == 0)
            user.id = m_access.addUser(user, password);
        else
            m_access.updateUser(user);
        // Taken over before the rights are written, so that if one of those writes fails, the next
        // save() updates this user instead of adding him a second time.
        m_id = user.id;
        m_access.setActionRights(user.id, actions);
        m_access.setFunctionRights(user.id, functions);
        for (auto it = controls.cbegin(); it != controls.cend(); ++it)
            m_access.setControlRights(user.id, it.key(), it.value());
    });
    if (written && becameOperator)
        dialogs::information(kTitle,
                             QStringLiteral("A senha deste operador será guardada para os caixas "
                                            "quando for definida de novo (\"Redefinir "
                                            "Senha\")."));
    // Reads back what was stored, so the list shows a changed login or name and m_wasOperator
    // follows the saved flag. After a failure the typed fields stay for another try.
    if (written)
        reload();
    return written;
}

// Deletes the user on screen after a confirmation. False covers no user, a declined question and a
// refused or failed removal.
bool UserManagementWindow::removeCurrent()
{
    if (m_id == 0)
        return false;
    if (dialogs::question(
            kTitle, QStringLiteral("Confirma a exclusão do usuário %1?").arg(edtLogin->text()))
        != dialogs::Button::Yes)
        return false;
    const int id = m_id;
    if (!guarded([&] { m_access.removeUser(id); }))
        return false;
    // With the id cleared, reload() doesn't look for the removed user and moves to the first one
    // left.
    m_id = 0;
    reload();
    return true;
}

// Needs a stored user, because a new one gets his password in save(). The other fields on screen
// are not written here.
bool UserManagementWindow::resetPassword()
{
    if (m_id == 0)
        return false;
    QString password;
    if (!askPassword(&password))
        return false;
    const int id = m_id;
    if (!guarded([&] { m_access.setPassword(id, password, true, true); }))
        return false;
    dialogs::information(kTitle, QStringLiteral("Senha redefinida. O usuário deverá trocá-la "
                                                "no próximo acesso."));
    return true;
}

// --- change of password ---------------------------------------------------------------

ChangePasswordWindow::ChangePasswordWindow(AccessControl &access, QWidget *parent)
    : QDialog(parent)
    , m_access(access)
{
    setObjectName(QStringLiteral("frmTrocaSenha"));
    setWindowTitle(QStringLiteral("Trocar Senha"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    // The fields stop at the same length that checkNewPassword() accepts, so a longer text can't
    // be typed.
    edtSenhaAtual = lineEdit("edtSenhaAtual", kPasswordLength, this);
    edtNovaSenha = lineEdit("edtNovaSenha", kPasswordLength, this);
    edtConfirmacao = lineEdit("edtConfirmacao", kPasswordLength, this);
    for (QLineEdit *edit : {edtSenhaAtual, edtNovaSenha, edtConfirmacao})
        edit->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Senha atual:"), edtSenhaAtual);
    form->addRow(QStringLiteral("Nova senha:"), edtNovaSenha);
    form->addRow(QStringLiteral("Confirme a nova senha:"), edtConfirmacao);
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    QPushButton *gravar = button(QStringLiteral("Gravar"), "btnGravar", this);
    QPushButton *cancelar = button(QStringLiteral("Cancelar"), "btnCancelar", this);
    buttons->addWidget(gravar);
    buttons->addWidget(cancelar);
    layout->addLayout(buttons);
    // The dialog closes with accept() only after a real change; on an error it stays open for
    // another try.
    connect(gravar, &QPushButton::clicked, this, [this] {
        if (save())
            accept();
    });
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
}

// Checks the new password and its confirmation first, so a typing slip is reported before
// changePassword() is called with the current password.
bool ChangePasswordWindow::save()
{
    // Comes before currentUser() is used below, whose id names the account to change.
    if (!m_access.isLoggedIn())
        return false;
    if (!checkNewPassword(edtNovaSenha->text(), edtConfirmacao->text()))
        return false;
    // Tells two failures apart: guarded() gives false when an exception was shown, while changed
    // stays false when the current password didn't match.
    bool changed = false;
    if (!guarded([&] {
            changed = m_access.changePassword(m_access.currentUser().id, edtSenhaAtual->text(),
                                              edtNovaSenha->text());
        }))
        return false;
    if (!changed) {
        dialogs::error(kTitle, QStringLiteral("Senha atual inválida!"));
        // The new password and its confirmation stay, so just the current one has to be typed
        // again.
        edtSenhaAtual->clear();
        return false;
    }
    dialogs::information(kTitle, QStringLiteral("Senha alterada com sucesso!"));
    return true;
}

} // namespace kd::access
