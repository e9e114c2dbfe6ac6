/*
 * Checks a code entry box against a one-row table, then a helper that acts on modal windows. The
 * box tests set a code, call leave() directly, and look at the text left in the box, the code
 * reported through found and the number of look-ups asked for. The helper tests enter a real
 * QDialog::exec(), which returns only once the action or the time-out ends the dialog.
 */
#include "platform/ui/codefield.h"
#include "platform/ui/modalrunner.h"

#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/dialogs/scopeddialogscript.h"
#include "support/testdatabase.h"

#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

using kd::dialogs::ScopedDialogScript;
using kd::ui::CodeField;

namespace {

class CodeFieldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kd::db::exec(m_db.connection(),
                     QStringLiteral("create table regioes (codigo varchar(6) not null primary "
                                    "key, regiao varchar(30))"));
        kd::db::exec(m_db.connection(),
                     QStringLiteral("insert into regioes values ('000007', 'NORTE')"));
        m_regions = std::make_unique<kd::db::Dataset>(m_db.connection(),
                                                      QStringLiteral("select * from regioes"));
        m_regions->open();
        m_field.setDataset(m_regions.get());
        m_field.setLookUp([this] { ++m_lookUps; });
        QObject::connect(&m_field, &CodeField::found,
                         [this](const QString &code) { m_found = code; });
    }

    // Members die in reverse order: the field goes before the dataset it was given, and the
    // dataset before the database it reads.
    kd::testing::TestDatabase m_db;
    std::unique_ptr<kd::db::Dataset> m_regions;
    CodeField m_field;
    int m_lookUps = 0;
    QString m_found;
};

} // namespace

TEST_F(CodeFieldTest, KnownCodeIsZeroFilledAndFound)
{
    // One digit becomes six, the width of the codigo column, so 7 matches the stored 000007.
    m_field.setText(QStringLiteral("7"));
    m_field.leave();
    EXPECT_EQ(m_field.text(), QStringLiteral("000007"));
    EXPECT_EQ(m_found, QStringLiteral("000007"));
    EXPECT_EQ(m_lookUps, 0);
    EXPECT_EQ(m_regions->field(QStringLiteral("REGIAO")).asString(), QStringLiteral("NORTE"));
}

TEST_F(CodeFieldTest, ZeroOrEmptyCodeOpensTheLookUpWithoutAMessage)
{
    for (const char *typed : {"0", ""}) {
        SCOPED_TRACE(typed);
        ScopedDialogScript script;
        // Both passes share one fixture, so the count starts again; without this the second pass
        // would read 2.
        m_lookUps = 0;
        m_field.setText(QString::fromLatin1(typed));
        m_field.leave();
        EXPECT_EQ(m_field.text(), QStringLiteral("000000"));
        EXPECT_EQ(m_lookUps, 1);
        EXPECT_TRUE(script.calls().isEmpty());
    }
    EXPECT_TRUE(m_found.isEmpty());
}

TEST_F(CodeFieldTest, UnknownCodeSaysRecordNotFoundThenOpensTheLookUp)
{
    ScopedDialogScript script;
    script.answer(kd::dialogs::Button::Ok);
    m_field.setText(QStringLiteral("123"));
    m_field.leave();
    ASSERT_EQ(script.calls().size(), 1);
    EXPECT_EQ(script.calls()[0].text, QStringLiteral("Registro não encontrado!!"));
    EXPECT_EQ(script.calls()[0].title, QStringLiteral("Erro"));
    EXPECT_EQ(script.calls()[0].icon, kd::dialogs::Icon::Warning);
    EXPECT_EQ(m_lookUps, 1);
    EXPECT_TRUE(m_found.isEmpty());
}

TEST(ModalRunner, ActsOnTheWindowThatCodeUnderTestOpensModally)
{
    kd::ui::ModalRunner runner;
    // Set before exec(), which blocks until the dialog ends. 42 is neither Accepted nor Rejected,
    // so it can only come from this action.
    runner.whenShown<QDialog>([](QDialog &dialog) { dialog.done(42); });
    QDialog dialog;
    EXPECT_EQ(dialog.exec(), 42);
    EXPECT_TRUE(runner.called());
    EXPECT_FALSE(runner.timedOut());
}

TEST(ModalRunner, RejectsAWindowItWasNotWaitingForAfterTheTimeOut)
{
    class Other : public QDialog
    {};
    kd::ui::ModalRunner runner;
    // The window opened below is a plain QDialog, not an Other, so the action stays unused and the
    // time-out of 100 ends the dialog as Rejected.
    runner.whenShown<Other>([](Other &other) { other.accept(); }, 100);
    QDialog dialog;
    EXPECT_EQ(dialog.exec(), int(QDialog::Rejected));
    EXPECT_FALSE(runner.called());
    EXPECT_TRUE(runner.timedOut());
}
