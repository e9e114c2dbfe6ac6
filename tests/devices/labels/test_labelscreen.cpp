// The label screen driven as a user does: the queue grid's code and name cells, the size
// picker, the period import, the type list, the gondola type through the label component
// and the band-report type printed once per row.
#include "devices/labels/fisetq.h"
#include "devices/labels/screen/labellayouts.h"
#include "devices/labels/screen/tfrmetiquetador.h"
#include "labelfixture.h"
#include "platform/db/dataset.h"
#include "platform/report/report.h"
#include "platform/text/numberformat.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/modalrunner.h"
#include "support/devicepeers.h"
#include "support/golden.h"
#include "support/rows.h"
#include "support/typedamounts.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

using namespace kd::devices;

namespace {

// Drives the real form through its widgets, found by object name, and checks the result in the
// database, the message script or the printer file. Message answers and modal handlers are set up
// before the click or key that needs them, since the dialog runs inside that call.
class LabelScreenTest : public kd::testing::LabelTest
{
protected:
    void SetUp() override
    {
        LabelTest::SetUp();
        // A fatal assertion leaves just the function it is in, so the form would otherwise be
        // built on a workstation that was not fully set up.
        if (HasFatalFailure())
            return;
        addProduct(QStringLiteral("000012"), QStringLiteral("CAFE PILAO 500G"), 12.5,
                   QStringLiteral("7891234567895"));
        addProduct(QStringLiteral("000013"), QStringLiteral("TENIS"), 199.9,
                   QStringLiteral("7890000000013"));
        // Both products are marked as having sizes, but only 000013 gets size rows below. 000012
        // thus stands for a marked product with none to pick.
        sql(QStringLiteral(
            "update c000025 set usa_grade = 1 where codigo in ('000013', '000012')"));
        // Each size has its own barcode and its own price, both different from the product's
        // 199.9, so a test can tell which one was taken.
        sql(QStringLiteral(
            "insert into c000021 (codigo, codprodutO, numeracao, codbarra, diferenca) "
            "values ('000001', '000013', '37', '2000000000371', 189.9)"));
        sql(QStringLiteral(
            "insert into c000021 (codigo, codproduto, numeracao, codbarra, diferenca) "
            "values ('000002', '000013', '38', '2000000000388', 209.9)"));
        // Opening the form empties this terminal's queue, so tests queue their rows after SetUp
        // and not before.
        m_form = std::make_unique<Tfrmetiquetador>(*m_modulo, &m_forms);
        m_form->show();
    }
    void TearDown() override
    {
        // The form holds a reference to m_modulo, so it goes before the base class takes the
        // workstation down.
        m_form.reset();
        LabelTest::TearDown();
    }

    kd::ui::DataGrid *grid() const
    {
        return m_form->findChild<kd::ui::DataGrid *>(QStringLiteral("wwDBGrid1"));
    }
    // A new row, the cell of `column` edited with `text` and left with Enter.
    void typeInNewRow(int column, const QString &text, const char *editorName)
    {
        // Editors of earlier cells go first, so the one found is this cell's.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        kd::ui::DataGrid *g = grid();
        ASSERT_NE(g, nullptr);
        g->setFocus();
        // append() adds the record to the dataset, which makes it the last row of the grid's
        // model.
        m_form->qretiq().append();
        const QModelIndex index = g->model()->index(g->model()->rowCount() - 1, column);
        g->setCurrentIndex(index);
        g->edit(index);
        QWidget *editor = m_form->findChild<QWidget *>(QString::fromLatin1(editorName));
        ASSERT_NE(editor, nullptr) << editorName;
        QLineEdit *line = qobject_cast<QLineEdit *>(editor);
        // A cell's editor is either a line edit or an editable combo box. For the latter the keys
        // go to the line edit inside it.
        if (!line)
            line = qobject_cast<QComboBox *>(editor)->lineEdit();
        // Typing replaces what the new row already holds. With an empty text the cell is left
        // cleared.
        line->clear();
        QTest::keyClicks(line, text);
        QTest::keyClick(line, Qt::Key_Return);
        QCoreApplication::processEvents(); // the look-up runs once the editor has closed
    }
    QString queued(const QString &column)
    {
        // The newest row of the terminal is the one with the highest item. The column name goes
        // into the text because SQL parameters can stand for values but not for names.
        return value(QStringLiteral("select first 1 %1 from cl00005 where terminal = '0001' "
                                    "order by item desc")
                         .arg(column))
            .toString();
    }
    QComboBox *combo(const char *name) const
    {
        return m_form->findChild<QComboBox *>(QString::fromLatin1(name));
    }

