#include "platform/ui/registerwindow.h"

#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/scopeddialogscript.h"
#include "platform/ui/databinding.h"
#include "platform/ui/focuscolor.h"
#include "platform/ui/maskededit.h"
#include "support/testdatabase.h"

#include <QApplication>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using kd::dialogs::ScopedDialogScript;
using kd::ui::MaskedEdit;
using kd::ui::MaskKind;
using kd::ui::RegisterWindow;

namespace {

// Services of the frame, in memory; each user-log entry notes whether its row was already
// in the database when it was written.
class FakeServices : public kd::ui::RegisterServices
{
public:
    explicit FakeServices(kd::db::Connection &connection)
        : m_connection(connection)
    {
    }

    // Notes each request as text/level and answers with a flag the test sets, so a test can also
    // prove that no request was made.
    bool authorise(const QString &text, int level) override
    {
        authorisations << QStringLiteral("%1/%2").arg(text).arg(level);
        return authorised;
    }
    void writeUserLog(const QString &text, int kind) override
    {
        // Counts on the window's own connection, which also sees changes not yet committed: 1 once
        // the new row is posted, 0 once a deleted one is gone.
        const int rows = kd::db::scalar(m_connection,
                                        QStringLiteral("select count(*) from tfornec where "
                                                       "codigo = ?"),
                                        {lastCode})
                             .toInt();
        userLog << QStringLiteral("%1|%2|%3").arg(kind).arg(text).arg(rows);
    }
    void writeAudit(const QString &table, const QString &history, const QString &function,
                    const QString &record) override
    {
        audit << QStringList{table, history, function, record}.join(QLatin1Char('|'));
    }
    // Numbers run on from next and are padded to six digits: with next at 0 the first code is
    // 000001. The code is also kept in lastCode, where writeUserLog looks for its row.
    QString takeCode(const QString &counter) override
    {
        counters << counter;
        lastCode = QStringLiteral("%1").arg(++next, 6, 10, QLatin1Char('0'));
        return lastCode;
    }
    // Takes back just the latest number. With next at 1, "000001" is accepted and next returns to
    // 0; an older code is turned down, as stepping back would hand out a number already in use.
    bool giveCodeBack(const QString &, const QString &code) override
    {
        if (code.toInt() != next)
            return false;
        --next;
        return true;
    }
    // Answers false for the names in refused, which is how a test takes the right to a single
    // button away.
    bool registerControl(const QString &group, const QString &name, const QString &) override
    {
        groups.insert(group);
        return !refused.contains(name);
    }

    bool authorised = false;
    // The last number handed out, not the one to come.
    int next = 0;
    // Set by takeCode. A test that acts on an existing row has to set it by hand for the row count
    // in the user log to mean anything.
    QString lastCode;
    QStringList authorisations, userLog, audit, counters;
    QSet<QString> groups, refused;

private:
    kd::db::Connection &m_connection;
};

// A small register over one table, in the one shape of the register windows.
class Tfrmfornec : public RegisterWindow
{
public:
    Tfrmfornec(kd::ui::RegisterServices &services, kd::db::Dataset &dataset)
        : RegisterWindow(services, dataset, QStringLiteral("Fornec"))
    {
        auto *form = new QFormLayout(pficha());
        // The order of the addField calls is the order in which Enter walks the fields.
        ecodigo = addField(form, QStringLiteral("ecodigo"), QStringLiteral("CODIGO"),
                           new QLineEdit);
        // The code comes from the counter, so the field takes neither typing nor focus, and an
        // inclusion starts in enome.
        ecodigo->setReadOnly(true);
        ecodigo->setFocusPolicy(Qt::NoFocus);
        enome = addField(form, QStringLiteral("enome"), QStringLiteral("NOME"), new QLineEdit);
        kd::ui::makeUpperCase(enome);
        ecep = addField(form, QStringLiteral("ecep"), QStringLiteral("CEP"),
                        new MaskedEdit(MaskKind::Cep));
        etelefone = addField(form, QStringLiteral("etelefone"), QStringLiteral("TELEFONE"),
                             new MaskedEdit(MaskKind::Phone));
        eobs = addField(form, QStringLiteral("eobs"), QStringLiteral("OBS"), new QLineEdit);
        // No field follows eobs, so Enter there is sent to the save button.
        setEnterTarget(eobs, button(QStringLiteral("bgravar")));
    }

