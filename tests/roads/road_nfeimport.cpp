// A pet shop in Curitiba imports its São Paulo supplier's NF-e: a box of 12 sachets at 310,80
// that the catalogue knows as a sachet sold by the unit at 59,90. The clerk links the item by
// hand (double click on "CÓDIGO", the product look-up), types 12 in "FR" and saves: the sachet
// keeps its 59,90 and the margin shown is the one 25,90 and 59,90 give.

#include "catalogue/product/tfrmproduto.h"
#include "catalogue/product/tfrmxloc_produto.h"
#include "frame/datamodule.h"
#include "nfeimport/core/importwriter.h"
#include "nfeimport/screens/tfrmimporta_nfe.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/modalrunner.h"
#include "registers/companies/tfrmempresa.h"
#include "roaddrive.h"
#include "roadpicture.h"
#include "support/windowdriver.h"
#include "support/workstation.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using kd::dialogs::Button;

namespace {

// Columns of the item grid.
constexpr int kCodigo = 3, kFracao = 10, kCusto = 11, kMargem = 12, kPreco = 13;

class NfeImportRoad : public kd::testing::roads::ProgramMadeRoad
{
protected:
    QStringList shownTexts() const { return kd::testing::roads::shownTexts(m_script); }

    void saveCompany()
    {
        bool multiloja = false;
        kd::companies::Tfrmempresa window(
            *m_services, *m_modulo,
            {[&multiloja] { return multiloja; }, [&multiloja] { multiloja = true; }});
        window.start();
        window.show();
        QApplication::setActiveWindow(&window);
        kd::testing::WindowDriver driver(window, &m_script);
        QTest::mouseClick(driver.child<QPushButton>(QStringLiteral("bincluir")), Qt::LeftButton);
        driver.type(QStringLiteral("efilial"), QStringLiteral("pet shop bom amigo ltda"));
        driver.type(QStringLiteral("ecnpj"), QStringLiteral("76543210000198"));
        driver.type(QStringLiteral("eendereco"), QStringLiteral("rua xv de novembro"));
        driver.child<QComboBox>(QStringLiteral("euf"))->setCurrentText(QStringLiteral("PR"));
        QTest::mouseClick(driver.child<QPushButton>(QStringLiteral("bgravar")), Qt::LeftButton);
        EXPECT_FALSE(window.isEditing()) << shownTexts().join(u'|').toStdString();
    }

    QString saveProduct()
    {
        kd::catalogue::Tfrmproduto window(*m_modulo, *m_services, &m_forms);
        window.show();
        QApplication::setActiveWindow(&window);
        kd::testing::WindowDriver driver(window, &m_script);
        QTest::mouseClick(driver.child<QPushButton>(QStringLiteral("bincluir")), Qt::LeftButton);
        const QString code = driver.child<QLineEdit>(QStringLiteral("ecodigo"))->text();
        driver.type(QStringLiteral("eproduto"), QStringLiteral("RAÇÃO SACHÊ GATO 85G"));
        driver.type(QStringLiteral("ecodbarra"), QStringLiteral("7898765430025"));
        driver.type(QStringLiteral("evenda"), QStringLiteral("59,90"));
        // "Tributação Não Encontrada!, Deseja utilizar a Padrão?" on a fresh database.
        m_script.answer(Button::Yes);
        QTest::mouseClick(driver.child<QPushButton>(QStringLiteral("bgravar")), Qt::LeftButton);
        if (window.isEditing())
            QTest::mouseClick(driver.child<QPushButton>(QStringLiteral("bgravar")),
                              Qt::LeftButton);
        EXPECT_FALSE(window.isEditing()) << shownTexts().join(u'|').toStdString();
        return code;
    }

    static QString cell(QTableWidget &grid, int row, int column)
    {
        const QTableWidgetItem *item = grid.item(row, column);
        return item ? item->text() : QString();
    }
};

} // namespace