    std::unique_ptr<Tfrmetiquetador> m_form;
};

// Rows pile up through the test, and queued() always reads the latest. A short code is padded, so
// 12 finds 000012, and the new row starts with a quantity of 1 and the text 3.
TEST_F(LabelScreenTest, CodeCellFindsByCodeOrBarcode)
{
    typeInNewRow(0, QStringLiteral("12"), "COMBOCODIGO");
    EXPECT_EQ(queued(QStringLiteral("codproduto")), QStringLiteral("000012"));
    EXPECT_EQ(queued(QStringLiteral("produto")), QStringLiteral("CAFE PILAO 500G"));
    EXPECT_EQ(queued(QStringLiteral("qtde")), QStringLiteral("1"));
    EXPECT_EQ(queued(QStringLiteral("texto")), QStringLiteral("3"));
    EXPECT_EQ(queued(QStringLiteral("valor")).toDouble(), 12.5);

    typeInNewRow(0, QStringLiteral("7891234567895"), "COMBOCODIGO");
    EXPECT_EQ(queued(QStringLiteral("codproduto")), QStringLiteral("000012"));
    EXPECT_EQ(queued(QStringLiteral("codbarra")), QStringLiteral("7891234567895"));

    typeInNewRow(0, QString(), "COMBOCODIGO");
    // A cell left empty still keeps its row, with the code 000000 and no name.
    EXPECT_EQ(queued(QStringLiteral("codproduto")), QStringLiteral("000000"));
    EXPECT_TRUE(queued(QStringLiteral("produto")).isEmpty());
    EXPECT_EQ(m_form->qretiq().recordCount(), 3);

    // A grid cell's barcode gives its product's code, as at the sale.
    kd::ui::ModalRunner runner;
    // The product of this barcode has sizes, so the picker opens. It is dismissed, and the row
    // still gets the product's code.
    runner.whenShown<Tfrmetiqueta_grade>([](Tfrmetiqueta_grade &p) { p.escape(); });
    typeInNewRow(0, QStringLiteral("2000000000371"), "COMBOCODIGO");
    EXPECT_EQ(queued(QStringLiteral("codproduto")), QStringLiteral("000013"));

    // A 14-digit barcode of no product is named and never written into the 6-character code.
    m_script.answer(kd::dialogs::Button::Ok);
    typeInNewRow(0, QStringLiteral("78912345678901"), "COMBOCODIGO");
    ASSERT_FALSE(m_script.calls().isEmpty());
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Produto não encontrado!"));
    // Still the four rows from before: the failed look-up stored nothing, so the latest row is the
    // one of the size's barcode.
    EXPECT_EQ(value(QStringLiteral("select count(*) from cl00005")).toInt(), 4);
    EXPECT_EQ(queued(QStringLiteral("codproduto")), QStringLiteral("000013"));
}

// The picker is modal and opens while typeInNewRow processes events, so the handler below runs in
// the middle of that call.
TEST_F(LabelScreenTest, SizePickerNamesTheSizeAndTakesTheCellsBarcodeAndPrice)
{
    kd::ui::ModalRunner runner;
    runner.whenShown<Tfrmetiqueta_grade>([&](Tfrmetiqueta_grade &picker) {
        EXPECT_EQ(picker.windowTitle(), QStringLiteral("TAM."));
        // Nothing of the row is written while the picker is open.
        EXPECT_EQ(value(QStringLiteral("select count(*) from cl00005")).toInt(), 0);
        // escolher() takes the current record of qrgrade, so the size is chosen by moving the
        // dataset to it.
        m_form->qrgrade().locate(QStringLiteral("NUMERACAO"), QStringLiteral("38"));
        picker.escolher();
    });
    typeInNewRow(0, QStringLiteral("13"), "COMBOCODIGO");
    EXPECT_TRUE(runner.called());
    // The size is appended to the product's name, and barcode and price come from the size: 209.9
    // instead of 199.9.
    EXPECT_EQ(queued(QStringLiteral("produto")), QStringLiteral("TENIS 38"));
    EXPECT_EQ(queued(QStringLiteral("tamanho")), QStringLiteral("38"));
    EXPECT_EQ(queued(QStringLiteral("codbarra")), QStringLiteral("2000000000388"));
    EXPECT_EQ(queued(QStringLiteral("valor")).toDouble(), 209.9);

    // Without cells the product goes in as it is, without the picker.
    kd::ui::ModalRunner none;
    none.whenShown<Tfrmetiqueta_grade>([](Tfrmetiqueta_grade &p) { p.escape(); }, 300);
    typeInNewRow(0, QStringLiteral("12"), "COMBOCODIGO");
    // 000012 is marked as having sizes but owns no rows in c000021, so there is nothing to pick
    // from.
    EXPECT_FALSE(none.called());
    EXPECT_EQ(queued(QStringLiteral("produto")), QStringLiteral("CAFE PILAO 500G"));
}

TEST_F(LabelScreenTest, CellWithoutItsOwnPriceKeepsTheProductsPrice)
{
    // The price column is left out, so this size has a null diferenca, and the row falls back to
    // the product's 199.9.
    sql(QStringLiteral("insert into c000021 (codigo, codproduto, numeracao, codbarra) "
                       "values ('000003', '000013', '39', '2000000000395')"));
    kd::ui::ModalRunner runner;
    runner.whenShown<Tfrmetiqueta_grade>([&](Tfrmetiqueta_grade &picker) {
        m_form->qrgrade().locate(QStringLiteral("NUMERACAO"), QStringLiteral("39"));
        picker.escolher();
    });
    typeInNewRow(0, QStringLiteral("13"), "COMBOCODIGO");
    EXPECT_EQ(queued(QStringLiteral("produto")), QStringLiteral("TENIS 39"));
    EXPECT_EQ(queued(QStringLiteral("valor")).toDouble(), 199.9);
}

TEST_F(LabelScreenTest, CodeCellOpensTheProductLookupByItsClassName)
{
    // The form asks for the look-up by class name, so an empty dialog registered under that name
    // is enough to stand in for it.
    m_forms.add(QStringLiteral("Tfrmxloc_produto"),
                [](QWidget *owner) -> QDialog * { return new QDialog(owner); });
    // Takes the place of the dialog's event loop: it leaves the chosen code in loc_retorno1 and
    // reports acceptance, as a user's choice would.
    m_forms.setModalRunner([this](QDialog &) {
        m_modulo->loc_retorno1 = QStringLiteral("000012");
        return int(QDialog::Accepted);
    });
    // The same steps as typeInNewRow, written out because the look-up action has to be triggered
    // while the editor is still open.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    kd::ui::DataGrid *g = grid();
    m_form->qretiq().append();
    const QModelIndex index = g->model()->index(g->model()->rowCount() - 1, 0);
    g->setCurrentIndex(index);
    g->edit(index);
    auto *edit = m_form->findChild<QLineEdit *>(QStringLiteral("COMBOCODIGO"));
    ASSERT_NE(edit, nullptr);
    ASSERT_FALSE(edit->actions().isEmpty());
    edit->actions().first()->trigger();
    // The look-up only fills the editor. The product itself is read when Enter leaves the cell, as
    // with a typed code.
    EXPECT_EQ(edit->text(), QStringLiteral("000012"));
    QTest::keyClick(edit, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(queued(QStringLiteral("produto")), QStringLiteral("CAFE PILAO 500G"));
}

// Column 2 is the name. Part of it in small letters is enough to find the product stored in
// capitals.
TEST_F(LabelScreenTest, NameCellTakesTheFirstProductByName)
{
    typeInNewRow(2, QStringLiteral("cafe"), "COMBOPRODUTO");
    EXPECT_EQ(queued(QStringLiteral("codproduto")), QStringLiteral("000012"));
    EXPECT_EQ(queued(QStringLiteral("produto")), QStringLiteral("CAFE PILAO 500G"));
}

TEST_F(LabelScreenTest, PriceCellReadsTheBrazilianForm)
{
    typeInNewRow(0, QStringLiteral("12"), "COMBOCODIGO");
    kd::ui::DataGrid *g = grid();
    // Column 3 is the price of the row just added. It is edited in place, so no second row is
    // appended.
    const QModelIndex index = g->model()->index(g->model()->rowCount() - 1, 3);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    g->setCurrentIndex(index);
    g->edit(index);
    auto *edit = m_form->findChild<QLineEdit *>(QStringLiteral("RVALOR"));
    ASSERT_NE(edit, nullptr);
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("12,50"));
    QTest::keyClick(edit, Qt::Key_Return);
    // The edited price reaches the table when the record is posted, and queued() reads the table,
    // not the grid.
    m_form->qretiq().post();
    EXPECT_EQ(queued(QStringLiteral("valor")).toDouble(), 12.5);
    EXPECT_EQ(g->model()->index(index.row(), 3).data().toString(), QStringLiteral("12,50"));
}

// One product is on promotion from midnight to 01:00 today, the other is repriced at 02:00 today.
// The period is confirmed as the screen offers it, so that default has to include today.
TEST_F(LabelScreenTest, PromotionThenRepricedPeriod)
{
    const QDateTime today = QDate::currentDate().startOfDay();
    sql(QStringLiteral(
            "update c000025 set data_promocao = ?, fim_promocao = ?, preco_promocao = 9.9 "
            "where codigo = '000012'"),
        {today, today.addSecs(3600)});
    sql(QStringLiteral("update c000025 set precovenda_novo = 180, data_remarcacao_venda = ? "
                       "where codigo = '000013'"),
        {today.addSecs(7200)});
    m_form->findChild<QPushButton *>(QStringLiteral("btnPromocao"))->click();
    m_form->findChild<QPushButton *>(QStringLiteral("bok"))->click();
    EXPECT_EQ(
        value(QStringLiteral("select count(*) from cl00005 where terminal = '0001'")).toInt(), 1);
    EXPECT_EQ(queued(QStringLiteral("codproduto")), QStringLiteral("000012"));
    // The row carries the sale price of 12.5, not the promotional 9.9.
    EXPECT_EQ(queued(QStringLiteral("valor")).toDouble(), 12.5);
    EXPECT_EQ(m_form->qretiq().recordCount(), 1);
    // The mark is gone: the next period brings the repriced products.
    m_form->findChild<QPushButton *>(QStringLiteral("BitBtn3"))->click();
    m_form->findChild<QPushButton *>(QStringLiteral("bok"))->click();
    // One row again, now of the other product: an import replaces the queue instead of adding to
    // it.
    EXPECT_EQ(
        value(QStringLiteral("select count(*) from cl00005 where terminal = '0001'")).toInt(), 1);
    EXPECT_EQ(queued(QStringLiteral("codproduto")), QStringLiteral("000013"));
}

TEST_F(LabelScreenTest, TypeListShowsThePanelsAndPrinterOfEachType)
{
    // The discount is stored before the print panel opens, and the panel offers it as 7 once the
    // type that uses it is chosen.
    sql(QStringLiteral("update c000001 set desconto_produto = 7"));
    m_form->findChild<QPushButton *>(QStringLiteral("bgerar"))->click();
    QComboBox *tipo = combo("ComboBox1");
    EXPECT_EQ(tipo->currentIndex(), 1);
    QWidget *pdesconto = m_form->findChild<QWidget *>(QStringLiteral("pdesconto"));
    // Position 6 shows the discount panel and position 5 hides it again, so the panels follow each
    // change of the list and not just the first.
    tipo->setCurrentIndex(6);
    EXPECT_TRUE(pdesconto->isVisible());
    EXPECT_EQ(m_form->findChild<QLineEdit *>(QStringLiteral("edesconto"))->text(),
              QStringLiteral("7"));
    tipo->setCurrentIndex(5);
    EXPECT_FALSE(pdesconto->isVisible());
    // Positions 3 and 10 name the ordinary printers, position 0 the label printer. BitBtn1 shows
    // at position 3 and is gone again at position 0.
    tipo->setCurrentIndex(3);
    EXPECT_EQ(combo("combo_impressora")->currentText(), QStringLiteral("TINTA/MATRICIAL/LASER"));
    EXPECT_TRUE(m_form->findChild<QPushButton *>(QStringLiteral("BitBtn1"))->isVisible());
    tipo->setCurrentIndex(10);
    EXPECT_EQ(combo("combo_impressora")->currentText(), QStringLiteral("TINTA/MATRICIAL/LASER"));
    tipo->setCurrentIndex(0);
    EXPECT_EQ(combo("combo_impressora")->currentText(), QStringLiteral("ARGOX - OS 214"));
    EXPECT_FALSE(m_form->findChild<QPushButton *>(QStringLiteral("BitBtn1"))->isVisible());
    // The printer path is offered as the ninth port.
    EXPECT_EQ(combo("cbPorta")->count(), 9);
    EXPECT_EQ(combo("cbPorta")->currentText(), printerPath());
    // The form has to fit a screen of 1366 by 768. The size hint is checked too, because a window
    // can be smaller than its contents ask for.
    EXPECT_LE(m_form->width(), 1366);
    EXPECT_LE(m_form->height(), 768);
    EXPECT_LE(m_form->sizeHint().width(), 1366);
    EXPECT_LE(m_form->sizeHint().height(), 768);
}

// Runs the shared list of typed amounts through the discount box. An accepted amount must reach
// the label as interest, and a refused one must leave no printer file.
TEST_F(LabelScreenTest, TheCashDiscountIsReadAloneAndARefusalNamesItsBoxAndPrintsNothing)
{
    queueRow(QStringLiteral("000012"), QStringLiteral("CAFE PILAO 500G"), 1, 100);
    for (const kd::testing::TypedAmount &c : kd::testing::kTypedAmounts) {
        SCOPED_TRACE(c.typed);
        // Removes the output of the amount before, so that a file found later was written by this
        // one.
        QFile::remove(printerPath());
        // The print panel closes after a successful print, so it is opened again for each amount.
        m_form->findChild<QPushButton *>(QStringLiteral("bgerar"))->click();
        combo("ComboBox1")->setCurrentIndex(6);
        kd::testing::typeInto(m_form->findChild<QLineEdit *>(QStringLiteral("edesconto")),
                              QString::fromLatin1(c.typed), false);
        // The refusal, or the sign that the labels went to the printer.
        m_script.answer(kd::dialogs::Button::Ok);
        m_form->findChild<QPushButton *>(QStringLiteral("BitBtn8"))->click();
        if (c.refused) {
            EXPECT_TRUE(kd::testing::lastMessageNames(m_script, QStringLiteral("Taxa de Juros")));
            EXPECT_FALSE(QFile::exists(printerPath()));
            continue;
        }
        // A price of 100,00 less the discount: the interest a month is d / (100 - d).
        const QString interest = kd::text::formatFloat(QStringLiteral("###,###,##0.00"),
                                                       c.value / (100 - c.value) * 100);
        EXPECT_TRUE(printed().contains(
            (QStringLiteral("Taxa de Juros ") + interest + QStringLiteral("% a.m.")).toLatin1()))
            << printed().toStdString();
    }
}

// The second product has sizes, so its picker opens and is dismissed. Its row is queued all the
// same, which gives the two rows this test needs.
TEST_F(LabelScreenTest, ExcluirDeletesTheCurrentRowInItsOwnTransaction)
{
    typeInNewRow(0, QStringLiteral("12"), "COMBOCODIGO");
    kd::ui::ModalRunner runner;
    runner.whenShown<Tfrmetiqueta_grade>([](Tfrmetiqueta_grade &p) { p.escape(); });
    typeInNewRow(0, QStringLiteral("7890000000013"), "COMBOCODIGO");
    EXPECT_TRUE(runner.called());
    // Moves to the row of 000012. The cursor would otherwise be on the row added last, and the
    // wrong one would go.
    m_form->qretiq().first();
    m_form->findChild<QPushButton *>(QStringLiteral("bexcluir"))->click();
    // The deletion must be committed by the button itself. An open transaction here would leave it
    // pending.
    EXPECT_FALSE(m_modulo->Conexao.inTransaction());
    EXPECT_EQ(value(QStringLiteral("select count(*) from cl00005")).toInt(), 1);
    EXPECT_EQ(queued(QStringLiteral("codproduto")), QStringLiteral("000013"));
}

// The form from SetUp is already open when the rows are added, so it is the second form that does
// the emptying. Terminal 0002 shares the table and must keep its row.
TEST_F(LabelScreenTest, OpeningEmptiesOnlyThisWorkstationsQueue)
{
    queueRow(QStringLiteral("000012"), QStringLiteral("CAFE"), 1, 1);
    kd::devices::LabelQueue other(m_modulo->Conexao, QStringLiteral("0002"));
    LabelQueueRow r;
    r.codproduto = QStringLiteral("000013");
    other.append({r});
    Tfrmetiquetador again(*m_modulo, &m_forms);
    again.show();
    EXPECT_EQ(queue().count(), 0);
    EXPECT_EQ(other.count(), 1);
}

// modelo is the position in the cbModelo list that selects the printer language, and golden the
// file holding the job expected for it.
struct GondolaCase
{
    const char *name;
    int modelo;
    const char *golden;
};

class GondolaTest : public LabelScreenTest, public ::testing::WithParamInterface<GondolaCase>
{};

// The job goes over a real TCP connection to a listener in the test, so the bytes compared are
// those that left the component.
TEST_P(GondolaTest, ListenerReceivesTheGoldenJob)
{
    const GondolaCase c = GetParam();
    queueRow(QStringLiteral("000012"), QStringLiteral("CAFE PILAO 500G"), 2, 12.5);
    kd::testing::LoopbackPrinter printer;
    m_form->findChild<QPushButton *>(QStringLiteral("bgerar"))->click();
    combo("ComboBox1")->setCurrentIndex(14);
    combo("cbModelo")->setCurrentIndex(c.modelo);
    combo("cbDPI")->setCurrentIndex(0);
    // The port is typed rather than picked, because the listener's number is known only once it
    // runs.
    combo("cbPorta")->setEditText(QStringLiteral("TCP:127.0.0.1:%1").arg(printer.port()));
    m_form->findChild<QPushButton *>(QStringLiteral("BitBtn8"))->click();
    QFile golden(QStringLiteral(KARDOMIR_FIXTURES "/devices/labels/run/")
                 + QString::fromLatin1(c.golden));
    // The golden file's size says how many bytes to ask the listener for. With no golden file to
    // open, 1 MiB is asked for instead.
    const qsizetype expected = golden.open(QIODevice::ReadOnly) ? golden.size() : (1 << 20);
    const QByteArray got = printer.received(expected);
    ASSERT_FALSE(got.isEmpty());
    expectGolden(QString::fromLatin1(c.golden), got);
    // A successful print closes the print panel. After a refusal it stays open.
    EXPECT_FALSE(m_form->findChild<QWidget *>(QStringLiteral("pimprimir"))->isVisible());
    if (QByteArray(c.name) == "zpl") {
        // Heights in dots, ZPL's least 10, the price as tall as the EPL2 tag's (font 3, 20
        // dots, times 5); the feed to the next label inside the format.
        const QByteArray price = "^A0N,";
        // The price is the last text of the label in this font, so the last match is its field.
        // The number up to the next comma is the height.
        const qsizetype at = got.lastIndexOf(price);
        ASSERT_GE(at, 0);
        EXPECT_GE(got.mid(at + price.size()).split(',').first().toInt(), 5 * 20);
        EXPECT_LT(got.indexOf("^PH"), got.indexOf("^XZ"));
    }
}

// The name of each case becomes the end of the test's name and so of its artifact folder, which
// keeps the three jobs apart.
INSTANTIATE_TEST_SUITE_P(Languages, GondolaTest,
                         ::testing::Values(GondolaCase{"zpl", 3, "tipo18_zpl_203.prn"},
                                           GondolaCase{"ppla", 1, "tipo18_ppla.prn"},
                                           GondolaCase{"epl2", 4, "tipo18_epl2.prn"}),
                         [](const auto &info) { return std::string(info.param.name); });

// The port is a file here, so a component that had been opened would have created it. Its absence
// shows that the empty box is refused first.
TEST_F(LabelScreenTest, EmptyAdvanceIsAskedForBeforeTheComponentOpens)
{
    queueRow(QStringLiteral("000012"), QStringLiteral("CAFE PILAO 500G"), 1, 12.5);
    m_form->findChild<QPushButton *>(QStringLiteral("bgerar"))->click();
    combo("ComboBox1")->setCurrentIndex(14);
    combo("cbModelo")->setCurrentIndex(1);
    combo("cbPorta")->setEditText(QStringLiteral("FILE:") + printerPath());
    m_form->findChild<QLineEdit *>(QStringLiteral("eAvanco"))->clear();
    m_script.answer(kd::dialogs::Button::Ok);
    m_form->findChild<QPushButton *>(QStringLiteral("BitBtn8"))->click();
    ASSERT_FALSE(m_script.calls().isEmpty());
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral(u"Informe o avanço da etiqueta (0 a 779)"));
    EXPECT_FALSE(QFile::exists(printerPath()));
    // The panel stays open, so the value can be filled in and the print tried again.
    EXPECT_TRUE(m_form->findChild<QWidget *>(QStringLiteral("pimprimir"))->isVisible());
}

