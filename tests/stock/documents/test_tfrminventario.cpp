/*
 * Drives the stock inventory window: generating the book for a period, editing, sorting and
 * searching its rows, printing it and adding a product by hand. The sub-dialogs and printouts are
 * handed to runner functions set by the tests, which fill in the fields and call the dialog's
 * methods as a user would. Tests that need rows first call setNewInventory() and then gerar(),
 * with the answer to the closing message already queued. Results are read from the inventario
 * table as well as from the window, because an edited row reaches the table later than the screen.
 */
#include "stockfixture.h"

#include "platform/report/report.h"
#include "platform/ui/datebox.h"
#include "stock/documents/tfrminventario.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

namespace {

using kd::dialogs::Button;
using kd::stock::Tfrmdados_inventario;
using kd::stock::TfrmInventario;
using kd::stock::Tfrminventario_ficha;

// Provides a form whose current day is 9 April 2026, with coffee at a stock of 3 and sugar at 0.
// The difference matters: whether the sugar appears depends on how the inventory is generated.
class InventarioWindowTest : public kd::testing::StockFixture
{
protected:
    void SetUp() override
    {
        StockFixture::SetUp();
        addProduct(QStringLiteral("000010"), QStringLiteral("CAFE 500G"), 5.0, 3);
        addProduct(QStringLiteral("000011"), QStringLiteral("ACUCAR 1KG"), 4.0, 0);
        // There is no condition, so the update reaches the products present at this moment; a test
        // that adds another must run it again, as the sorting test does.
        sql(QStringLiteral("update c000025 set SITUACAO = 0, TIPO = 'MERCADORIA', CST = '000'"));
        // The third decimal is there for the truncation test: 3 units at 2.499 make 7.497.
        sql(QStringLiteral("update c000025 set PRECOCUSTO = 2.499 where CODIGO = '000010'"));
        m_form = std::make_unique<TfrmInventario>(
            *m_modulo,
            [this](const QString &funcao, int nivel) {
                // Requests are kept as "name/level". The answer is read from m_authorised at the
                // time of each request, so a test can change it after the form is built.
                m_asked << QStringLiteral("%1/%2").arg(funcao).arg(nivel);
                return m_authorised;
            },
            QDate(2026, 4, 9));
    }

    std::unique_ptr<TfrmInventario> m_form;
    QStringList m_asked;
    bool m_authorised = true;
};

TEST_F(InventarioWindowTest, GenerateEditTruncateAndRefuseASecondGeneration)
{
    // The proposed date is the last day of the current month: from 9 April 2026 it is 30 April.
    EXPECT_EQ(m_form->proposedDate(), QDate(2026, 4, 30));
    m_form->setPeriod(2025, 12);
    // Filtering on a period that has no inventory asks whether to create one, and the Yes accepts.
    m_script.answer(Button::Yes);
    m_form->filtrar();
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral(u"Inventário não cadastrado! Deseja criá-lo?"));

