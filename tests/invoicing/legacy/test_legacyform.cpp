/*
 * Drives the legacy invoice form and its item editor as a user would, and checks the draft, the
 * messages and the database after each action. Modal dialogs are answered from a queue of steps
 * and message boxes from a script, so both must be filled before the action that opens them. Typed
 * fields flow into the draft when they are left, items flow in through the editor, and the header
 * totals follow. The save is counted in m_saves, which lets a test tell a refused save from one
 * that went through. Row snapshots show that editing alone writes nothing.
 */
#include "legacytest.h"

#include "frame/startup.h"
#include "invoicing/legacy/registerforms.h"
#include "platform/db/connection.h"
#include "platform/text/money.h"
#include "support/fakemainwindowaccess.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableWidget>

namespace kd::testing {
namespace {

using dialogs::Button;

// Every row of the tables an invoice's editing touches, as text.
QStringList snapshot(db::Connection &c)
{
    QStringList rows;
    // Each row starts with its table's name, so equal rows of two tables stay distinct, and the
    // order by CODIGO keeps two snapshots comparable line by line.
    for (const char *table : {"c000061", "c000062", "c000032", "c000021", "c000022", "c000117"}) {
        QSqlQuery q = db::exec(
            c, QStringLiteral("select * from %1 order by CODIGO").arg(QString::fromLatin1(table)));
        while (q.next()) {
            QStringList values{QString::fromLatin1(table)};
            for (int i = 0; i < q.record().count(); ++i)
                values << q.value(i).toString();
            rows << values.join(QLatin1Char('|'));
        }
    }
    return rows;
}

TEST_F(LegacyInvoiceTest, ANewInvoiceProposesTheBranchCounterAndChecksTheCfopAgainstTheStates)
{
    auto form = open();
    // The branch counter is shown padded to six digits, and the customer code typed as 1 below is
    // padded in the same way.
    EXPECT_EQ(fieldText(*form, QStringLiteral("ENUMERO")), QStringLiteral("000123"));
    enter(*form, QStringLiteral("ecliente"), QStringLiteral("1"));
    EXPECT_EQ(fieldText(*form, QStringLiteral("ecliente")), QStringLiteral("000001"));
    EXPECT_EQ(fieldText(*form, QStringLiteral("Edit4")), QStringLiteral("SP"));

    // Leaving the field raises the message at once, so its answer is scripted beforehand. The
    // customer is of SP, as Edit4 shows, and 6102 is a CFOP for sales to other states.
    m_script.answer(Button::Ok);
    leave(*form, QStringLiteral("ecfop"), QStringLiteral("6102"));
    EXPECT_EQ(
        m_script.calls().last().text,
        QStringLiteral("CFOP Invalido para essa Operação com Clientes de Dentro do Estado!"));

    // "E" looks the CFOP up among the entries (TIPO 1), "S" among the exits.
    WindowDriver(*form)
        .child<QComboBox>(QStringLiteral("COMBOMOVIMENTO"))
        ->setCurrentText(QStringLiteral("E"));
    // The count of messages is kept because last() would still show the earlier refusal; an
    // unchanged count is what proves that 1102 was accepted.
    const int before = int(m_script.calls().size());
    leave(*form, QStringLiteral("ecfop"), QStringLiteral("1102"));
    EXPECT_EQ(m_script.calls().size(), before);
    EXPECT_EQ(form->draft().text(QStringLiteral("CFOP")), QStringLiteral("1102"));
    QString asked;
    m_forms.setModalRunner([&](QDialog &) {
        asked = m_modulo->loc_sql;
        m_modulo->loc_retorno1 = QStringLiteral("1102");
        return int(QDialog::Accepted);
    });
    // Emptied first, so the 1102 checked below can only have come from the search.
    form->draft().setText(QStringLiteral("CFOP"), QString());
    form->chooseCfop();
    EXPECT_EQ(asked, QStringLiteral(" = 1"));
    EXPECT_EQ(form->draft().text(QStringLiteral("CFOP")), QStringLiteral("1102"));
    WindowDriver(*form)
        .child<QComboBox>(QStringLiteral("COMBOMOVIMENTO"))
        ->setCurrentText(QStringLiteral("S"));
    // The same 1102 that was good for an entry is not found once the movement is back to "S",
    // because the lookup is limited to the exits.
    m_script.answer(Button::Ok);
    leave(*form, QStringLiteral("ecfop"), QStringLiteral("1102"));
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("CFOP não encontrado!"));

    // A customer of another state refuses the inside CFOPs.
    enter(*form, QStringLiteral("ecliente"), QStringLiteral("2"));
    m_script.answer(Button::Ok);
    leave(*form, QStringLiteral("ecfop"), QStringLiteral("5102"));
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("CFOP Invalido para essa Operação com Clientes de Fora do Estado!"));

    m_script.answer(Button::Ok);
    // The blanks around the zero do not save it: the series is still refused.
    leave(*form, QStringLiteral("eserie"), QStringLiteral(" 0 "));
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Série Inválida, Verifique..."));
}

