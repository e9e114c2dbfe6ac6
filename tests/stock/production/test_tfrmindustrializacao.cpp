/*
 * Drives the production window and the expense register through their public methods, with
 * database rows, dialog answers and rights under the test's control. SetUp() fills two raw
 * materials, two finished products and two expense kinds; open() builds the window with callbacks
 * that lead back to the fixture. A test types into named boxes, calls the method that leaving a
 * box or pressing a button would lead to, then compares messages, window state and tables. Answers
 * to dialogs are queued in m_script before the call that shows them, because the dialog is
 * answered inside that call.
 */
#include "stockfixture.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/dialogs/scripteddialogs.h"
#include "stock/production/tfrmdespesa_industria.h"
#include "stock/production/tfrmindustrializacao.h"
#include "stock/production/tfrmproduto_gradei.h"
#include "support/rows.h"
#include "support/typedamounts.h"
#include "support/windowdriver.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

using kd::dialogs::Button;
using kd::stock::Batch;
using kd::stock::ProductionLookup;
using kd::stock::Tfrmindustrializacao;
using kd::stock::Tfrmproduto_gradeI;

// The first two are raw materials and the last two finished products; CAMISETA is the one kept by
// grid. Tests also type them shortened, as "30" for 000030.
const QString kFarinha = QStringLiteral("000020");
const QString kAcucar = QStringLiteral("000021");
const QString kBolo = QStringLiteral("000030");
const QString kCamiseta = QStringLiteral("000031");

// Holds what the window's callbacks read and write, so a test can change rights or sub-window
// behaviour after the window is open.
class IndustrializacaoWindow : public kd::testing::StockFixture
{
protected:
    void SetUp() override
    {
        StockFixture::SetUp();
        addProduct(kFarinha, QStringLiteral("FARINHA"), 8.0, 100);
        addProduct(kAcucar, QStringLiteral("ACUCAR"), 11.0, 50);
        addProduct(kBolo, QStringLiteral("BOLO"), 30.0, 0);
        addProduct(kCamiseta, QStringLiteral("CAMISETA"), 30.0, 0);
        // The two raw materials spell TIPO differently, with and without the "01 - " prefix. Tests
        // that loop over both prove that either spelling marks a raw material.
        sql(QStringLiteral("update C000025 set TIPO = ?, UNIDADE = 'KG' where CODIGO = ?"),
            {QStringLiteral("01 - Materia-Prima"), kFarinha});
        sql(QStringLiteral("update C000025 set TIPO = ?, UNIDADE = 'LT' where CODIGO = ?"),
            {QStringLiteral("Materia-Prima"), kAcucar});
        sql(QStringLiteral("update C000025 set USA_GRADE = 1 where CODIGO = ?"), {kCamiseta});
        // A known cost, unlike the 3,9 that typeBatch() uses, so tests can tell whether processing
        // replaced it and whether cancelling brought it back.
        sql(QStringLiteral("update C000025 set PRECOCUSTO = 12.5 where CODIGO in (?, ?)"),
            {kBolo, kCamiseta});
        // With ENERGIA below, the expenses add 10 + 5 = 15 % to the raw materials of a formula.
        sql(QStringLiteral("insert into C000090 (CODIGO, DESPESA, PERCENTUAL) values ('000001',"
                           " 'MAO DE OBRA', 10)"));
        sql(QStringLiteral("insert into C000090 (CODIGO, DESPESA, PERCENTUAL) values ('000002',"
                           " 'ENERGIA', 5)"));
    }

    // The callbacks capture this and read m_grant and m_subWindow when they are called, not when
    // the window is built. The window must therefore not outlive the fixture, which holds as long
    // as tests keep it in a local.
    std::unique_ptr<Tfrmindustrializacao> open()
    {
        auto window = std::make_unique<Tfrmindustrializacao>(
            *m_modulo,
            [this](const QString &funcao, int nivel) {
                // Kept as "right/level", for example "Limpa Despesas/4", so one string comparison
                // checks both.
                m_asked << QStringLiteral("%1/%2").arg(funcao).arg(nivel);
                return m_grant;
            },
            &m_forms);
        // Sub-windows are handed to the test instead of being run. With m_subWindow empty nothing
        // happens to the dialog, and the caller goes on as if it had been left at once.
        window->setDialogRunner([this](QDialog &d) {
            if (m_subWindow)
                m_subWindow(d);
        });
        return window;
    }

    // setText() sends no key events and does not emit editingFinished, so a test must itself call
    // the method for the box, such as produtoEntrado() after "eproduto".
    static void type(Tfrmindustrializacao &w, const QString &field, const QString &text)
    {
        w.edit(field)->setText(text);
    }

    // A raw material added to the open formula panel with its quantity.
    static void addRaw(Tfrmindustrializacao &w, const QString &code, const QString &qtde)
    {
        // The code is entered before the quantity because materiaPrimaEntrada() brings the
        // product's data, the unit value among them. A unit value typed by hand must come after
        // that call too.
        type(w, QStringLiteral("eproduto1"), code);
        w.materiaPrimaEntrada();
        type(w, QStringLiteral("eqtde"), qtde);
        w.gravarFormacao();
    }