TEST_F(LabelScreenTest, GondolaTemplatePrintsOncePerRowWithItsCopies)
{
    queueRow(QStringLiteral("000012"), QStringLiteral("CAFE PILAO 500G"), 2, 12.5, {},
             QStringLiteral("7891234567895"));
    queueRow(QStringLiteral("000013"), QStringLiteral("TENIS"), 1, 199.9, {},
             QStringLiteral("7890000000013"));
    // The folder has to exist before the first printer writes its PDF there.
    QDir().mkpath(artifactFolder());
    std::vector<std::unique_ptr<QPrinter>> printers;
    QStringList pdfs;
    // Called for each row's print. The form gets a bare pointer and the vector keeps the
    // ownership, so the printers live until they are cleared below. Rows count from 0, file names
    // from 1.
    m_form->labelPrinter = [&](int row) {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        pdfs << artifactFolder() + QStringLiteral("/ETQ_001_linha%1.pdf").arg(row + 1);
        printer->setOutputFileName(pdfs.last());
        printers.push_back(std::move(printer));
        return printers.back().get();
    };
    m_form->findChild<QPushButton *>(QStringLiteral("bgerar"))->click();
    combo("ComboBox1")->setCurrentIndex(12);
    m_form->findChild<QPushButton *>(QStringLiteral("BitBtn8"))->click();
    printers.clear(); // the PDFs are finished when their printers go
    ASSERT_EQ(pdfs.size(), 2);
    const auto textOf = [](const QString &pdf) {
        QProcess p;
        // Reads the PDF's text through the pdftotext program, with "-" sending it to standard
        // output. If the program cannot start the text is empty, and the counts below fail.
        p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    const QString first = textOf(pdfs[0]);
    const QString second = textOf(pdfs[1]);
    // Each print holds its own row only, once per copy.
    EXPECT_EQ(first.count(QStringLiteral("CAFE PILAO 500G")), 2) << first.toStdString();
    EXPECT_FALSE(first.contains(QStringLiteral("TENIS")));
    EXPECT_EQ(second.count(QStringLiteral("TENIS")), 1) << second.toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("199,90")));
}

