#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/dialogs/scopeddialogscript.h"
#include "platform/text/dates.h"
#include "platform/ui/datebox.h"
#include "platform/ui/fieldfactory.h"

#include "support/testdatabase.h"

#include <QApplication>
#include <QFormLayout>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace db = kd::db;
namespace ui = kd::ui;
namespace kt = kd::testing;

namespace {

// A register card of two dates laid out from rows: one kept as a day, one kept as text.
class FieldFactoryDateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db::exec(m_db.connection(), "CREATE TABLE FICHA (CODIGO VARCHAR(6) NOT NULL PRIMARY KEY,"
                                    " CADASTRO DATE, NASCIMENTO VARCHAR(10))");
        db::exec(m_db.connection(), "INSERT INTO FICHA VALUES ('000001', '2020-01-02', NULL)");
        m_ds.setTable("FICHA");
        m_ds.setKeyFields({"CODIGO"});
        m_ds.open();
        new QFormLayout(&m_card);
        m_cadastro = m_fields.add(&m_card, {QStringLiteral("Data:"), QStringLiteral("CADASTRO"),
                                            10, ui::TextCase::AsTyped, ui::FieldKind::Date});
        m_nascimento = m_fields.add(&m_card,
                                    {QStringLiteral("Nascimento:"), QStringLiteral("NASCIMENTO"),
                                     10, ui::TextCase::AsTyped, ui::FieldKind::Date});
        m_next = new QLineEdit(&m_card);
        m_card.layout()->addWidget(m_next);
        m_card.show();
        QApplication::setActiveWindow(&m_card);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_card));
    }

    QVariant stored(const char *column)
    {
        return db::scalar(m_db.connection(),
                          QString("SELECT %1 FROM FICHA WHERE CODIGO = '000001'").arg(column));
    }

    // Typed over what the box shows, then left for the next field.
    void typeAndLeave(QLineEdit *box, const QString &text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        m_next->setFocus();
    }

    kt::TestDatabase m_db;
    db::Dataset m_ds{m_db.connection(), "SELECT * FROM FICHA ORDER BY CODIGO"};
    ui::FieldFactory m_fields{m_ds};
    QWidget m_card;
    QLineEdit *m_cadastro = nullptr;
    QLineEdit *m_nascimento = nullptr;
    QLineEdit *m_next = nullptr;
};

} // namespace

// Each form a person types is read by the date box the factory makes for a date row, shown
// with its separators once left and saved as that day; a date kept as text is saved as it is
// shown.
TEST_F(FieldFactoryDateTest, ADateRowTakesTheFormsAPersonTypes)
{
    struct Case
    {
        const char *typed;
        QDate read;
    };
    const Case cases[] = {
        {"15/03/2027", QDate(2027, 3, 15)},
        {"15032027", QDate(2027, 3, 15)},
        {"5/3/2027", QDate(2027, 3, 5)},
    };
    ASSERT_NE(qobject_cast<ui::DateBox *>(m_cadastro), nullptr);
    EXPECT_EQ(qobject_cast<ui::DateBox *>(m_cadastro)->caption(), QStringLiteral("Data:"));
    EXPECT_EQ(m_cadastro->objectName(), QStringLiteral("ecadastro"));
    EXPECT_EQ(m_cadastro->text(), QStringLiteral("02/01/2020"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        m_ds.edit();
        typeAndLeave(m_cadastro, QString::fromLatin1(c.typed));
        typeAndLeave(m_nascimento, QString::fromLatin1(c.typed));
        const QString shown = kd::text::formatDate(c.read);
        EXPECT_EQ(m_cadastro->text(), shown);
        EXPECT_EQ(m_nascimento->text(), shown);
        ASSERT_TRUE(m_ds.post());
        EXPECT_EQ(stored("CADASTRO").toDate(), c.read);
        EXPECT_EQ(stored("NASCIMENTO").toString(), shown);
        EXPECT_EQ(m_cadastro->text(), shown);
    }
}

// A digit too many reaches the box, which keeps it for the window's own refusal: the field is
// not cut to a date it was not, and the box says nothing of its own.
TEST_F(FieldFactoryDateTest, ADateRowKeepsWhatItCannotReadForTheWindowToRefuse)
{
    kd::dialogs::ScopedDialogScript script;
    m_ds.edit();
    typeAndLeave(m_cadastro, QStringLiteral("28/12/20262"));
    EXPECT_EQ(m_cadastro->text(), QStringLiteral("28/12/20262"));
    EXPECT_FALSE(qobject_cast<ui::DateBox *>(m_cadastro)->isDateOrBlank());
    EXPECT_TRUE(script.calls().isEmpty());
    EXPECT_EQ(m_ds.field("CADASTRO").asDate(), QDate(2020, 1, 2));
}