TEST_F(LegacyInvoiceTest, ItemsComeInOneRunTheHeaderFollowsByDifferenceAndEscWritesNothing)
{
    auto form = open();
    form->draft().setText(QStringLiteral("BAIXA_ESTOQUE"), QStringLiteral("S"));
    WindowDriver driver(*form, &m_script);
    driver.child<QCheckBox>(QStringLiteral("check_estoque"))->setChecked(true);
    enter(*form, QStringLiteral("ecliente"), QStringLiteral("1"));
    leave(*form, QStringLiteral("ecfop"), QStringLiteral("5102"));
    // Taken before the first item, to be compared with the tables after Esc at the end of the
    // test.
    const QStringList before = snapshot(m_modulo->Conexao);

    // One run of the repeating editor: a grid cell, then a serial (the serial picker wins
    // over the grid of a product that has both), then Esc.
    queueItem(QStringLiteral("000040"), [](invoicing::TfrmNotaFiscal_Item2 &editor) {
        WindowDriver(editor).type(QStringLiteral("ed_qtde"), QStringLiteral("2"));
        editor.quantityOrPriceLeft();
    });
    // Steps run in list order, and each picker must come right after the editor that opens it:
    // editor at 0, grid picker at 1, second editor at 2, serial picker at 3, then Esc.
    m_steps.insert(1, [](QDialog &dialog) { // the grid picker of the first item
        auto &picker = dynamic_cast<invoicing::TfrmNotaFiscal_Item_grade &>(dialog);
        // Row 1 is the second cell, 000402 with size M, so the check below cannot pass on a picker
        // that simply takes the first row.
        picker.setCurrentRow(1);
        picker.choose();
        return int(QDialog::Accepted);
    });
    queueItem(QStringLiteral("000050"));
    m_steps.insert(3, [](QDialog &dialog) {
        auto &picker = dynamic_cast<invoicing::TfrmNotaFiscal_Item_Serial &>(dialog);
        EXPECT_EQ(picker.windowTitle(), QStringLiteral(" Seriais Disponíveis"));
        picker.setCurrentRow(1);
        picker.choose();
        return int(QDialog::Accepted);
    });
    queueEsc();
    driver.click(QStringLiteral("bincluir_item"));
    // An empty queue proves that every expected window opened; a step left over would mean that
    // one of them never did.
    ASSERT_TRUE(m_steps.isEmpty());

    invoicing::LegacyInvoiceDraft &d = form->draft();
    ASSERT_EQ(d.items.size(), 2);
    EXPECT_EQ(d.items[0].codgrade, QStringLiteral("000402"));
    EXPECT_EQ(d.items[0].grade, QStringLiteral("M"));
    EXPECT_TRUE(d.items[0].serial.isEmpty());
    EXPECT_EQ(d.items[1].serial, QStringLiteral("SN-B"));
    EXPECT_TRUE(d.items[1].codgrade.isEmpty());
    // Items get distinct codes while still in the draft, before anything is stored.
    EXPECT_FALSE(d.items[0].codigo.isEmpty());
    EXPECT_NE(d.items[0].codigo, d.items[1].codigo);
    EXPECT_EQ(d.header.value(QStringLiteral("ITENS")).toInt(), 2);
    // Two units at 20 and the serial item at 500 make 540.
    EXPECT_DOUBLE_EQ(d.number(QStringLiteral("VALOR_PRODUTOS")), 540.0);
    EXPECT_DOUBLE_EQ(d.number(QStringLiteral("TOTAL_NOTA")), 540.0);
    EXPECT_EQ(fieldText(*form, QStringLiteral("TOTAL_NOTA")), QStringLiteral("540,00"));
    // Only the first item touches the grid: the second took a serial, so no cell of its product is
    // pending.
    EXPECT_EQ(d.pendingGrid(), (QMap<QString, double>{{QStringLiteral("000402"), -2.0}}));
    EXPECT_EQ(d.heldSerials(), (QList<invoicing::HeldSerial>{
                                   {QStringLiteral("SN-B"), QStringLiteral("000050"), 500}}));

    // 2 -> 3 units: one unit's worth and one more unit of the cell.
    form->setCurrentItem(0);
    m_steps.enqueue([](QDialog &dialog) {
        auto &editor = dynamic_cast<invoicing::TfrmNotaFiscal_Item2 &>(dialog);
        EXPECT_EQ(editor.findChild<QLabel *>(QStringLiteral("pState"))->text(),
                  QStringLiteral("Edição"));
        WindowDriver(editor).type(QStringLiteral("ed_qtde"), QStringLiteral("3"));
        editor.quantityOrPriceLeft();
        editor.Gravar();
        return editor.result();
    });
    driver.click(QStringLiteral("balterar_item"));
    // One more unit at 20 moves 540 to 560, and the pending cell goes from -2 to -3. Adding the
    // whole item again would have given 600.
    EXPECT_DOUBLE_EQ(d.number(QStringLiteral("VALOR_PRODUTOS")), 560.0);
    EXPECT_DOUBLE_EQ(d.number(QStringLiteral("TOTAL_NOTA")), 560.0);
    EXPECT_EQ(d.pendingGrid(), (QMap<QString, double>{{QStringLiteral("000402"), -3.0}}));

    // Deleting needs the supervisor; with the right the others renumber.
    queueItem(QStringLiteral("000040"), [](invoicing::TfrmNotaFiscal_Item2 &) {});
    // This time the grid picker is cancelled. The item is taken all the same, only without a cell.
    m_steps.insert(1, [](QDialog &dialog) {
        dynamic_cast<sales::RowPickerWindow &>(dialog).cancelInGrid();
        return int(QDialog::Rejected);
    });
    queueEsc();
    driver.click(QStringLiteral("bincluir_item"));
    ASSERT_EQ(d.items.size(), 3);
    // Index 1 is the serial item, so its removal must also let go of the held serial.
    form->setCurrentItem(1);
    m_script.answer(Button::Ok);
    driver.click(QStringLiteral("bexcluir_item"));
    EXPECT_EQ(m_script.calls().last().title, QStringLiteral("Erro!"));
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Acesso não permitido!"));
    // Exactly one right was asked for, by this name. The refusal leaves all three items in place.
    EXPECT_EQ(m_asked, QStringList{QStringLiteral("Excluir produto NF/4")});
    ASSERT_EQ(d.items.size(), 3);
    m_rights = true;
    driver.click(QStringLiteral("bexcluir_item"));
    ASSERT_EQ(d.items.size(), 2);
    // The item numbers close up after a deletion: the former third item becomes number 2.
    EXPECT_EQ(d.items[0].item, 1);
    EXPECT_EQ(d.items[1].item, 2);
    EXPECT_EQ(d.items[1].codproduto, QStringLiteral("000040"));
    EXPECT_EQ(d.header.value(QStringLiteral("ITENS")).toInt(), 2);
    // Before the deletion the products came to 60 + 500 + 20 = 580; without the serial item 80
    // remain.
    EXPECT_DOUBLE_EQ(d.number(QStringLiteral("VALOR_PRODUTOS")), 80.0);
    EXPECT_TRUE(d.heldSerials().isEmpty());

    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_EQ(form->result(), QDialog::Rejected);
    // Items were added, changed and removed in between, yet the tables read as they did before the
    // first one, because all of it lived in the draft.
    EXPECT_EQ(snapshot(m_modulo->Conexao), before);
    EXPECT_EQ(m_saves, 0);
}