    QLineEdit *ecodigo, *enome, *ecep, *etelefone, *eobs;

protected:
    QString codeCounter() const override { return QStringLiteral("000009"); }
    // Read from the dataset and not from the line edit, so validation and the log texts see what
    // the binding has stored.
    QString name() const { return dataset().field(QStringLiteral("NOME")).asString(); }
    // Shows its own message before returning false, so the window has nothing to add when it gives
    // up the save.
    bool validate() override
    {
        if (!name().isEmpty())
            return true;
        kd::dialogs::error(QStringLiteral("Atenção"), QStringLiteral("Informe o nome!"));
        return false;
    }
    // Kind 1 is an inclusion, 2 a change, and any other value reads as a deletion.
    QString userLogText(int kind) const override
    {
        const char *verb = kind == 1 ? "Incluiu" : kind == 2 ? "Alterou" : "Excluiu";
        return QString::fromLatin1(verb) + QStringLiteral(" Fornec - ") + name();
    }
    QString auditTable() const override { return QStringLiteral("FORNEC"); }
    QString auditHistory() const override { return name(); }
    QWidget *firstField() const override { return enome; }

private:
    // Names, lays out and binds one field. The form takes the widget over through addRow, and the
    // pointer returned stays valid as long as the form's widget lives.
    QLineEdit *addField(QFormLayout *form, const QString &name, const QString &field,
                        QLineEdit *edit)
    {
        edit->setObjectName(name);
        form->addRow(field, edit);
        kd::ui::bindLineEdit(edit, dataset(), field);
        return edit;
    }
};

// Gives each test a fresh table, a dataset on it and the fake services. Windows are built in the
// tests, after the rows and rights they depend on.
class RegisterWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kd::db::exec(m_db.connection(),
                     QStringLiteral("create table tfornec (codigo varchar(6) not null primary "
                                    "key, nome varchar(40), cep varchar(10), telefone "
                                    "varchar(20), obs varchar(40))"));
        // Ordering by code makes positions predictable: with addRows(2) the first row is 000101
        // and proximo leads to 000102.
        m_dataset = std::make_unique<kd::db::Dataset>(
            m_db.connection(), QStringLiteral("select * from tfornec order by codigo"));
        m_dataset->setTable(QStringLiteral("tfornec"));
        m_dataset->setKeyFields({QStringLiteral("CODIGO")});
        m_services = std::make_unique<FakeServices>(m_db.connection());
    }

    // Inserts behind the dataset's back, so call it before the window opens or refresh the dataset
    // afterwards.
    void addRows(int count)
    {
        for (int i = 1; i <= count; ++i) {
            kd::db::exec(m_db.connection(),
                         QStringLiteral("insert into tfornec (codigo, nome) values (?, ?)"),
                         {QStringLiteral("%1").arg(i + 100, 6, 10, QLatin1Char('0')),
                          QStringLiteral("FORNECEDOR %1").arg(i)});
        }
        // The rows take codes from 000101 up, so moving the counter to 200 makes the next new code
        // 000201, clear of them.
        m_services->next = 200;
    }

    // The window shown and active, as a user sees it.
    std::unique_ptr<Tfrmfornec> openWindow()
    {
        auto window = std::make_unique<Tfrmfornec>(*m_services, *m_dataset);
        window->show();
        QApplication::setActiveWindow(window.get());
        // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return window;
    }

    // Committed rows, as another workstation sees them.
    QString committed(const QString &sql, const QVariantList &params = {})
    {
        // A separate connection does not see the window's uncommitted work, so a missing commit
        // shows up as a missing row.
        auto other = m_db.connect(QStringLiteral("other"));
        return kd::db::scalar(*other, sql, params).toString();
    }

    // Declared first and so destroyed last: the dataset and the services both work on its
    // connection.
    kd::testing::TestDatabase m_db;
    std::unique_ptr<kd::db::Dataset> m_dataset;
    std::unique_ptr<FakeServices> m_services;
};

} // namespace

