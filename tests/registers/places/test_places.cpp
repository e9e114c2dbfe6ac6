/*
 * Checks the region register and the birthday list, mostly on a test database made from the
 * catalogue. The region tests change rows through the window's grid, store them with gravarLinha
 * or remove them with excluir, and then look through a second connection, so that only what was
 * committed counts. The birthday tests give the window its own "today" instead of relying on the
 * clock, then list customers and employees for the day or the month. The last test repeats that
 * listing on a MariaDB server, where the date functions are the engine's own.
 */
#include "registers/places/tfrm_aniv.h"
#include "registers/places/tfrmregiao.h"
#include "support/missing.h"

#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/scopeddialogscript.h"
#include "platform/ui/datagrid.h"
#include "support/catalogue_template.h"
#include "support/mariadbtestserver.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

using kd::dialogs::Button;
using kd::dialogs::ScopedDialogScript;

namespace {

class PlacesTest : public ::testing::Test
{
protected:
    PlacesTest()
        : m_db(kd::testing::catalogueDatabase())
        , m_main(m_db.connect(QStringLiteral("Conexao")))
    {
    }

    // What another workstation sees: only committed rows.
    QStringList committed(const QString &sql)
    {
        // A separate connection is opened for each call and closed at its end, so it shares no
        // open transaction with m_main. The query is declared after it and is therefore destroyed
        // first.
        auto other = m_db.connect(QStringLiteral("other"));
        QSqlQuery query = kd::db::exec(*other, sql);
        QStringList rows;
        while (query.next())
            rows << query.value(0).toString();
        return rows;
    }

    // Declared before the connection made from it, and so built first and destroyed last.
    kd::testing::TestDatabase m_db;
    std::unique_ptr<kd::db::Connection> m_main;
};

} // namespace

TEST_F(PlacesTest, RegionTypedInLowerCaseIsStoredUpperWithItsCodeAndCommitted)
{
    int next = 41;
    QStringList counters;
    // Plays the part of the code counter: it notes which counter is asked for and counts on from
    // 41, so the first code given is 000042.
    kd::places::Tfrmregiao window(*m_main, [&](const QString &counter) {
        counters << counter;
        return QStringLiteral("0000%1").arg(++next);
    });
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("REGIÕES DE CLIENTE | Relação"));

    QTest::keyClick(window.grid(), Qt::Key_Insert);
    ASSERT_EQ(window.grid()->model()->rowCount(), 1);
    // Column 1 of the grid holds the region's name.
    window.grid()->model()->setData(window.grid()->model()->index(0, 1),
                                    QStringLiteral("zona norte"));
    ASSERT_TRUE(window.gravarLinha());

    // One inclusion draws one code, from counter 000005.
    EXPECT_EQ(counters, QStringList{QStringLiteral("000005")});
    EXPECT_EQ(committed(QStringLiteral("select codigo || '|' || regiao from c000005")),
              QStringList{QStringLiteral("000042|ZONA NORTE")});

    // A change of the row is committed the same way.
    window.grid()->model()->setData(window.grid()->model()->index(0, 1), QStringLiteral("sul"));
    ASSERT_TRUE(window.gravarLinha());
    EXPECT_EQ(committed(QStringLiteral("select regiao from c000005")),
              QStringList{QStringLiteral("SUL")});
}

TEST_F(PlacesTest, ExcluirAsksAndOnlyYesDeletesTheRegion)
{
    kd::db::exec(*m_main, QStringLiteral("insert into c000005 values ('000001', 'CENTRO')"));
    // The code source may return an empty text because this test includes no region.
    kd::places::Tfrmregiao window(*m_main, [](const QString &) { return QString(); });
    window.abrir();
    {
        ScopedDialogScript script;
        script.answer(Button::No);
        window.excluir();
        ASSERT_EQ(script.calls().size(), 1);
        EXPECT_EQ(script.calls()[0].text, QStringLiteral("Confirma a exclusão desta região?"));
        EXPECT_EQ(script.calls()[0].title, QStringLiteral("Aviso"));
        EXPECT_EQ(script.calls()[0].icon, kd::dialogs::Icon::Warning);
    }
    // After No the region is still there for the other connection.
    EXPECT_EQ(committed(QStringLiteral("select regiao from c000005")),
              QStringList{QStringLiteral("CENTRO")});
    ScopedDialogScript script;
    script.answer(Button::Yes);
    window.excluir();
    EXPECT_TRUE(committed(QStringLiteral("select regiao from c000005")).isEmpty());
}