TEST_F(LabelScreenTest, EveryPreviewTypeShowsItsTemplateOverTheQueue)
{
    queueRow(QStringLiteral("000012"), QStringLiteral("CAFE PILAO 500G"), 1, 12.5, {},
             QStringLiteral("7891234567895"));
    m_form->findChild<QPushButton *>(QStringLiteral("bgerar"))->click();
    // Positions of "3 - Etiqueta Comum" and of types 20 to 28.
    for (int position : {2, 16, 17, 18, 19, 20, 21, 22, 23, 24}) {
        SCOPED_TRACE(position);
        QString pdf;
        // Takes the report in place of the preview window and exports it. It is set anew on each
        // pass because it captures that pass's pdf and position.
        m_form->preview = [&](kd::report::Report &r) {
            pdf = artifactFolder() + QStringLiteral("/tipo_%1.pdf").arg(position);
            QDir().mkpath(artifactFolder());
            EXPECT_TRUE(r.exportPdf(pdf)) << r.errorString().toStdString();
        };
        combo("ComboBox1")->setCurrentIndex(position);
        m_form->findChild<QPushButton *>(QStringLiteral("BitBtn8"))->click();
        // An empty name means the type never reached the preview, so there is no PDF to read.
        ASSERT_FALSE(pdf.isEmpty());
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        p.waitForFinished(30000);
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        // simplified() joins line breaks and runs of blanks, so a name the template wraps over two
        // lines is still found.
        EXPECT_TRUE(text.simplified().contains(QStringLiteral("CAFE PILAO 500G")))
            << text.toStdString();
        if (position != 21) { // type 25 prints no price
            EXPECT_TRUE(text.contains(QStringLiteral("12,50"))) << text.toStdString();
        }
        // Opens the print panel again for the next position.
        m_form->findChild<QPushButton *>(QStringLiteral("bgerar"))->click();
    }
}

