// The check-in and check-out sheets from the quote window's "Funções" menu: the check list as
// OK or defective items, the remarks as typed (quotes included) as variable values, and no
// row of L000003 written or deleted; the warranty term opens with the desktop's viewer.
#include "printtest.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>

#include <gtest/gtest.h>

namespace kd::testing {
namespace {

class CheckSheetTest : public PrintTest
{
public:
    void SetUp() override
    {
        PrintTest::SetUp();
        sql(QStringLiteral("update c000001 set ORCAMENTO_CHKLST = 'ITEM1;ITEM2;'"));
        reloadConfig();
        sql(QStringLiteral("update c000007 set CPF = '111.444.777-35' where CODIGO = '000007'"));
        addQuote(QStringLiteral("000100"), {{QStringLiteral("000123"), 1, 10}},
                 {{QStringLiteral("DINHEIRO"), 10, 0}});
        // Another workstation's header row stays where it is.
        sql(QStringLiteral("insert into L000003 (LINHA1) values ('OUTRA ESTACAO')"));
    }
    static void menu(quotes::TfrmOrcamento &w, const QString &caption)
    {
        auto *tabelas = w.findChild<QMenu *>(QStringLiteral("poptabelas"));
        ASSERT_NE(tabelas, nullptr);
        for (QAction *a : tabelas->actions()) {
            if (a->text() == caption) {
                a->trigger();
                return;
            }
        }
        FAIL() << "no menu entry " << caption.toStdString();
    }
};

TEST_F(CheckSheetTest, CheckInListsTheItemsAndTheRemarksAsTyped)
{
    auto w = quoteWindow();
    auto *list = w->findChild<QListWidget *>(QStringLiteral("chklst"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2);
    list->item(0)->setCheckState(Qt::Checked);
    list->item(1)->setCheckState(Qt::Unchecked);
    w->findChild<QLineEdit *>(QStringLiteral("OBS1"))->setText(QStringLiteral("d'água"));
    w->findChild<QLineEdit *>(QStringLiteral("OBS2"))
        ->setText(QStringLiteral("[fxrelatorio.LINHA1]"));
    menu(*w, QStringLiteral("Imprimir Check-In"));
    ASSERT_EQ(m_previews, 1);
    EXPECT_EQ(m_variables.at(0), "ITEM1 : <b>OK. </b>  ITEM2 : <b>DEFEITO. </b>  ");
    EXPECT_TRUE(m_variables.at(1).startsWith(QStringLiteral("d'água. [fxrelatorio.LINHA1]. ")));
    const QString page = m_pageTexts.join(u'\n');
    EXPECT_TRUE(
        page.contains(QStringLiteral("Ordem de Serviço - Checklist / Defeitos - Entrada")));
    EXPECT_TRUE(page.contains(QStringLiteral("CLIENTE: MARIA SOUZA / 111.444.777-35")));
    EXPECT_TRUE(page.contains(QStringLiteral("ITEM1 : <b>OK. </b>  ITEM2 : <b>DEFEITO. </b>")));
    // Typed text is printed, never evaluated.
    EXPECT_TRUE(page.contains(QStringLiteral("d'água. [fxrelatorio.LINHA1]. ")));
    EXPECT_EQ(rows(QStringLiteral("select LINHA1 from L000003")), QStringList{"OUTRA ESTACAO"});

    menu(*w, QStringLiteral("Imprimir Check-Out"));
    EXPECT_TRUE(m_pageTexts.join(u'\n').contains(
        QStringLiteral("Ordem de Serviço - Checklist / Defeitos - Saída")));
    EXPECT_EQ(count(QStringLiteral("L000003")), 1);
}

TEST_F(CheckSheetTest, TheWarrantyTermOpensTheProgramFoldersFile)
{
    auto w = quoteWindow();
    menu(*w, QStringLiteral("Imprimir Termo de Garantia"));
    ASSERT_EQ(m_opened.size(), 1);
    EXPECT_TRUE(
        m_opened.at(0).endsWith(QStringLiteral("/TermoDeGarantiaORC.PDF"), Qt::CaseInsensitive));
    EXPECT_TRUE(m_script.calls().isEmpty());
}

} // namespace
} // namespace kd::testing