    // Leaves two rows in C000079 and the panel closed, with the finished product current. One unit
    // needs 2 of FARINHA and 0.5 of ACUCAR, so a batch of 10 takes 20 and 5.
    void makeFormula(Tfrmindustrializacao &w, const QString &finished)
    {
        w.incluirProduto();
        type(w, QStringLiteral("eproduto"), finished);
        w.produtoEntrado();
        addRaw(w, kFarinha, QStringLiteral("2"));
        addRaw(w, kAcucar, QStringLiteral("0,5"));
        w.retornarFormacao();
    }

    // A new batch typed in the panel and saved under the proposed number.
    void typeBatch(Tfrmindustrializacao &w, const QString &product, const QString &qtde,
                   const QString &custo = QStringLiteral("3,9"))
    {
        w.incluirLote();
        type(w, QStringLiteral("elote_produto"), product);
        w.loteProdutoEntrado();
        type(w, QStringLiteral("equantidade"), qtde);
        type(w, QStringLiteral("ecusto"), custo);
        // gravarLote() keeps the panel open under the next number, so retornarLote() is needed to
        // get back to the list.
        w.gravarLote();
        w.retornarLote();
    }

    // Gathers the text of the scripted dialog calls in order. The list grows through the whole
    // test, so later checks look at its last entries.
    QStringList texts() const
    {
        QStringList list;
        for (const auto &call : m_script.calls())
            list << call.text;
        return list;
    }

    // Answer given to each request for a right; false makes the window refuse the action.
    bool m_grant = true;
    QStringList m_asked;
    // Plays the user in a sub-window. It may hold references to a test's locals, so it must be
    // called only while that test runs.
    std::function<void(QDialog &)> m_subWindow;
};