// Position 17 uses the template ETQ_002. It is deleted from the test's own folder, and the message
// must name it so that the user knows which file to restore.
TEST_F(LabelScreenTest, MissingTemplateIsNamed)
{
    QFile::remove(m_folder.path() + QStringLiteral("/rel/ETQ_002.xml"));
    m_form->findChild<QPushButton *>(QStringLiteral("bgerar"))->click();
    combo("ComboBox1")->setCurrentIndex(17);
    m_script.answer(kd::dialogs::Button::Ok);
    m_form->findChild<QPushButton *>(QStringLiteral("BitBtn8"))->click();
    ASSERT_FALSE(m_script.calls().isEmpty());
    EXPECT_TRUE(m_script.calls().last().text.contains(QStringLiteral("ETQ_002")));
    EXPECT_TRUE(m_script.calls().last().text.contains(QStringLiteral(u"não encontrado.")));
}

TEST_F(LabelScreenTest, APrintSaysWhichFileItWroteAndWhereItSentTheLabels)
{
    queueRow(QStringLiteral("000012"), QStringLiteral("CAFE PILAO 500G"), 1, 12.5, {},
             QStringLiteral("7891234567895"));
    m_modulo->porta_impressora = printerPath();
    // Type 1 writes straight to the printer path, so its message names that path alone. Type 2
    // goes through the command file and names both, the file with the platform's own separators.
    const struct
    {
        int type;
        QString text;
    } cases[] = {
        {1, QStringLiteral("Etiquetas enviadas para %1.").arg(printerPath())},
        {2, QStringLiteral("Etiquetas gravadas no arquivo %1 e enviadas para %2.")
                .arg(QDir::toNativeSeparators(commandFile()), printerPath())},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        int index = 0;
        // Turns the type into its list position. The loop has no upper limit, so a type added to
        // the cases must be one that typeOfIndex returns.
        while (kd::devices::labels::typeOfIndex(index) != c.type)
            ++index;
        m_form->findChild<QPushButton *>(QStringLiteral("bgerar"))->click();
        combo("ComboBox1")->setCurrentIndex(index);
        // The confirmation is a message box too, so it needs an answer even though nothing is
        // refused.
        m_script.answer(kd::dialogs::Button::Ok);
        m_form->findChild<QPushButton *>(QStringLiteral("BitBtn8"))->click();
        ASSERT_FALSE(m_script.calls().isEmpty());
        EXPECT_EQ(m_script.calls().last().text, c.text);
        EXPECT_EQ(m_script.calls().last().title, QStringLiteral("Informação"));
        EXPECT_TRUE(QFile::exists(printerPath()));
    }
}

} // namespace