// The editor's own rules, each on a fresh invoice of the SP customer.
TEST_F(LegacyInvoiceTest, TheItemEditorStoresCstsAndChecksCsosnStockAndRegisteredProducts)
{
    product(QStringLiteral("000060"), QStringLiteral("SEM SALDO")).insert(m_modulo->Conexao);
    // Product 000060 stays registered but loses its stock row, which makes it a different case
    // from 000061, whose row exists with almost nothing in it.
    sql(QStringLiteral("delete from c000100 where CODPRODUTO = '000060'"));
    product(QStringLiteral("000061"), QStringLiteral("POUCO SALDO"))
        .set(QStringLiteral("PRECOVENDA"), 10.0)
        .set(QStringLiteral("CST"), QStringLiteral("060"))
        .insert(m_modulo->Conexao);
    // A balance of 0.005 is above zero, yet the stock check treats it as none. The same balance
    // passes when negative stock is allowed or control is off.
    setBalance(m_modulo->Conexao, QStringLiteral("000061"), 0.005);

    struct Case
    {
        const char *name;
        const char *search;
        const char *cfop;
        const char *crt;
        // Goes to the form's check_estoque box, while the next field goes to the program-wide
        // estoque_negativo. The stock refusal needs the first on and the second off.
        bool stockControl;
        bool negative;
        const char *message; // "" when the item is taken
        // The CST expected on the item. The product is registered with 060, and CFOP 5656 turns it
        // into 060rep while 5102 leaves it alone.
        const char *cst;
        int messages; // the refusal and what the save then says
    };
    const Case cases[] = {
        {"060 with 5656", "000061", "5656", "3", false, false, "", "060rep", 0},
        {"060 with 5102", "000061", "5102", "3", false, false, "", "060", 0},
        {"CRT 1 without CSOSN", "000061", "5102", "1", false, false, "Favor informar o CSOSN!", "",
         1},
        {"not in c000100", "000060", "5102", "3", false, false, "Produto não localizado!", "", 2},
        {"stock 0.005 controlled", "000061", "5102", "3", true, false,
         "Este produto não possue ESTOQUE!", "", 2},
        {"stock 0.005 negative allowed", "000061", "5102", "3", true, true, "", "060", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The branch's CRT and the negative stock flag are set before the form opens, so the form
        // and its editor work with the values of this case from the start.
        sql(QStringLiteral("update c000004 set CRT = ?"), {QString::fromLatin1(c.crt)});
        m_modulo->estoque_negativo = c.negative;
        // The script is emptied for each case, because all texts collected below are taken as
        // belonging to it.
        m_script.clear();
        auto form = open();
        enter(*form, QStringLiteral("ecliente"), QStringLiteral("1"));
        WindowDriver(*form)
            .child<QCheckBox>(QStringLiteral("check_estoque"))
            ->setChecked(c.stockControl);
        form->draft().setText(QStringLiteral("CFOP"), QString::fromLatin1(c.cfop));
        // One answer for each message the case is expected to raise: a missing one would leave a
        // message unanswered.
        for (int i = 0; i < c.messages; ++i)
            m_script.answer(Button::Ok);
        queueItem(QString::fromLatin1(c.search));
        queueEsc(); // the editor again after a save, or after a refusal left it open
        form->incluirItem();
        // Whether the queued Esc is used depends on how the case ended, so leftovers are dropped
        // before they reach the next case.
        m_steps.clear();
        QStringList texts;
        for (const auto &call : m_script.calls())
            texts << call.text;
        if (*c.message) {
            // Some refusals are followed by a second message, so the expected text is looked for
            // among them all rather than compared with the last.
            EXPECT_TRUE(texts.contains(QString::fromUtf8(c.message)))
                << texts.join(u'|').toStdString();
            EXPECT_TRUE(form->draft().items.isEmpty());
            continue;
        }
        EXPECT_TRUE(texts.isEmpty()) << texts.join(u'|').toStdString();
        ASSERT_EQ(form->draft().items.size(), 1);
        EXPECT_EQ(form->draft().items[0].cst, QString::fromLatin1(c.cst));
        // A change keeps the stored CST rule.
        form->setCurrentItem(0);
        // Saving the item again with nothing changed must give the same CST, so a stored 060rep
        // has to come through a second save as 060rep.
        m_steps.enqueue([](QDialog &dialog) {
            dynamic_cast<invoicing::TfrmNotaFiscal_Item2 &>(dialog).Gravar();
            return int(QDialog::Accepted);
        });
        form->alterarItem();
        EXPECT_EQ(form->draft().items[0].cst, QString::fromLatin1(c.cst));
    }
}

TEST_F(LegacyInvoiceTest, TheItemEditorReducesTheBaseAndAnEntryInvoiceOnlyAddsGridStock)
{
    auto form = open();
    form->draft().setText(QStringLiteral("MOVIMENTO"), QStringLiteral("E"));
    WindowDriver(*form)
        .child<QComboBox>(QStringLiteral("COMBOMOVIMENTO"))
        ->setCurrentText(QStringLiteral("E"));
    form->draft().setText(QStringLiteral("CFOP"), QStringLiteral("1102"));
    // Gives the CFOP a margin that the editor can only know by reading c000030; it is checked
    // after cfopLeft.
    sql(QStringLiteral("update c000030 set MARGEM_AGREGADA = 40 where CFOP = '1102'"));
    queueItem(QStringLiteral("000050"), [this](invoicing::TfrmNotaFiscal_Item2 &editor) {
        // For an entry the editor works with CFOP type 1, the same type the form's own search
        // uses.
        EXPECT_EQ(editor.tipo_cfop, QStringLiteral("1"));
        WindowDriver e(editor, &m_script);
        e.type(QStringLiteral("ed_unitario"), QStringLiteral("100"));
        // The price is settled before the tax fields are typed, since the base is worked out from
        // it: 100 less a reduction of 5 % gives 95.
        editor.quantityOrPriceLeft();
        e.type(QStringLiteral("ed_icms_aliquota"), QStringLiteral("18"));
        e.type(QStringLiteral("ed_icms_reducao"), QStringLiteral("5"));
        editor.icmsLeft();
        EXPECT_EQ(e.child<QLineEdit>(QStringLiteral("ed_icms_base"))->text(),
                  QStringLiteral("95,00"));
        EXPECT_TRUE(editor.cfopLeft());
        EXPECT_DOUBLE_EQ(editor.margem_agregada_cfop, 40.0);
    });
    queuePick(0); // serial SN-A
    queueEsc();
    form->incluirItem();
    invoicing::LegacyInvoiceDraft &d = form->draft();
    ASSERT_EQ(d.items.size(), 1);
    // The reduced base is carried from the editor into the item and from there into the header,
    // with no rounding difference.
    EXPECT_DOUBLE_EQ(d.items[0].baseCalculo, 95.0);
    EXPECT_DOUBLE_EQ(d.number(QStringLiteral("BASE_CALCULO")), 95.0);
    EXPECT_TRUE(d.heldSerials().isEmpty()); // an entry never sells a serial

    // An entry with a grid cell adds to it, only when the box moves stock.
    auto grid = open();
    grid->draft().setText(QStringLiteral("MOVIMENTO"), QStringLiteral("E"));
    WindowDriver(*grid)
        .child<QComboBox>(QStringLiteral("COMBOMOVIMENTO"))
        ->setCurrentText(QStringLiteral("E"));
    WindowDriver(*grid).child<QCheckBox>(QStringLiteral("check_estoque"))->setChecked(true);
    grid->draft().setText(QStringLiteral("CFOP"), QStringLiteral("1102"));
    queueItem(QStringLiteral("000040"));
    // Row 0 is cell 000401 and the quantity is left at one, so the entry brings +1 where a sale
    // would bring -1.
    queuePick(0); // cell P
    queueEsc();
    grid->incluirItem();
    EXPECT_EQ(grid->draft().pendingGrid(),
              (QMap<QString, double>{{QStringLiteral("000401"), 1.0}}));
    // Unchecking the box takes effect in the draft through readFields. The item stays, but its
    // cell is no longer pending because the movement is worked out from the draft's current state.
    WindowDriver(*grid).child<QCheckBox>(QStringLiteral("check_estoque"))->setChecked(false);
    grid->readFields();
    EXPECT_TRUE(grid->draft().pendingGrid().isEmpty());
}

TEST_F(LegacyInvoiceTest, AnExistingInvoiceIsRenumberedAndNotAskedAboutItsNumber)
{
    sql(QStringLiteral("insert into c000061 (CODIGO, NUMERO, CODFILIAL, CODCLIENTE, MOVIMENTO, "
                       "CFOP, VALOR_PRODUTOS, TOTAL_NOTA, ITENS, INDPRES) values ('000900', "
                       "'000077', '000001', '000001', 'S', '5102', 30, 30, 2, 0)"));
    // The stored items carry no item number here, so the 1 and 2 expected below have to be given
    // on loading. Their totals, 10 and 20, add up to the 30 in the header.
    for (const auto &[code, qtde] : {std::pair{"000091", 1}, std::pair{"000092", 2}})
        sql(QStringLiteral("insert into c000062 (CODIGO, CODNOTA, CODPRODUTO, QTDE, UNITARIO, "
                           "SUBTOTAL, TOTAL, CODLANCAMENTO) values (?, '000900', '000040', ?, "
                           "10, ?, ?, 'XXXXXX')"),
            {QString::fromLatin1(code), qtde, qtde * 10, qtde * 10});
    auto form = open(QStringLiteral("000900"));
    ASSERT_EQ(form->draft().items.size(), 2);
    EXPECT_EQ(form->draft().items[0].item, 1);
    EXPECT_EQ(form->draft().items[1].item, 2);
    // Row 1, column 0 of the grid shows the number given to the second item.
    EXPECT_EQ(WindowDriver(*form).child<QTableWidget>(QStringLiteral("grid1"))->item(1, 0)->text(),
              QStringLiteral("2"));
    // Number 77 is already in c000061, but on this very invoice, so no question may come up.
    // Comparing the counts shows that.
    const int calls = int(m_script.calls().size());
    leave(*form, QStringLiteral("ENUMERO"), QStringLiteral("77"));
    EXPECT_EQ(m_script.calls().size(), calls);
    form.reset();

    // A new invoice on a number already issued: No closes the form with nothing written.
    const QStringList before = snapshot(m_modulo->Conexao);
    auto fresh = open();
    // The answer No is scripted before the field is left, as leaving it is what looks the number
    // up and asks.
    m_script.answer(Button::No);
    leave(*fresh, QStringLiteral("ENUMERO"), QStringLiteral("77"));
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("Existe uma nota fiscal já emitida com este número! Deseja "
                             "prosseguir?"));
    EXPECT_EQ(fresh->result(), QDialog::Rejected);
    // The result alone is not enough, since a dialog never finished may also report Rejected; the
    // form must really have gone from the screen.
    EXPECT_FALSE(fresh->isVisible());
    EXPECT_EQ(snapshot(m_modulo->Conexao), before);
}

