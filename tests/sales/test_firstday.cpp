// A shop's first day on a fresh database, through its windows: the company, the first product,
// a register with its password, the general cash's first password, the cash day, a sale paid
// part in cash and part on store credit, its roll receipt, an instalment received late with
// typed interest, and the day's figures in the book, the conference and the closing.
#include "saletest.h"

#include "adminaccess.h"

#include "catalogue/product/tfrmproduto.h"
#include "frame/commands.h"
#include "frame/schema/schemaupdate.h"
#include "frame/startup.h"
#include "platform/text/money.h"
#include "platform/ui/datebox.h"
#include "platform/ui/modalrunner.h"
#include "receivables/tfrmcontasreceber_pgto2.h"
#include "receivables/tfrmvenda_contasreceber.h"
#include "registers/companies/tfrmempresa.h"
#include "sales/closing/closingservices.h"
#include "sales/closing/tfrmvenda_fechamento.h"
#include "sales/counter/counterservices.h"
#include "sales/counter/itementrywindow.h"
#include "sales/counter/tfrmvenda.h"
#include "salesdocs/printing/textreceipts.h"
#include "support/golden.h"
#include "support/windowdriver.h"
#include "treasury/cash/cashday.h"
#include "treasury/cash/conference/tfrm_conferencia.h"
#include "treasury/cash/registerpasswords.h"
#include "treasury/cash/tfrmcaixa.h"
#include "treasury/cash/tfrmcaixa_abertura.h"
#include "treasury/cash/tfrmcaixa_abertura_individual.h"
#include "treasury/cash/tfrmcaixa_operador.h"
#include "treasury/cash/tfrmsenha_caixa.h"
#include "treasury/recordingreportservices.h"
#include "treasury/registerforms.h"

#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using kd::dialogs::Button;
using kd::testing::WindowDriver;

namespace {

// The dates further on count from this day. The condition of 30 and 60 days puts the instalments
// on 2027-01-16 and 2027-02-15, and the late receipt on 2027-01-26 is ten days past the first.
// Moving this date means moving those too.
const QDate kFirstDay(2026, 12, 17);

// Builds on the sale fixture with a schema brought up to date, the treasury windows registered by
// name and a helper that logs into a cash book. The test runs as one long story, so the helpers
// keep no figures of their own and what they change stays in the database.
class FirstDayTest : public kd::testing::SaleTest
{
protected:
    void SetUp() override
    {
        // Comes first because the lines below already use m_modulo and its connection.
        SaleTest::SetUp();
        m_access.authorised = true;
        // What a first start leaves: the seeded lists, the general cash and nothing else.
        kd::schema::updateSchema(m_modulo->Conexao);
        // The schema update may leave a transaction open or not. Committing here makes the seeded
        // rows permanent before a window starts work of its own, and the check avoids a commit
        // with nothing open.
        if (m_modulo->Conexao.inTransaction())
            m_modulo->Conexao.commit();
        m_modulo->numero_terminal = QStringLiteral("0001");
        m_modulo->natoperacao = QStringLiteral("venda");
        // Kept in a member so that the services live as long as the fixture. The forms registered
        // on the next line are opened long after SetUp has returned.
        m_frame = std::make_unique<kd::frame::FrameServices>(
            kd::frame::FrameServices{*m_modulo, m_access});
        // Puts the treasury windows into m_forms, which is how inBook can open "Tfrmcaixa" by its
        // name. The counter and the closing are handed the same registry later.
        kd::treasury::registerForms(m_forms, *m_frame, nullptr);
    }