TEST_F(RegisterWindowTest, IncluirNumbersTheRowAndGravarPostsLogsAndCommits)
{
    auto window = openWindow();
    EXPECT_FALSE(window->pficha()->isEnabled());
    EXPECT_TRUE(window->findChild<QWidget *>(QStringLiteral("pbotoes"))->isVisible());

    // F2 has two meanings: while browsing it starts an inclusion, while editing it saves, as the
    // second press below does.
    QTest::keyClick(window.get(), Qt::Key_F2);
    ASSERT_TRUE(window->isEditing());
    EXPECT_TRUE(window->pficha()->isEnabled());
    // The two button panels change places while a row is being edited.
    EXPECT_TRUE(window->findChild<QWidget *>(QStringLiteral("pgravar"))->isVisible());
    EXPECT_FALSE(window->findChild<QWidget *>(QStringLiteral("pbotoes"))->isVisible());
    EXPECT_EQ(window->ecodigo->text(), QStringLiteral("000001"));
    // The code was asked for once, from the counter that codeCounter names.
    EXPECT_EQ(m_services->counters, QStringList{QStringLiteral("000009")});
    EXPECT_EQ(QApplication::focusWidget(), window->enome);

    QTest::keyClicks(window->enome, QStringLiteral("casa do pao"));
    QTest::keyClick(window.get(), Qt::Key_F2);

    EXPECT_FALSE(window->isEditing());
    EXPECT_EQ(committed(QStringLiteral("select nome from tfornec where codigo = '000001'")),
              QStringLiteral("CASA DO PAO"));
    // The entry is written after the post: its row was there already (count 1).
    EXPECT_EQ(m_services->userLog,
              QStringList{QStringLiteral("1|Incluiu Fornec - CASA DO PAO|1")});
    // Table, history, function and record, joined in the order writeAudit gets them.
    EXPECT_EQ(m_services->audit, QStringList{QStringLiteral("FORNEC|CASA DO PAO|INCLUIU|000001")});
    EXPECT_TRUE(m_services->groups.contains(QStringLiteral("Form.Fornec")));
}

TEST_F(RegisterWindowTest, GravarWithoutTheRequiredFieldSavesNothing)
{
    auto window = openWindow();
    window->incluir();
    ScopedDialogScript script;
    // One answer for the one message that validate shows.
    script.answer(kd::dialogs::Button::Ok);
    window->gravar();
    ASSERT_EQ(script.calls().size(), 1);
    EXPECT_EQ(script.calls()[0].text, QStringLiteral("Informe o nome!"));
    // A refused validation leaves the row open, so the user can fill in the name and save again.
    EXPECT_TRUE(window->isEditing());
    EXPECT_TRUE(m_services->userLog.isEmpty());
    EXPECT_EQ(committed(QStringLiteral("select count(*) from tfornec")), QStringLiteral("0"));
}

TEST_F(RegisterWindowTest, CancellingAnInclusionGivesTheCodeBackForTheNextOne)
{
    auto window = openWindow();
    window->incluir();
    EXPECT_EQ(window->ecodigo->text(), QStringLiteral("000001"));
    QTest::keyClicks(window->enome, QStringLiteral("X"));
    QTest::keyClick(window.get(), Qt::Key_Escape);

    EXPECT_FALSE(window->isEditing());
    EXPECT_TRUE(window->isVisible()); // Esc while editing cancels, it does not close
    // Taking the code raised next to 1 and giving it back lowered it again.
    EXPECT_EQ(m_services->next, 0);
    EXPECT_EQ(committed(QStringLiteral("select count(*) from tfornec")), QStringLiteral("0"));
    window->incluir();
    // The same number once more: had the cancelled one been lost, this would be 000002.
    EXPECT_EQ(window->ecodigo->text(), QStringLiteral("000001"));
}

TEST_F(RegisterWindowTest, AlterarChangesTheCurrentRowAndLogsKindTwo)
{
    addRows(2);
    auto window = openWindow();
    // Moves to the second row, so that a change written to the wrong row would show in the checks
    // below.
    window->proximo();
    QTest::keyClick(window.get(), Qt::Key_F3);
    ASSERT_TRUE(window->isEditing());
    window->enome->clear();
    QTest::keyClicks(window->enome, QStringLiteral("novo nome"));
    window->gravar();

    EXPECT_EQ(committed(QStringLiteral("select nome from tfornec where codigo = '000102'")),
              QStringLiteral("NOVO NOME"));
    // The neighbouring row must keep its name.
    EXPECT_EQ(committed(QStringLiteral("select nome from tfornec where codigo = '000101'")),
              QStringLiteral("FORNECEDOR 1"));
    EXPECT_EQ(m_services->audit, QStringList{QStringLiteral("FORNEC|NOVO NOME|ALTEROU|000102")});
    ASSERT_EQ(m_services->userLog.size(), 1);
    // Just the start is compared: takeCode did not run here, so lastCode is not this row's code
    // and the count at the end would say nothing.
    EXPECT_TRUE(m_services->userLog[0].startsWith(QStringLiteral("2|Alterou Fornec - NOVO")));
}

