/*
 * Drives the service order form Tfrmos through its boxes, grids and buttons, then compares what
 * the form shows, what its working set holds and what the tables contain. Form and test share one
 * OsWorkingSet: the form writes into it as boxes change, and gravar turns it into rows. Messages
 * are answered by m_script, which needs its answer queued before the call that raises the question
 * and keeps the texts for checking afterwards. Orders made by openForm can be saved as they stand,
 * while tests that build Tfrmos directly start without attendant and customer. Look-up windows are
 * handled by callbacks set up before the step that opens them.
 */
#include "ordertest.h"

#include "platform/db/dataset.h"
#include "platform/ui/codefield.h"
#include "platform/ui/datebox.h"
#include "platform/ui/modalrunner.h"
#include "registers/lookups/tfrmloc_funci.h"
#include "registers/lookups/tfrmxloc_cliente.h"
#include "serviceorders/order/oswriter.h"
#include "support/typedamounts.h"
#include "support/typeddates.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <tuple>

using kd::dialogs::Button;
using kd::serviceorders::OsWorkingSet;
using kd::serviceorders::Tfrmos;
using kd::testing::Row;

namespace {

// Adds access to the form's boxes by object name, so a box renamed in the form breaks these tests
// at run time and not when compiling.
class TfrmosTest : public kd::testing::OrderTest
{
protected:
    // Imitates a user's edit. setText clears the modified flag and does not emit editingFinished,
    // so both are supplied by hand, the flag after the text. The ASSERT leaves only this helper,
    // not the test that called it.
    static void type(Tfrmos &form, const char *name, const QString &text)
    {
        auto *edit = form.findChild<QLineEdit *>(QString::fromLatin1(name));
        ASSERT_NE(edit, nullptr) << name;
        edit->setText(text);
        edit->setModified(true);
        emit edit->editingFinished();
    }
    static QString shown(Tfrmos &form, const char *name)
    {
        auto *edit = form.findChild<QLineEdit *>(QString::fromLatin1(name));
        return edit ? edit->text() : QStringLiteral("<none>");
    }
};

} // namespace

// Follows one order through its sums: service 80 less discount 10 gives 70, travel 10 + 20 + 30
// gives 60, and the order comes to 130. The outside firm's 50 + 5 = 55 is kept beside that total
// and not added to it.
TEST_F(TfrmosTest, TotalsFollowEveryChangeAndAnOpenSaveWritesTheOrderOnce)
{
    auto form = openForm(*m_set);
    ASSERT_TRUE(form->incluirServico(QStringLiteral("100")));
    // Column 3 is the line's value. Writing the cell is enough to recalculate, with no separate
    // call.
    form->gridservico()->item(0, 3)->setText(QStringLiteral("80"));
    EXPECT_EQ(shown(*form, "eservico_subtotal"), QStringLiteral("80,00"));
    type(*form, "eservico_desconto", QStringLiteral("10"));
    EXPECT_EQ(shown(*form, "eservico_total"), QStringLiteral("70,00"));
    EXPECT_DOUBLE_EQ(m_set->money(QStringLiteral("SUBTOTAL")), 70.0);
    type(*form, "eterceiro_valor", QStringLiteral("50"));
    type(*form, "eterceiro_comissao", QStringLiteral("5"));
    EXPECT_EQ(shown(*form, "eterceiro_total"), QStringLiteral("55,00"));
    // Still 70 after the outside firm's 55 was entered: that amount must not leak into SUBTOTAL.
    EXPECT_DOUBLE_EQ(m_set->money(QStringLiteral("SUBTOTAL")), 70.0);
    type(*form, "edesloc_combustivel", QStringLiteral("10"));
    type(*form, "edesloc_refeicao", QStringLiteral("20"));
    type(*form, "edesloc_hospedagem", QStringLiteral("30"));
    EXPECT_EQ(shown(*form, "edesloc_total"), QStringLiteral("60,00"));
    EXPECT_EQ(shown(*form, "esubtotal"), QStringLiteral("130,00"));

    form->escolherSituacao(OsWorkingSet::executando());
    // The save asks for confirmation from inside gravar, so the Yes has to be waiting already.
    m_script.answer(Button::Yes);
    form->gravar();
    // One call means the confirmation was the only message; a refusal or warning would raise the
    // count.
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls().at(0).text, Tfrmos::confirmText());
    EXPECT_TRUE(form->osFinalizada());
    // Kept for the second save below, which must leave this time unchanged.
    const QString hora = committed(QStringLiteral("select hora from c000051 where codigo = "
                                                  "'000500'"))
                             .toString();
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$")).match(hora).hasMatch())
        << hora.toStdString();
    // State 3 is the one chosen through executando. The casts fix two decimals, so the amounts can
    // be compared as text.
    EXPECT_EQ(committed(QStringLiteral("select st || '|' || cor || '|' || cast(subtotal as "
                                       "numeric(15,2)) || '|' || cast(terceiro_total as "
                                       "numeric(15,2)) from c000051 where codigo = '000500'"))
                  .toString(),
              QStringLiteral("3|NAO|130.00|55.00"));
    // The service was asked for as "100" and is stored as 000100. Its row also carries the order's
    // customer and date, which the test never gave to the line itself.
    EXPECT_EQ(
        committed(QStringLiteral("select codservico || '|' || cast(valor as numeric(15,2)) || "
                                 "'|' || codcliente || '|' || cast(data as date) from "
                                 "c000053 where codos = '000500'"))
            .toString(),
        QStringLiteral("000100|80.00|000007|2026-03-09"));

    // Saved again, waiting for confirmation: state 2, the first save's time kept.
    OsWorkingSet again = OsWorkingSet::read(m_modulo->Conexao, QStringLiteral("000500"));
    // A second form on the set read back from the tables, so this save goes over an existing
    // order.
    Tfrmos second(formServices(), again);
    second.prepare();
    second.escolherSituacao(OsWorkingSet::aguardando());
    m_script.answer(Button::Yes);
    second.gravar();
    // Compares state and time in one string: 2 shows that the new state was written, and the old
    // hora that the save did not stamp the order again.
    EXPECT_EQ(committed(QStringLiteral("select st || '|' || hora from c000051 where codigo = "
                                       "'000500'"))
                  .toString(),
              QStringLiteral("2|") + hora);
    // The line already stored must not be inserted again by the second save, so the count stays at
    // 1.
    EXPECT_EQ(
        committed(QStringLiteral("select count(*) from c000053 where codos = '000500'")).toInt(),
        1);
}