// Opened by name, the form edits the invoice its caller handed over: the invoice list's
// code on itself, the Sintegra check's in loc_sql; with neither, a new invoice.
TEST_F(LegacyInvoiceTest, OpenedByNameItEditsTheInvoiceHandedOver)
{
    sql(QStringLiteral("insert into c000061 (CODIGO, NUMERO, CODFILIAL, CODCLIENTE, MOVIMENTO, "
                       "CFOP, TOTAL_NOTA, INDPRES) values ('000900', '000077', '000001', "
                       "'000001', 'S', '5102', 30, 0)"));
    frame::test::FakeAccess access;
    frame::FrameServices frame{*m_modulo, access};
    invoicing::legacy::registerForms(m_forms, frame);
    // Creates the form through its registered name and gives the code of the invoice it opened, or
    // an empty string when it opened a new one.
    const auto opened = [this](QWidget *owner) {
        std::unique_ptr<QDialog> form(m_forms.create(QStringLiteral("Tfrmnotafiscal"), owner));
        auto *invoice = qobject_cast<invoicing::Tfrmnotafiscal *>(form.get());
        EXPECT_NE(invoice, nullptr);
        return invoice && !invoice->isNew() ? invoice->draft().codigo() : QString();
    };
    QWidget list;
    // The caller passes the code as a dynamic property on itself, and the form finds it on its
    // owner.
    list.setProperty("codigo_nota", QStringLiteral("000900"));
    EXPECT_EQ(opened(&list), QStringLiteral("000900"));
    m_modulo->loc_sql = QStringLiteral("000900");
    // Without an owner the code is taken from loc_sql, but only while this flag is set.
    m_modulo->abrir_no_registro = true;
    EXPECT_EQ(opened(nullptr), QStringLiteral("000900"));
    // loc_sql still holds 000900 here, so the empty result shows that the flag decides and an old
    // value in loc_sql is ignored.
    m_modulo->abrir_no_registro = false;
    EXPECT_EQ(opened(nullptr), QString());
}

