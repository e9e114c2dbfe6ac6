#pragma once

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>

class QAction;
class QMenu;
class QPushButton;

namespace kd::db {
class Dataset;
} // namespace kd::db

namespace kd::ui {

// What a register window needs of the application frame, which implements it (the frame's
// permission prompt, user log, audit table, record codes and access control). Errors of
// the database reach the caller as kd::db::Error.
class RegisterServices
{
public:
    virtual ~RegisterServices() = default;

    // A new log-in of a user who holds level (autentica); false when refused or cancelled.
    virtual bool authorise(const QString &text, int level) = 0;
    // User-log entry (kind 1 inclusion, 2 change, 3 deletion) that joins the open
    // transaction of the main connection.
    virtual void writeUserLog(const QString &text, int kind) = 0;
    // Audit row of the current user, durable at once on its own connection.
    virtual void writeAudit(const QString &table, const QString &history, const QString &function,
                            const QString &record)
        = 0;
    // Record codes of a counter, and giving one back (only while nobody took a later one).
    virtual QString takeCode(const QString &counter) = 0;
    virtual bool giveCodeBack(const QString &counter, const QString &code) = 0;
    // Registers the control under the group with the access control and answers whether
    // the current user may use it.
    virtual bool registerControl(const QString &group, const QString &name, const QString &caption)
        = 0;
};

// The one shape of the register windows. While browsing the edit area `pficha` is disabled
// and the bar offers "F2 | Incluir", "F3 | Alterar", "Del | Excluir", "F6 | Localizar", the
// four record buttons, "F7 | Relatórios" and "ESC | Sair"; while including or changing the
// panel `pgravar` with "F2 | Gravar" and "ESC | Cancelar" covers the bar. The keys are the
// shortcuts of the pop-up menu of the mode (`popnormal`, `popedicao`).
//
// Saving posts the row and writes the user-log entry (after the post) in one unit of work
// on the dataset's connection, which joins a transaction already open there (a window
// opened inside a caller's action commits nothing of its own). Deleting first asks for a
// new log-in at level 4 and says "Acesso não permitido!" (title "Erro!") when it is
// refused. A database failure is shown ("Erro") and undoes the whole unit of work.
//
// The fields get the focus colour, Enter moves to the next field, and the controls are
// registered with the access control under "Form." + the register's name; a control the
// user has no right to stays disabled.
//
// The hooks a register overrides, in the order they run:
// - Show (start(), once): openDataset(), then modeChanged(Browse).
// - Whenever the current row changes: currentRecordChanged().
// - "F2 | Incluir": mayStartInclusion(); the row is appended and takes its code of
//   codeCounter(); newRecord(); modeChanged(Edit); firstField() gets the focus;
//   inclusionStarted().
// - "F3 | Alterar": the row goes into edit; modeChanged(Edit); firstField() gets the focus.
// - "F2 | Gravar": validate(); saveRecord() (by default: post, userLogText(1 or 2),
//   writeWithRecord(), the audit row of auditTable() when it names one, commit: one unit
//   of work); modeChanged(Browse); afterSaved().
// - "ESC | Cancelar": afterCancelled() while the row is pending; an inclusion gives the
//   code it took of the counter back when givesCodeBack() (whatever code was typed over
//   it); the row is cancelled; modeChanged(Browse).
// - "Del | Excluir": deleteAuthorisationText() for the log-in; mayDelete(); removeRecord()
//   (by default: delete, userLogText(3), the audit row of auditTable(), commit).
// - "F6 | Localizar" and "F7 | Relatórios": locate() and reports().
//
// A register whose writes belong to a plain class overrides saveRecord() and removeRecord()
// only; that class writes the entries in the same unit of work.
class RegisterWindow : public QDialog
{
    Q_OBJECT

public:
    enum class Mode { Browse, Edit };

    RegisterWindow(RegisterServices &services, db::Dataset &dataset, const QString &registerName,
                   QWidget *owner = nullptr);
    ~RegisterWindow() override;

    db::Dataset &dataset() const { return m_dataset; }
    RegisterServices &services() const { return m_services; }
    QString accessGroup() const { return QStringLiteral("Form.") + m_registerName; }
    Mode mode() const { return m_mode; }
    bool isEditing() const { return m_mode == Mode::Edit; }

    // The edit area: the register's fields go in here.
    QWidget *pficha() const { return m_pficha; }
    QPushButton *button(const QString &objectName) const;
    QMenu *browseMenu() const { return m_browseMenu; }
    QMenu *editMenu() const { return m_editMenu; }

    // What the window does at its first show: opens the dataset, registers its controls
    // with the access control and enters browsing. Runs once.
    void start();