TEST_F(IndustrializacaoWindow, FormulaGetsItsCostFromRawMaterialsAndExpenses)
{
    // FARINHA at 4 gives 2.5 x 4 = 10. With 1 of ACUCAR at 5.50 the raw materials come to 15.50;
    // the expenses are 1.55 + 0.775 = 2.325 and the cost 17.825.
    sql(QStringLiteral("update C000025 set PRECOCUSTO = 4 where CODIGO = ?"), {kFarinha});
    auto w = open();
    EXPECT_EQ(w->pages()->tabText(w->pages()->currentIndex()),
              QStringLiteral(u"Formação de Produtos"));
    EXPECT_EQ(w->pages()->tabText(0), QStringLiteral(u"Produção"));
    // Fits the shop's 1366 by 768 screen, with its panels open too.
    EXPECT_LE(w->width(), 1366);
    EXPECT_LE(w->height(), 768);
    w->incluirProduto();
    type(*w, QStringLiteral("eproduto"), QStringLiteral("30"));
    w->produtoEntrado();
    EXPECT_EQ(w->edit(QStringLiteral("eproduto_descricao"))->text(), QStringLiteral("BOLO"));
    addRaw(*w, kFarinha, QStringLiteral("2,5"));
    // The first raw material brings in the product's two expenses. The same count after the second
    // one shows they are not added again.
    EXPECT_EQ(value(QStringLiteral("select count(*) from C000091")).toInt(), 2);
    // Still open on the same product for the next raw material, valued by hand.
    ASSERT_TRUE(w->formulaPanelOpen());
    type(*w, QStringLiteral("eproduto1"), kAcucar);
    w->materiaPrimaEntrada();
    type(*w, QStringLiteral("eqtde"), QStringLiteral("1"));
    type(*w, QStringLiteral("eunitario"), QStringLiteral("5,50"));
    w->gravarFormacao();
    EXPECT_EQ(value(QStringLiteral("select count(*) from C000091")).toInt(), 2);
    w->retornarFormacao();
    EXPECT_EQ(w->materiaPrimaText(), QStringLiteral("R$ 15,500"));
    EXPECT_EQ(w->despesasText(), QStringLiteral("R$ 2,325"));
    // The lowest and highest PRECOCUSTO are both compared, since each raw material's row carries
    // the cost of the whole product and an older row must follow when another is added.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select min(PRECOCUSTO) from C000079")).toDouble(),
                     17.825);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select max(PRECOCUSTO) from C000079")).toDouble(),
                     17.825);
    EXPECT_DOUBLE_EQ(
        value(QStringLiteral("select VALOR from C000091 where CODDESPESA = '000002'")).toDouble(),
        0.775);

    // Quantity 0 is refused and nothing saved.
    w->incluirFormacao();
    type(*w, QStringLiteral("eproduto1"), kFarinha);
    w->materiaPrimaEntrada();
    type(*w, QStringLiteral("eqtde"), QStringLiteral("0"));
    // The refusal is a message box, so its Ok has to be waiting before gravarFormacao() runs.
    m_script.answer(Button::Ok);
    w->gravarFormacao();
    EXPECT_EQ(texts().last(), QStringLiteral(u"Quantidade Inválida, Verifique!"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from C000079")).toInt(), 2);
}

// Both inner registers save by their button and by F3 while open, and give the window's own
// menu back (F3 "Altera") when they return.
TEST_F(IndustrializacaoWindow, PanelsSaveByKeyAndButtonAndGiveTheMenuBack)
{
    auto w = open();
    // The action is looked up afresh at each use, because opening or closing a panel changes what
    // F3 means and a kept pointer could be the other menu's.
    const auto f3 = [&w]() -> QAction * {
        for (QAction *a : w->actions())
            if (a->shortcut() == QKeySequence(Qt::Key_F3))
                return a;
        return nullptr;
    };
    // The ASSERT leaves only this lambda: if a button is not found, a failure is recorded and the
    // test goes on with its next line.
    const auto click = [&w](const QString &name) {
        QPushButton *b = w->findChild<QPushButton *>(name);
        ASSERT_NE(b, nullptr) << name.toStdString();
        b->click();
    };
    ASSERT_NE(f3(), nullptr);
    EXPECT_EQ(f3()->text(), QStringLiteral("Altera"));

    w->incluirProduto();
    type(*w, QStringLiteral("eproduto"), kBolo);
    w->produtoEntrado();
    const struct
    {
        QString raw;
        bool byKey;
    } rows[]{{kFarinha, true}, {kAcucar, false}};
    int saved = 0;
    // The two ways of saving run one after the other in the same open panel, so the second also
    // proves that the first left it ready for more.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.raw.toStdString());
        type(*w, QStringLiteral("eproduto1"), row.raw);
        w->materiaPrimaEntrada();
        type(*w, QStringLiteral("eqtde"), QStringLiteral("2"));
        EXPECT_EQ(f3()->text(), QStringLiteral("Gravar"));
        if (row.byKey)
            f3()->trigger();
        else
            click(QStringLiteral("bgravar_formacao"));
        // The count must rise by exactly one per save, which catches both a key that does nothing
        // and one that saves twice.
        EXPECT_EQ(value(QStringLiteral("select count(*) from C000079")).toInt(), ++saved);
        EXPECT_TRUE(w->formulaPanelOpen());
    }
    click(QStringLiteral("bretorna_formacao"));
    EXPECT_FALSE(w->formulaPanelOpen());
    EXPECT_EQ(f3()->text(), QStringLiteral("Altera"));

    w->incluirLote();
    // Product and quantity are entered again for the second pass, as the panel has moved on to a
    // new batch. The two saves show up as two batches in the list below.
    for (bool byKey : {true, false}) {
        SCOPED_TRACE(byKey);
        type(*w, QStringLiteral("elote_produto"), kBolo);
        w->loteProdutoEntrado();
        type(*w, QStringLiteral("equantidade"), QStringLiteral("10"));
        EXPECT_EQ(f3()->text(), QStringLiteral("Gravar"));
        if (byKey)
            f3()->trigger();
        else
            click(QStringLiteral("bgravar_lote"));
        EXPECT_TRUE(w->batchPanelOpen());
    }
    click(QStringLiteral("bretorna_lote"));
    EXPECT_FALSE(w->batchPanelOpen());
    EXPECT_EQ(w->shownBatches().size(), 2);
    EXPECT_EQ(f3()->text(), QStringLiteral("Altera"));
}

TEST_F(IndustrializacaoWindow, RawMaterialIsRefusedAsFinishedProductOnEveryPath)
{
    QString chosen;
    m_forms.add(QStringLiteral("Tfrmxloc_produto"),
                [](QWidget *owner) { return new QDialog(owner); });
    // The product search is reduced to its result: it puts the code in loc_retorno1 and returns 1,
    // as if the user had picked it. chosen is captured by reference so that each pass of the loop
    // can pick another product.
    m_forms.setModalRunner([this, &chosen](QDialog &) {
        m_modulo->loc_retorno1 = chosen;
        return 1;
    });
    auto w = open();
    // Two raw materials by three paths give the six equal messages expected below. An extra dialog
    // anywhere would break that comparison as well.
    for (const QString &raw : {kFarinha, kAcucar}) {
        SCOPED_TRACE(raw.toStdString());
        w->incluirProduto();
        // By barcode, by code and through the look-up.
        type(*w, QStringLiteral("eproduto"), QStringLiteral("789") + raw);
        m_script.answer(Button::Ok);
        w->produtoEntrado();
        type(*w, QStringLiteral("eproduto"), raw.right(2));
        m_script.answer(Button::Ok);
        w->produtoEntrado();
        // An empty box sends produtoEntrado() to the look-up, which returns this raw material.
        chosen = raw;
        type(*w, QStringLiteral("eproduto"), QString());
        m_script.answer(Button::Ok);
        w->produtoEntrado();
        w->retornarFormacao();
    }
    EXPECT_EQ(texts(),
              QStringList(6, QStringLiteral(u"Produto Inválido (Matéria-Prima), Verifique!")));
    EXPECT_EQ(value(QStringLiteral("select count(*) from C000079")).toInt(), 0);
}

