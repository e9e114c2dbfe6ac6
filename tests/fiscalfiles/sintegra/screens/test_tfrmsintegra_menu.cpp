/*
 * Checks the menu window where the issuer's data is chosen and edited before a generation. The
 * window works on two datasets of m_modulo: qrFilial lists the companies and qremitente holds the
 * issuer in a pending edit. Enter copies a company into that edit, "Gerar" stores it and then
 * opens the generation window, and "Cancelar" and "Sair" drop it. Tests tell pending from stored
 * values by reading the dataset for the first and issuer() for the second.
 */
#include "screensfixture.h"

#include "fiscalfiles/sintegra/screens/tfrmsintegra_menu.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/datebox.h"

#include <QComboBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>

using namespace kd::fiscalfiles::sintegra;
using namespace kd::fiscalfiles::sintegra::testing;
using namespace kd::fiscalfiles::sintegra::screens;

namespace {

TEST(Sonumeros, TakesOutSlashesHyphensAndDotsOnly)
{
    EXPECT_EQ(sonumeros("11.222.333/0001-81"), "11222333000181");
    EXPECT_EQ(sonumeros("110.042.490.114"), "110042490114");
    EXPECT_EQ(sonumeros("ISENTO"), "ISENTO");
    // Spaces and commas stay, as do letters, so the result is not sure to consist of digits.
    EXPECT_EQ(sonumeros("12 34,5"), "12 34,5");
}

class MenuTest : public ScreensTest
{
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        // A second company beside the shop, inserted before the menu is built. Its CNPJ and IE
        // carry punctuation so that a test can see it removed on the way to the issuer.
        kd::testing::Row(QStringLiteral("C000004"))
            .set("CODIGO", "000002")
            .set("COD_EMP", 2)
            .set("CAMINHO_BANCO", "")
            .set("FILIAL", "FILIAL DOIS LTDA")
            .set("CNPJ", "44.555.666/0001-99")
            .set("IE", "110.042.490-1")
            .set("CONTRIBUINTE_IPI", "S")
            .set("SUBSTITUTO_TRIBUTARIO", "N")
            .insert(m_modulo->Conexao);
        menu = std::make_unique<Tfrmsintegra_menu>(
            *m_modulo, &m_forms, [](const QString &) { return true; }, nullptr);
        menu->show();
    }

    // Queries C999999 directly and so sees what is stored, not what is pending in qremitente. The
    // column name becomes part of the SQL text, so pass literals only.
    QString issuer(const char *column)
    {
        return value(QStringLiteral("SELECT %1 FROM C999999").arg(QString::fromLatin1(column)))
            .toString();
    }

    std::unique_ptr<Tfrmsintegra_menu> menu;
};

TEST_F(MenuTest, EnterOnACompanyCopiesItAndGerarStoresTheIssuerBeforeTheGeneration)
{
    auto *grid = menu->findChild<kd::ui::DataGrid *>("grid_informante");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(m_modulo->qrFilial->recordCount(), 2);
    // The window puts the issuer in edit as soon as it is shown, so typing needs no further step.
    EXPECT_EQ(m_modulo->qremitente->state(), kd::db::DatasetState::Edit);
    // Record 2 is FILIAL DOIS LTDA. Enter copies the company that is current in qrFilial.
    m_modulo->qrFilial->setRecNo(2);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Return);
    auto *fax = menu->findChild<QLineEdit *>("efax");
    ASSERT_NE(fax, nullptr);
    EXPECT_EQ(fax->maxLength(), 13);
    EXPECT_EQ(menu->findChild<QLineEdit *>("etelefone")->maxLength(), 13);
    // Fax and UF are changed after the copy, so the stored row must combine the company's data
    // with these edits.
    fax->setText("2133334444");
    auto *uf = menu->findChild<QComboBox *>("cbuf");
    EXPECT_EQ(uf->itemText(0), "SP");
    EXPECT_EQ(uf->itemText(25), "RS");
    uf->setCurrentText("RJ");

    // Nothing is stored yet; "Gerar" stores it, in its own unit, before the window opens.
    EXPECT_NE(issuer("CNPJ"), "44555666000199");
    bool pagesShown = false;
    // Takes the place of running the generation window. The checks inside prove the order: when it
    // is called, the issuer is stored and its transaction has ended.
    menu->setGenerationRunner([&](Tfrmsintegra_gerar &gerar) {
        EXPECT_EQ(issuer("CNPJ"), "44555666000199");
        EXPECT_FALSE(m_modulo->Conexao.inTransaction());
        auto *pagesOf = gerar.findChild<QTabWidget *>();
        pagesShown = pagesOf && pagesOf->tabText(1) == "Registros";
        return int(QDialog::Rejected);
    });
    QTest::keyClick(menu.get(), Qt::Key_F5);
    EXPECT_TRUE(pagesShown);
    EXPECT_EQ(issuer("CODIGO"), "000002");
    EXPECT_EQ(issuer("NOME"), "FILIAL DOIS LTDA");
    // "110.042.490-1" without its dots and hyphen.
    EXPECT_EQ(issuer("IE"), "1100424901");
    EXPECT_EQ(issuer("CONTRIBUINTE_IPI"), "S");
    EXPECT_EQ(issuer("FAX"), "2133334444");
    EXPECT_EQ(issuer("UF"), "RJ");
    // Back in edit, ready for the next change.
    EXPECT_EQ(m_modulo->qremitente->state(), kd::db::DatasetState::Edit);
}