TEST_F(LegacyInvoiceTest, ServicesJoinTheTotalAndReferencesTakeTheirOwnCodes)
{
    sql(QStringLiteral("insert into c000011 (CODIGO, SERVICO, VALOR) values ('000012', "
                       "'INSTALACAO', 80)"));
    auto form = open();
    invoicing::LegacyInvoiceDraft &d = form->draft();
    // The two amounts are put straight into the draft, so the total can be checked without any
    // item: 100 + 7.20 of ICMS_SUB + 80 of service = 187.20.
    d.setNumber(QStringLiteral("VALOR_PRODUTOS"), 100);
    d.setNumber(QStringLiteral("ICMS_SUB"), 7.2);
    enter(*form, QStringLiteral("OS_COD1"), QStringLiteral("12"));
    EXPECT_EQ(d.text(QStringLiteral("OS_COD1")), QStringLiteral("000012"));
    EXPECT_EQ(d.text(QStringLiteral("OS_SERV1")), QStringLiteral("INSTALACAO"));
    // The quantity was never typed: choosing a service fills in one unit, which is why its price
    // of 80 counts at once.
    EXPECT_DOUBLE_EQ(d.number(QStringLiteral("OS_QTDE1")), 1.0);
    EXPECT_DOUBLE_EQ(d.number(QStringLiteral("OS_TOTAL_GERAL")), 80.0);
    EXPECT_DOUBLE_EQ(d.number(QStringLiteral("TOTAL_NOTA")), 187.2);

    m_script.answer(Button::Yes);
    enter(*form, QStringLiteral("OS_COD2"), QStringLiteral("99"));
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Serviço não encontrado!"));
    // An unknown service clears its code and leaves its line empty, and the total keeps the value
    // it had with the first service alone.
    EXPECT_TRUE(d.text(QStringLiteral("OS_COD2")).isEmpty());
    EXPECT_TRUE(d.text(QStringLiteral("OS_SERV2")).isEmpty());
    EXPECT_DOUBLE_EQ(d.number(QStringLiteral("TOTAL_NOTA")), 187.2);

    // The counter stands at 41, and the new reference takes that value itself, padded to six
    // digits.
    setCounter(QStringLiteral("NFECOM"), QStringLiteral("NFE_COMPLEMENTAR"), 41);
    WindowDriver(*form).click(QStringLiteral("bref_incluir"));
    ASSERT_EQ(d.references.size(), 1);
    EXPECT_EQ(d.references[0].codigo, QStringLiteral("000041"));
}