TEST_F(PlacesTest, RegionsEditedInsideACallersUnitOfWorkGoWithItsRollback)
{
    kd::db::exec(*m_main, QStringLiteral("insert into c000005 values ('000001', 'CENTRO')"));
    {
        // A register opened from inside another action, as a sale closing opens one.
        kd::db::Transaction caller(*m_main);
        // The same code each time is enough, since a single region is included below.
        kd::places::Tfrmregiao window(*m_main,
                                      [](const QString &) { return QStringLiteral("000002"); });
        window.abrir();
        QAbstractItemModel *model = window.grid()->model();
        // One change of an existing row and one new row, to show that both kinds of save leave the
        // caller's transaction alone.
        model->setData(model->index(0, 1), QStringLiteral("centro velho"));
        ASSERT_TRUE(window.gravarLinha());
        QTest::keyClick(window.grid(), Qt::Key_Insert);
        model->setData(model->index(1, 1), QStringLiteral("zona sul"));
        ASSERT_TRUE(window.gravarLinha());
        EXPECT_TRUE(m_main->inTransaction()) << "the window left the caller's work open";
        // Both saves succeeded, yet the other connection still sees the old name: gravarLinha has
        // not committed work that belongs to the caller.
        EXPECT_EQ(committed(QStringLiteral("select regiao from c000005")),
                  QStringList{QStringLiteral("CENTRO")});
        // The caller's rollback takes back the changed name and the included region together.
        caller.rollback();
    }
    EXPECT_EQ(committed(QStringLiteral("select regiao from c000005")),
              QStringList{QStringLiteral("CENTRO")});
}

