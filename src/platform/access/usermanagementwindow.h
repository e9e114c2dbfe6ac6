#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTreeWidget;

namespace kd::access {

class AccessControl;

// The user management window: the users, their data (name, log-in, e-mail, level,
// administrator and inactive flags), a password reset and the rights tree by category of
// the registered actions, window controls and menu function codes, with check boxes.
// Every refusal and database error is shown; nothing is half written.
class UserManagementWindow : public QDialog
{
    Q_OBJECT

public:
    explicit UserManagementWindow(AccessControl &access, QWidget *parent = nullptr);

    void reload();
    void loadUser(int id);
    // Empties the fields for a new user; save() then asks for the password.
    void newUser();
    // Writes the fields and the ticked rights; answers whether it was written.
    bool save();
    bool removeCurrent();
    // A temporary password the user must replace at the next log-in; he is told by mail.
    bool resetPassword();

    int currentId() const { return m_id; }

private:
    void buildWindow();
    void fillTree();
    void loadRights();
    bool askPassword(QString *password);

    AccessControl &m_access;
    int m_id = 0;

    QListWidget *lstUsuarios = nullptr;
    QLineEdit *edtNome = nullptr;
    QLineEdit *edtLogin = nullptr;
    QLineEdit *edtEmail = nullptr;
    QSpinBox *spnNivel = nullptr;
    QCheckBox *chkPrivilegiado = nullptr;
    QCheckBox *chkInativo = nullptr;
    QCheckBox *chkOperadorPDV = nullptr;
    // The operator flag as the user was read: turned on, his copy waits for a password.
    bool m_wasOperator = false;
    QTreeWidget *treeDireitos = nullptr;
};

// The change of the current user's own password.
class ChangePasswordWindow : public QDialog
{
    Q_OBJECT

public:
    explicit ChangePasswordWindow(AccessControl &access, QWidget *parent = nullptr);

    // Checks the current password and the confirmation; answers whether it changed.
    bool save();

private:
    AccessControl &m_access;
    QLineEdit *edtSenhaAtual = nullptr;
    QLineEdit *edtNovaSenha = nullptr;
    QLineEdit *edtConfirmacao = nullptr;
};

} // namespace kd::access
