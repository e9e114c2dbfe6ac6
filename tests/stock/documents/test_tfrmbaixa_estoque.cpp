/*
 * Drives the stock write-off window through its own methods, widgets and keys, then checks the
 * document in memory, the tables, the balances and the messages shown. A test queues its dialog
 * answers in m_script before the call that asks the questions, because they are asked inside that
 * call. A typical path is incluir(), lines added or typed, then gravar() or cancelar(). The second
 * fixture inherits the first one's products and form and works on the lines grid, where keyboard
 * focus and the order of events matter.
 */
#include "stockfixture.h"

#include "platform/report/report.h"
#include "platform/ui/datebox.h"
#include "stock/documents/tfrmbaixa_estoque.h"
#include "support/rows.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace {

using kd::dialogs::Button;
using kd::stock::Tfrmbaixa_estoque;
using kd::stock::Tfrmbaixa_localizar;

// Gives each test a started form and two products: coffee 000010 with a balance of 10 and sugar
// 000011 with a balance of 20. The balances expected in the tests are counted from these.
class BaixaEstoqueWindowTest : public kd::testing::StockFixture
{
protected:
    void SetUp() override
    {
        StockFixture::SetUp();
        addProduct(QStringLiteral("000010"), QStringLiteral("CAFE 500G"), 5.0, 10);
        addProduct(QStringLiteral("000011"), QStringLiteral("ACUCAR 1KG"), 4.0, 20);
        m_form = std::make_unique<Tfrmbaixa_estoque>(*m_modulo, *m_services);
        // The clock is replaced before start(), so whatever the form reads from it, then or later,
        // is 9:00 on 2 June 2025.
        m_form->setClock([] { return QDateTime(QDate(2025, 6, 2), QTime(9, 0)); });
        m_form->start();
    }

    // A write-off of kind 2 with the lines typed: 3 of coffee, "2,5" of sugar.
    void typeWriteOff()
    {
        // Leaves the form in edit with two lines and nothing saved. The coffee is named by a short
        // code, "10" for 000010, and the sugar by "789000011", which finds 000011. Finalised, the
        // write-off takes the balances from 10 to 7 and from 20 to 17.5.
        m_form->incluir();
        m_form->findChild<QComboBox *>(QStringLiteral("cbtipo"))->setCurrentIndex(2);
        m_form->findChild<QLineEdit *>(QStringLiteral("ecliente"))->setText(QStringLiteral("5"));
        m_form->addProduct(QStringLiteral("10"));
        m_form->setLineValue(0, QStringLiteral("QTDE"), QStringLiteral("3"));
        m_form->addProduct(QStringLiteral("789000011"));
        m_form->setLineValue(1, QStringLiteral("QTDE"), QStringLiteral("2,5"));
    }

    std::unique_ptr<Tfrmbaixa_estoque> m_form;
};