    // The controls the access control knows the register by: its buttons and fields, each
    // with the caption the user reads (a button's text, a field's label). Needs no data,
    // so the rights tree can list a register that was never opened.
    struct Control
    {
        QString name;
        QString caption;
    };
    QList<Control> controlCatalogue() const;

    // The commands of the buttons and keys.
    void incluir();
    void alterar();
    void excluir();
    void localizar();
    void relatorios();
    void gravar();
    void cancelar();
    // A register that keeps only some of its rows in the dataset moves through the table.
    virtual void primeiro();
    virtual void anterior();
    virtual void proximo();
    virtual void ultimo();

    // Enter in from moves the focus to to (instead of the next field).
    void setEnterTarget(QWidget *from, QWidget *to);

    void reject() override;

protected:
    // The counter of codifica that numbers new rows; empty: new rows get no code here.
    virtual QString codeCounter() const { return {}; }
    virtual QString codeFieldName() const { return QStringLiteral("CODIGO"); }
    // Whether cancelling an inclusion gives its code back.
    virtual bool givesCodeBack() const { return true; }
    // Reopens the dataset and goes to its first row.
    virtual void openDataset();
    // Before an inclusion takes its row and code (a first step of the register); false
    // leaves the window browsing.
    virtual bool mayStartInclusion() { return true; }
    // The new row has its code; defaults go here.
    virtual void newRecord() {}
    // The inclusion is under way: the window is editing and its first field has the focus.
    virtual void inclusionStarted() {}
    // The checks before saving; shows its own message and answers false to stop.
    virtual bool validate() { return true; }
    // The write of a save. The default opens one unit of work on the dataset's connection,
    // posts the row, writes the user-log entry, lets writeWithRecord add its part and
    // commits; a database failure is shown and undoes it all (see undoShown). A register
    // whose save is a plain class's overrides it whole. Shows its own messages; false
    // leaves the window as it is.
    virtual bool saveRecord();
    // What a register writes with the row, after the post, in the same unit of work; a
    // kd::db::Error undoes the whole save.
    virtual void writeWithRecord(bool /*inserting*/) {}
    // After the save, back in browsing.
    virtual void afterSaved(bool /*inserted*/) {}
    // Cancelling, while the row is still pending and before its code is given back; code
    // is the pending row's code.
    virtual void afterCancelled(bool /*wasInsert*/, const QString & /*code*/) {}
    // The user-log text for kind 1, 2 or 3 ("Incluiu Transportadoras - " + name); empty:
    // no entry.
    virtual QString userLogText(int kind) const;
    // The audit table name ("CLIENTE") and history (the name); empty table: no audit row.
    virtual QString auditTable() const { return {}; }
    virtual QString auditHistory() const { return {}; }
    // The text of the log-in asked before a deletion.
    virtual QString deleteAuthorisationText() const;
    // Checks of use before a deletion; shows its own message and answers false to stop.
    virtual bool mayDelete() { return true; }
    // The write of a deletion, as saveRecord is of a save.
    virtual bool removeRecord();
    virtual void locate() {}
    virtual void reports() {}
    // The field that gets the focus when an inclusion or change starts.
    virtual QWidget *firstField() const;
    virtual void modeChanged(Mode) {}
    virtual void currentRecordChanged() {}

    // After a failed unit of work: the rows shown are read again (they must not claim
    // what was rolled back) and the error is shown; posted: the row had left its edit.
    void undoShown(const QString &error, bool posted);

    // Moves to the row whose code field equals code without regard to case.
    bool locateCode(const QString &code);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QPushButton *addButton(QWidget *bar, const QString &name, const QString &caption);
    QAction *addAction(QMenu *menu, const QString &name, const QString &caption,
                       const QKeySequence &key, void (RegisterWindow::*slot)());
    void setMode(Mode mode);
    void updateControls();
    void installFieldBehaviour();
    // At the first show, no larger than the screen's free area.
    void fitScreen();
    void showDatabaseError(const QString &text);
    bool allowed(const QString &name) const { return !m_refused.contains(name); }

    RegisterServices &m_services;
    db::Dataset &m_dataset;
    QString m_registerName;
    Mode m_mode = Mode::Browse;
    // The code the counter handed to the inclusion under way.
    QString m_takenCode;
    bool m_started = false;
    // The default save or deletion wrote the audit row inside its unit of work.
    bool m_auditWritten = false;
    bool m_fitted = false;
    QWidget *m_pficha = nullptr;
    QWidget *m_pbotoes = nullptr;
    QWidget *m_pgravar = nullptr;
    QMenu *m_browseMenu = nullptr;
    QMenu *m_editMenu = nullptr;
    QHash<QString, QPushButton *> m_buttons;
    QSet<QString> m_refused;
    QHash<QWidget *, QPointer<QWidget>> m_enterTargets;
};

} // namespace kd::ui