TEST_F(RegisterWindowTest, AlterarOnAnEmptyRegisterSaysNothingIsSelected)
{
    auto window = openWindow();
    ScopedDialogScript script;
    script.answer(kd::dialogs::Button::Ok);
    window->alterar();
    // One message and no editing: with no current row, alterar stops before it opens anything.
    ASSERT_EQ(script.calls().size(), 1);
    EXPECT_EQ(script.calls()[0].text, QStringLiteral("Nenhum registro foi selecionado!"));
    EXPECT_FALSE(window->isEditing());
}

TEST_F(RegisterWindowTest, DeleteIsRefusedWithoutAuthorisationAndDoneWithIt)
{
    addRows(1);
    auto window = openWindow();
    {
        ScopedDialogScript script;
        script.answer(kd::dialogs::Button::Ok);
        window->excluir();
        ASSERT_EQ(script.calls().size(), 1);
        EXPECT_EQ(script.calls()[0].text, QStringLiteral("Acesso não permitido!"));
        EXPECT_EQ(script.calls()[0].title, QStringLiteral("Erro!"));
        EXPECT_EQ(script.calls()[0].icon, kd::dialogs::Icon::Critical);
    }
    // The request carries the action with the register's name, and level 4.
    EXPECT_EQ(m_services->authorisations, QStringList{QStringLiteral("Excluir Fornec/4")});
    EXPECT_EQ(committed(QStringLiteral("select count(*) from tfornec")), QStringLiteral("1"));
    EXPECT_TRUE(m_services->userLog.isEmpty());

    m_services->authorised = true;
    // No code was taken in this test, so the fake is told which row to count after the deletion.
    m_services->lastCode = QStringLiteral("000101");
    window->excluir();
    EXPECT_EQ(committed(QStringLiteral("select count(*) from tfornec")), QStringLiteral("0"));
    // Logged after the delete, in the same unit of work (the row was gone: count 0).
    EXPECT_EQ(m_services->userLog,
              QStringList{QStringLiteral("3|Excluiu Fornec - FORNECEDOR 1|0")});
    EXPECT_EQ(m_services->audit,
              QStringList{QStringLiteral("FORNEC|FORNECEDOR 1|EXCLUIU|000101")});
}

TEST_F(RegisterWindowTest, MasksApplyOnLeavingAndEnterFollowsTheFieldOrder)
{
    auto window = openWindow();
    window->incluir();
    ASSERT_EQ(QApplication::focusWidget(), window->enome);
    QTest::keyClicks(window->enome, QStringLiteral("A"));
    // Sent to whichever widget has the focus, so that each press continues from where the last one
    // led.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), window->ecep);
    QTest::keyClicks(window->ecep, QStringLiteral("57035000"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), window->etelefone);
    QTest::keyClicks(window->etelefone, QStringLiteral("3333-4444"));
    // The Enter key of the number pad must move on just as Return does.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    ASSERT_EQ(QApplication::focusWidget(), window->eobs);
    // The last field hands Enter to "F2 | Gravar".
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), window->button(QStringLiteral("bgravar")));

    // Read from the dataset with the row still being edited: leaving a field is enough to store
    // its masked text.
    EXPECT_EQ(m_dataset->field(QStringLiteral("CEP")).asString(), QStringLiteral("57035-000"));
    // Already holding its separator: stored as typed.
    EXPECT_EQ(m_dataset->field(QStringLiteral("TELEFONE")).asString(),
              QStringLiteral("3333-4444"));
}

