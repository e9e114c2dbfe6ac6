/*
 * Ties line edits, a check box, a combo box, a date edit and a table view to one dataset over a
 * two-row table and checks both directions. Moving the dataset or setting a field must change the
 * widgets; using an entry widget must change the field, but only while the dataset is being
 * edited. Saved values are read back by a separate query, so a test sees what reached the table
 * and not what the dataset holds in memory.
 */
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/ui/databinding.h"

#include "support/qtprinters.h"
#include "support/testdatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace db = kd::db;
namespace ui = kd::ui;
namespace kt = kd::testing;

namespace {

class DataBindingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db::exec(m_db.connection(), "CREATE TABLE CLI (CODIGO VARCHAR(6) NOT NULL PRIMARY KEY,"
                                    " NOME VARCHAR(60), ATIVO INTEGER, TIPO INTEGER, "
                                    "LIMITE NUMERIC(15,2), NASC DATE)");
        db::exec(m_db.connection(), "INSERT INTO CLI VALUES ('000001', 'ANA', 1, 0, 10, NULL)");
        db::exec(m_db.connection(),
                 "INSERT INTO CLI VALUES ('000002', 'BETO', 0, 1, 20, '2001-03-15')");
        m_ds.setTable("CLI");
        m_ds.setKeyFields({"CODIGO"});
        m_ds.open();
    }

    // Reads one column of the dataset's current row straight from the table. A placeholder can
    // stand for a value but not for a column name, so the column is put into the text and only the
    // key is bound.
    QVariant stored(const char *column)
    {
        return db::scalar(m_db.connection(),
                          QString("SELECT %1 FROM CLI WHERE CODIGO = ?").arg(column),
                          {m_ds.field("CODIGO").asString()});
    }

    kt::TestDatabase m_db;
    // The order by key fixes the row numbers the tests rely on: ANA is first, BETO second, and an
    // added 000003 comes last.
    db::Dataset m_ds{m_db.connection(), "SELECT * FROM CLI ORDER BY CODIGO"};
};

} // namespace

// An amount under the money mask shows as money while browsing and while editing alike, and
// what is typed over it in that form is read back: "2,50", never "2,5".
TEST_F(DataBindingTest, AnAmountShowsByItsMaskWhileBrowsingAndEditing)
{
    QLineEdit limite;
    m_ds.setDisplayFormat("LIMITE", "###,###,##0.00");
    ui::bindLineEdit(&limite, m_ds, "LIMITE");
    EXPECT_EQ(limite.text(), "10,00");
    m_ds.edit();
    EXPECT_EQ(limite.text(), "10,00");
    limite.setFocus();
    limite.selectAll();
    QTest::keyClicks(&limite, "1.500,5");
    // No key typed here ends the entry, so the signal is sent by hand; after it the box shows
    // 1.500,5 as the masked 1.500,50.
    emit limite.editingFinished();
    EXPECT_EQ(limite.text(), "1.500,50");
    ASSERT_TRUE(m_ds.post());
    EXPECT_DOUBLE_EQ(stored("LIMITE").toDouble(), 1500.5);
    EXPECT_EQ(limite.text(), "1.500,50");
}

TEST_F(DataBindingTest, LineEditShowsTheCurrentRowAndWritesBackWhileEditing)
{
    QLineEdit nome;
    QLineEdit limite;
    ui::bindLineEdit(&nome, m_ds, "NOME");
    ui::bindLineEdit(&limite, m_ds, "LIMITE");
    m_ds.setDisplayFormat("LIMITE", "money");
    // QString::number takes no account of the locale, so 20 becomes R$ 20.00 with a point, unlike
    // the plain 20 shown while editing.
    m_ds.setFormatter([](const QVariant &v, const QString &) {
        return "R$ " + QString::number(v.toDouble(), 'f', 2);
    });
    m_ds.first();
    EXPECT_EQ(nome.text(), "ANA");
    m_ds.next();
    EXPECT_EQ(nome.text(), "BETO");
    EXPECT_EQ(limite.text(), "R$ 20.00") << "browsing shows the display format";

    QTest::keyClicks(&nome, "X");
    EXPECT_EQ(nome.text(), "BETO") << "typing while browsing is undone";

    m_ds.edit();
    EXPECT_EQ(limite.text(), "20") << "editing shows the plain value";
    nome.clear();
    QTest::keyClicks(&nome, QString::fromUtf8("BÉTO D'ÁGUA"));
    // This text is read as 1234.5 and kept in the field; abc cannot be read and leaves that value
    // alone, so finishing the entry shows 1234,5, without the grouping point.
    limite.setText("1.234,5");
    limite.setText("abc");
    emit limite.editingFinished();
    EXPECT_EQ(limite.text(), "1234,5") << "an invalid text gives way to the value kept";
    ASSERT_TRUE(m_ds.post());
    EXPECT_EQ(stored("NOME").toString(), QString::fromUtf8("BÉTO D'ÁGUA"));
    EXPECT_DOUBLE_EQ(stored("LIMITE").toDouble(), 1234.5);

    m_ds.edit();
    m_ds.field("NOME").setValue("SET IN CODE");
    EXPECT_EQ(nome.text(), "SET IN CODE") << "a field set in code shows at once";
    m_ds.cancel();
    EXPECT_EQ(nome.text(), QString::fromUtf8("BÉTO D'ÁGUA"));
}