TEST_F(IndustrializacaoWindow, BatchIsProcessedAndCancelled)
{
    auto w = open();
    // The formula decides what processing takes from stock: for a batch of 10, 20 of FARINHA and 5
    // of ACUCAR.
    makeFormula(*w, kBolo);
    w->incluirLote();
    EXPECT_EQ(w->edit(QStringLiteral("elote"))->text(), QStringLiteral("0000000001"));
    type(*w, QStringLiteral("elote_produto"), QStringLiteral("30"));
    w->loteProdutoEntrado();
    EXPECT_EQ(w->edit(QStringLiteral("elote_descricao"))->text(), QStringLiteral("BOLO"));
    // One month after 31 January would be 31 February, so the expiry falls back to the last day,
    // 28/02/2027.
    type(*w, QStringLiteral("efabricacao"), QStringLiteral("31/01/2027"));
    type(*w, QStringLiteral("emeses"), QStringLiteral("1"));
    w->validadeRecalculada();
    EXPECT_EQ(w->edit(QStringLiteral("evalidade"))->text(), QStringLiteral("28/02/2027"));
    type(*w, QStringLiteral("equantidade"), QStringLiteral("0"));
    m_script.answer(Button::Ok);
    // The return value false tells the caller that the quantity was not accepted.
    EXPECT_FALSE(w->quantidadeSaiu());
    type(*w, QStringLiteral("equantidade"), QStringLiteral("10"));
    type(*w, QStringLiteral("ecusto"), QStringLiteral("3,9"));
    w->gravarLote();
    // Open for the next batch under the next number.
    EXPECT_EQ(w->edit(QStringLiteral("elote"))->text(), QStringLiteral("0000000002"));
    EXPECT_LE(w->minimumSizeHint().width(), 1366);
    EXPECT_LE(w->minimumSizeHint().height(), 768);
    w->retornarLote();
    ASSERT_EQ(w->shownBatches().size(), 1);
    EXPECT_EQ(w->shownBatches().at(0).validade, QDate(2027, 2, 28));

    // Yes answers the question whether to process, Ok closes the message on the outcome.
    // Cancelling further down takes the same pair.
    m_script.answer(Button::Yes);
    m_script.answer(Button::Ok);
    w->processarLote();
    EXPECT_EQ(texts().last(), QStringLiteral(u"Processamento concluído com sucesso!"));
    // 100 - 20 = 80 and 50 - 5 = 45, while BOLO gains the 10 produced and takes its cost from the
    // batch.
    EXPECT_DOUBLE_EQ(balance(kFarinha), 80);
    EXPECT_DOUBLE_EQ(balance(kAcucar), 45);
    EXPECT_DOUBLE_EQ(balance(kBolo), 10);
    EXPECT_DOUBLE_EQ(
        value(QStringLiteral("select PRECOCUSTO from C000025 where CODIGO = ?"), {kBolo})
            .toDouble(),
        3.9);

    // A processed batch is neither changed, processed again nor deleted.
    m_script.answer(Button::Ok);
    w->alterarLote();
    m_script.answer(Button::Ok);
    w->processarLote();
    m_script.answer(Button::Ok);
    w->excluirLote();
    // Only the last three texts are compared, since the quantity warning and the processing
    // dialogs come before them.
    EXPECT_EQ(texts().mid(texts().size() - 3),
              (QStringList{QStringLiteral(u"Produto já Processado, Verifique!"),
                           QStringLiteral(u"Lote já Processado, Verifique!"),
                           QStringLiteral(u"Lote já Processado, Verifique!")}));
    EXPECT_FALSE(w->batchPanelOpen());

    // Cancelling must undo the stock of raw and finished products alike, reopen the batch and put
    // the cost back to 12.5.
    m_script.answer(Button::Yes);
    m_script.answer(Button::Ok);
    w->cancelarLote();
    EXPECT_EQ(texts().last(), QStringLiteral("Cancelamento Processado com sucesso!"));
    EXPECT_DOUBLE_EQ(balance(kFarinha), 100);
    EXPECT_DOUBLE_EQ(balance(kBolo), 0);
    EXPECT_EQ(w->currentBatch().situacao, Batch::Open);
    EXPECT_DOUBLE_EQ(
        value(QStringLiteral("select PRECOCUSTO from C000025 where CODIGO = ?"), {kBolo})
            .toDouble(),
        12.5);

    // Refused authorisation: nothing deleted.
    m_grant = false;
    // The batch is open again at this point, so the refusal can come only from the right and not
    // from the batch being processed.
    m_script.answer(Button::Ok);
    w->excluirLote();
    EXPECT_EQ(texts().last(), QStringLiteral(u"Acesso não permitido!"));
    EXPECT_EQ(m_asked.last(), QStringLiteral(u"Excluir Produção/4"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from C000092")).toInt(), 1);
}

TEST_F(IndustrializacaoWindow, GridEntryComesBeforeAnythingIsWritten)
{
    // Three sizes, T1 to T3, with no stock, so the stock found at the end comes from the
    // processing alone.
    for (int i = 1; i <= 3; ++i)
        sql(QStringLiteral("insert into C000021 (CODIGO, CODPRODUTO, NUMERACAO, ESTOQUE) values"
                           " (?, ?, ?, 0)"),
            {QStringLiteral("00000") + QString::number(i), kCamiseta,
             QStringLiteral("T%1").arg(i)});
    auto w = open();
    makeFormula(*w, kCamiseta);
    typeBatch(*w, kCamiseta, QStringLiteral("10"));

    // 6 + 0: the warning, and the form stays; then all zero: it closes with nothing.
    bool stayed = false;
    // The sizes must add up to the batch's 10. With 6 the form warns, and a result still at 0
    // shows it was not accepted. With nothing but zeros it closes without another message, which
    // is why the warning is still the last text below.
    m_subWindow = [&](QDialog &d) {
        // The cast to a reference throws if the window opened some other dialog, so a wrong
        // sub-window cannot pass unnoticed.
        auto &grid = dynamic_cast<Tfrmproduto_gradeI &>(d);
        grid.setQuantity(0, QStringLiteral("6"));
        grid.gravar();
        stayed = grid.result() == 0;
        grid.setQuantity(0, QStringLiteral("0"));
        grid.gravar();
    };
    m_script.answer(Button::Yes);
    m_script.answer(Button::Ok);
    w->processarLote();
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(texts().last().endsWith(QStringLiteral("\"QUANTIDADE\".")));
    // Leaving the grid empty gives up the processing as a whole: no movement, the batch still open
    // and the cost still 12.5.
    EXPECT_EQ(movements(), 0);
    EXPECT_EQ(w->currentBatch().situacao, Batch::Open);
    EXPECT_DOUBLE_EQ(
        value(QStringLiteral("select PRECOCUSTO from C000025 where CODIGO = ?"), {kCamiseta})
            .toDouble(),
        12.5);

    m_subWindow = [](QDialog &d) {
        auto &grid = dynamic_cast<Tfrmproduto_gradeI &>(d);
        // 6 + 4 + 0 equals the batch's 10, so this time the form accepts the quantities.
        grid.setQuantity(0, QStringLiteral("6"));
        grid.setQuantity(1, QStringLiteral("4"));
        grid.gravar();
    };
    m_script.answer(Button::Yes);
    m_script.answer(Button::Ok);
    w->processarLote();
    EXPECT_EQ(texts().last(), QStringLiteral(u"Processamento concluído com sucesso!"));
    EXPECT_EQ(value(QStringLiteral("select sum(ESTOQUE) from C000021")).toDouble(), 10);
    // Three rows, as many as there are sizes, although T3 received nothing.
    EXPECT_EQ(value(QStringLiteral("select count(*) from C000033")).toInt(), 3);

    m_script.answer(Button::Yes);
    m_script.answer(Button::Ok);
    w->cancelarLote();
    // Both the stock per size and the rows in C000033 must go, or a second processing would count
    // them twice.
    EXPECT_EQ(value(QStringLiteral("select sum(ESTOQUE) from C000021")).toDouble(), 0);
    EXPECT_EQ(value(QStringLiteral("select count(*) from C000033")).toInt(), 0);
}

TEST_F(IndustrializacaoWindow, DeletesAskTheirRightsAndARefusalDeletesNothing)
{
    auto w = open();
    makeFormula(*w, kBolo);
    m_grant = false;
    // One Ok for each of the four refusals that follow.
    for (int i = 0; i < 4; ++i)
        m_script.answer(Button::Ok);
    w->excluirFormacao(0);
    w->excluirProduto();
    w->excluirDespesa(0);
    w->limpaDespesas();
    // The whole list is compared, so it also proves that making the formula asked for no right.
    // Deleting one raw material and deleting the product share the same right.
    EXPECT_EQ(
        m_asked,
        (QStringList{QStringLiteral(u"Excluir Formação/4"), QStringLiteral(u"Excluir Formação/4"),
                     QStringLiteral("Excluir Despesas/4"), QStringLiteral("Limpa Despesas/4")}));
    EXPECT_EQ(texts(), QStringList(4, QStringLiteral(u"Acesso não permitido!")));
    EXPECT_EQ(value(QStringLiteral("select count(*) from C000079")).toInt(), 2);
    EXPECT_EQ(value(QStringLiteral("select count(*) from C000091")).toInt(), 2);
    m_grant = true;
    // The expenses are cleared before the product is deleted; the other way round, an empty
    // C000091 could not be credited to limpaDespesas().
    w->limpaDespesas();
    EXPECT_EQ(value(QStringLiteral("select count(*) from C000091")).toInt(), 0);
    w->excluirProduto();
    EXPECT_EQ(value(QStringLiteral("select count(*) from C000079")).toInt(), 0);
    EXPECT_TRUE(w->currentProduct().isEmpty());
}

TEST_F(IndustrializacaoWindow, LookUpsLeftWithEscapeReturnNothing)
{
    auto w = open();
    makeFormula(*w, kBolo);
    // Made without a parent, so the test owns it. It works on the window's store and, being
    // declared after the window, is destroyed before it.
    std::unique_ptr<ProductionLookup> lookup(
        kd::stock::makeFinishedProductLookup(w->store(), nullptr));
    lookup->show();
    QLineEdit *search = lookup->findChild<QLineEdit *>(QStringLiteral("elocalizar"));
    // The key goes to the search box, where the user's focus would be, and not to the dialog
    // itself.
    QTest::keyClick(search, Qt::Key_Escape);
    EXPECT_TRUE(lookup->chosen().codigo.isEmpty());
    std::unique_ptr<ProductionLookup> raw(kd::stock::makeRawMaterialLookup(w->store(), nullptr));
    raw->show();
    // Lower case "far" has to find FARINHA, and Return takes the found row.
    raw->search(QStringLiteral("far"));
    QTest::keyClick(raw->findChild<QLineEdit *>(QStringLiteral("elocalizar")), Qt::Key_Return);
    EXPECT_EQ(raw->chosen().codigo, kFarinha);

    // A batch whose product look-up is left empty while no finished product exists closes
    // its panel and shows the formula page.
    w->excluirProduto();
    // Rejecting the sub-window stands for a user who leaves the look-up without choosing.
    m_subWindow = [](QDialog &d) { d.reject(); };
    w->incluirLote();
    m_script.answer(Button::Ok);
    w->localizarLoteProduto();
    EXPECT_EQ(
        texts().last(),
        QStringLiteral(u"Não há Produto com Caracteristica de Indústrialização, Verifique!"));
    EXPECT_FALSE(w->batchPanelOpen());
    EXPECT_EQ(w->pages()->currentIndex(), 1);
}

} // namespace

namespace {

TEST_F(IndustrializacaoWindow, ExpenseKindsAreKeptInTheirOwnRegister)
{
    // SetUp() inserted 000001 and 000002 directly, without the register's counter; setting it past
    // them keeps a new kind from colliding with their codes.
    setCounter("000090", "DESPESAS", 3);
    kd::stock::Tfrmdespesa_industria window(*m_modulo, *m_services);
    window.show();
    window.incluir();
    kd::testing::WindowDriver driver(window, &m_script);
    // Typed in small letters and looked up below in capitals, so the register must store the name
    // in upper case.
    driver.type("edespesa", "embalagem");
    driver.type("epercentual", "2,5");
    window.gravar();
    EXPECT_DOUBLE_EQ(
        value(QStringLiteral("select PERCENTUAL from C000090 where DESPESA = 'EMBALAGEM'"))
            .toDouble(),
        2.5);

    // Chosen on a product's expense grid, it brings its percentage.
    auto w = open();
    makeFormula(*w, kBolo);
    const QString code = value(QStringLiteral(
                                   "select CODIGO from C000090 where DESPESA = 'EMBALAGEM'"))
                             .toString();
    // The percentages now come to 10 + 5 + 2.5 = 17.5. The raw materials cost 2 x 4 + 0.5 x 5.50 =
    // 10.75, and 10.75 x 1.175 = 12.63125 is kept as 12.631.
    w->escolherDespesa(2, code);
    EXPECT_DOUBLE_EQ(
        value(QStringLiteral("select PERCENTUAL from C000091 where CODDESPESA = ?"), {code})
            .toDouble(),
        2.5);
    // 10.75 of raw materials plus 17.5 %.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select max(PRECOCUSTO) from C000079")).toDouble(),
                     12.631);

    // The grid of a batch not processed is not edited.
    typeBatch(*w, kBolo, QStringLiteral("2"));
    m_script.answer(Button::Ok);
    w->editarGrade();
    EXPECT_EQ(texts().last(), QStringLiteral(u"Lote Não Processado, Verifique!"));
}

TEST_F(IndustrializacaoWindow, EveryWayOfTypingAPercentageIsStoredAsTyped)
{
    setCounter("000090", "DESPESAS", 3);
    kd::stock::Tfrmdespesa_industria window(*m_modulo, *m_services);
    window.show();
    kd::testing::WindowDriver driver(window, &m_script);
    // A comma is the decimal sign and a lone dot is read as one too, but in "1.234,5" the dot only
    // groups thousands. Names differ so that each row can be found again.
    const struct
    {
        const char *name;
        const char *typed;
        double stored;
    } table[] = {{"TAXA A", "2,5", 2.5}, {"TAXA B", "2.5", 2.5}, {"TAXA C", "1.234,5", 1234.5}};
    for (const auto &row : table) {
        window.incluir();
        driver.type("edespesa", row.name);
        driver.type("epercentual", row.typed);
        // Checked before saving, because the box must show what was typed and not a reformatted
        // number.
        EXPECT_EQ(driver.child<QLineEdit>("epercentual")->text(), row.typed);
        window.gravar();
        EXPECT_DOUBLE_EQ(value(QStringLiteral("select PERCENTUAL from C000090 where DESPESA = ?"),
                               {QString::fromLatin1(row.name)})
                             .toDouble(),
                         row.stored)
            << row.typed;
    }
}

} // namespace