TEST_F(RegisterWindowTest, FieldInFocusIsYellowAndGetsItsColourBackOnLeaving)
{
    auto window = openWindow();
    window->incluir();
    // Taken while the focus is in enome, so this is the field's normal colour.
    const QColor windowColour = window->ecep->palette().color(QPalette::Base);
    // Were the normal colour equal to the focus colour, the checks that follow would prove
    // nothing.
    ASSERT_NE(windowColour, kd::ui::focusColor());
    window->ecep->setFocus();
    EXPECT_EQ(window->ecep->palette().color(QPalette::Base), QColor(248, 250, 160));
    // The field just left must have its own colour back at the same moment.
    EXPECT_EQ(window->enome->palette().color(QPalette::Base), windowColour);
    window->etelefone->setFocus();
    EXPECT_EQ(window->ecep->palette().color(QPalette::Base), windowColour);
    EXPECT_EQ(window->etelefone->palette().color(QPalette::Base), QColor(248, 250, 160));
}

TEST_F(RegisterWindowTest, RecordButtonsFollowThePositionAndAreOffWhileEditing)
{
    struct Expect
    {
        const char *where;
        bool first, prior, next, last;
    };
    addRows(3);
    auto window = openWindow();
    // Compares the four record buttons with one expected state; the trace names the position,
    // since all calls share these lines.
    auto check = [&](const Expect &e) {
        SCOPED_TRACE(e.where);
        EXPECT_EQ(window->button(QStringLiteral("bprimeiro"))->isEnabled(), e.first);
        EXPECT_EQ(window->button(QStringLiteral("banterior"))->isEnabled(), e.prior);
        EXPECT_EQ(window->button(QStringLiteral("bproximo"))->isEnabled(), e.next);
        EXPECT_EQ(window->button(QStringLiteral("bultimo"))->isEnabled(), e.last);
    };
    // On the first of three rows there is nothing to go back to, so just the two forward buttons
    // are on.
    check({"first row", false, false, true, true});
    window->proximo();
    check({"middle row", true, true, true, true});
    window->ultimo();
    check({"last row", true, true, false, false});
    // Still on the last row, where two buttons were on; editing must turn those off as well.
    window->alterar();
    check({"editing", false, false, false, false});
    window->cancelar();
    // Deleted directly in the table, so the dataset learns of it through refresh.
    kd::db::exec(m_db.connection(), QStringLiteral("delete from tfornec"));
    m_dataset->refresh();
    check({"empty register", false, false, false, false});
}

TEST_F(RegisterWindowTest, AControlTheUserHasNoRightToStaysDisabled)
{
    addRows(2);
    // Set before openWindow, since the button must already be off when the window first appears.
    m_services->refused = {QStringLiteral("bexcluir")};
    auto window = openWindow();
    EXPECT_FALSE(window->button(QStringLiteral("bexcluir"))->isEnabled());
    // Moving to another row works the buttons out again, and the refusal has to survive that.
    window->proximo();
    EXPECT_FALSE(window->button(QStringLiteral("bexcluir"))->isEnabled());
    EXPECT_TRUE(window->button(QStringLiteral("balterar"))->isEnabled());
    // Authorisation would be granted, so if Delete does nothing it is the refused control that
    // stops it, before authorise is even asked.
    m_services->authorised = true;
    QTest::keyClick(window.get(), Qt::Key_Delete);
    EXPECT_TRUE(m_services->authorisations.isEmpty());
    EXPECT_EQ(committed(QStringLiteral("select count(*) from tfornec")), QStringLiteral("2"));
}

namespace {

// The register with every hook noted: what was called, in order, with what it saw.
class HookedFornec : public Tfrmfornec
{
public:
    // Keeps its own references because the hooks read the fake's audit list and counter and open a
    // second connection.
    HookedFornec(FakeServices &services, kd::db::Dataset &dataset, kd::testing::TestDatabase &db)
        : Tfrmfornec(services, dataset)
        , m_fake(services)
        , m_db(db)
    {
    }