TEST_F(BaixaEstoqueWindowTest, FinalisingAsksFirstThenWritesAndLogs)
{
    typeWriteOff();
    // The number is read while the form is still in edit; the movements and the log file are
    // looked up by it after the save.
    const QString code = m_form->document().codigo;
    m_script.answer(Button::Yes); // "Deseja Finalizar a Operação?"
    m_script.answer(Button::No);  // "Deseja imprimir esta Baixa?"
    m_form->gravar();
    EXPECT_FALSE(m_form->isEditing());
    EXPECT_EQ(m_script.calls().at(0).text, QStringLiteral(u"Deseja Finalizar a Operação?"));
    EXPECT_EQ(m_script.calls().at(1).text, QStringLiteral("Deseja imprimir esta Baixa?"));
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("000010")), 7);
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("000011")), 17.5);
    // A movement carries the document's number followed by "BE". Two are expected, one for each
    // line typed.
    EXPECT_EQ(movements(QStringLiteral("CODNOTA = '%1BE' and MOVIMENTO = 19").arg(code)), 2);
    QFile log(m_folder.path() + QStringLiteral("/Logs/TRANSFERENCIA_PRODUTOS") + code
              + QStringLiteral(".txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The log has one line per product, with the quantity at three decimals after a point,
    // although "2,5" was typed with a comma, and with CR LF line ends.
    EXPECT_EQ(log.readAll(), QByteArray("CAFE 500G,3.000\r\nACUCAR 1KG,2.500\r\n"));
}

TEST_F(BaixaEstoqueWindowTest, AQuantityThatIsNotPositiveIsRefusedAndNothingIsSaved)
{
    // A negative number, zero and text that is no number take the same path: one message, and
    // setLineValue() returns false.
    for (const char *typed : {"-2", "0", "abc"}) {
        SCOPED_TRACE(typed);
        m_form->incluir();
        m_form->addProduct(QStringLiteral("10"));
        m_script.answer(Button::Ok);
        EXPECT_FALSE(m_form->setLineValue(0, QStringLiteral("QTDE"), QString::fromLatin1(typed)));
        EXPECT_EQ(m_script.calls().last().text, QStringLiteral(u"Quantidade inválida"));
        // The line keeps the quantity of 1 it was added with, and the cell goes on showing that
        // value instead of the refused text.
        EXPECT_DOUBLE_EQ(m_form->document().lines[0].qtde, 1);
        EXPECT_EQ(m_form->findChild<QTableWidget *>(QStringLiteral("grid"))->item(0, 3)->text(),
                  QStringLiteral("1,000"));
        // Giving up the edit lets the next round start a new document with incluir(), and the
        // tables are then checked for anything left behind.
        m_form->cancelar();
        EXPECT_DOUBLE_EQ(balance(QStringLiteral("000010")), 10);
        EXPECT_EQ(movements(), 0);
        EXPECT_EQ(value(QStringLiteral("select count(*) from c000097")).toInt(), 0);
    }
    // Another value that is no number names its column.
    m_form->incluir();
    m_form->addProduct(QStringLiteral("10"));
    m_script.answer(Button::Ok);
    EXPECT_FALSE(m_form->setLineValue(0, QStringLiteral("UNITARIO"), QStringLiteral("abc")));
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral(u"Valor inválido: Unitário"));
}