// Runs the shared table of typed amounts through the value cell, then checks that a bad amount in
// an ordinary box holds back the whole save.
TEST_F(TfrmosTest, AServiceValueIsReadAloneAndARefusalNamesItsBoxAndSavesNothing)
{
    auto form = openForm(*m_set);
    ASSERT_TRUE(form->incluirServico(QStringLiteral("100")));
    for (const kd::testing::TypedAmount &c : kd::testing::kTypedAmounts) {
        SCOPED_TRACE(c.typed);
        // Puts a known 80 back before each case. A refused text must leave that 80 in the
        // subtotal, whatever the case before it had set.
        form->gridservico()->item(0, 3)->setText(QStringLiteral("80"));
        // Queued only for refused texts, since an accepted amount raises no message and the answer
        // would be left over for a later question.
        if (c.refused)
            m_script.answer(Button::Ok);
        form->gridservico()->item(0, 3)->setText(QString::fromLatin1(c.typed));
        // Lets events posted by the cell change run before the message and the subtotal are looked
        // at.
        QCoreApplication::processEvents();
        if (c.refused) {
            EXPECT_TRUE(kd::testing::lastMessageNames(m_script, QStringLiteral("Valor")));
        }
        EXPECT_DOUBLE_EQ(m_set->money(QStringLiteral("SERVICO_SUBTOTAL")),
                         c.refused ? 80 : c.value);
    }
    // A box left with what is no amount stops the save by its caption.
    auto *discount = form->findChild<QLineEdit *>(QStringLiteral("eservico_desconto"));
    kd::testing::typeInto(discount, QStringLiteral("abc"), false);
    form->escolherSituacao(OsWorkingSet::executando());
    // This Ok answers the refusal. The confirmation is not reached, so no Yes is queued.
    m_script.answer(Button::Ok);
    form->gravar();
    EXPECT_TRUE(kd::testing::lastMessageNames(m_script, QStringLiteral("Desconto:")));
    EXPECT_EQ(committed(QStringLiteral("select count(*) from c000051")).toInt(), 0);
}