    // Switches a test sets before acting: the first makes mayStartInclusion refuse, the second
    // makes writeWithRecord fail.
    bool firstStepAgrees = true;
    bool linkFails = false;
    QStringList calls;

protected:
    bool mayStartInclusion() override
    {
        // Noted as editing=0 when the hook runs before the row is opened.
        calls << QStringLiteral("mayStart editing=%1").arg(isEditing());
        return firstStepAgrees;
    }
    void inclusionStarted() override
    {
        // Shows that the code is already in its field and the focus in enome by the time this hook
        // runs.
        calls << QStringLiteral("started %1 focus=%2")
                     .arg(ecodigo->text(), QApplication::focusWidget() == enome ? "enome" : "?");
    }
    void writeWithRecord(bool inserting) override
    {
        calls << QStringLiteral("write inserting=%1").arg(inserting);
        // Runs on the dataset's connection and so belongs to the same transaction as the row. With
        // linkFails set, it names a table that does not exist, to make the database raise a real
        // error.
        kd::db::exec(dataset().connection(),
                     linkFails ? QStringLiteral("insert into nowhere values (1)")
                               : QStringLiteral("insert into tlink (codigo) values (?)"),
                     {ecodigo->text()});
    }
    void afterSaved(bool inserted) override
    {
        // Seen from another workstation: the commit is done, the audit row written.
        auto other = m_db.connect(QStringLiteral("hook"));
        calls << QStringLiteral("saved inserted=%1 rows=%2 audit=%3")
                     .arg(inserted)
                     .arg(kd::db::scalar(*other, QStringLiteral("select count(*) from tlink"))
                              .toInt())
                     .arg(m_fake.audit.size());
    }
    void afterCancelled(bool wasInsert, const QString &code) override
    {
        // Notes the counter and the dataset's state at the time of the call, which tells whether
        // the code and the row are still held.
        calls << QStringLiteral("cancelled insert=%1 code=%2 next=%3 pending=%4")
                     .arg(wasInsert)
                     .arg(code)
                     .arg(m_fake.next)
                     .arg(dataset().isEditing());
    }

private:
    FakeServices &m_fake;
    kd::testing::TestDatabase &m_db;
};

class RegisterHooksTest : public RegisterWindowTest
{
protected:
    void SetUp() override
    {
        // The base has to run first: it creates the table, the dataset and the services the window
        // is built from.
        RegisterWindowTest::SetUp();
        kd::db::exec(m_db.connection(),
                     QStringLiteral("create table tlink (codigo varchar(6) not null)"));
        // Built here and not through openWindow, which would make a Tfrmfornec without the noted
        // hooks.
        m_window = std::make_unique<HookedFornec>(*m_services, *m_dataset, m_db);
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    }

    // A member of the derived fixture is destroyed before those of the base, so the window goes
    // before the dataset and services it refers to.
    std::unique_ptr<HookedFornec> m_window;
};

} // namespace

TEST_F(RegisterHooksTest, TheFirstStepOfAnInclusionMayRefuseBeforeARowOrCodeIsTaken)
{
    m_window->firstStepAgrees = false;
    QTest::keyClick(m_window.get(), Qt::Key_F2);
    EXPECT_FALSE(m_window->isEditing());
    // No code was asked for, so a refused inclusion leaves no gap in the numbering.
    EXPECT_TRUE(m_services->counters.isEmpty());
    EXPECT_EQ(m_window->calls, QStringList{QStringLiteral("mayStart editing=0")});

    m_window->firstStepAgrees = true;
    m_window->calls.clear();
    // The button goes through the same first step as F2 did above.
    m_window->button(QStringLiteral("bincluir"))->click();
    ASSERT_TRUE(m_window->isEditing());
    EXPECT_EQ(m_window->calls, QStringList({QStringLiteral("mayStart editing=0"),
                                            QStringLiteral("started 000001 focus=enome")}));
}

TEST_F(RegisterHooksTest, WhatIsWrittenWithTheRowCommitsWithItAndAfterSavedFollowsTheAudit)
{
    m_window->incluir();
    QTest::keyClicks(m_window->enome, QStringLiteral("casa"));
    // Drops the notes made while the inclusion started, so the list compared next holds the save
    // alone.
    m_window->calls.clear();
    QTest::keyClick(m_window.get(), Qt::Key_F2);

    EXPECT_FALSE(m_window->isEditing());
    // rows=1 is counted over another connection, so the linked row was committed before afterSaved
    // ran; audit=1 shows that the audit entry came earlier too.
    EXPECT_EQ(m_window->calls, QStringList({QStringLiteral("write inserting=1"),
                                            QStringLiteral("saved inserted=1 rows=1 audit=1")}));
    EXPECT_EQ(committed(QStringLiteral("select codigo from tlink")), QStringLiteral("000001"));

    m_window->alterar();
    m_window->calls.clear();
    m_window->gravar();
    // Entry 0 is the write hook, entry 1 the saved one. The hook inserts a link row on each save,
    // so this change brings both the rows and the audit entries to 2.
    EXPECT_EQ(m_window->calls.value(1), QStringLiteral("saved inserted=0 rows=2 audit=2"));
}