// The write-off's date is typed by keys; leaving the kind or a partner keeps what was typed,
// and an impossible or missing date is refused by "Data:" before the question and the stock.
TEST_F(BaixaEstoqueWindowTest, TheDateIsStoredAsTypedOrRefusedByItsCaption)
{
    struct Case
    {
        const char *typed;
        QDate stored; // null: refused
        QString refusal;
    };
    // The accepted date comes last on purpose of the counts: a refused case expects c000096 to be
    // empty, which no longer holds once a document is stored. "15032027" is read as day 15, month
    // 03, year 2027, while "28/12/20262" fails on its five-digit year.
    const Case cases[] = {
        {"31/02/2027", QDate(),
         QStringLiteral(u"A data digitada em \"Data:\" não é uma data válida: \"31/02/2027\"!")},
        {"28/12/20262", QDate(),
         QStringLiteral(u"A data digitada em \"Data:\" não é uma data válida: \"28/12/20262\"!")},
        {"", QDate(), QStringLiteral("Informe a data em \"Data:\"!")},
        {"15032027", QDate(2027, 3, 15), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // Clearing the script makes the calls of this round start at index 0, which the size and
        // index checks below count on.
        m_script.clear();
        typeWriteOff();
        auto *data = m_form->findChild<kd::ui::DateBox *>(QStringLiteral("edata"));
        ASSERT_NE(data, nullptr);
        // The box is emptied first, so that the typed keys replace the date in it instead of being
        // mixed with it.
        data->selectAll();
        QTest::keyClick(data, Qt::Key_Delete);
        QTest::keyClicks(data, QString::fromLatin1(c.typed));
        auto *tipo = m_form->findChild<QComboBox *>(QStringLiteral("cbtipo"));
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the
        // user, so the signal is sent by hand to run what the form does when the kind is chosen.
        emit tipo->activated(tipo->currentIndex());
        EXPECT_EQ(data->text(), c.stored.isValid() ? QStringLiteral("15/03/2027")
                                                   : QString::fromLatin1(c.typed));
        if (!c.stored.isValid()) {
            m_script.answer(Button::Ok);
            m_form->gravar();
            // A single call means that the refusal was the first thing shown and the question
            // about finalising was not asked.
            ASSERT_EQ(m_script.calls().size(), 1);
            EXPECT_EQ(m_script.calls()[0].text, c.refusal);
            EXPECT_TRUE(m_form->isEditing());
            // The refused text stays in the box, so the user can correct it without typing the
            // whole date again.
            EXPECT_EQ(data->text(), QString::fromLatin1(c.typed));
            m_form->cancelar();
            EXPECT_EQ(value(QStringLiteral("select count(*) from c000096")).toInt(), 0);
            EXPECT_EQ(movements(), 0);
            continue;
        }
        m_script.answer(Button::Yes); // "Deseja Finalizar a Operação?"
        m_script.answer(Button::No);  // "Deseja imprimir esta Baixa?"
        m_form->gravar();
        EXPECT_FALSE(m_form->isEditing());
        EXPECT_EQ(data->text(), QStringLiteral("15/03/2027"));
        // The cast drops any time of day, so just the day is compared.
        EXPECT_EQ(value(QStringLiteral("select cast(DATA as date) from c000096")).toDate(),
                  c.stored);
        EXPECT_EQ(movements(QStringLiteral("cast(DATA as date) = '2027-03-15'")), 2);
    }
}

// Covers what a code or a description can lead to: an unknown code is refused, the beginning of a
// description finds its product, and a description that matches nothing becomes a free line.
TEST_F(BaixaEstoqueWindowTest, UnknownProductsAndFreeLines)
{
    m_form->incluir();
    m_script.answer(Button::Ok);
    m_form->addProduct(QStringLiteral("555"));
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral(u"Produto não cadastrado!"));
    // "ACU" is enough to find ACUCAR 1KG. "BRINDE DA LOJA" matches no product, so its line gets
    // the code 999999 and a total of 0.
    m_form->addByDescription(QStringLiteral("ACU"));
    m_form->addByDescription(QStringLiteral("BRINDE DA LOJA"));
    ASSERT_EQ(m_form->document().lines.size(), 2);
    EXPECT_EQ(m_form->document().lines[0].codproduto, QStringLiteral("000011"));
    EXPECT_EQ(m_form->document().lines[1].codproduto, QStringLiteral("999999"));
    EXPECT_DOUBLE_EQ(m_form->document().lines[1].total(), 0);
    m_form->setLineValue(0, QStringLiteral("UNITARIO"), QStringLiteral("1500,50"));
    // The sugar line still has its quantity of 1 and the free line adds 0, so the document's total
    // is the typed price, 1500.50.
    EXPECT_DOUBLE_EQ(m_form->document().total(), 1500.50);
}

// Checks that deleting a finalised write-off asks for permission first and, once permitted, gives
// back the stock and removes the movements.
TEST_F(BaixaEstoqueWindowTest, DeleteNeedsTheSupervisor)
{
    typeWriteOff();
    m_script.answer(Button::Yes);
    m_script.answer(Button::No);
    m_form->gravar();

    // With permission refused, the single answer closes the message and the balance stays at the 7
    // that finalising left.
    m_services->authorised = false;
    m_script.answer(Button::Ok);
    m_form->excluir();
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral(u"Acesso não permitido!"));
    EXPECT_EQ(m_script.calls().last().title, QStringLiteral("Erro!"));
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("000010")), 7);

    m_services->authorised = true;
    m_form->excluir();
    // The request names the operation and its level, 4. The coffee then returns from 7 to 10 as
    // its 3 units are put back.
    EXPECT_EQ(m_services->authorisations.last(), QStringLiteral("Excluir Baixa Estoque/4"));
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("000010")), 10);
    EXPECT_EQ(movements(), 0);
}