TEST_F(MenuTest, CancelarDropsThePendingChangesAndSairKeepsTheSharedDatasets)
{
    const QString before = issuer("CIDADE");
    // The stored city, to compare with after both ways of leaving the edit.
    auto *cidade = menu->findChild<QLineEdit *>("ecidade");
    cidade->setFocus();
    QTest::keyClicks(cidade, "NITEROI");
    auto *cancelar = menu->findChild<QPushButton *>("bcancelar");
    EXPECT_TRUE(cancelar->isEnabled());
    // F6 does the work of "Cancelar": the typed city is gone and the dataset goes straight back to
    // edit.
    QTest::keyClick(menu.get(), Qt::Key_F6);
    EXPECT_EQ(m_modulo->qremitente->field("CIDADE").asString(), before);
    EXPECT_EQ(m_modulo->qremitente->state(), kd::db::DatasetState::Edit);

    // Types the change again, so that "Sair" also has something pending to drop.
    QTest::keyClicks(cidade, "NITEROI");
    menu->findChild<QPushButton *>("bsair")->click();
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(issuer("CIDADE"), before);
    // The datasets belong to m_modulo and are used outside this window, so closing it leaves
    // qrFilial open and takes qremitente out of edit without storing.
    EXPECT_TRUE(m_modulo->qrFilial->isOpen());
    EXPECT_EQ(m_modulo->qremitente->state(), kd::db::DatasetState::Browse);
}

TEST_F(MenuTest, AnIssuerDateShowsEmptyWhenNoneAndAnImpossibleOneIsRefusedByItsCaption)
{
    kd::db::Dataset &emitente = *m_modulo->qremitente;
    emitente.field(QStringLiteral("DATA_INVENTARIO")).setValue(QVariant());
    auto *box = menu->findChild<kd::ui::DateBox *>("edata_inventario");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isBlank()) << box->text().toStdString();
    // Types day, month and year as eight digits without separators. Return makes the box hand its
    // value to the field.
    const auto type = [box](const char *digits) {
        box->clear();
        QTest::keyClicks(box, QString::fromLatin1(digits));
        QTest::keyClick(box, Qt::Key_Return);
    };
    type("31122026");
    EXPECT_EQ(emitente.field(QStringLiteral("DATA_INVENTARIO")).asDate(), QDate(2026, 12, 31));
    // Queued before the typing, because the refusal opens a message that needs an answer.
    m_script.answer(kd::dialogs::Button::Ok);
    type("31022026");
    ASSERT_FALSE(m_script.calls().isEmpty());
    EXPECT_TRUE(m_script.calls().last().text.contains(QString::fromUtf8("\"Data do Inventário\"")))
        << m_script.calls().last().text.toStdString();
    // 31 February does not exist, so the field keeps the date entered before it.
    EXPECT_EQ(emitente.field(QStringLiteral("DATA_INVENTARIO")).asDate(), QDate(2026, 12, 31));
    // What was typed stays in the box to be mended.
    EXPECT_EQ(box->text(), QStringLiteral("31022026"));
}

TEST_F(MenuTest, ADatabaseWithoutItsIssuerRowGetsItFromGerar)
{
    // The menu goes first, since it works on qremitente. The dataset is then closed before its row
    // is deleted, and the new menu starts with no issuer row.
    menu.reset();
    m_modulo->qremitente->close();
    sql("DELETE FROM C999999");
    menu = std::make_unique<Tfrmsintegra_menu>(
        *m_modulo, &m_forms, [](const QString &) { return true; }, nullptr);
    menu->show();
    menu->setGenerationRunner([](Tfrmsintegra_gerar &) { return int(QDialog::Rejected); });
    // No company is picked, so the copy takes the current one, the shop, whose CNPJ is expected
    // below.
    menu->copyCompany();
    EXPECT_TRUE(menu->bgerarClick());
    EXPECT_EQ(value("SELECT COUNT(*) FROM C999999").toInt(), 1);
    EXPECT_EQ(issuer("CNPJ"), "11222333000181");
}

TEST_F(MenuTest, TheWindowsFitAScreenOf1366By768)
{
    // MenuTest has already shown the menu. This adds the generation window, so both can be
    // measured in one loop.
    openWindow();
    for (QWidget *w : {static_cast<QWidget *>(menu.get()), static_cast<QWidget *>(form.get())}) {
        SCOPED_TRACE(w->objectName().toStdString());
        // Takes the larger of the preferred and the minimum size in each direction, as a layout
        // may need more room than its hint says.
        const QSize size = w->sizeHint().expandedTo(w->minimumSizeHint());
        EXPECT_LE(size.width(), 1366);
        EXPECT_LE(size.height(), 768 - 40);
    }
}

} // namespace