// The report's date and the delivery date are typed by keys: "15032027" is stored and shown
// as 15/03/2027; an impossible day or a fifth digit of the year stops the save by the box's
// caption, stays as typed, and nothing is written.
TEST_F(TfrmosTest, TheTypedDatesAreStoredOrRefusedByTheirCaption)
{
    // Ties a date box to the column it is stored in, the caption its refusal must name and an
    // order code of its own. Refused cases count the rows with their code, so an order saved for
    // one box must not share the code of the other.
    struct Box
    {
        const char *name;
        const char *column;
        const char *caption;
        const char *code;
    };
    for (const Box &b :
         {Box{"edetectado_data", "detectado_data", "Data:", "000501"},
          Box{"econclusao_entregue", "conclusao_entregue", "Entregue em:", "000502"}}) {
        for (const kd::testing::TypedDate &c : kd::testing::kTypedDates) {
            SCOPED_TRACE(std::string(b.name) + " " + c.typed);
            // Forgets the messages of the case before, so that the last message examined belongs
            // to this one.
            m_script.clear();
            const QString code = QString::fromLatin1(b.code);
            OsWorkingSet set = OsWorkingSet::include(code, kd::testing::kOsDate);
            auto form = openForm(set);
            auto *box = form->findChild<kd::ui::DateBox *>(QString::fromLatin1(b.name));
            ASSERT_NE(box, nullptr);
            kd::testing::typeInto(box, QString::fromLatin1(c.typed));
            form->escolherSituacao(OsWorkingSet::executando());
            // A null date in the table marks a text to be refused. Such a case ends with an Ok to
            // the message, an accepted one with a Yes to the confirmation.
            m_script.answer(c.read.isNull() ? Button::Ok : Button::Yes);
            form->gravar();
            if (c.read.isNull()) {
                EXPECT_TRUE(kd::testing::lastMessageNames(m_script, QString::fromUtf8(b.caption)));
                EXPECT_EQ(box->text(), QString::fromLatin1(c.typed));
                EXPECT_FALSE(form->osFinalizada());
                EXPECT_EQ(
                    committed(QStringLiteral("select count(*) from c000051 where codigo = ?"),
                              {code})
                        .toInt(),
                    0);
                // The checks below are about a stored date, and a refused case has no row to read.
                continue;
            }
            EXPECT_EQ(box->text(), QStringLiteral("15/03/2027"));
            ASSERT_TRUE(form->osFinalizada());
            // The column name goes in through arg because SQL parameters stand for values and not
            // for names. It comes from the table above; the code is bound as usual.
            EXPECT_EQ(committed(QStringLiteral("select cast(%1 as date) from c000051 where "
                                               "codigo = ?")
                                    .arg(QLatin1String(b.column)),
                                {code})
                          .toDate(),
                      c.read);
        }
    }
}

// Walks through the checks of gravar in their order: attendant, customer, confirmation. Each round
// supplies what the last one lacked, so changing that order in the form changes the messages
// expected here.
TEST_F(TfrmosTest, ASaveWithoutAttendantOrCustomerOrConfirmationWritesNothing)
{
    // Built directly and not through openForm, so that attendant and customer are still missing.
    Tfrmos form(formServices(), *m_set);
    form.prepare();
    form.incluirServico(QStringLiteral("000100"));
    m_script.answer(Button::Ok);
    form.gravar();
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Não foi informado o atendente!"));
    // Set straight into the working set after prepare. The next gravar sees it because it checks
    // the set.
    m_set->setValue(QStringLiteral("CODATENDENTE"), QStringLiteral("000001"));
    m_script.answer(Button::Ok);
    form.gravar();
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Não foi informado o cliente!"));
    m_set->setValue(QStringLiteral("CODCLIENTE"), QStringLiteral("000007"));
    // With both codes present the save gets as far as the confirmation, and No must stop it before
    // a row is written.
    m_script.answer(Button::No);
    form.gravar();
    EXPECT_FALSE(form.osFinalizada());
    // Counts cannot be negative, so a sum of 0 proves both tables empty.
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000051")).toInt()
                  + value(QStringLiteral("select count(*) from c000053")).toInt(),
              0);
}

// Gives the order a service and a product first, so there is something that a cancel could wrongly
// leave behind.
TEST_F(TfrmosTest, ACancelledNewOrderLeavesNoRows)
{
    auto form = openForm(*m_set);
    form->incluirServico(QStringLiteral("000100"));
    form->adicionarProduto(QStringLiteral("000010"), 1);
    m_script.answer(Button::Yes);
    form->cancelar();
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("Tem certeza que deseja cancelar esta Ordem de Serviço?"));
    // Movement 9 is the kind the form writes for an order's product lines, as the save test
    // further down shows, so other stock movements do not disturb the count.
    EXPECT_EQ(
        value(QStringLiteral("select count(*) from c000051")).toInt()
            + value(QStringLiteral("select count(*) from c000053")).toInt()
            + value(QStringLiteral("select count(*) from c000032 where movimento = 9")).toInt(),
        0);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("000010")), 10.0);
}