    // The third argument, true, leaves out products without stock, so the sugar gets no row. With
    // false they are included, as the sorting test shows.
    m_form->setNewInventory(2025, 12, true, QDate(2025, 12, 31));
    m_script.answer(Button::Ok);
    m_form->gerar();
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral(u"Processamento concluído!"));
    ASSERT_EQ(m_form->rowsShown(), 1);
    EXPECT_DOUBLE_EQ(m_form->totalShown(), 7.497);

    // The edit is kept while its row is current and committed once the row is left.
    m_form->editCell(0, 7, QStringLiteral("1500,50"));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select CUSTO from inventario")).toDouble(), 2.499);
    m_form->rowLeft(0);
    // The committed cost also updates the total: 3 times 1500.50 is 4501.50.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select TOTAL from inventario")).toDouble(), 4501.5);
    // The old cost is put back so that the truncation below has a third decimal to cut.
    m_form->editCell(0, 7, QStringLiteral("2,499"));
    m_form->rowLeft(0);

    m_script.answer(Button::Yes);
    m_script.answer(Button::Ok);
    m_form->truncar();
    // The unit cost is cut to 2.49 and then multiplied by 3, giving 7.47. Cutting the total
    // instead would give 7.49.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select TOTAL from inventario")).toDouble(), 7.47);

    m_script.answer(Button::Ok);
    m_form->gerar();
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral(u"Inventário já gerado para este período! Favor verificar!"));
    // The refused second generation must not add a row to the one already there.
    EXPECT_EQ(value(QStringLiteral("select count(*) from inventario")).toInt(), 1);

    // Without permission the deletion stops at the message, and the row is still in the table.
    m_authorised = false;
    m_script.answer(Button::Ok);
    m_form->excluirInventario();
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral(u"Acesso não permitido!"));
    EXPECT_EQ(m_asked.last(), QStringLiteral(u"Excluir Inventário/4"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from inventario")).toInt(), 1);
}

TEST_F(InventarioWindowTest, PrintingWritesTheRegistrationAndShowsTheBook)
{
    m_modulo->emitente_cidade = QStringLiteral("SAO PAULO/SP");
    QFile edi(m_folder.path() + QStringLiteral("/BD/edi.inf"));
    ASSERT_TRUE(edi.open(QIODevice::WriteOnly));
    // A line of this file starts with the field's number: "1123" is field 1 with the value 123.
    edi.write("1123\r\n");
    // Closed here so that the content is on disk before the dialog reads it, and so the same
    // object can be opened again for reading below.
    edi.close();
    m_form->setNewInventory(2025, 12, true, QDate(2025, 12, 31));
    m_script.answer(Button::Ok);
    m_form->gerar();

    // The program folder's templates, as an installation has them.
    QDir(m_folder.path()).mkpath(QStringLiteral("rel"));
    QFile::copy(QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/rel/f000126.xml"),
                m_folder.path() + QStringLiteral("/rel/f000126.xml"));
    QStringList lines;
    // Takes the place of running the dialog. The cast holds because imprimir() hands this runner
    // the registration dialog.
    m_form->setDataRunner([&](QDialog &dialog) {
        auto &dados = static_cast<Tfrmdados_inventario &>(dialog);
        EXPECT_EQ(dados.field(1)->text(), QStringLiteral("123"));
        // Leaving the field fills the number up to six digits, from 123 to 000123.
        Q_EMIT dados.field(1)->editingFinished();
        EXPECT_EQ(dados.field(1)->text(), QStringLiteral("000123"));
        dados.field(2)->setText(QStringLiteral("MARIA CONTADORA"));
        dados.field(3)->setText(QStringLiteral("SP-123456/O-7"));
        dados.field(4)->setText(QStringLiteral("35.2.0001234-5"));
        dados.field(5)->setText(QStringLiteral("10/01/2010"));
        dados.field(6)->setText(QStringLiteral("JUCESP"));
        dados.field(7)->setText(QStringLiteral("31/12/2025"));
        dados.imprimir();
        // The lines are copied out while the dialog is at hand, and the checks on them follow once
        // imprimir() has returned.
        lines = dados.headerLines();
        return true;
    });
    int pages = 0;
    m_form->setPrintoutRunner([&](kd::report::Report &book) { pages = book.pageCount(); });
    m_form->imprimir();
    EXPECT_GE(pages, 1);
    ASSERT_EQ(lines.size(), 9);
    // The ninth line joins the company's city with the date from field 7, written out in
    // Portuguese with its weekday.
    EXPECT_EQ(lines.at(8), QStringLiteral(u"SAO PAULO/SP, quarta-feira, 31 de dezembro de 2025"));
    ASSERT_TRUE(edi.open(QIODevice::ReadOnly));
    QFile golden(QStringLiteral(KARDOMIR_FIXTURES "/stock/eDI.inf"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    // The whole file is compared byte for byte, so the order of the fields and the line ends count
    // too.
    EXPECT_EQ(edi.readAll(), golden.readAll());

    bool edited = false;
    // Opening the report for editing goes through its own runner and asks for its own permission.
    m_form->setEditorRunner([&](kd::report::Report &) { edited = true; });
    m_form->editar();
    EXPECT_TRUE(edited);
    EXPECT_EQ(m_asked.last(), QStringLiteral(u"Editar Relatórios/4"));
}

// The book's inventory date is typed by keys: read without separators it is kept in the file
// and printed with them; an impossible one is refused by its caption and neither the file nor
// the book is written.
TEST_F(InventarioWindowTest, TheBooksInventoryDateIsKeptAsTypedOrRefusedByItsCaption)
{
    m_modulo->emitente_cidade = QStringLiteral("PELOTAS/RS");
    struct Case
    {
        const char *typed;
        const char *line; // the printed place and date; null: refused
    };
    const Case cases[] = {
        {"15032027", "PELOTAS/RS, segunda-feira, 15 de março de 2027"},
        {"31/02/2027", nullptr},
        {"28/12/20262", nullptr},
    };
    // The file as the program names it, found whatever the case of its name.
    QDir bd(m_folder.path() + QStringLiteral("/BD"));
    // Returns the file's full path, or an empty text when it does not exist. Name filters in QDir
    // ignore case unless told otherwise.
    const auto written = [&bd] {
        const QStringList found = bd.entryList({QStringLiteral("edi.inf")}, QDir::Files);
        return found.isEmpty() ? QString() : bd.filePath(found.first());
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // The accepted case comes first and leaves a file, which would make the later checks that
        // nothing was written fail.
        if (!written().isEmpty())
            QFile::remove(written());
        m_script.clear();
        // A new dialog for each case starts with no header lines and no result from the case
        // before.
        Tfrmdados_inventario dados(m_folder.path() + QLatin1Char('/'), m_modulo->emitente_cidade);
        auto *data = dados.findChild<kd::ui::DateBox *>(QStringLiteral("edit7"));
        ASSERT_NE(data, nullptr);
        QTest::keyClicks(data, QString::fromLatin1(c.typed));
        if (!c.line) {
            m_script.answer(Button::Ok);
            dados.imprimir();
            EXPECT_EQ(m_script.calls().last().text,
                      QStringLiteral(
                          u"A data digitada em \"Data do Inventário:\" não é uma data válida: "
                          u"\"%1\"!")
                          .arg(QString::fromLatin1(c.typed)));
            EXPECT_TRUE(dados.headerLines().isEmpty());
            // The dialog must not end as accepted, since the caller could then go on to print.
            EXPECT_NE(dados.result(), QDialog::Accepted);
            EXPECT_TRUE(written().isEmpty());
            continue;
        }
        dados.imprimir();
        ASSERT_EQ(dados.headerLines().size(), 9);
        EXPECT_EQ(dados.headerLines().at(8), QString::fromUtf8(c.line));
        QFile book(written());
        ASSERT_TRUE(book.open(QIODevice::ReadOnly));
        // The 7 in front is the field's number; the date follows with its separators, although it
        // was typed without them.
        EXPECT_TRUE(book.readAll().contains("715/03/2027"));
    }
}

// Takes the add-product form through its refusals in turn and then through one entry that is
// saved.
TEST_F(InventarioWindowTest, TheAddProductFormSaysWhatIsWrong)
{
    m_form->setNewInventory(2025, 12, true, QDate(2025, 12, 31));
    m_script.answer(Button::Ok);
    m_form->gerar();
    // The runner is set before incluir(), which opens the form and calls it. The form stays the
    // same throughout, so each step starts from what the one before left in it.
    m_form->setFichaRunner([this](QDialog &dialog) {
        auto &ficha = static_cast<Tfrminventario_ficha &>(dialog);
        m_script.answer(Button::Ok);
        EXPECT_FALSE(ficha.gravar());
        EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Favor informar o produto!"));
        m_script.answer(Button::Ok);
        ficha.codigoEntered(QStringLiteral("555"));
        EXPECT_EQ(m_script.calls().last().text, QStringLiteral(u"Produto não encontrado!"));
        // "10" is the coffee, which the generation has already put in this period, so saving is
        // refused as a duplicate.
        ficha.codigoEntered(QStringLiteral("10"));
        m_script.answer(Button::Ok);
        EXPECT_FALSE(ficha.gravar());
        EXPECT_EQ(
            m_script.calls().last().text,
            QStringLiteral(u"Este produto já está lançado para este período! Favor verificar!"));
        // The sugar has no stock and was left out of the book, so it can be added. Its total is
        // 2.5 times 1500.50, which is 3751.25.
        ficha.codigoEntered(QStringLiteral("789000011"));
        ficha.setValues(QStringLiteral("2,5"), QStringLiteral("1500,50"));
        EXPECT_EQ(ficha.total(), QStringLiteral("3751,25"));
        EXPECT_TRUE(ficha.gravar());
    });
    m_form->incluir();
    // One row from the generation and one added by hand.
    EXPECT_EQ(m_form->rowsShown(), 2);
    EXPECT_DOUBLE_EQ(
        value(QStringLiteral("select TOTAL from inventario where CODPRODUTO = '000011'"))
            .toDouble(),
        3751.25);
}

// Uses three products whose order differs by description and by stock, so a sort on the wrong
// column shows at once.
TEST_F(InventarioWindowTest, TheGridSortsByNumberAndSearchesAsTheShopWorks)
{
    addProduct(QStringLiteral("000012"), QStringLiteral("ARROZ 5KG"), 20.0, 20);
    sql(QStringLiteral("update c000025 set SITUACAO = 0, TIPO = 'MERCADORIA', CST = '000'"));
    m_form->setNewInventory(2025, 12, false, QDate(2025, 12, 31));
    m_script.answer(Button::Ok);
    m_form->gerar();
    auto *grid = m_form->findChild<QTableWidget *>(QStringLiteral("grid"));
    ASSERT_EQ(grid->rowCount(), 3);
    // Reads the codes from top to bottom as shown, which gives the order after each sort.
    const auto codes = [grid] {
        QStringList shown;
        for (int row = 0; row < grid->rowCount(); ++row)
            shown << grid->item(row, 0)->text();
        return shown;
    };
    EXPECT_EQ(codes(), (QStringList{"000011", "000012", "000010"})); // by description

    // Stock 0, 3 and 20: by number, not as text ("20" before "3"); a second click reverses.
    Q_EMIT grid->horizontalHeader()->sectionClicked(6);
    EXPECT_EQ(codes(), (QStringList{"000011", "000010", "000012"}));
    Q_EMIT grid->horizontalHeader()->sectionClicked(6);
    EXPECT_EQ(codes(), (QStringList{"000012", "000010", "000011"}));
    // A row typed after the sort is still its own product's.
    m_form->editCell(0, 7, QStringLiteral("2"));
    m_form->rowLeft(0);
    // The top row is now the rice, with a stock of 20 at a cost of 2, which makes 40. An edit that
    // used the order from before the sort would land on another product.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select TOTAL from inventario where CODPRODUTO = ?"),
                           {QStringLiteral("000012")})
                         .toDouble(),
                     40);

    auto *busca = m_form->findChild<QLineEdit *>(QStringLiteral("elocalizar"));
    auto *barras = m_form->findChild<QLineEdit *>(QStringLiteral("ebarras"));
    // Search order 0 goes by code, 1 by description and 2 by barcode, which has a box of its own.
    m_form->setSearchOrder(0);
    grid->setCurrentCell(2, 0);
    m_form->searchIncremental(QStringLiteral("0110")); // no code begins so: it stays
    EXPECT_EQ(grid->currentRow(), 2);
    // All three codes begin with "00001", so the search stops at the first row as now sorted,
    // which is 000012.
    m_form->searchIncremental(QStringLiteral("00001"));
    EXPECT_EQ(grid->item(grid->currentRow(), 0)->text(), QStringLiteral("000012"));
    m_form->setSearchOrder(1);
    // Lower case "caf" finds CAFE 500G, so the search does not depend on the case typed.
    m_form->searchIncremental(QStringLiteral("caf"));
    EXPECT_EQ(grid->item(grid->currentRow(), 0)->text(), QStringLiteral("000010"));
    m_form->setSearchOrder(2);
    // isHidden() is asked because the window has not been shown: isVisible() would be false for
    // both boxes, whichever the form had chosen.
    EXPECT_TRUE(busca->isHidden());
    EXPECT_FALSE(barras->isHidden());
    m_form->searchBarcode(QStringLiteral("789000011"));
    EXPECT_EQ(grid->item(grid->currentRow(), 0)->text(), QStringLiteral("000011"));
    m_script.answer(Button::Ok);
    m_form->searchBarcode(QStringLiteral("123"));
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral(u"Produto não encontrado!"));
    EXPECT_EQ(m_script.calls().last().title, QStringLiteral("Aviso"));

    // The shop's line of business picks the search the window opens with.
    const struct
    {
        int ramo;
        int order;
    } cases[] = {{1, 1}, {2, 2}, {3, 1}, {4, 1}, {7, 0}};
    for (const auto &c : cases) {
        // Set before the window is built, since its state is checked straight after construction.
        // Kinds 1, 3 and 4 open on the description, 2 on the barcode and 7 on the code.
        m_modulo->ramo_loja = c.ramo;
        TfrmInventario opened(
            *m_modulo, [](const QString &, int) { return true; }, QDate(2026, 4, 9));
        EXPECT_EQ(opened.findChild<QComboBox *>(QStringLiteral("cbordem"))->currentIndex(),
                  c.order)
            << c.ramo;
        EXPECT_EQ(opened.findChild<QLineEdit *>(QStringLiteral("ebarras"))->isHidden(),
                  c.order != 2)
            << c.ramo;
    }
}

} // namespace

