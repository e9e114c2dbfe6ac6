#pragma once

// The main window's command surface: the actions (each one a right of the access control,
// keyed by its component name, which must never change), the eight-tab ribbon that shows
// them, the shortcuts, and what each command does. A command opens its window through the
// form registry by class name; one whose window is not registered in this build stays
// disabled with a tool tip saying so.

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QToolButton;
class QWidget;

namespace kd::ui {
class FormRegistry;
class Ribbon;
} // namespace kd::ui

namespace kd::frame {

// What the main window needs of the access control. The log-in itself, the current user,
// the rights per action name, and the three commands the access control supplies.
class MainWindowAccess
{
public:
    virtual ~MainWindowAccess() = default;

    // Shows the log-in window; true when a user is logged in afterwards.
    virtual bool login(QWidget *owner) = 0;
    virtual bool isLoggedIn() const = 0;
    virtual QString currentLogin() const = 0;
    // The user code that callers hand to acesso and log.
    virtual QString currentUserCode() const = 0;
    virtual bool hasRight(const QString &actionName) const = 0;
    // The rights tree: every action with its category and caption, in order.
    virtual void registerActions(const QList<QStringList> &nameCategoryCaption) = 0;
    virtual void userManagement(QWidget *owner) = 0;
    virtual void changePassword(QWidget *owner) = 0;
    // Forgets the current user (change of user); the caller starts the log-in again.
    virtual void logoff() = 0;
    // A new log-in of a user holding the level (authorisation); the session's user stays.
    virtual bool autentica(const QString &funcao, int nivel) = 0;
    // "SIM" or "NAO" for a menu function code.
    virtual QString acesso(const QString &usuario, const QString &funcao) = 0;
};

// What a command does beyond opening its window.
enum class CommandKind {
    Open,           // the window of the class
    Products,       // the product register by CADASTRO_PRODUTO
    PriceQuery,     // the price query or the auto-parts search by CADASTRO_PRODUTO
    PaymentForms,   // function code "01.07" first
    Deliveries,     // function code "03.08" first
    Authorised,     // "Configurações" authorisation at level 4 first
    SalesNotes,     // the window is released when it closes
    ExtractionTool, // starts the maker's XML extraction program
    Sale,           // the sale-start gate
    Company,        // the company register and the branch switch
    UserManagement,
    ChangePassword,
    ChangeUser,
    Close,   // asks the main window to close
    Nothing, // a right with no operation
};

struct CommandDef
{
    const char *name;     // the action's component name; empty for a button of its own
    const char *category; // nullptr: outside the rights list
    const char *caption;
    const char *shortcut; // QKeySequence text, or empty
    const char *tab;      // object name of the ribbon tab; nullptr: no button
    const char *group;
    const char *button; // button text when it differs from the caption; nullptr: caption
    bool large;
    CommandKind kind;
    const char *opens;   // window class for Open, SalesNotes, Sale, Company, Authorised
    bool buttonDisabled; // the button is created disabled and stays so
    bool designDisabled; // the action is disabled until the first log-in
};

// Every action and ribbon button, in ribbon order, then the rights-only actions.
const QList<CommandDef> &commandTable();

// The eight tabs: object name and caption, in order.
struct RibbonTabDef
{
    const char *name;
    const char *caption;
};
const QList<RibbonTabDef> &ribbonTabs();

// Text of the tool tip of a command whose window this build does not have yet.
QString notAvailableText();

class Commands : public QObject
{
    Q_OBJECT

public:
    // What the commands read and call; the main window fills it.
    struct Context
    {
        QWidget *owner = nullptr;
        ui::FormRegistry *forms = nullptr;
        MainWindowAccess *access = nullptr;
        // A text column of the configuration row c000001 (qrconfig opened when closed).
        std::function<QString(const QString &column)> configText;
        std::function<void()> closeMainWindow;
        // Starts a program without waiting (the extraction tool).
        std::function<void(const QString &program)> startProgram;
        // The sale-start gate and the company command; empty: open their window.
        std::function<void()> saleStart;
        std::function<void()> companyCommand;
        // Before a window of the "Posto" commands: what keeps the pump automation out of
        // reach (shown instead of the window); empty: it is there.
        std::function<QString()> fuelStationProblem;
        // Called after a log-in that followed a change of user; false ends the program.
        std::function<void(bool loggedIn)> afterChangeOfUser;
    };

    explicit Commands(Context context, QObject *parent = nullptr);

    // Creates the actions as children of the owner (shortcuts active on it) and the
    // ribbon's tabs, groups and buttons, and gives the rights list to the access control.
    void build(ui::Ribbon &ribbon);

    QAction *action(const QString &name) const;
    QToolButton *button(const QString &objectName) const;
    QList<QAction *> actions() const { return m_actions; }

    // Enables each action of the rights list the current user holds a right to (and whose
    // window exists); disables the others. Run after each log-in.
    void applyRights();

    // Runs a command as its button or shortcut would.
    void run(const CommandDef &def);

private:
    bool isAvailable(const CommandDef &def) const;
    void refreshAvailability(QAction *action, const CommandDef &def, bool allowed);
    void open(const QString &className);
    void runAuthorised(const QString &className);

    Context m_context;
    QList<QAction *> m_actions;
    QHash<QString, QAction *> m_byName;
    QHash<QString, QToolButton *> m_buttons;
    QHash<QAction *, const CommandDef *> m_defs;
    // Buttons of their own that follow another command's right.
    QHash<QToolButton *, const CommandDef *> m_ruledButtons;
};

// The right a button of its own follows: the settings' ("Action24") for the entries of the
// settings group that change what the settings hold or send it away (the update, the data
// export, the checkouts' export); nullptr for the others.
const char *coveringRight(const CommandDef &def);

} // namespace kd::frame