// Takes a plain product and one with a serial through save, reload, deletion and second save.
// Stock goes 10, 8, 10 and the serial is marked sold and then free again.
TEST_F(TfrmosTest, ProductLinesMoveStockAndSerialsAtTheSaveAndADeletionGivesThemBack)
{
    auto form = openForm(*m_set);
    ASSERT_TRUE(form->adicionarProduto(QStringLiteral("000010"), 2));
    ASSERT_TRUE(form->adicionarProduto(QStringLiteral("000020"), 1));
    // Two units at 25 and the serial product at 300 make 350.
    EXPECT_DOUBLE_EQ(m_set->money(QStringLiteral("PRODUTO_SUBTOTAL")), 350.0);
    // Nothing moves before the save.
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("000010")), 10.0);
    m_script.answer(Button::Yes);
    form->gravar();
    // One row with quantity 2, not two rows of 1. The where clause also checks that the line took
    // the customer's code.
    EXPECT_EQ(value(QStringLiteral("select count(*) || '|' || cast(sum(qtde) as numeric(15,2)) "
                                   "from c000032 where codnota = '000500' and movimento = 9 and "
                                   "codproduto = '000010' and codcliente = '000007'"))
                  .toString(),
              QStringLiteral("1|2.00"));
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("000010")), 8.0);
    // The serial's row records the sale: state 2, the order's code in codvenda, the customer's
    // code and name, and the price.
    EXPECT_EQ(value(QStringLiteral("select situacao || '|' || codvenda || '|' || codcliente || "
                                   "'|' || cliente || '|' || cast(precovenda as numeric(15,2)) "
                                   "from c000022 where codigo = '000001'"))
                  .toString(),
              QStringLiteral("2|000500|000007|JOSE CLIENTE|300.00"));

    OsWorkingSet again = OsWorkingSet::read(m_modulo->Conexao, QStringLiteral("000500"));
    ASSERT_EQ(again.products().size(), 2);
    EXPECT_DOUBLE_EQ(again.money(QStringLiteral("PRODUTO_SUBTOTAL")), 350.0);
    Tfrmos second(formServices(), again);
    second.prepare();
    // Goes from the last row to the first because a deletion moves the later rows up. Starting at
    // 0 with two lines, the second pass would ask for row 1 when only row 0 is left.
    for (int row = int(again.products().size()) - 1; row >= 0; --row) {
        // Each deletion asks its own question, so one Yes is queued per pass.
        m_script.answer(Button::Yes);
        second.excluirProduto(row);
    }
    // The subtotal follows the deletions at once, while stock and serial are checked only after
    // the save below.
    EXPECT_DOUBLE_EQ(again.money(QStringLiteral("PRODUTO_SUBTOTAL")), 0.0);
    m_script.answer(Button::Yes);
    second.gravar();
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("000010")), 10.0);
    EXPECT_EQ(
        value(QStringLiteral("select count(*) from c000032 where codnota = '000500'")).toInt(), 0);
    // Joining a null with || makes the whole text null, so the columns that must be emptied are
    // turned into "-" first. State 1 and price 0.00 show the serial as it is when unsold.
    EXPECT_EQ(value(QStringLiteral("select situacao || '|' || coalesce(codvenda, '-') || '|' || "
                                   "coalesce(codcliente, '-') || '|' || coalesce(cliente, '-') || "
                                   "'|' || coalesce(cast(datavenda as date), '-') || '|' || "
                                   "cast(precovenda as numeric(15,2)) from c000022 where codigo = "
                                   "'000001'"))
                  .toString(),
              QStringLiteral("1|-|-|-|-|0.00"));
}

// Closing an order passes two gates: the general cash must be open when the state is chosen, and
// the cash operator must be accepted at the save. The test fails each in turn.
TEST_F(TfrmosTest, ClosedStateNeedsTheOpenGeneralCashAndTheCashOperator)
{
    // Puts the general cash, row 000099, in the closed state; the value 1 set further down opens
    // it again.
    sql(QStringLiteral("update c000045 set situacao = 2 where codigo = '000099'"));
    auto form = openForm(*m_set);
    m_script.answer(Button::Ok);
    form->escolherSituacao(OsWorkingSet::fechada());
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("O caixa do sistema está fechado! Favor verificar!"));
    // The refusal must not leave a conclusion date behind, because the save below relies on its
    // absence.
    EXPECT_FALSE(m_set->value(QStringLiteral("CONCLUSAO_DATA")).toDateTime().isValid());
    m_script.answer(Button::Ok);
    // With no conclusion date the save stops before the cash log-in, and the form is left on the
    // Laudo page.
    form->gravar();
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Favor informar a data da conclusão!"));
    EXPECT_EQ(form->pages()->currentIndex(), Tfrmos::Laudo);

    sql(QStringLiteral("update c000045 set situacao = 1 where codigo = '000099'"));
    form->escolherSituacao(OsWorkingSet::fechada());
    // The date filled in is the day of the cash, kCashDay, and not today's, so the result does not
    // depend on when the test runs.
    EXPECT_EQ(m_set->value(QStringLiteral("CONCLUSAO_DATA")).toDate(), kd::testing::kCashDay);
    // isHidden reads the box's own flag; isVisible would also be false merely because the form is
    // not on screen.
    EXPECT_FALSE(form->gconclusao()->isHidden());

    // Makes the cash operator's log-in fail from here on.
    cashAccepted = false;
    m_script.answer(Button::Ok);
    form->gravar();
    // Exactly one log-in, with this reason: the earlier gravar, stopped by the missing date, must
    // not have asked for one.
    EXPECT_EQ(cashLogIns, QStringList{QStringLiteral("Fechamento O.S.")});
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Não autorizado!"));
    EXPECT_FALSE(form->osFinalizada());
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000051")).toInt(), 0);
}