TEST_F(BaixaEstoqueWindowTest, AFailedSaveKeepsTheFormInEdit)
{
    typeWriteOff();
    // A document whose number another workstation already holds: the insert fails.
    sql(QStringLiteral("insert into c000096 (CODIGO) values (?)"), {m_form->document().codigo});
    // Yes agrees to finalise, and Ok closes the error message that the failed insert brings up.
    m_script.answer(Button::Yes);
    m_script.answer(Button::Ok);
    m_form->gravar();
    EXPECT_TRUE(m_form->isEditing());
    EXPECT_EQ(m_script.calls().last().title, QStringLiteral("Erro"));
    // The failure must take the stock changes with it: no movement remains and the coffee is still
    // at 10, so the user can try again from the same form.
    EXPECT_EQ(movements(), 0);
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("000010")), 10);
}

TEST_F(BaixaEstoqueWindowTest, SearchFindsByZeroFilledNumber)
{
    typeWriteOff();
    const QString code = m_form->document().codigo;
    // Answering No to finalising still stores the document; otherwise the search below would have
    // nothing to find.
    m_script.answer(Button::No);
    m_script.answer(Button::No);
    m_form->gravar();
    kd::stock::WriteOffStore store(m_modulo->Conexao, {}, {});
    Tfrmbaixa_localizar search(store);
    // Going through an integer strips the leading zeros, so the search has to fill them in again
    // to match the stored number.
    search.localizar(QString::number(code.toInt()));
    search.choose(0);
    EXPECT_EQ(search.chosen(), code);
    // The answer is queued just for the second search, which finds nothing and shows a message;
    // the first one shows none.
    m_script.answer(Button::Ok);
    search.localizar(QStringLiteral("999"));
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral(u"Não foi encontrado nenhum registro!"));
}

TEST_F(BaixaEstoqueWindowTest, ABranchTransferPrintsThroughTheBranchTemplate)
{
    // The templates are copied into the test's own folder, under "rel", before the printout is
    // asked for, because the form has to find them there.
    QDir(m_folder.path()).mkpath(QStringLiteral("rel"));
    for (const char *name : {"f000069_2.xml", "f000069_FILIAL.xml"})
        QFile::copy(QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/rel/") + QLatin1String(name),
                    m_folder.path() + QStringLiteral("/rel/") + QLatin1String(name));
    kd::testing::Row(QStringLiteral("c000004"))
        .set(QStringLiteral("CODIGO"), QStringLiteral("000003"))
        .set(QStringLiteral("FILIAL"), QStringLiteral("LOJA CENTRO"))
        .set(QStringLiteral("COD_EMP"), 3)
        .set(QStringLiteral("CAMINHO_BANCO"), QStringLiteral("localhost:/dados/centro.fdb"))
        .insert(m_modulo->Conexao);
    typeWriteOff();
    auto *tipo = m_form->findChild<QComboBox *>(QStringLiteral("cbtipo"));
    // The kind is changed from 2 to 4 before the partner is typed, because the kind decides what
    // the partner's code means: with 4 it is looked up as a branch.
    tipo->setCurrentIndex(4);
    auto *branch = m_form->findChild<QLineEdit *>(QStringLiteral("ecliente"));
    branch->setText(QStringLiteral("3"));
    // setText() does not emit editingFinished(), so the signal is sent by hand. It makes the form
    // fill "3" up to 000003 and show the branch's name.
    Q_EMIT branch->editingFinished();
    EXPECT_EQ(branch->text(), QStringLiteral("000003"));
    EXPECT_EQ(m_form->findChild<QLabel *>(QStringLiteral("lcliente"))->text(),
              QStringLiteral("LOJA CENTRO"));
    QString shown;
    // The runner takes the place of showing the printout. The text is set only if the report has
    // at least one page, so an empty report fails the check as well as one that was not run.
    m_form->setPrintoutRunner([&](kd::report::Report &printout) {
        shown = printout.pageCount() > 0 ? QStringLiteral("printed") : QString();
    });
    // The first Yes finalises the transfer and the second asks for the printout.
    m_script.answer(Button::Yes);
    m_script.answer(Button::Yes);
    m_form->gravar();
    EXPECT_EQ(shown, QStringLiteral("printed"));
    // Kind 4 writes its movements under 17, where kind 2 wrote 19, and the branch's code stands in
    // CODCLIENTE. There is one movement for each of the two lines.
    EXPECT_EQ(movements(QStringLiteral("MOVIMENTO = 17 and CODCLIENTE = '000003'")), 2);
    EXPECT_EQ(value(QStringLiteral("select CODFILIAL from c000096")).toString(),
              QStringLiteral("000003"));
}