namespace {

TEST_F(IndustrializacaoWindow, ABatchCostTypedIsReadAloneAndARefusalNamesItsBoxAndSavesNothing)
{
    auto w = open();
    makeFormula(*w, kBolo);
    QStringList saved;
    // Each case opens the panel anew, so an amount cannot lean on what the one before left in the
    // box.
    for (const kd::testing::TypedAmount &c : kd::testing::kTypedAmounts) {
        SCOPED_TRACE(c.typed);
        w->incluirLote();
        type(*w, QStringLiteral("elote_produto"), kBolo);
        w->loteProdutoEntrado();
        type(*w, QStringLiteral("equantidade"), QStringLiteral("1"));
        kd::testing::typeInto(w->edit(QStringLiteral("ecusto")), QString::fromLatin1(c.typed));
        // An answer is queued only where a message is due; a spare one would be left for a later
        // dialog.
        if (c.refused)
            m_script.answer(Button::Ok);
        w->gravarLote();
        if (c.refused)
            EXPECT_TRUE(kd::testing::lastMessageNames(m_script, QStringLiteral("CUSTO")));
        else
            saved << QString::number(c.value, 'f', 3);
        w->retornarLote();
    }
    // Ordering by LOTE follows the order of saving, because batch numbers rise from one save to
    // the next.
    EXPECT_EQ(kd::testing::joined(m_modulo->Conexao,
                                  QStringLiteral("select cast(cast(VALOR as decimal(15,3)) as "
                                                 "varchar(20)) from C000092 order by LOTE"),
                                  QStringLiteral(" ")),
              saved.join(u' '));

    // A day the month has not is refused by its caption, never cut to the month's end.
    w->incluirLote();
    type(*w, QStringLiteral("elote_produto"), kBolo);
    w->loteProdutoEntrado();
    type(*w, QStringLiteral("efabricacao"), QStringLiteral("31/02/2027"));
    m_script.answer(Button::Ok);
    w->gravarLote();
    EXPECT_TRUE(kd::testing::lastMessageNames(m_script, QStringLiteral(u"FABRICAÇÃO")));
    // Still the number of accepted amounts, so the batch with the impossible date added no row.
    EXPECT_EQ(value(QStringLiteral("select count(*) from C000092")).toInt(), saved.size());

    // The percentage of a product's expense: a refusal is said and changes nothing.
    w->retornarLote();
    const QString percentages = QStringLiteral("select sum(PERCENTUAL) from C000091");
    // An ASSERT, since the later comparison with 15 means something only if the sum starts there
    // (10 + 5).
    ASSERT_DOUBLE_EQ(value(percentages).toDouble(), 15);
    m_script.answer(Button::Ok);
    // Changes the first expense row. Text that is no number must leave the sum at 15; "12.5" is
    // then taken and stored on one row only.
    w->alterarPercentual(0, QStringLiteral("abc"));
    EXPECT_TRUE(kd::testing::lastMessageNames(m_script, QStringLiteral("%")));
    EXPECT_DOUBLE_EQ(value(percentages).toDouble(), 15);
    w->alterarPercentual(0, QStringLiteral("12.5"));
    EXPECT_EQ(
        value(QStringLiteral("select count(*) from C000091 where PERCENTUAL = 12.5")).toInt(), 1);
}

TEST_F(IndustrializacaoWindow, AnExpensePercentageTypedIsReadAloneAndARefusalSavesNothing)
{
    setCounter("000090", "DESPESAS", 3);
    kd::stock::Tfrmdespesa_industria window(*m_modulo, *m_services);
    window.show();
    kd::testing::WindowDriver driver(window, &m_script);
    QStringList saved;
    int n = 0;
    for (const kd::testing::TypedAmount &c : kd::testing::kTypedAmounts) {
        SCOPED_TRACE(c.typed);
        window.incluir();
        // The running number gives each kind its own name, and the TAXA prefix lets the final
        // query pass over the two kinds from SetUp().
        driver.type("edespesa", QStringLiteral("TAXA %1").arg(++n));
        kd::testing::typeInto(driver.child<QLineEdit>("epercentual"),
                              QString::fromLatin1(c.typed));
        if (c.refused)
            m_script.answer(Button::Ok);
        window.gravar();
        if (c.refused) {
            EXPECT_TRUE(kd::testing::lastMessageNames(m_script, QStringLiteral("PERCENTUAL")));
            // A refused entry is still being edited, so it is dropped before the next incluir()
            // starts a new one.
            window.cancelar();
        } else {
            saved << QString::number(c.value, 'f', 2);
        }
    }
    // Two decimals here, in the query as in the gathered values, against three for a batch cost.
    // Ordering by CODIGO gives the order of entry.
    EXPECT_EQ(kd::testing::joined(m_modulo->Conexao,
                                  QStringLiteral("select cast(cast(PERCENTUAL as decimal(15,2)) "
                                                 "as varchar(20)) from C000090 where DESPESA "
                                                 "like 'TAXA%' order by CODIGO"),
                                  QStringLiteral(" ")),
              saved.join(u' '));
}

TEST_F(IndustrializacaoWindow, TheFilterListsEveryBatchWithBothDatesBlank)
{
    m_forms.add(QStringLiteral("Tfrmxloc_produto"),
                [](QWidget *owner) { return new QDialog(owner); });
    // The look-up always returns a raw material, so the filter's second path ends in a refusal as
    // well.
    m_forms.setModalRunner([this](QDialog &) {
        m_modulo->loc_retorno1 = kFarinha;
        return 1;
    });
    // Gross and net weight differ, so "1,200" in the panel proves that PESO feeds the gross box.
    sql(QStringLiteral("update C000025 set PESO = 1.2, PESO_LIQUIDO = 1.1 where CODIGO = ?"),
        {kBolo});
    auto w = open();
    makeFormula(*w, kBolo);
    w->incluirLote();
    type(*w, QStringLiteral("elote_produto"), kBolo);
    w->loteProdutoEntrado();
    EXPECT_EQ(w->edit(QStringLiteral("epeso_bruto"))->text(), QStringLiteral("1,200"));
    // This panel is closed without saving and uses up no number: the next two batches are still 1
    // and 2.
    w->retornarLote();
    typeBatch(*w, kBolo, QStringLiteral("1"));
    typeBatch(*w, kBolo, QStringLiteral("2,5"), QStringLiteral("1500,50"));
    EXPECT_DOUBLE_EQ(
        value(QStringLiteral("select VALOR from C000092 where LOTE = '0000000002'")).toDouble(),
        1500.5);
    EXPECT_DOUBLE_EQ(
        value(QStringLiteral("select QUANTIDADE from C000092 where LOTE = '0000000002'"))
            .toDouble(),
        2.5);
    // With both dates blank the batch number typed here is ignored and both batches are listed.
    type(*w, QStringLiteral("efiltro_lote"), QStringLiteral("0000000001"));
    w->filtrar();
    EXPECT_EQ(w->shownBatches().size(), 2);
    // Typed again because filtrar() empties this box, as the last check on it confirms. With dates
    // given, the number now narrows the list to one batch.
    type(*w, QStringLiteral("efiltro_lote"), QStringLiteral("0000000001"));
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    type(*w, QStringLiteral("edata1"), QStringLiteral("01/01/2000"));
    type(*w, QStringLiteral("edata2"), today);
    w->filtrar();
    ASSERT_EQ(w->shownBatches().size(), 1);
    EXPECT_EQ(w->shownBatches().at(0).lote, QStringLiteral("0000000001"));
    EXPECT_TRUE(w->edit(QStringLiteral("efiltro_lote"))->text().isEmpty());

    // A raw material is refused as the filter's product, by code and by the look-up.
    for (const QString &typed : {kAcucar, QStringLiteral("999")}) {
        type(*w, QStringLiteral("efiltro_produto"), typed);
        m_script.answer(Button::Ok);
        w->filtroProdutoEntrado();
        EXPECT_TRUE(w->edit(QStringLiteral("efiltro_produto"))->text().isEmpty());
    }
    EXPECT_EQ(texts(),
              QStringList(2, QStringLiteral(u"Produto Inválido (Matéria-Prima), Verifique!")));
}

} // namespace

namespace {

TEST_F(IndustrializacaoWindow, AFaultWhileProcessingIsShownAndWritesNothing)
{
    auto w = open();
    makeFormula(*w, kBolo);
    typeBatch(*w, kBolo, QStringLiteral("10"));
    // The hook runs once the raw materials have been dealt with, so the error strikes in the
    // middle of processing. FARINHA back at 100 shows that the part already done was undone.
    w->store().setAfterRawMaterialsHook(
        [] { throw kd::db::Error(QStringLiteral("Falha ao gravar o movimento")); });
    m_script.answer(Button::Yes);
    // This Ok closes the box with the error's own text, which is shown in place of the success
    // message.
    m_script.answer(Button::Ok);
    w->processarLote();
    EXPECT_EQ(texts().last(), QStringLiteral("Falha ao gravar o movimento"));
    EXPECT_EQ(movements(), 0);
    EXPECT_EQ(w->currentBatch().situacao, Batch::Open);
    EXPECT_DOUBLE_EQ(balance(kFarinha), 100);
    EXPECT_DOUBLE_EQ(
        value(QStringLiteral("select PRECOCUSTO from C000025 where CODIGO = ?"), {kBolo})
            .toDouble(),
        12.5);
}

} // namespace