TEST_F(TfrmosTest, WithoutATerminalNumberTheFormSaysSoAndCloses)
{
    // Has to be emptied before prepare, which is where the terminal number is checked and the
    // false comes from.
    m_modulo->numero_terminal.clear();
    Tfrmos form(formServices(), *m_set);
    m_script.answer(Button::Ok);
    EXPECT_FALSE(form.prepare());
    EXPECT_EQ(m_script.calls().last().text, Tfrmos::noTerminalText());
}

// Follows the include button's path for a product sold by quantity and then for one sold by
// serial, both into the same working set.
TEST_F(TfrmosTest, IncluirAsksTheQuantityAndPricesTheLineAtTheSalePrice)
{
    kd::serviceorders::OsFormServices services = formServices();
    // Stands in for the product look-up and returns the chosen code at once, so no window opens.
    services.pickProduct = [](QWidget *) { return QStringLiteral("000010"); };
    Tfrmos form(services, *m_set);
    form.prepare();
    m_set->setValue(QStringLiteral("CODCLIENTE"), QStringLiteral("000007"));
    m_script.answerText(QStringLiteral("3"));
    form.incluirProduto();
    EXPECT_EQ(m_script.calls().last().text, Tfrmos::quantityPrompt());
    ASSERT_EQ(m_set->products().size(), 1);
    EXPECT_DOUBLE_EQ(m_set->products().first().unitario, 25.0);
    EXPECT_DOUBLE_EQ(m_set->products().first().qtde, 3.0);
    // The quantity typed, 3, times the sale price 25 gives 75.
    EXPECT_EQ(shown(form, "eproduto_subtotal"), QStringLiteral("75,00"));

    // The serial product takes its one serial; a second line finds none left to offer.
    services.pickProduct = [](QWidget *) { return QStringLiteral("000020"); };
    // Another form on the same set, built after the picker was changed. The line of the first
    // product is still there and counts below.
    Tfrmos serials(services, *m_set);
    serials.prepare();
    m_script.accept();
    serials.incluirProduto();
    m_script.accept();
    // The second attempt needs one answer more than the first: an Ok to the message that ends it
    // without a line.
    m_script.answer(Button::Ok);
    serials.incluirProduto();
    // One line of 000010 and one of 000020. A third would mean that the same serial had been
    // offered twice in one order, although nothing is saved yet.
    EXPECT_EQ(m_set->products().size(), 2);
    EXPECT_EQ(m_set->products().last().serial, QStringLiteral("SN-777"));
}

// The reprint view is the ordinary form with two buttons changed, so what gravar and cancelar do
// here follows from the state of those buttons.
TEST_F(TfrmosTest, AClosedOrderShownForReprintingCannotBeSavedAndClosesWithoutWriting)
{
    auto form = openForm(*m_set);
    // Apart from this hidden button and the new caption below, the form is the same as in the
    // other tests. Renaming or replacing either button in the form would lose this behaviour.
    form->findChild<QPushButton *>(QStringLiteral("bgravar"))->hide();
    form->findChild<QPushButton *>(QStringLiteral("bcancelar"))->setText(QStringLiteral("Fechar"));
    form->gravar();
    form->cancelar();
    // No answer was queued and none was needed: neither the save confirmation nor the cancel
    // question may appear.
    EXPECT_TRUE(m_script.calls().isEmpty());
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000051")).toInt(), 0);
}

// Holds the form to a screen of 1366 by 768 with 40 pixels of the height kept free.
TEST_F(TfrmosTest, TheFormFitsAShopScreen)
{
    Tfrmos form(formServices(), *m_set);
    form.prepare();
    // The smallest size the layout allows. The actual size is checked as well, since a form can
    // open larger than its minimum.
    const QSize least = form.minimumSizeHint();
    EXPECT_LE(least.width(), 1366);
    EXPECT_LE(least.height(), 768 - 40);
    EXPECT_LE(form.width(), 1366);
    EXPECT_LE(form.height(), 768 - 40);
}