namespace {

// Walks the new-inventory panel with the Enter key alone, from the month to the button that
// generates.
TEST_F(InventarioWindowTest, EnterMovesThroughTheNewInventoryPanelToGerar)
{
    static_cast<QWidget *>(m_form.get())->show();
    QApplication::setActiveWindow(m_form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_form.get()));
    // The panel is shown before the focus is set, because a widget inside a hidden parent cannot
    // take it.
    m_form->findChild<QWidget *>(QStringLiteral("pnovo"))->show();
    m_form->findChild<QWidget *>(QStringLiteral("rgmes"))->setFocus();
    for (const char *next : {"rgano", "cbestoque", "DateEdit1", "DateEdit2", "bgerar"}) {
        // The key goes to whatever has the focus, so each step starts where the previous one
        // ended, and one wrong stop upsets the names that follow.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QLatin1String(next));
    }
}

} // namespace

namespace {

// The new inventory's date is typed by keys: leaving it carries the copy to the next day, and
// "Gerar..." stores both; an impossible date is refused by its caption and nothing is generated.
TEST_F(InventarioWindowTest, TheNewInventoryIsDatedAsTypedOrRefusedByItsDate)
{
    struct Case
    {
        const char *typed;
        QDate stored; // null: refused
    };
    const Case cases[] = {
        {"15032027", QDate(2027, 3, 15)},
        {"31/02/2027", QDate()},
        {"28/12/20262", QDate()},
        {"", QDate()},
    };
    static_cast<QWidget *>(m_form.get())->show();
    QApplication::setActiveWindow(m_form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_form.get()));
    m_form->findChild<QWidget *>(QStringLiteral("pnovo"))->show();
    auto *data = m_form->findChild<kd::ui::DateBox *>(QStringLiteral("DateEdit1"));
    auto *posterior = m_form->findChild<kd::ui::DateBox *>(QStringLiteral("DateEdit2"));
    ASSERT_TRUE(data && posterior);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // The accepted case stores an inventory for March 2027; left there, it would have the
        // later rounds refused as already generated and spoil the count of 0.
        sql(QStringLiteral("delete from inventario"));
        // Sets both boxes again, the date to 30/04/2026 and the copy to the day after, 01/05/2026,
        // so a refused case has a known value to keep.
        m_form->setNewInventory(2027, 3, true, QDate(2026, 4, 30));
        data->setFocus();
        data->selectAll();
        QTest::keyClick(data, Qt::Key_Delete);
        QTest::keyClicks(data, QString::fromLatin1(c.typed));
        // Enter leaves the box, which is what moves the copy's date on when the typed date is
        // valid.
        QTest::keyClick(data, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), posterior);
        // One answer serves both outcomes, because gerar() ends in a single message, either that
        // it is done or that the date is refused.
        m_script.answer(Button::Ok);
        m_form->gerar();
        if (!c.stored.isValid()) {
            EXPECT_EQ(m_script.calls().last().text,
                      *c.typed
                          ? QStringLiteral(
                                u"A data digitada em \"Data:\" não é uma data válida: \"%1\"!")
                                .arg(QString::fromLatin1(c.typed))
                          : QStringLiteral("Informe a data em \"Data:\"!"));
            EXPECT_EQ(data->text(), QString::fromLatin1(c.typed));
            // The copy keeps the day after the date it held.
            EXPECT_EQ(posterior->text(), QStringLiteral("01/05/2026"));
            EXPECT_EQ(value(QStringLiteral("select count(*) from inventario")).toInt(), 0);
            continue;
        }
        EXPECT_EQ(m_script.calls().last().text, QStringLiteral(u"Processamento concluído!"));
        EXPECT_EQ(data->text(), QStringLiteral("15/03/2027"));
        EXPECT_EQ(posterior->text(), QStringLiteral("16/03/2027"));
        EXPECT_EQ(value(QStringLiteral("select cast(DATA as date) from inventario")).toDate(),
                  c.stored);
        // The copy's date is stored beside the inventory's own in the same row, one day later: 16
        // March for 15 March 2027.
        EXPECT_EQ(
            value(QStringLiteral("select cast(DATA_POSTERIOR as date) from inventario")).toDate(),
            c.stored.addDays(1));
    }

    // A copy's date typed impossible is refused by its own caption.
    sql(QStringLiteral("delete from inventario"));
    m_form->setNewInventory(2027, 3, true, QDate(2027, 3, 15));
    // The first date stays valid, so the refusal can only come from the copy's date: April has 30
    // days.
    posterior->setText(QStringLiteral("31/04/2027"));
    m_script.answer(Button::Ok);
    m_form->gerar();
    // The caption is enough to tell which of the two dates was refused; the rest of the message is
    // printed if the check fails.
    EXPECT_TRUE(m_script.calls().last().text.contains(u"\"Transportar uma cópia para:\""))
        << m_script.calls().last().text.toStdString();
    EXPECT_EQ(value(QStringLiteral("select count(*) from inventario")).toInt(), 0);
}

} // namespace
