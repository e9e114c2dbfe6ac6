#pragma once

// The log-in window: user and password, the pending structure update before the check,
// and in the cloud multi-shop mode the choice of the shop whose database is used.

#include "platform/access/accesstypes.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kd::access {
class AccessControl;
} // namespace kd::access

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::frame {

// What the window reads and acts on; the data module and the main window fill it.
struct TfrmsenhaSetup
{
    // ini/com.ini, read for 999-004 (cloud mode) and 999-005 (cloud customer id).
    QString comIniPath;
    // The marker file asking for a structure update at the log-in.
    QString markerPath;
    // The structure update run when the marker exists; throws on failure.
    std::function<void()> schemaUpdate;
    // The shop directory (cloud mode) and the main connection it re-points.
    db::Connection *global = nullptr;
    db::Connection *conexao = nullptr;
    // Reopens the branch dataset qrFilial after a shop was chosen.
    std::function<void()> reopenBranches;
    // The main window's logged-in flag, set on an accepted log-in, cleared at show.
    bool *senhaOk = nullptr;
};

class Tfrmsenha : public QDialog
{
    Q_OBJECT

public:
    // LogIn makes the accepted user the program's current user; Authorise only checks him
    // (a supervisor's permission), leaving the session's user as it was.
    enum class Mode { LogIn, Authorise };
    enum class Outcome { Pending, Accepted, Cancelled };

    Tfrmsenha(access::AccessControl &access, TfrmsenhaSetup setup, Mode mode = Mode::LogIn,
              QWidget *parent = nullptr);
    ~Tfrmsenha() override;

    // "ENTRAR": structure update when marked, then the check; refused asks to try again.
    void Button1Click();
    // "CANCELAR": clears senha_ok; at the start-up log-in it asks for the end of the
    // program, in an authorisation it only refuses the action.
    void Button2Click();
    // An authorisation names the action it is asked for.
    void setPurpose(const QString &action);
    // Cloud mode: the chosen shop's database becomes the main connection's.
    void cb_lojaChange(const QString &shop);
    // Mails a one-time code to the typed user's address.
    void forgottenPassword();

    Outcome outcome() const { return m_outcome; }
    bool senhaOk() const { return m_senhaOk; }
    // The user accepted by the last "ENTRAR", in both modes.
    std::optional<access::UserRecord> acceptedUser() const { return m_accepted; }
    int cloudMode() const { return m_cloudMode; }

    // The marker file of the structure update under the base folder.
    static QString defaultMarkerPath();

signals:
    // "CANCELAR" (or "No" at the retry question): the caller ends the program.
    void programEndRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void fillShops();
    void runMarkedUpdate();
    std::optional<access::UserRecord> check(const QString &login, const QString &password);
    // Refuses current (the password being replaced) as the new one.
    bool askNewPassword(QString *password, const QString &current = {});
    void setSenhaOk(bool value);

    access::AccessControl &m_access;
    TfrmsenhaSetup m_setup;
    Mode m_mode;
    Outcome m_outcome = Outcome::Pending;
    bool m_senhaOk = false;
    std::optional<access::UserRecord> m_accepted;
    int m_cloudMode = 0;
    int m_cloudCustomer = 0;

    QLineEdit *editUsuario = nullptr;
    QLineEdit *editSenha = nullptr;
    QComboBox *cb_loja = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    QLabel *lbl3 = nullptr;
    QLabel *lblIdentifique = nullptr;
};

} // namespace kd::frame