TEST_F(TfrmosTest, AnEmptyCustomerCodeOpensTheLookUpAndNoChoiceLeavesItEmpty)
{
    Tfrmos form(formServices(), *m_set);
    form.prepare();
    // Gets the save past the attendant check, so that the message at the end is about the
    // customer.
    m_set->setValue(QStringLiteral("CODATENDENTE"), QStringLiteral("000001"));
    kd::ui::ModalRunner runner;
    // Registered before the box is left, because the look-up is modal and leave does not return
    // until it is closed. Escape closes it without a choice.
    runner.whenShown<kd::lookups::Tfrmxloc_cliente>(
        [](kd::lookups::Tfrmxloc_cliente &look) { look.escape(); });
    auto *ecliente = form.findChild<kd::ui::CodeField *>(QStringLiteral("ecliente"));
    ASSERT_NE(ecliente, nullptr);
    ecliente->setText(QString());
    ecliente->leave();
    EXPECT_TRUE(runner.called());
    EXPECT_EQ(m_set->customer(), QString());
    m_script.answer(Button::Ok);
    form.gravar();
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Não foi informado o cliente!"));
}

// Checks two things prepare does when the form opens: clearing the temporary instalments of its
// own terminal and looking for a periodic service of the same equipment.
TEST_F(TfrmosTest, TheShowClearsOnlyThisTerminalsInstalmentRowsAndFindsPeriodicMaintenance)
{
    // One row for this terminal and one for another that may be in use at the same time, whose row
    // must survive.
    for (const char *terminal : {"0001", "0002"})
        Row(QStringLiteral("cl00002"))
            .set(QStringLiteral("DOCUMENTO"), QStringLiteral("DOC-") + QLatin1String(terminal))
            .set(QStringLiteral("PRESTACAO"), 1)
            .set(QStringLiteral("VALOR"), 10.0)
            .set(QStringLiteral("TERMINAL"), QString::fromLatin1(terminal))
            .insert(m_modulo->Conexao);
    Row(QStringLiteral("servicos_periodicos"))
        .set(QStringLiteral("ID"), 1)
        .set(QStringLiteral("CODCLIENTE"), QStringLiteral("000007"))
        .set(QStringLiteral("MARCA"), QStringLiteral("BOSCH"))
        .set(QStringLiteral("MODELO"), QStringLiteral("GSB 13"))
        .set(QStringLiteral("SERIE"), QStringLiteral("X1"))
        .set(QStringLiteral("PERIODO"), 90)
        .insert(m_modulo->Conexao);
    // These four values are what the periodic row above is matched by, SERIAL against its SERIE.
    // They go in before prepare, which does the search.
    m_set->setValue(QStringLiteral("CODCLIENTE"), QStringLiteral("000007"));
    m_set->setValue(QStringLiteral("MARCA"), QStringLiteral("BOSCH"));
    m_set->setValue(QStringLiteral("MODELO"), QStringLiteral("GSB 13"));
    m_set->setValue(QStringLiteral("SERIAL"), QStringLiteral("X1"));
    Tfrmos form(formServices(), *m_set);
    form.prepare();
    EXPECT_EQ(committed(QStringLiteral("select list(terminal) from cl00002")).toString(),
              QStringLiteral("0002"));
    // The "S" says that a periodic service was found, and the 90 comes from its PERIODO.
    EXPECT_EQ(form.bperiodico()->text(), QStringLiteral("S"));
    EXPECT_EQ(form.bdias()->text(), QStringLiteral("90"));
}