TEST_F(PlacesTest, BirthdaysOfTheDayAndOfTheMonth)
{
    struct Person
    {
        const char *name;
        QDate born;
    };
    // ANA and CARLA were both born on a 29th, but in different months, so the day list has to
    // compare the month too. BRUNO shares only the month with ANA, and ELIS has no date at all.
    const Person customers[] = {
        {"ANA", QDate(1980, 2, 29)},
        {"BRUNO", QDate(1999, 2, 10)},
        {"CARLA", QDate(2001, 3, 29)},
        {"DAVI", QDate(1899, 12, 30)}, // the zero date
        {"ELIS", QDate()},
    };
    int code = 0;
    for (const Person &p : customers) {
        kd::db::exec(
            *m_main,
            QStringLiteral("insert into c000007 (codigo, nome, dt_nasc) values (?, ?, ?)"),
            {QStringLiteral("%1").arg(++code, 6, 10, QLatin1Char('0')),
             QString::fromLatin1(p.name),
             p.born.isValid() ? QVariant(p.born.startOfDay()) : QVariant()});
    }
    kd::db::exec(*m_main, QStringLiteral("insert into c000008 (codigo, nome, nascimento) values "
                                         "('000001', 'FABIO', '1970-02-28')"));
    // GIL has a real birthday on 30 December, so that day's case has someone to find while DAVI
    // must stay out.
    kd::db::exec(*m_main, QStringLiteral("insert into c000008 (codigo, nome, nascimento) values "
                                         "('000002', 'GIL', '1975-12-30')"));

    struct Row
    {
        const char *name;
        QDate today;
        int period;
        QStringList customers, employees;
    };
    // Period 1 is the day and 0 the month. In the common year 2023 someone born on 29 February is
    // not moved to the 28th, though the month list still has her.
    const Row rows[] = {
        {"29 February, day", QDate(2024, 2, 29), 1, {"ANA"}, {}},
        {"28 February of a common year, day", QDate(2023, 2, 28), 1, {}, {"FABIO"}},
        {"February, month", QDate(2023, 2, 1), 0, {"ANA", "BRUNO"}, {"FABIO"}},
        {"30 December: the zero date is no birthday", QDate(2023, 12, 30), 1, {}, {"GIL"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A new window for each row starts with no period chosen. With a shared one, two rows in
        // succession with the same period would not change the combo box, and nothing would be
        // listed anew.
        kd::places::Tfrm_aniv window(*m_main);
        EXPECT_EQ(window.periodo()->currentIndex(), -1);
        EXPECT_FALSE(window.qrclientes().isOpen()); // empty until a period is chosen
        // Set before the period, because choosing the period is what fills the lists.
        window.setToday(row.today);
        window.periodo()->setCurrentIndex(row.period);
        auto names = [](kd::db::Dataset &ds) {
            QStringList result;
            for (int i = 0; i < ds.recordCount(); ++i)
                result << ds.rowValue(i, ds.fieldIndex(QStringLiteral("NOME"))).toString();
            // Sorted here, so the test says nothing of the order in which the window lists the
            // names.
            result.sort();
            return result;
        };
        EXPECT_EQ(names(window.qrclientes()), row.customers);
        EXPECT_EQ(names(window.qrfuncionarios()), row.employees);
    }
}

TEST(BirthdayListOnMariaDb, ListsTheDayAndTheMonthWithTheEnginesOwnFunctions)
{
    QString reason;
    auto server = kd::testing::MariaDbTestServer::start(&reason);
    if (!server)
        KARDOMIR_MISSING(reason);
    kd::db::Connection connection(QStringLiteral("Conexao"), server->createDatabase());
    connection.open();
    // The new database has no tables, so the two that the list reads are made here with a code, a
    // name and a birth date each.
    kd::db::exec(connection, QStringLiteral("create table c000007 (codigo varchar(6), nome "
                                            "varchar(80), dt_nasc datetime)"));
    kd::db::exec(connection, QStringLiteral("create table c000008 (codigo varchar(6), nome "
                                            "varchar(80), nascimento datetime)"));
    kd::db::exec(connection, QStringLiteral("insert into c000007 values ('000001', 'ANA', "
                                            "'1980-02-29'), ('000002', 'BRUNO', '1999-02-10'), "
                                            "('000003', 'DAVI', '1899-12-30'), ('000004', "
                                            "'ELIS', null)"));
    kd::db::exec(connection, QStringLiteral("insert into c000008 values ('000001', 'FABIO', "
                                            "'1970-02-28')"));
    kd::places::Tfrm_aniv window(connection);
    window.setToday(QDate(2024, 2, 29));
    // Called directly with the same numbers as the combo box: 1 for the day, 0 for the month.
    window.listar(1);
    ASSERT_EQ(window.qrclientes().recordCount(), 1);
    EXPECT_EQ(window.qrclientes().field(QStringLiteral("NOME")).asString(), QStringLiteral("ANA"));
    EXPECT_EQ(window.qrfuncionarios().recordCount(), 0); // born on the 28th
    window.listar(0);
    // The day is still 29 February 2024, so the month brings in BRUNO beside ANA, and FABIO of the
    // 28th among the employees.
    EXPECT_EQ(window.qrclientes().recordCount(), 2);
    EXPECT_EQ(window.qrfuncionarios().recordCount(), 1);
    window.setToday(QDate(2023, 12, 30));
    // The month is asked for here, where the test above asks for the day: DAVI's 30 December must
    // not count for either.
    window.listar(0);
    EXPECT_EQ(window.qrclientes().recordCount(), 0); // the zero date is no birthday
}