TEST_F(RegisterHooksTest, AFailureOfWhatIsWrittenWithTheRowUndoesTheWholeSave)
{
    m_window->incluir();
    QTest::keyClicks(m_window->enome, QStringLiteral("casa"));
    // Set after the inclusion has begun, so the failure strikes in the middle of the save, once
    // the row's name has passed validation.
    m_window->linkFails = true;
    m_window->calls.clear();
    ScopedDialogScript script;
    script.answer(kd::dialogs::Button::Ok);
    m_window->gravar();

    ASSERT_EQ(script.calls().size(), 1);
    EXPECT_EQ(script.calls()[0].title, QStringLiteral("Erro"));
    // The list ends at the write: afterSaved must not run for a save that was undone.
    EXPECT_EQ(m_window->calls, QStringList{QStringLiteral("write inserting=1")});
    // Unlike a refused validation, a database error ends the editing.
    EXPECT_FALSE(m_window->isEditing());
    // The transaction must be closed as well, or later work on this connection would join the
    // failed save.
    EXPECT_FALSE(m_db.connection().inTransaction());
    EXPECT_EQ(committed(QStringLiteral("select count(*) from tfornec")), QStringLiteral("0"));
    EXPECT_TRUE(m_services->audit.isEmpty());
}

TEST_F(RegisterHooksTest, CancellingTellsThePendingRowBeforeItsCodeIsGivenBack)
{
    m_window->incluir();
    m_window->calls.clear();
    m_window->cancelar();
    // next=1 and pending=1: the hook still finds the code taken and the row open, so it can clean
    // up what belongs to that code.
    EXPECT_EQ(m_window->calls,
              QStringList{QStringLiteral("cancelled insert=1 code=000001 next=1 pending=1")});
    EXPECT_EQ(m_services->next, 0);

    // Also moves the counter to 200, which the last check expects to find untouched.
    addRows(1);
    m_dataset->refresh();
    m_window->alterar();
    m_window->calls.clear();
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    // Cancelling a change reports the existing row's code, and next stays at 200 because no code
    // was taken.
    EXPECT_EQ(m_window->calls,
              QStringList{QStringLiteral("cancelled insert=0 code=000101 next=200 pending=1")});
}

namespace {

// A register whose save is its own: the base only returns to browsing when it succeeds.
class OwnSaveFornec : public Tfrmfornec
{
public:
    using Tfrmfornec::Tfrmfornec;

    bool succeeds = false;
    int saves = 0;
    // One entry for each afterSaved call, holding whether the row was new.
    QList<bool> saved;

protected:
    bool saveRecord() override
    {
        ++saves;
        // While succeeds is false the post is not even tried, so the row stays pending in the
        // dataset for the next attempt.
        return succeeds && dataset().post();
    }
    void afterSaved(bool inserted) override { saved << inserted; }
};

} // namespace

TEST_F(RegisterWindowTest, ARegisterWithItsOwnSaveStaysEditingUntilItSucceeds)
{
    OwnSaveFornec window(*m_services, *m_dataset);
    // This window is not shown, so the test starts it by hand.
    window.start();
    window.incluir();
    window.enome->setText(QStringLiteral("CASA"));
    // setText does not emit editingFinished, so the test emits it for the binding to pass the name
    // on to the dataset.
    emit window.enome->editingFinished();
    window.gravar();
    EXPECT_EQ(window.saves, 1);
    EXPECT_TRUE(window.isEditing());
    // A save that returned false must not reach afterSaved.
    EXPECT_TRUE(window.saved.isEmpty());

    window.succeeds = true;
    // The same row is saved at the second attempt, still as an inclusion and under its first code,
    // 000001.
    window.gravar();
    EXPECT_FALSE(window.isEditing());
    EXPECT_EQ(window.saved, QList<bool>{true});
    // Neither the base's entry: the register writes its own.
    EXPECT_TRUE(m_services->userLog.isEmpty());
    // The audit entry still comes from the base, once, for the attempt that succeeded.
    EXPECT_EQ(m_services->audit, QStringList{QStringLiteral("FORNEC|CASA|INCLUIU|000001")});
}