TEST_F(NfeImportRoad, ABoxLinkedByHandToAProductSoldByTheUnitKeepsItsSalePrice)
{
    saveCompany();
    const QString sache = saveProduct();
    ASSERT_FALSE(sache.isEmpty());
    ASSERT_DOUBLE_EQ(
        value(QStringLiteral("select PRECOVENDA from C000025 where CODIGO = ?"), {sache})
            .toDouble(),
        59.90);
    m_script.clear();

    m_forms.add(QStringLiteral("Tfrmxloc_produto"), [this](QWidget *owner) -> QDialog * {
        auto *window = new kd::catalogue::Tfrmxloc_produto(
            *m_modulo, [](const QString &, const QString &) { return QStringLiteral("SIM"); },
            &m_forms, owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    kd::nfeimport::ImportServices services(*m_modulo);
    services.forms = &m_forms;
    services.programFolder = QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime");
    kd::nfeimport::Tfrmimporta_nfe w(std::move(services));
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(kd::testing::waitUntilActive(w));

    // "Importar do PC": the file chosen, and the note has no signature of its own.
    m_script.answerText(QStringLiteral(KARDOMIR_FIXTURES "/nfeimport/nfeproc-sao-paulo.xml"));
    m_script.answer(Button::Yes);
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("AdvGlowButton5")),
                      Qt::LeftButton);
    auto *grid = w.findChild<QTableWidget *>(QStringLiteral("wwDBGrid2"));
    ASSERT_EQ(grid->rowCount(), 1) << shownTexts().join(u'|').toStdString();
    EXPECT_EQ(cell(*grid, 0, kCusto), "310,80");
    EXPECT_EQ(cell(*grid, 0, kPreco), "310,80");

    // Double click on "CÓDIGO": the look-up, the sachet found by its name, Enter on its line.
    {
        kd::ui::ModalRunner lookup;
        lookup.whenShown<kd::catalogue::Tfrmxloc_produto>(
            [](kd::catalogue::Tfrmxloc_produto &search) {
                auto *loc = search.findChild<QLineEdit *>(QStringLiteral("loc"));
                loc->setFocus(Qt::TabFocusReason);
                QTest::keyClicks(loc, QStringLiteral("RAÇÃO SACHÊ"));
                QTest::keyClick(loc, Qt::Key_Return);
                kd::testing::roadPicture(search, QStringLiteral("road-nfeimport-lookup"));
                QTest::keyClick(search.findChild<QWidget *>(QStringLiteral("GRID")),
                                Qt::Key_Return);
            },
            kd::testing::kRoadWait);
        const QRect code = grid->visualItemRect(grid->item(0, kCodigo));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, code.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, code.center());
        ASSERT_TRUE(lookup.called());
    }
    // The look-up that closed leaves no window active.
    w.activateWindow();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(kd::testing::waitUntilActive(w));
    // An editor the double click may have opened on the cell goes away as it came.
    if (QWidget *editor = QApplication::focusWidget(); editor && editor != grid)
        QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(cell(*grid, 0, kCodigo), sache);
    EXPECT_EQ(cell(*grid, 0, kPreco), "59,90");
    EXPECT_EQ(cell(*grid, 0, kMargem), "-80,73");

    // "FR": 12 sachets to the box, typed in the cell.
    grid->setFocus(Qt::TabFocusReason);
    grid->setCurrentCell(0, kFracao);
    QTest::keyClick(grid, Qt::Key_F2);
    QWidget *editor = QApplication::focusWidget();
    ASSERT_NE(editor, grid);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("12"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The grid takes what the cell's editor holds once the loop runs, as it does for a person.
    QCoreApplication::processEvents();
    EXPECT_EQ(cell(*grid, 0, kFracao), "12,00");
    EXPECT_EQ(cell(*grid, 0, kCusto), "25,90");
    EXPECT_EQ(cell(*grid, 0, kPreco), "59,90");
    EXPECT_EQ(cell(*grid, 0, kMargem), "131,27"); // (59,90 - 25,90) / 25,90
    kd::testing::roadPicture(w, QStringLiteral("road-nfeimport-linked"));

    // "F2 | Gravar", enabled by the keys typed in the grid.
    auto *gravar = w.findChild<QPushButton *>(QStringLiteral("AdvGlowButton1"));
    ASSERT_TRUE(gravar->isEnabled());
    if (kd::nfeimport::ImportWriter::model55Missing(m_modulo->Conexao))
        m_script.answer(Button::Yes);
    m_script.answer(Button::Ok);
    QTest::mouseClick(gravar, Qt::LeftButton);
    EXPECT_EQ(m_script.calls().last().text, "Importação Concluida Com Sucesso!")
        << shownTexts().join(u'|').toStdString();

    QSqlQuery product = kd::db::exec(
        m_modulo->Conexao,
        QStringLiteral(
            "select PRECOVENDA, PRECOCUSTO, QTDE_EMBALAGEM from C000025 where CODIGO = ?"),
        {sache});
    ASSERT_TRUE(product.next());
    EXPECT_DOUBLE_EQ(product.value(0).toDouble(), 59.90);
    EXPECT_NEAR(product.value(1).toDouble(), 25.90, 0.0005);
    EXPECT_DOUBLE_EQ(product.value(2).toDouble(), 12);
    EXPECT_EQ(value(QStringLiteral("select CEP from C000009")).toString(), "01311000");
}