    // "Livro Caixa" logged into a register, with inBook run on the open book.
    void inBook(const QString &code, const QString &password,
                const std::function<void(kd::cash::Tfrmcaixa &)> &inBook)
    {
        // Two modal windows are served in two ways: the log-in by this runner, the book by the one
        // set on m_forms. Both must be in place before open(), because the log-in is answered
        // while open() is still running.
        kd::ui::ModalRunner login;
        login.whenShown<kd::cash::Tfrmsenha_caixa>(
            [code, password](kd::cash::Tfrmsenha_caixa &form) {
                auto *register_ = form.findChild<QLineEdit *>(QStringLiteral("combobox1"));
                // The code is typed and ended with Return, as a cashier would do it. The short
                // form is enough: "99" reaches the general cash, whose stored code is 000099.
                QTest::keyClicks(register_, code);
                QTest::keyClick(register_, Qt::Key_Return);
                // The password is empty at the general cash's first log-in. The new one then comes
                // from the text answers queued in m_script.
                form.findChild<QLineEdit *>(QStringLiteral("edit2"))->setText(password);
                form.findChild<QPushButton *>(QStringLiteral("bentrar"))->click();
            });
        // Stands in for the modal loop: the book is shown, the caller's steps run on it, and it is
        // closed. The runner holds a reference to this call's callback, so inBook sets a new one
        // before each opening.
        m_forms.setModalRunner([&inBook](QDialog &form) {
            if (auto *book = qobject_cast<kd::cash::Tfrmcaixa *>(&form)) {
                book->show();
                inBook(*book);
            }
            // Closes whatever form was opened, also one that is not the book. In that case the
            // callback has not run, and the caller's own expectations are missing from the result.
            form.close();
            return 0;
        });
        EXPECT_TRUE(m_forms.open(QStringLiteral("Tfrmcaixa"), nullptr));
        // Shows that the book was reached through the password window and not straight away.
        EXPECT_TRUE(login.called());
    }

    // Searches the messages recorded so far for a piece of text, stopping at the first hit. The
    // test uses it to prove that a question was not raised, so it looks at the whole record and
    // not just at the last call.
    bool said(const QString &part) const
    {
        for (const auto &call : m_script.calls())
            if (call.text.contains(part))
                return true;
        return false;
    }

    // Declared before m_frame, which is built with it. Members are destroyed in reverse order, so
    // the services go first and this object outlasts them.
    kd::testing::AdminAccess m_access;
    std::unique_ptr<kd::frame::FrameServices> m_frame;
};

} // namespace