// The lines grid typed in place: a code or a description on the blank last row starts a
// line, the value cells recompute it, unit and total cannot be typed.
class BaixaEstoqueGridTest : public BaixaEstoqueWindowTest
{
protected:
    // Looked up by object name at each call. Column 0 is the code, 1 the description, 2 the unit,
    // 3 the quantity, 5 an amount taken off and 7 the total.
    QTableWidget *grid() { return m_form->findChild<QTableWidget *>(QStringLiteral("grid")); }
    void showActive()
    {
        // Focus checks need this first: QApplication::focusWidget() reports a widget only while
        // its window is active. A failed ASSERT here ends this helper, not the test that called
        // it.
        m_form->show();
        QApplication::setActiveWindow(m_form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_form.get()));
    }
    void type(int row, int column, const QString &text)
    {
        // Setting the item's text changes the table's model, and the form reacts to that change
        // without a real editor. The cell must already have an item, because item() returns null
        // for one that has none.
        grid()->item(row, column)->setText(text);
    }
};

TEST_F(BaixaEstoqueGridTest, CellsTypedInPlaceMakeAndChangeLines)
{
    // Before incluir() the form is browsing, and no key or click may open a cell.
    EXPECT_EQ(grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
    m_form->incluir();
    ASSERT_EQ(grid()->rowCount(), 1); // the blank row
    // The blank row has no line behind it yet, so there is nothing a quantity could belong to.
    EXPECT_FALSE(grid()->item(0, 3)->flags() & Qt::ItemIsEditable);

    type(0, 0, QStringLiteral("10"));
    ASSERT_EQ(m_form->document().lines.size(), 1);
    EXPECT_EQ(m_form->document().lines[0].produto, QStringLiteral("CAFE 500G"));
    // The new line took the blank row, so another blank one is added below it for the next
    // product.
    EXPECT_EQ(grid()->rowCount(), 2);
    type(0, 3, QStringLiteral("2,5"));
    type(0, 5, QStringLiteral("1,50"));
    // Quantity 2.5 times unit price 2.5 is 6.25, and the 1.50 typed in column 5 is taken off,
    // which leaves 4.75.
    EXPECT_DOUBLE_EQ(m_form->document().lines[0].total(), 2.5 * 2.5 - 1.5);
    EXPECT_EQ(grid()->item(0, 7)->text(), QStringLiteral("4,75"));
    EXPECT_FALSE(grid()->item(0, 2)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(grid()->item(0, 7)->flags() & Qt::ItemIsEditable);

    // An unknown code on the blank row: the message, and the row stays blank.
    m_script.answer(Button::Ok);
    type(1, 0, QStringLiteral("555"));
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral(u"Produto não cadastrado!"));
    EXPECT_EQ(m_form->document().lines.size(), 1);
    EXPECT_EQ(grid()->item(1, 0)->text(), QString());

    // Text in the description column that matches no product makes a free line, with code 999999
    // and unit UN.
    type(1, 1, QStringLiteral("BRINDE"));
    ASSERT_EQ(m_form->document().lines.size(), 2);
    EXPECT_EQ(m_form->document().lines[1].codproduto, QStringLiteral("999999"));
    EXPECT_EQ(m_form->document().lines[1].unidade, QStringLiteral("UN"));

    // Another code on a line: its product changes; an unknown one leaves the line alone.
    type(0, 0, QStringLiteral("789000011"));
    EXPECT_EQ(m_form->document().lines[0].codproduto, QStringLiteral("000011"));
    // Changing the product starts the line afresh: the quantity typed before, 2.5, goes back to 1.
    EXPECT_DOUBLE_EQ(m_form->document().lines[0].qtde, 1);
    m_script.answer(Button::Ok);
    type(0, 0, QStringLiteral("777"));
    EXPECT_EQ(m_form->document().lines[0].codproduto, QStringLiteral("000011"));
    // The cell is put back to the line's real code, so the grid does not go on showing the refused
    // 777.
    EXPECT_EQ(grid()->item(0, 0)->text(), QStringLiteral("000011"));

    m_script.answer(Button::No);
    m_script.answer(Button::No);
    m_form->gravar();
    // The two rows left are the two lines.
    EXPECT_EQ(grid()->rowCount(), 2); // no blank row while browsing
    EXPECT_EQ(grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
}

TEST_F(BaixaEstoqueGridTest, KeysTypedIntoTheGridAndItsDescriptionPicker)
{
    m_form->incluir();
    showActive();
    grid()->setFocus();
    grid()->setCurrentCell(0, 0);
    // The first key opens the cell's editor, which takes the rest.
    QTest::keyClick(grid(), Qt::Key_1);
    QWidget *editor = QApplication::focusWidget();
    ASSERT_NE(editor, grid());
    QTest::keyClicks(editor, QStringLiteral("0"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the editor hands its text over on the next turn
    ASSERT_EQ(m_form->document().lines.size(), 1);
    // The two keys "1" and "0" arrived as one text, "10", filled up to 000010. A first key lost on
    // opening the editor would have left "0".
    EXPECT_EQ(m_form->document().lines[0].codproduto, QStringLiteral("000010"));
    // F5 leaves the lines for the remarks.
    grid()->setFocus();
    QTest::keyClick(grid(), Qt::Key_F5);
    EXPECT_EQ(QApplication::focusWidget(), m_form->findChild<QLineEdit *>(QStringLiteral("OBS1")));

    // Row 1 is the blank row, since the document has one line.
    grid()->setCurrentCell(1, 1);
    // editItem() opens the editor directly, so this part does not depend on which key or click
    // would start it.
    grid()->editItem(grid()->item(1, 1));
    auto *picker = m_form->findChild<QLineEdit *>(QStringLiteral("eproduto_picker"));
    ASSERT_NE(picker, nullptr);
    QTest::keyClicks(picker, QStringLiteral("AC"));
    ASSERT_NE(picker->completer(), nullptr);
    const QAbstractItemModel *choices = picker->completer()->model();
    // "AC" matches the sugar and not the coffee. Of the model's columns, 0 is the description
    // shown, 1 the code and 3 the balance at three decimals.
    ASSERT_EQ(choices->rowCount(), 1);
    EXPECT_EQ(choices->index(0, 0).data().toString(), QStringLiteral("ACUCAR 1KG"));
    EXPECT_EQ(choices->index(0, 1).data().toString(), QStringLiteral("000011"));
    EXPECT_EQ(choices->index(0, 3).data().toString(), QStringLiteral("20,000"));
    // On an open completer list Escape closes just the list, so it is hidden first and the key is
    // left to end the cell's edit.
    picker->completer()->popup()->hide();
    QTest::keyClick(picker, Qt::Key_Escape); // the edit given up: no line
    QCoreApplication::processEvents();
    EXPECT_EQ(m_form->document().lines.size(), 1);

    // Del on the grid asks before it deletes a line.
    grid()->setFocus();
    // Row 0 holds the one line there is; the blank row below it has nothing to delete.
    grid()->setCurrentCell(0, 2);
    m_script.answer(Button::Yes);
    QTest::keyClick(grid(), Qt::Key_Delete);
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("Tem certeza que deseja excluir este item?"));
    EXPECT_TRUE(m_form->document().lines.isEmpty());
}

// Follows the focus from field to field when a partner's code is empty, unknown, or unknown and
// then given up in the look-up.
TEST_F(BaixaEstoqueGridTest, UnknownPartnersOpenTheirLookUps)
{
    kd::testing::Row(QStringLiteral("c000007"))
        .set(QStringLiteral("CODIGO"), QStringLiteral("000005"))
        .set(QStringLiteral("NOME"), QStringLiteral("OFICINA DO ZE"))
        .insert(m_modulo->Conexao);
    kd::testing::Row(QStringLiteral("c000008"))
        .set(QStringLiteral("CODIGO"), QStringLiteral("000002"))
        .set(QStringLiteral("NOME"), QStringLiteral("PEDRO"))
        .insert(m_modulo->Conexao);
    QStringList opened;
    for (const QString &name :
         {QStringLiteral("Tfrmxloc_cliente"), QStringLiteral("Tfrmxloc_empresa"),
          QStringLiteral("Tfrmloc_funci")}) {
        // Each look-up window is replaced by a bare dialog that carries its name, so the test can
        // tell which one the form asked for.
        m_forms.add(name, [name](QWidget *owner) -> QDialog * {
            auto *form = new QDialog(owner);
            form->setObjectName(name);
            return form;
        });
    }
    QString answer;
    // Runs in place of the modal loop. The choice travels back through m_modulo->loc_retorno1, and
    // the result says whether there was one. "answer" is captured by reference, so each step below
    // sets it before it triggers a look-up.
    m_forms.setModalRunner([&](QDialog &form) {
        opened << form.objectName();
        m_modulo->loc_retorno1 = answer;
        return answer.isEmpty() ? int(QDialog::Rejected) : int(QDialog::Accepted);
    });
    m_form->setForms(&m_forms);
    m_form->incluir();
    showActive();
    auto *cliente = m_form->findChild<QLineEdit *>(QStringLiteral("ecliente"));
    auto *vendedor = m_form->findChild<QLineEdit *>(QStringLiteral("evendedor"));

    // An empty code opens nothing; the focus goes to the look-up button, where the user can ask
    // for the list.
    cliente->clear();
    Q_EMIT cliente->editingFinished();
    EXPECT_EQ(QApplication::focusWidget(),
              m_form->findChild<QToolButton *>(QStringLiteral("bloc_cliente")));
    EXPECT_TRUE(opened.isEmpty());

    answer = QStringLiteral("000005");
    // 77 is not among the customers, so the look-up opens, its choice 000005 fills the box and the
    // name, and the focus moves on to the seller.
    cliente->setText(QStringLiteral("77"));
    Q_EMIT cliente->editingFinished();
    EXPECT_EQ(opened, QStringList{QStringLiteral("Tfrmxloc_cliente")});
    EXPECT_EQ(cliente->text(), QStringLiteral("000005"));
    EXPECT_EQ(m_form->findChild<QLabel *>(QStringLiteral("lcliente"))->text(),
              QStringLiteral("OFICINA DO ZE"));
    EXPECT_EQ(QApplication::focusWidget(), vendedor);

    // No choice: back to the code.
    answer.clear();
    // With kind 4 the same box asks for a branch, so another look-up window opens for it.
    m_form->findChild<QComboBox *>(QStringLiteral("cbtipo"))->setCurrentIndex(4);
    cliente->setText(QStringLiteral("88"));
    Q_EMIT cliente->editingFinished();
    EXPECT_EQ(opened.last(), QStringLiteral("Tfrmxloc_empresa"));
    EXPECT_EQ(QApplication::focusWidget(), cliente);

    // The seller has a look-up of its own. Its choice also goes into the document, and the focus
    // then moves on to the lines grid.
    answer = QStringLiteral("000002");
    vendedor->setText(QStringLiteral("9"));
    Q_EMIT vendedor->editingFinished();
    EXPECT_EQ(opened.last(), QStringLiteral("Tfrmloc_funci"));
    EXPECT_EQ(vendedor->text(), QStringLiteral("000002"));
    EXPECT_EQ(m_form->document().codvendedor, QStringLiteral("000002"));
    EXPECT_EQ(QApplication::focusWidget(), grid());
}

} // namespace
