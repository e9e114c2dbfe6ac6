// Flour saved as raw material in the standard product register reaches the production: a
// formula takes it and a batch processed takes it from stock.

#include "catalogue/product/tfrmproduto.h"
#include "frame/datamodule.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "stock/production/tfrmindustrializacao.h"
#include "support/windowdriver.h"
#include "support/workstation.h"

#include <QComboBox>
#include <QLineEdit>

using kd::dialogs::Button;

namespace {

// Drives the product register and then the production window against one database, and checks the
// stock left behind. The register hands out each product's code; the formula, the batch and the
// stock query all find the product by it. Order matters: both products are saved first, then the
// formula that links them, then the batch that uses the formula. Dialog answers are queued on
// m_script before the step that raises the dialogs.
class ProductionRoad : public kd::testing::WorkstationTest
{
protected:
    // A product through the standard register: name, price, initial stock and item type.
    QString saveProduct(const QString &name, const QString &price, const QString &stock,
                        const QString &type)
    {
        auto window = std::make_unique<kd::catalogue::Tfrmproduto>(*m_modulo, *m_services,
                                                                   &m_forms);
        window->show();
        kd::testing::WindowDriver driver(*window, &m_script);
        driver.click(QStringLiteral("bincluir"));
        EXPECT_TRUE(window->isEditing());
        const QString code = driver.child<QLineEdit>(QStringLiteral("ecodigo"))->text();
        driver.type(QStringLiteral("eproduto"), name);
        driver.type(QStringLiteral("evenda"), price);
        driver.type(QStringLiteral("eestoque"), stock);
        auto *tipo = driver.child<QComboBox>(QStringLiteral("combo_tipo"));
        // The text must match an entry of the combo exactly: findText() gives -1 otherwise, and
        // index -1 leaves no type selected.
        tipo->setCurrentIndex(tipo->findText(type));
        // "Tributação Não Encontrada!, Deseja utilizar a Padrão?" on a fresh database.
        m_script.answer(Button::Yes);
        driver.click(QStringLiteral("bgravar"));
        // The first press can end with the record still being edited; a second one then completes
        // the save. It is skipped once the window has left editing.
        if (window->isEditing())
            driver.click(QStringLiteral("bgravar"));
        EXPECT_FALSE(window->isEditing());
        return code;
    }

    double balance(const QString &code)
    {
        return value(QStringLiteral("select ESTOQUE_ATUAL from C000100 where CODPRODUTO = ?"),
                     {code})
            .toDouble();
    }
};

} // namespace

TEST_F(ProductionRoad, RawMaterialFromTheStandardRegisterGoesIntoAProcessedBatch)
{
    const QString farinha = saveProduct(QStringLiteral("FARINHA DE TRIGO"), QStringLiteral("8"),
                                        QStringLiteral("100"),
                                        QStringLiteral("01 - Materia-Prima"));
    const QString bolo = saveProduct(QStringLiteral("BOLO DE TRIGO"), QStringLiteral("30"),
                                     QStringLiteral("0"), QStringLiteral("04 - Produto Acabado"));
    ASSERT_DOUBLE_EQ(balance(farinha), 100);

    kd::stock::Tfrmindustrializacao w(
        *m_modulo, [](const QString &, int) { return true; }, &m_forms);
    w.show();
    // The formula: the cake from two of flour.
    w.incluirProduto();
    w.edit(QStringLiteral("eproduto"))->setText(bolo);
    w.produtoEntrado();
    w.edit(QStringLiteral("eproduto1"))->setText(farinha);
    w.materiaPrimaEntrada();
    w.edit(QStringLiteral("eqtde"))->setText(QStringLiteral("2"));
    w.gravarFormacao();
    w.retornarFormacao();
    // A batch of ten, processed.
    w.incluirLote();
    w.edit(QStringLiteral("elote_produto"))->setText(bolo);
    w.loteProdutoEntrado();
    w.edit(QStringLiteral("equantidade"))->setText(QStringLiteral("10"));
    w.edit(QStringLiteral("ecusto"))->setText(QStringLiteral("3,9"));
    w.gravarLote();
    w.retornarLote();
    // Both answers are queued beforehand because processarLote() raises its dialogs while it runs.
    // The last dialog recorded has to be the success message.
    m_script.answer(Button::Yes);
    m_script.answer(Button::Ok);
    w.processarLote();
    ASSERT_FALSE(m_script.calls().isEmpty());
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral(u"Processamento concluído com sucesso!"));
    // Each cake takes 2 of flour, so a batch of 10 takes 20 and leaves 100 - 20 = 80.
    EXPECT_DOUBLE_EQ(balance(farinha), 80);
    // The cake was registered with a stock of 0, so its balance is the batch alone.
    EXPECT_DOUBLE_EQ(balance(bolo), 10);
}