// The steps depend on each other through the database, so their order is fixed: product and people
// before the sale, open registers before the sale, the books read before the closing. The money is
// chosen to add up: 2 × 12,90 + 25,00 = 50,80, paid as 10,80 + 40,00, and the drawer holds 50,00 +
// 10,80 = 60,80.
TEST_F(FirstDayTest, TheShopSetsItselfUpSellsPrintsAndClosesItsFirstDay)
{
    // The company, on a one-shop install: saved here, no shop database looked for.
    {
        // The two callbacks read and set this flag. It starts false and would turn true if saving
        // the company switched the install to several shops, which the check after saving rules
        // out.
        bool multiStore = false;
        kd::companies::Tfrmempresa company(
            *m_services, *m_modulo,
            {[&multiStore] { return multiStore; }, [&multiStore] { multiStore = true; }});
        company.start();
        WindowDriver driver(company, &m_script);
        driver.click("bincluir");
        // Typed in lower case, and the CNPJ below as bare digits. The stored row shows what the
        // window makes of them: capitals, and 11222333000181 as 11.222.333/0001-81.
        driver.type("efilial", "papelaria do centro");
        driver.type("ecnpj", "11222333000181");
        driver.type("efantasia", "papelaria centro");
        driver.type("eendereco", "rua das flores 10");
        driver.type("etelefone", "(19)3333-4444");
        driver.click("bgravar");
        // A refused save leaves the window in editing. The test stops here, with the script's
        // problems as the message, since the later steps need the company.
        ASSERT_FALSE(company.isEditing()) << m_script.problems().join('\n').toStdString();
        EXPECT_FALSE(multiStore);
        EXPECT_FALSE(said(QStringLiteral("Server/BD")));
        EXPECT_FALSE(said(QStringLiteral("Banco de dados da loja")));
        EXPECT_EQ(value("select NOME || '|' || CNPJ from c999999").toString(),
                  "PAPELARIA DO CENTRO|11.222.333/0001-81");
        // The receipts of the day print it.
        EXPECT_EQ(m_modulo->emitente_nome, QStringLiteral("PAPELARIA DO CENTRO"));
    }

    // The first product: an NCM the empty NCM table does not know is kept, the CST comes
    // from the seeded list, the default taxation is asked once.
    QString pen;
    {
        // A precondition of the CST typed below. If the seeded list lacks 060, the test stops here
        // with a clear cause and not later at the tax field.
        ASSERT_EQ(value("select count(*) from c000083 where CODIGO = '060'").toInt(), 1);
        kd::catalogue::Tfrmproduto window(*m_modulo, *m_services, &m_forms);
        window.show();
        WindowDriver driver(window, &m_script);
        driver.click("bincluir");
        // The window gives the new product its code. It is kept because the stock rows, the price
        // check and the item entry refer to the pen by it.
        pen = driver.child<QLineEdit>("ecodigo")->text();
        driver.type("eproduto", "CANETA AZUL");
        // Set whole: typed key by key into an edit without focus, each key would be stored alone.
        driver.child<QLineEdit>("evenda")->setText(QStringLiteral("12,90"));
        m_script.answer(Button::Yes); // keep 96081000
        driver.type("eclassificacao_fiscal", "96081000");
        // Called by hand in place of the focus leaving the field. The answer has to be queued
        // before this call, because the question about the unknown NCM comes up inside it.
        window.taxFieldLeft("CLASSIFICACAO_FISCAL");
        driver.type("ecst", "060");
        window.taxFieldLeft("CST");
        m_script.answer(Button::Yes); // "Tributação Não Encontrada!, Deseja utilizar a Padrão?"
        driver.click("bgravar");
        // The first click may be used up by the taxation question and leave the window in editing,
        // in which case a second one saves. If the first click has already saved, there is no
        // second.
        if (window.isEditing())
            driver.click("bgravar");
        ASSERT_FALSE(window.isEditing()) << m_script.problems().join('\n').toStdString();
        // The cast fixes the price at two decimals, so that the text reads 12.90 whatever scale
        // the column has.
        EXPECT_EQ(value("select CLASSIFICACAO_FISCAL || '|' || CST || '|' || "
                        "cast(PRECOVENDA as decimal(15, 2)) from c000025 where CODIGO = ?",
                        {pen})
                      .toString(),
                  "96081000|060|12.90");
    }
    addProduct({QStringLiteral("000900"), QStringLiteral("CADERNO 96 FOLHAS"),
                QStringLiteral("7891000000009"), 25.00, 10.0});
    // An update changes a stock row if there is one, and the upsert then makes sure that a row
    // with 10 exists. Two pens are sold below, so the stock is enough for the item entry to pass
    // without a question about missing stock.
    sql("update c000100 set ESTOQUE_ATUAL = 10 where CODPRODUTO = ?", {pen});
    upsert("c000100", {{"CODPRODUTO", pen}, {"ESTOQUE_ATUAL", 10}});

    // A seller, a customer and the condition "2X 30/60".
    sql("insert into c000008 (CODIGO, NOME) values ('000001', 'ANA VENDAS')");
    sql("insert into c000007 (CODIGO, NOME, SITUACAO, LIMITE, CODREGIAO, ENDERECO, CIDADE, UF, "
        "CPF) values ('000001', 'JOSE DA SILVA', 1, 0, '000001', 'RUA A 1', 'CAMPINAS', 'SP', "
        "'11144477735')");
    sql("insert into c000015 (CODIGO, CONDPGTO, PARCELAS) values ('000001', '2X 30/60', 2)");
    // Two instalments of 50 per cent, at 30 × 1 = 30 and 30 × 2 = 60 days, without interest. The
    // 40,00 of store credit therefore splits into 20 and 20.
    for (int i = 1; i <= 2; ++i)
        sql("insert into c000016 (CODIGO, CODCONDPGTO, NUMERO, DIAS, PERCENTUAL, JUROS, TIPO) "
            "values (?, '000001', ?, ?, 50, 0, 'CARTEIRA')",
            {QStringLiteral("00000%1").arg(i), i, 30 * i});

    // Register 1 with its password, through its register.
    {
        // The password has to be entered twice in this window. The same word is used below to log
        // into the register's book.
        kd::cash::TfrmCaixa_operador window(*m_modulo, *m_services, kd::cash::RegisterPasswords());
        window.start();
        WindowDriver driver(window, &m_script);
        window.incluir();
        driver.type("edescricao", "balcao");
        driver.type("esenha", "caixa1");
        driver.type("esenha2", "caixa1");
        window.gravar();
        ASSERT_FALSE(window.isEditing()) << m_script.problems().join('\n').toStdString();
    }
    // The window chose the code, so it is read back and not assumed. Apart from the general cash,
    // 000099, this register is the one just created, so the query gives one value.
    const QString till = value("select CODIGO from c000045 where CODIGO <> '000099'").toString();
    ASSERT_FALSE(till.isEmpty());

    // The general cash asks for its first password at its first log-in, and opens the day.
    m_script.answerText(QStringLiteral("geral1"));
    // Both texts are queued before the log-in begins, because it takes them while it runs. The
    // word is the general cash's password from then on, and the second visit to its book logs in
    // with it.
    m_script.answerText(QStringLiteral("geral1"));
    inBook(QStringLiteral("99"), QString(), [this](kd::cash::Tfrmcaixa &book) {
        // The opening window is modal and comes up inside trigger(), so its steps must be
        // registered before the action is fired.
        kd::ui::ModalRunner day;
        day.whenShown<kd::cash::Tfrmcaixa_abertura>([this](kd::cash::Tfrmcaixa_abertura &w) {
            // The day is set explicitly, so the cash day, the sale and the conference share one
            // date whatever day the test runs on.
            w.edata()->setDate(kFirstDay);
            m_script.answer(Button::Ok); // "Caixa aberto com sucesso!"
            WindowDriver(w).click(QStringLiteral("bconfirmar"));
        });
        book.findChild<QAction *>(QStringLiteral("mabertura"))->trigger();
        EXPECT_TRUE(day.called());
    });
    // Register 1 opens with 50,00 of change from the general cash.
    inBook(till, QStringLiteral("caixa1"), [](kd::cash::Tfrmcaixa &book) {
        kd::ui::ModalRunner opening;
        // The same action, mabertura, leads to a different window here: the general cash opens the
        // day, an ordinary register opens its own drawer with an amount of change.
        opening.whenShown<kd::cash::Tfrmcaixa_abertura_individual>(
            [](kd::cash::Tfrmcaixa_abertura_individual &w) {
                // This amount comes back twice in the day's figures: as 50,00 among register 1's
                // other entries and as -50,00 among the general cash's other withdrawals.
                w.findChild<QLineEdit *>(QStringLiteral("rsuprimento"))
                    ->setText(QStringLiteral("50,00"));
                WindowDriver(w).click(QStringLiteral("bconfirmar"));
            });
        book.findChild<QAction *>(QStringLiteral("mabertura"))->trigger();
        EXPECT_TRUE(opening.called());
    });
    // The sale is posted to this register, so the test goes no further unless the opening has been
    // stored.
    ASSERT_EQ(value("select SITUACAO from c000045 where CODIGO = ?", {till}).toInt(),
              kd::cash::Aberto);

    // The sale: 2 × 12,90 and 25,00, typed into the item entry.
    kd::sales::CounterServices counter(*m_modulo);
    // Grants whatever authorisation is asked for, so that the sale runs through without a
    // supervisor's password. The closing window is given the same function.
    counter.autentica = [](const QString &, int) { return true; };
    counter.forms = &m_forms;
    kd::sales::Tfrmvenda sale(counter);
    // A reference into the sale's own session, so the values set through it are the ones the item
    // entry and the closing work with. They must be filled in before the window is used.
    kd::sales::SaleHeader &h = sale.session().header;
    // This code is also the stem of the instalments checked later, 000001/01 and 000001/02.
    h.vendaCodigo = QStringLiteral("000001");
    h.vendaData = kFirstDay;
    // Ties the sale to register 1. The cash movements carry this code, and the drawer's figures
    // are drawn from them.
    h.caixaCodigo = till;
    h.vendedorCodigo = QStringLiteral("000001");
    h.vendedorNome = QStringLiteral("ANA VENDAS");
    h.clienteCodigo = QStringLiteral("000001");
    h.clienteNome = QStringLiteral("JOSE DA SILVA");
    sale.workTable().openSale();
    sale.show();
    {
        kd::ui::ModalRunner items;
        items.whenShown<kd::sales::Tfrmvenda_item_2>([&pen](kd::sales::Tfrmvenda_item_2 &w) {
            // The pen is found by its code and the notebook, further down, by its barcode, so both
            // ways into the entry are used in one sale.
            QTest::keyClicks(w.eproduto(), pen);
            QTest::keyClick(w.eproduto(), Qt::Key_Return);
            // Setting the text does not move the focus, so the handler for leaving the quantity is
            // called by hand before the line is confirmed.
            w.rqtde()->setText(QStringLiteral("2"));
            w.quantityLeft();
            w.confirm();
            QTest::keyClicks(w.eproduto(), QStringLiteral("7891000000009"));
            QTest::keyClick(w.eproduto(), Qt::Key_Return);
            // No quantity is typed for the notebook. The sale's total shows that it counts as one:
            // 25,80 for the pens plus 25,00 gives 50,80.
            w.confirm();
            // The entry stays open after a confirmed line, ready for the next product. It has to
            // be closed for bincluirClick to return.
            w.reject();
        });
        sale.bincluirClick();
        ASSERT_TRUE(items.called());
    }
    ASSERT_EQ(sale.workTable().lines().size(), 2);

    // Closed with Dinheiro 10,80 and Crediário 40,00 in "2X 30/60".
    QList<kd::salesdocs::SalePrintContext> printed;
    {
        kd::sales::ClosingServices services(*m_modulo);
        services.autentica = counter.autentica;
        services.forms = &m_forms;
        // A fixed time, so that the hour of the run cannot reach the receipt, which is compared
        // with a stored file below.
        services.clock = [] { return QTime(10, 30); };
        kd::sales::Tfrmvenda_fechamento closing(services, sale, &sale);
        // Catches what would be printed. The list is declared outside this block because the
        // receipt is built from it after the closing window is gone.
        closing.setPrinter([&printed](const kd::salesdocs::SalePrintContext &c) { printed << c; });
        closing.show();
        for (const auto &[field, text] :
             {std::pair{"rdinheiro", "10,80"}, std::pair{"rcrediario", "40,00"}}) {
            // QLineEdit does not emit editingFinished on setText, so the signal is sent by hand.
            // Without it the window would not learn that an amount had been entered, and the sum
            // and the difference below depend on that.
            QLineEdit *edit = closing.edit(field);
            edit->setText(QString::fromLatin1(text));
            Q_EMIT edit->editingFinished();
        }
        // 10,80 + 40,00 = 50,80 is the sale's total, so nothing is left to pay and the difference
        // is 0,00.
        EXPECT_EQ(closing.edit("rsoma")->text(), QStringLiteral("50,80"));
        EXPECT_EQ(closing.edit("rdiferenca")->text(), QStringLiteral("0,00"));
        kd::ui::ModalRunner plan;
        // Starts at 0, so the check for 40.0 below fails if the instalment window never reports
        // its amount. The 40.0 is the store credit alone and not the sale's 50,80.
        double openedOn = 0;
        plan.whenShown<kd::receivables::Tfrmvenda_contasreceber>(
            [&openedOn](kd::receivables::Tfrmvenda_contasreceber &w) {
                openedOn = w.rsoma();
                // The order matters: the condition's text is put in, leaveCondition() takes it up,
                // and confirm() accepts the plan. The explicit call is needed because setting the
                // text does not move the focus.
                w.findChild<QComboBox *>(QStringLiteral("combocondpgto"))
                    ->setEditText(QStringLiteral("2X 30/60"));
                w.leaveCondition();
                w.confirm();
            });
        // The instalment window opens inside this call, so its runner is set up beforehand. A
        // false result means the sale was not written, and the rest of the day would have nothing
        // to stand on.
        ASSERT_TRUE(closing.bgravarClick()) << m_script.problems().join('\n').toStdString();
        EXPECT_TRUE(plan.called());
        EXPECT_EQ(openedOn, 40.0);
    }
    EXPECT_EQ(rows("select MEIO_DINHEIRO, MEIO_CREDIARIO, CODCAIXA from c000048"),
              "10.8|40|" + till.toStdString());
    // Compared as money, so that a small rounding difference in the stored floating-point value
    // does not fail the test.
    EXPECT_EQ(kd::text::Money(value("select TOTAL from c000048").toDouble()),
              kd::text::Money(50.80));
    // Each instalment is half of 40, that is 20. The due dates are 17 December plus 30 days, 16
    // January, and plus 60 days, 15 February. The row 000001/00 is left out of the comparison.
    EXPECT_EQ(rows("select CODIGO, VALOR_ORIGINAL, SITUACAO, cast(DATA_VENCIMENTO as date) "
                   "from c000049 where CODIGO <> '000001/00' order by CODIGO"),
              "000001/01|20|1|2027-01-16\n"
              "000001/02|20|1|2027-02-15");
    // Cash has its value in ENTRADA as well, while store credit has 0 there and 40 in VALOR: the
    // sale is recorded but no money comes in. That is why the drawer ends at 60,80 and not at
    // 100,80.
    EXPECT_EQ(rows("select MOVIMENTO, ENTRADA, VALOR, CODCAIXA, CODOPERADOR from c000044 "
                   "where MOVIMENTO in (3, 4) order by MOVIMENTO"),
              "3|10.8|10.8|" + till.toStdString() + "|" + till.toStdString() + "\n4|0|40|"
                  + till.toStdString() + "|" + till.toStdString());
    // Every row of the day names its register.
    EXPECT_EQ(value("select count(*) from c000044 where coalesce(CODCAIXA, '') = ''").toInt(), 0);

    // The roll receipt shows both.
    ASSERT_EQ(printed.size(), 1);
    // The comparison gives back an empty text when the bytes match, and otherwise a description
    // that appears in the failure message.
    EXPECT_EQ(kd::testing::compareWithGolden(
                  QStringLiteral(KARDOMIR_FIXTURES "/printing/bobina-primeiro-dia.prn"),
                  kd::salesdocs::bobina(printed[0], 1).bytes(),
                  QStringLiteral(KARDOMIR_BINARY_DIR "/test-artifacts/FirstDay")),
              QString());

    // /01 received ten days late; with no interest rate set the cashier types 1,50, and what
    // the window shows is what it records.
    {
        // Filled by hand in place of the list of open instalments. Nothing has been paid yet, so
        // the current value and the remainder are both the full 20.
        kd::receivables::ReceiptLine first;
        first.key = {QStringLiteral("000001/01"), QStringLiteral("000001"),
                     QStringLiteral("000001")};
        // The sale wrote the document number, so it is read from the instalment and not written
        // out here.
        first.documento
            = value("select DOCUMENTO from c000049 where CODIGO = '000001/01'").toString();
        first.valorAtual = 20;
        first.restante = 20;
        kd::receivables::Tfrmcontasreceber_pgto2 receipt(*m_modulo, {first}, nullptr);
        receipt.show();
        // 26 January is ten days after the due date of 16 January.
        receipt.findChild<kd::ui::DateBox *>(QStringLiteral("edata"))->setDate(QDate(2027, 1, 26));
        receipt.mudarJuros();
        receipt.findChild<QDoubleSpinBox *>(QStringLiteral("rjuros"))->setValue(1.50);
        // 20 + 1,50 = 21,50. Comparing doubles directly is sound here because 21.5 has an exact
        // binary form.
        EXPECT_EQ(receipt.findChild<QDoubleSpinBox *>(QStringLiteral("rtotal"))->value(), 21.50);
        receipt.gravar();
        ASSERT_TRUE(receipt.received()) << m_script.problems().join('\n').toStdString();
        EXPECT_EQ(rows("select VALOR_PARCELA, VALOR_JUROS, VALOR_PAGO from c000050"),
                  "20|1.5|21.5");
        // The instalment was in situation 1 after the sale. Receiving it in full moves it to 2.
        EXPECT_EQ(rows("select SITUACAO from c000049 where CODIGO = '000001/01'"), "2");
    }

    // The day's figures. Register 1's drawer: the change and the sale's cash; the general
    // cash sums every drawer; store credit stays apart from the cash.
    const struct
    {
        // The code typed at the log-in, which also picks the password, followed by the field and
        // the text expected in it. Register 1 has 50,00 + 10,80 = 60,80. The general cash takes in
        // the same amounts but has given out the change, so 60,80 - 50,00 = 10,80. The instalment
        // received in January does not appear in either.
        const char *book;
        const char *field;
        const char *shown;
    } figures[] = {
        {"1", "rvenda_dinheiro", "10,80"},
        {"1", "rvenda_crediario", "40,00"},
        {"1", "rvenda_total", "50,80"},
        {"1", "routras_entradas", "50,00"},
        {"1", "rsaldo", "60,80"},
        {"99", "rvenda_dinheiro", "10,80"},
        {"99", "rvenda_crediario", "40,00"},
        {"99", "routras_entradas", "50,00"},
        {"99", "routras_saidas", "-50,00"},
        {"99", "rsaldo", "10,80"},
    };
    // The amounts are gathered here by book and field and compared after both visits. The
    // conference below also takes its counted values from this map.
    QMap<QString, QMap<QString, QString>> seen;
    for (const QString &book : {QStringLiteral("1"), QStringLiteral("99")}) {
        inBook(book,
               book == QLatin1String("1") ? QStringLiteral("caixa1") : QStringLiteral("geral1"),
               [&](kd::cash::Tfrmcaixa &w) {
                   // The second tab is selected before the amounts are read from the window.
                   w.tabs()->setCurrentIndex(1);
                   for (const auto &f : figures)
                       if (book == QLatin1String(f.book))
                           seen[book][QString::fromLatin1(f.field)] = w.amountText(
                               QString::fromLatin1(f.field));
               });
    }
    for (const auto &f : figures)
        EXPECT_EQ(seen[QString::fromLatin1(f.book)][QString::fromLatin1(f.field)],
                  QString::fromLatin1(f.shown))
            << f.book << " " << f.field;

    // The conference of terminal 1 against the closing its point-of-sale program wrote: the
    // cash counted is the drawer's, the store credit the sale's; they agree.
    sql("insert into c000137 (CODIGO, DATA, COD_CAIXA, OPERADOR, F_DINHEIRO, F_CRED_LJ, "
        "SUPRIMENTO) values ('000001', ?, 1, 'ANA VENDAS', 60.80, 40, 50)",
        {QDateTime(kFirstDay, QTime(18, 0))});
    {
        kd::testing::RecordingReportServices reports;
        kd::cash::TFrm_conferencia conference(*m_modulo, reports);
        conference.ecaixa()->setText(QStringLiteral("1"));
        // An hour after the closing row, which is dated 18:00 on the same day.
        conference.edata()->setDateTime(QDateTime(kFirstDay, QTime(19, 0)));
        conference.setEmployee(QStringLiteral("000001"), QStringLiteral("ANA VENDAS"));
        // The counted amounts are the texts the book showed, not constants, so the conference is
        // checked against the book as well as against the row inserted above.
        conference.amount(kd::cash::Counted::Dinheiro)->setText(seen["1"]["rsaldo"]);
        conference.amount(kd::cash::Counted::CredLoja)->setText(seen["1"]["rvenda_crediario"]);
        conference.amount(kd::cash::Counted::Suprimento)->setText(seen["1"]["routras_entradas"]);
        // Queued before salvar(), which ends with a message that has to be answered.
        m_script.answer(Button::Ok);
        ASSERT_TRUE(conference.salvar());
        EXPECT_EQ(m_script.calls().last().text,
                  QStringLiteral("Conferencia Concluida com Sucesso!"));
    }

    // The closing: register 1, then the general cash, whose withdrawal takes all its drawers
    // hold and leaves nothing for tomorrow.
    kd::cash::CashDay(*m_modulo).closeIndividual(till);
    // closeGeneral() is given an amount but no register, so the operator dataset is placed on the
    // general cash first. Register 1 has been closed just before, as the general closing comes
    // last.
    m_modulo->qrcaixa_operador->locate(QStringLiteral("CODIGO"), QStringLiteral("000099"));
    // 10,80 is the balance the general cash showed in its book. Taking it out leaves 0, which the
    // stored SALDO confirms below.
    EXPECT_EQ(kd::text::Money(kd::cash::CashDay(*m_modulo).closeGeneral(10.80)),
              kd::text::Money(0.0));
    EXPECT_EQ(rows("select SITUACAO, SALDO from c000045 where CODIGO = '000099'"), "2|0");
}