// The item editor's typed price and quantity: the one reader, a refusal by the caption and
// no item taken.
TEST_F(LegacyInvoiceTest, TheItemEditorReadsTypedNumbersAndRefusesByCaption)
{
    auto form = open();
    enter(*form, QStringLiteral("ecliente"), QStringLiteral("1"));
    leave(*form, QStringLiteral("ecfop"), QStringLiteral("5102"));
    struct Case
    {
        const char *field;
        const char *typed;
        // The price expected on the item for accepted text; refused cases leave it at 0 and are
        // recognised by their refusal text, not by this value.
        double unitario; // 0: refused with `refusal`
        const char *refusal;
    };
    // A comma marks the decimals and a dot before it groups thousands, but a lone dot as in
    // 1500.50 or 10.25 is read as the decimal point.
    const Case cases[] = {
        {"ed_unitario", "1.500,50", 1500.50, nullptr},
        {"ed_unitario", "1500,50", 1500.50, nullptr},
        {"ed_unitario", "1500.50", 1500.50, nullptr},
        {"ed_unitario", "10.25", 10.25, nullptr},
        {"ed_unitario", "abc", 0,
         "O valor digitado em \"Unitário\" não é um número válido: \"abc\"!"},
        {"ed_qtde", "-5", 0, "O valor digitado em \"Qtde.\" não pode ser negativo: \"-5\"!"},
    };
    // Counts the items accepted so far, as all cases share one form. A refusal must leave the
    // draft at this number.
    qsizetype taken = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        m_steps.enqueue([this, c](QDialog &dialog) {
            auto &editor = dynamic_cast<invoicing::TfrmNotaFiscal_Item2 &>(dialog);
            WindowDriver driver(editor, &m_script);
            driver.type(QStringLiteral("ed_produto"), QStringLiteral("000040"));
            editor.produtoEntered();
            driver.type(QString::fromLatin1(c.field), QString::fromUtf8(c.typed));
            // Answered only when a refusal is due, and before Gravar, which shows the message
            // before it returns.
            if (c.refusal)
                m_script.answer(Button::Ok);
            EXPECT_EQ(editor.Gravar(), c.refusal == nullptr);
            return editor.result();
        });
        queuePick(1); // the grid cell of the product
        // After an accepted item the editor opens again for the next one and needs an Esc to end
        // the run. After a refusal the step hands back the editor's result and the run ends there,
        // so an extra Esc would stay in the queue and fail the check below.
        if (!c.refusal)
            queueEsc();
        form->incluirItem();
        ASSERT_TRUE(m_steps.isEmpty());
        if (c.refusal) {
            EXPECT_EQ(m_script.calls().last().text, QString::fromUtf8(c.refusal));
            EXPECT_EQ(form->draft().items.size(), taken);
            continue;
        }
        ASSERT_EQ(form->draft().items.size(), ++taken);
        EXPECT_DOUBLE_EQ(form->draft().items.last().unitario, c.unitario);
    }
}