TEST_F(DataBindingTest, CheckBoxComboAndDateFollowTheFieldBothWays)
{
    QCheckBox ativo;
    QComboBox tipo;
    tipo.addItems({"PESSOA", "EMPRESA"});
    QDateEdit nasc;
    // A QDateEdit has no empty state. It shows this text at its minimum date, which the binding
    // uses as its sign for null in both directions.
    nasc.setSpecialValueText(" ");
    ui::bindCheckBox(&ativo, m_ds, "ATIVO");
    ui::bindComboBoxIndex(&tipo, m_ds, "TIPO");
    ui::bindDateEdit(&nasc, m_ds, "NASC");

    EXPECT_TRUE(ativo.isChecked());
    EXPECT_EQ(tipo.currentIndex(), 0);
    EXPECT_EQ(nasc.date(), nasc.minimumDate()) << "no date";
    m_ds.next();
    EXPECT_FALSE(ativo.isChecked());
    EXPECT_EQ(tipo.currentIndex(), 1);
    EXPECT_EQ(nasc.date(), QDate(2001, 3, 15));

    ativo.click();
    EXPECT_FALSE(ativo.isChecked()) << "a click while browsing is undone";

    m_ds.edit();
    ativo.click();
    tipo.setCurrentIndex(0);
    nasc.setDate(nasc.minimumDate());
    ASSERT_TRUE(m_ds.post());
    EXPECT_EQ(stored("ATIVO").toInt(), 1);
    EXPECT_EQ(stored("TIPO").toInt(), 0);
    EXPECT_TRUE(stored("NASC").isNull());

    // The second round goes from 1 to 0, so clearing the box is checked as well as ticking it.
    m_ds.edit();
    ativo.click();
    ASSERT_TRUE(m_ds.post());
    EXPECT_EQ(stored("ATIVO").toInt(), 0);
}

TEST_F(DataBindingTest, GridShowsTheRowsAndItsCurrentRowFollowsTheDataset)
{
    QTableView grid;
    db::DatasetModel *model = ui::bindTableView(&grid, m_ds,
                                                {{"CODIGO", "Código", 60}, {"NOME", "Nome", 200}});
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "Nome");
    EXPECT_EQ(grid.columnWidth(1), 200);
    EXPECT_EQ(model->index(1, 1).data().toString(), "BETO");
    EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);

    // The link runs both ways: last() moves the grid, then the grid moves the dataset. Model rows
    // count from 0 and recNo() from 1, so grid row 0 is record 1.
    m_ds.last();
    EXPECT_EQ(grid.currentIndex().row(), 1);
    grid.setCurrentIndex(model->index(0, 0));
    EXPECT_EQ(m_ds.recNo(), 1);

    m_ds.append();
    m_ds.field("CODIGO").setValue("000003");
    m_ds.field("NOME").setValue("CAIO");
    ASSERT_TRUE(m_ds.post());
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_EQ(grid.currentIndex().row(), 2);
    EXPECT_EQ(model->index(2, 1).data().toString(), "CAIO");
}

TEST_F(DataBindingTest, ANumberTypedKeyByKeyIsStoredAsTyped)
{
    // Typed into an edit without the focus, each key writes the field: the field's value is not
    // shown back under the keys ("2," rewritten as "2" made "2,5" a 25).
    const struct
    {
        // In these cases a comma is the decimal mark, and so is the lone point in 2.5; the point
        // in 1.234,5, with a comma after it, only groups.
        const char *typed;
        double stored;
    } table[] = {{"2,5", 2.5}, {"2.5", 2.5}, {"1.234,5", 1234.5}};
    QLineEdit limite;
    ui::bindLineEdit(&limite, m_ds, "LIMITE");
    for (const auto &row : table) {
        m_ds.edit();
        limite.clear();
        QTest::keyClicks(&limite, row.typed);
        EXPECT_EQ(limite.text(), row.typed) << "the edit keeps the keys as typed";
        EXPECT_DOUBLE_EQ(m_ds.field("LIMITE").asDouble(), row.stored) << row.typed;
        ASSERT_TRUE(m_ds.post());
        EXPECT_DOUBLE_EQ(stored("LIMITE").toDouble(), row.stored) << row.typed;
    }
}