TEST_F(TfrmosTest, AServiceIsFoundByCodeOrDescriptionAndAnUnknownOneIsRefused)
{
    auto form = openForm(*m_set);
    struct Case
    {
        bool byName;
        const char *typed;
        bool found;
    };
    // Covers a short code, a description in lower case, an unknown code and a text with a quote in
    // it, which must be searched for literally and match nothing.
    const Case cases[] = {
        {false, "100", true},
        {true, "revisao geral", true},
        {false, "999", false},
        {true, "' or 1=1 --", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        const QString typed = QString::fromUtf8(c.typed);
        // Only a failed search shows a message, so only then is an answer queued.
        if (!c.found)
            m_script.answer(Button::Ok);
        EXPECT_EQ(c.byName ? form->incluirServicoPorNome(typed) : form->incluirServico(typed),
                  c.found);
        if (!c.found) {
            EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Serviço não encontrado!"));
        }
    }
    // Two of the four cases are found, at 100 each, which gives 200. The refused ones must not
    // leave an empty row in the grid.
    EXPECT_EQ(form->gridservico()->rowCount(), 2);
    EXPECT_DOUBLE_EQ(m_set->money(QStringLiteral("SERVICO_SUBTOTAL")), 200.0);
    m_script.answer(Button::Yes);
    // Removing one line of 100 from the 200 leaves 100, once the question is answered with Yes.
    form->excluirServico(0);
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Confirma a Exclusão do Item?"));
    EXPECT_DOUBLE_EQ(m_set->money(QStringLiteral("SERVICO_SUBTOTAL")), 100.0);
}

// The contact must arrive both in the working set, from which it is saved, and in the box on
// screen.
TEST_F(TfrmosTest, AnOutsideFirmByCodeBringsItsContact)
{
    Row(QStringLiteral("c000009"))
        .set(QStringLiteral("CODIGO"), QStringLiteral("000009"))
        .set(QStringLiteral("NOME"), QStringLiteral("REFRIGERACAO POLAR"))
        .set(QStringLiteral("CONTATO1"), QStringLiteral("MARCOS"))
        .set(QStringLiteral("ASSISTENCIA_TECNICA"), 1)
        .insert(m_modulo->Conexao);
    auto form = openForm(*m_set);
    auto *firm = form->findChild<kd::ui::CodeField *>(QStringLiteral("eterceiro"));
    ASSERT_NE(firm, nullptr);
    // A short code is enough: "9" is filled up with zeros to 000009.
    firm->setText(QStringLiteral("9"));
    // The search runs when the box is left, not while its text changes.
    firm->leave();
    EXPECT_EQ(m_set->text(QStringLiteral("CODTERCEIRO")), QStringLiteral("000009"));
    EXPECT_EQ(m_set->text(QStringLiteral("TERCEIRO_CONTATO")), QStringLiteral("MARCOS"));
    EXPECT_EQ(shown(*form, "eterceiro_contato"), QStringLiteral("MARCOS"));
}

TEST_F(TfrmosTest, AServiceTechnicianMustBeAnActiveTechnician)
{
    // Code 000002 is active and has the technician flag, unlike the attendant 000001 tried first.
    Row(QStringLiteral("c000008"))
        .set(QStringLiteral("CODIGO"), QStringLiteral("000002"))
        .set(QStringLiteral("NOME"), QStringLiteral("PEDRO TECNICO"))
        .set(QStringLiteral("SITUACAO"), 1)
        .set(QStringLiteral("F_TECNICO"), 1)
        .insert(m_modulo->Conexao);
    auto form = openForm(*m_set);
    ASSERT_TRUE(form->incluirServico(QStringLiteral("000100")));
    m_script.answer(Button::Ok);
    form->gridservico()->item(0, 4)->setText(QStringLiteral("1")); // an attendant, no technician
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Técnico não encontrado!"));
    // The refused code must not stay on the line, or it would go out with the next save.
    EXPECT_EQ(m_set->services().first().codtecnico, QString());
    // The cell takes a code, filled up as elsewhere, and the line receives both the full code and
    // the name.
    form->gridservico()->item(0, 4)->setText(QStringLiteral("2"));
    EXPECT_EQ(m_set->services().first().codtecnico, QStringLiteral("000002"));
    EXPECT_EQ(m_set->services().first().tecnico, QStringLiteral("PEDRO TECNICO"));
}

TEST_F(TfrmosTest, LocalizarTecnicoListsTheActiveTechniciansAndSetsTheOneChosen)
{
    // All three are active, but the last has the technician flag at 0 and must not be listed.
    for (const auto &[code, name, tecnico] :
         {std::tuple{"000002", "PEDRO TECNICO", 1}, std::tuple{"000003", "ANA TECNICA", 1},
          std::tuple{"000004", "JOAO VENDEDOR", 0}})
        Row(QStringLiteral("c000008"))
            .set(QStringLiteral("CODIGO"), QString::fromLatin1(code))
            .set(QStringLiteral("NOME"), QString::fromLatin1(name))
            .set(QStringLiteral("SITUACAO"), 1)
            .set(QStringLiteral("F_TECNICO"), tecnico)
            .insert(m_modulo->Conexao);
    auto form = openForm(*m_set);
    ASSERT_TRUE(form->incluirServico(QStringLiteral("000100")));
    // Puts the grid on the technician cell of the only line, so the choice has a line to go to.
    form->gridservico()->setCurrentCell(0, 4);
    QString caption;
    QStringList listed;
    kd::ui::ModalRunner runner;
    // Runs while click below is still waiting for the modal window, so the locals captured by
    // reference are alive. locateText moves to the wanted person, and closing the window takes the
    // current one.
    runner.whenShown<kd::lookups::Tfrmloc_funci>([&](kd::lookups::Tfrmloc_funci &look) {
        caption = look.windowTitle();
        kd::db::Dataset &people = look.dataset();
        for (people.first(); !people.eof(); people.next())
            listed << people.field(QStringLiteral("NOME")).asString();
        look.locateText(QStringLiteral("PEDRO"));
        look.close();
    });
    auto *button = form->findChild<QPushButton *>(QStringLiteral("blocalizar_tecnico"));
    ASSERT_NE(button, nullptr);
    button->click();

    ASSERT_TRUE(runner.called());
    EXPECT_EQ(caption, QStringLiteral("Localizar Técnico"));
    // ANA was inserted after PEDRO and is expected first: the list is ordered by name.
    EXPECT_EQ(listed, (QStringList{"ANA TECNICA", "PEDRO TECNICO"}));
    EXPECT_EQ(m_set->services().first().codtecnico, QStringLiteral("000002"));
    // The line keeps the code, while the grid shows the name.
    EXPECT_EQ(form->gridservico()->item(0, 4)->text(), QStringLiteral("PEDRO TECNICO"));
    // Every active employee is listed again for the other code boxes.
    EXPECT_GE(m_modulo->dataset(QStringLiteral("qrfunci")).recordCount(), 4);
}

namespace {

// Types an unknown code into the new service box and expects the message first, then the look-up,
// whose choice becomes the order's line.
TEST_F(TfrmosTest, AnUnknownServiceCodeSaysSoAndOffersTheServicesLookUp)
{
    int opened = 0;
    // A plain dialog registered under the look-up's name is enough, since the form asks for it by
    // name and takes the result from loc_retorno1.
    m_forms.add(QStringLiteral("Tfrmxloc_servico"),
                [](QWidget *owner) -> QDialog * { return new QDialog(owner); });
    // Replaces the modal run: counts the opening, leaves a chosen code where the form reads it,
    // and returns 1, the value of QDialog::Accepted.
    m_forms.setModalRunner([&](QDialog &) {
        ++opened;
        m_modulo->loc_retorno1 = QStringLiteral("000100");
        return 1;
    });
    kd::serviceorders::OsFormServices services = formServices();
    services.forms = &m_forms;
    Tfrmos form(services, *m_set);
    form.prepare();
    auto *code = form.findChild<QLineEdit *>(QStringLiteral("enovo_servico"));
    ASSERT_NE(code, nullptr);
    m_script.answer(Button::Ok);
    code->setText(QStringLiteral("999"));
    // setText alone does not start the search; the Return key does.
    QTest::keyClick(code, Qt::Key_Return);
    ASSERT_FALSE(m_script.calls().isEmpty());
    EXPECT_EQ(m_script.calls().first().text, QStringLiteral("Serviço não encontrado!"));
    EXPECT_EQ(opened, 1);
    ASSERT_EQ(m_set->services().size(), 1);
    EXPECT_EQ(m_set->services().first().codservico, QStringLiteral("000100"));
    // Emptied after the line is added, ready for the next code.
    EXPECT_TRUE(code->text().isEmpty());
}

// Clicking "ESC | Cancelar" from an empty attendant asks the cancel question, not the
// employee look-up.
TEST_F(TfrmosTest, CancelFromAnEmptyAttendantAsksOnlyTheCancelQuestion)
{
    Tfrmos form(formServices(), *m_set);
    form.prepare();
    // Focus and mouse events need a window really on screen, hence the wait before the box gets
    // the focus.
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    auto *atendente = form.findChild<QLineEdit *>(QStringLiteral("eatendent"));
    ASSERT_NE(atendente, nullptr);
    atendente->setFocus();
    // With No the form must stay open, which the last check confirms.
    m_script.answer(Button::No);
    // A look-up opened by mistake is closed and named, so that the test ends.
    QString lookedUp;
    // A modal window would keep mouseClick from returning, but its own event loop still runs
    // timers, so this one can close it. Bound to the form, the timer is dropped if the test ends
    // first.
    QTimer::singleShot(500, &form, [&lookedUp] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            lookedUp = modal->objectName();
            modal->close();
        }
    });
    QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("bcancelar")), Qt::LeftButton);
    EXPECT_TRUE(lookedUp.isEmpty()) << lookedUp.toStdString();
    // Exactly one message, the cancel question; leaving the empty attendant must add none of its
    // own.
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls().first().text,
              QStringLiteral("Tem certeza que deseja cancelar esta Ordem de Serviço?"));
    EXPECT_TRUE(form.isVisible());
}

} // namespace