// Amounts typed into the form's totals and its count of instalments: the one reader, a
// refusal by the caption and nothing saved.
TEST_F(LegacyInvoiceTest, TypedTotalsAreReadByTheOneReaderAndRefusedByCaption)
{
    auto form = open();
    const std::pair<const char *, double> taken[] = {
        {"1.500,50", 1500.50}, {"1500,50", 1500.50}, {"1500.50", 1500.50}, {"10.25", 10.25}};
    for (const auto &[typed, frete] : taken) {
        // The draft is read right after the field is left, before any save, so the number is
        // already converted at that point.
        leave(*form, QStringLiteral("FRETE"), QString::fromLatin1(typed));
        EXPECT_DOUBLE_EQ(form->draft().number(QStringLiteral("FRETE")), frete) << typed;
    }
    const std::pair<const char *, const char *> refused[] = {
        {"abc", "O valor digitado em \"Frete\" não é um número válido: \"abc\"!"},
        {"-5", "O valor digitado em \"Frete\" não pode ser negativo: \"-5\"!"}};
    for (const auto &[typed, refusal] : refused) {
        leave(*form, QStringLiteral("FRETE"), QString::fromLatin1(typed));
        // A refused text does not reach the draft, which keeps 10.25, the last amount accepted.
        EXPECT_DOUBLE_EQ(form->draft().number(QStringLiteral("FRETE")), 10.25) << typed;
        m_script.answer(Button::Ok);
        // The bad text is reported when the save is tried, not when the field is left. F2 must
        // then stop before the writer, so m_saves stays at 0.
        QTest::keyClick(form.get(), Qt::Key_F2);
        EXPECT_EQ(m_script.calls().last().text, QString::fromUtf8(refusal));
        EXPECT_EQ(m_saves, 0);
    }
    leave(*form, QStringLiteral("FRETE"), QStringLiteral("0,10"));
    // 0,10 in 12 instalments would give some under a cent: refused, the plan as it was.
    m_script.answer(Button::Ok);
    leave(*form, QStringLiteral("FAT_QTDE_PRESTACAO"), QStringLiteral("12"));
    // The expected message is built from the same rule, ten cents over twelve parts, so this test
    // does not fix its wording.
    EXPECT_EQ(m_script.calls().last().text,
              text::SplitRefused(text::Money::fromCents(10), 12).text());
    // No partial plan may remain after the refusal.
    EXPECT_TRUE(form->draft().instalments.isEmpty());
    leave(*form, QStringLiteral("FRETE"), QStringLiteral("100,00"));
    leave(*form, QStringLiteral("FAT_QTDE_PRESTACAO"), QStringLiteral("3"));
    ASSERT_EQ(form->draft().instalments.size(), 3);
    // Three times 33.33 is 99.99, and the missing cent goes to the last instalment so that the
    // parts add up to 100.00.
    const double parts[] = {33.33, 33.33, 33.34};
    for (int k = 0; k < 3; ++k)
        EXPECT_DOUBLE_EQ(form->draft().instalments[k].value(QStringLiteral("VALOR")).toDouble(),
                         parts[k]);
}

TEST_F(LegacyInvoiceTest, OpenedToPrintTheSaveIsDisabledAndMoneyTakesBrazilianText)
{
    sql(QStringLiteral("insert into c000061 (CODIGO, NUMERO, CODFILIAL, CODCLIENTE, MOVIMENTO, "
                       "INDPRES) values ('000900', '000077', '000001', '000001', 'S', 0)"));
    // The second argument is the mode in which the form opens. With 3 the stored invoice can be
    // looked at, but not saved.
    auto form = open(QStringLiteral("000900"), 3);
    WindowDriver driver(*form, &m_script);
    EXPECT_FALSE(driver.child<QPushButton>(QStringLiteral("bgravar"))->isEnabled());
    // The shortcut is tried apart from the button, as it could reach the save by another way.
    // Nothing is saved and the form stays open.
    QTest::keyClick(form.get(), Qt::Key_F2);
    EXPECT_EQ(m_saves, 0);
    EXPECT_TRUE(form->isVisible());
    // Browse state still checks the CFOP against the states.
    m_script.answer(Button::Ok);
    leave(*form, QStringLiteral("ecfop"), QStringLiteral("6102"));
    EXPECT_EQ(
        m_script.calls().last().text,
        QStringLiteral("CFOP Invalido para essa Operação com Clientes de Dentro do Estado!"));

    auto fresh = open();
    // The form must fit a screen of 1366 by 768. The minimum size hint is checked too, since a
    // layout that needs more would force the window larger than its first geometry.
    EXPECT_LE(fresh->frameGeometry().width(), 1366);
    EXPECT_LE(fresh->frameGeometry().height(), 768);
    EXPECT_LE(fresh->minimumSizeHint().width(), 1366);
    EXPECT_LE(fresh->minimumSizeHint().height(), 768);
    leave(*fresh, QStringLiteral("FRETE"), QStringLiteral("1500,50"));
    EXPECT_DOUBLE_EQ(fresh->draft().number(QStringLiteral("FRETE")), 1500.5);
    // With no items or services, the freight alone makes up the total.
    EXPECT_DOUBLE_EQ(fresh->draft().number(QStringLiteral("TOTAL_NOTA")), 1500.5);
    QTest::keyClick(fresh.get(), Qt::Key_F2);
    // This save goes through, which shows that the zero above came from the mode and not from a
    // dead shortcut.
    EXPECT_EQ(m_saves, 1);

    // "Faturamento" is only for an invoice on credit.
    WindowDriver f(*fresh);
    auto *tabs = f.child<QTabWidget>(QStringLiteral("tab_principal"));
    // A new invoice is not on credit, so the tab control is sent straight back to page 0.
    tabs->setCurrentIndex(1);
    EXPECT_EQ(tabs->currentIndex(), 0);
    // The list position and the stored value differ: position 1, on credit, stores FAT_TIPO 0, and
    // position 2 stores 1.
    f.child<QComboBox>(QStringLiteral("rtipo"))->setCurrentIndex(1);
    EXPECT_EQ(fresh->draft().header.value(QStringLiteral("FAT_TIPO")).toInt(), 0);
    tabs->setCurrentIndex(1);
    EXPECT_EQ(tabs->currentIndex(), 1);
    f.child<QComboBox>(QStringLiteral("rtipo"))->setCurrentIndex(2);
    // Leaving credit while the billing page is open must also leave that page, as it is no longer
    // allowed.
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(fresh->draft().header.value(QStringLiteral("FAT_TIPO")).toInt(), 1);
}

// "À Vista" is the "Tipo:" choice shown on the billing page: each follows the other, as the
// form opens on a stored invoice and as either is changed, and the save writes it.
TEST_F(LegacyInvoiceTest, TheAVistaBoxAndTheTipoChoiceAreOneThing)
{
    // Of the three stored OPERACAO values only P opens with the box empty; V and B both count as
    // "À Vista".
    for (const auto &[operacao, vista] :
         {std::pair{"P", false}, std::pair{"V", true}, std::pair{"B", true}}) {
        SCOPED_TRACE(operacao);
        // Each pass stores its invoice under the same code, 000900, so the one from the pass
        // before is removed first.
        sql(QStringLiteral("delete from c000061"));
        sql(QStringLiteral("insert into c000061 (CODIGO, NUMERO, CODFILIAL, CODCLIENTE, "
                           "MOVIMENTO, INDPRES, OPERACAO) values ('000900', '000077', '000001', "
                           "'000001', 'S', 0, ?)"),
            {QString::fromLatin1(operacao)});
        auto form = open(QStringLiteral("000900"));
        EXPECT_EQ(
            WindowDriver(*form).child<QCheckBox>(QStringLiteral("check_avista"))->isChecked(),
            vista);
    }

    auto form = open();
    WindowDriver f(*form);
    auto *tipo = f.child<QComboBox>(QStringLiteral("rtipo"));
    auto *avista = f.child<QCheckBox>(QStringLiteral("check_avista"));
    auto *tabs = f.child<QTabWidget>(QStringLiteral("tab_principal"));
    // A new invoice starts as "À Vista", which is why the billing page has to be opened by way of
    // the "Tipo:" choice below.
    EXPECT_TRUE(avista->isChecked());
    tipo->setCurrentIndex(1);
    EXPECT_FALSE(avista->isChecked());
    // The box sits on the billing page, so credit must be chosen and the page opened before a
    // mouse click can reach it.
    tabs->setCurrentIndex(1);
    ASSERT_TRUE(avista->isVisible());
    // The click goes near the left edge at half height, where the check mark is. The middle of a
    // wide box can lie beyond its text and would not toggle it.
    QTest::mouseClick(avista, Qt::LeftButton, {}, QPoint(4, avista->height() / 2));
    // One click changes four things together: the choice goes back to position 0, the box is
    // checked, the billing page closes and FAT_TIPO becomes 1.
    EXPECT_EQ(tipo->currentIndex(), 0);
    EXPECT_TRUE(avista->isChecked());
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(form->draft().header.value(QStringLiteral("FAT_TIPO")).toInt(), 1);
    // Position 2 also counts as "À Vista", so the box stays checked and FAT_TIPO stays 1. The box
    // alone therefore cannot tell positions 0 and 2 apart.
    tipo->setCurrentIndex(2);
    EXPECT_TRUE(avista->isChecked());
    EXPECT_EQ(form->draft().header.value(QStringLiteral("FAT_TIPO")).toInt(), 1);
}

} // namespace
} // namespace kd::testing
