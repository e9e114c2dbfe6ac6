/*
 * Drives the window that books a single stock entry or exit and checks the rows, balances and
 * dialogs that follow. The helper open() builds the window with a fixed clock and a recorded
 * authorisation callback, fills in its fields, and gravar() presses the save button. Answers to
 * expected dialogs are queued in m_script before the save. The tests cover signed rows, products
 * composed of others, refusals by right, quantity or date, and a database fault half way. The last
 * one reaches the window through the form registry instead of its constructor.
 */
#include "stockfixture.h"

#include "frame/commands.h"
#include "frame/startup.h"
#include "platform/db/query.h"
#include "platform/ui/datebox.h"
#include "platform/ui/formregistry.h"
#include "stock/ledger/produto_movimentar.h"
#include "stock/ledger/registerforms.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

namespace {

using kd::dialogs::Button;
using kd::dialogs::Icon;
using kd::stock::Tfrmproduto_movimentar;

// The window's clock is fixed here, so the stored time can be compared exactly.
const QDateTime kNow(QDate(2025, 6, 2), QTime(14, 30, 15));

// One stored movement in the column order of the query in rows(). The expected rows below are
// filled by position too, so the order of the fields matters.
struct Row
{
    QString produto;
    double qtde, unitario, total, movimentoEstoque;
    QString unidade;
    QDateTime data;
};

class ProdutoMovimentarTest : public kd::testing::StockFixture
{
protected:
    void SetUp() override
    {
        StockFixture::SetUp();
        addProduct(QStringLiteral("000010"), QStringLiteral("CAFE 500G"), 5.0, 10);
    }

    // The window on the product, shown, with the typed values.
    std::unique_ptr<Tfrmproduto_movimentar> open(const QString &product, const QString &kind,
                                                 const QString &qtde, const QString &unitario)
    {
        // Records each request as function and level and answers with the current value of
        // `authorised`, read at the time of the call. The callback refers to the fixture, so the
        // window must not outlive it.
        auto window = std::make_unique<Tfrmproduto_movimentar>(
            *m_modulo, [this](const QString &funcao, int nivel) {
                authorisations << QStringLiteral("%1/%2").arg(funcao).arg(nivel);
                return authorised;
            });
        window->setClock([] { return kNow; });
        EXPECT_TRUE(window->abrirProduto(product));
        window->show();
        // A different day from the clock's, so a stored date shows that the day came from the
        // field and the time from the clock.
        window->findChild<kd::ui::DateBox *>(QStringLiteral("DateEdit1"))
            ->setDate(QDate(2025, 5, 30));
        auto *combo = window->findChild<QComboBox *>(QStringLiteral("ComboBox1"));
        // If the text is not in the list, findText gives -1 and the combo is left with no
        // selection, so `kind` must match an entry exactly, accents included.
        combo->setCurrentIndex(combo->findText(kind));
        type(*window, QStringLiteral("rqtde"), qtde);
        type(*window, QStringLiteral("runitario"), unitario);
        return window;
    }

    static void type(QWidget &window, const QString &name, const QString &text)
    {
        auto *edit = window.findChild<QLineEdit *>(name);
        // The window puts its own values in these fields when it opens the product; without
        // clearing, the keys would be added to them.
        edit->clear();
        QTest::keyClicks(edit, text);
    }

    static void gravar(QWidget &window)
    {
        window.findChild<QPushButton *>(QStringLiteral("bgravar"))->click();
    }

    // Reads the movements in code order. The tests take last() as the newest and index 0 as the
    // composed product, which relies on codes rising in the order the rows are written.
    QList<Row> rows()
    {
        QList<Row> result;
        QSqlQuery q = kd::db::exec(
            m_modulo->Conexao,
            QStringLiteral("select CODPRODUTO, QTDE, UNITARIO, TOTAL, MOVIMENTO_ESTOQUE, UNIDADE,"
                           " DATA from c000032 order by CODIGO"));
        while (q.next()) {
            result.append({q.value(0).toString(), q.value(1).toDouble(), q.value(2).toDouble(),
                           q.value(3).toDouble(), q.value(4).toDouble(), q.value(5).toString(),
                           q.value(6).toDateTime()});
        }
        return result;
    }

    // Set to false before saving to have the exit refused.
    bool authorised = true;
    // Grows with each request in a test; clear it between cases that compare the whole list.
    QStringList authorisations;
};

// The authorisation callback is left empty, as opening a product asks for no right.
TEST_F(ProdutoMovimentarTest, OpensOnTheProductWithOneUnitAtItsPrice)
{
    Tfrmproduto_movimentar window(*m_modulo, {});
    ASSERT_TRUE(window.abrirProduto(QStringLiteral("000010")));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("PRODUTO | Movimentar Estoque"));
    // Looks for a label first and then for an edit field, so one helper reads both. A name that is
    // neither would be a null pointer.
    const auto text = [&](const char *name) {
        if (auto *label = window.findChild<QLabel *>(QString::fromLatin1(name)))
            return label->text();
        return window.findChild<QLineEdit *>(QString::fromLatin1(name))->text();
    };
    EXPECT_EQ(text("LCODIGO"), QStringLiteral("000010"));
    EXPECT_EQ(text("LPRODUTO"), QStringLiteral("CAFE 500G"));
    EXPECT_EQ(text("lunidade"), QStringLiteral("UN"));
    EXPECT_EQ(text("LESTOQUE"), QStringLiteral("10,000"));
    EXPECT_EQ(text("rqtde"), QStringLiteral("1,000"));
    EXPECT_EQ(text("runitario"), QStringLiteral("5,000"));
    // The total has two decimals where quantity and unit price have three: 1 x 5 = 5,00.
    EXPECT_EQ(text("rtotal"), QStringLiteral("5,00"));
    // An unknown code is reported through the return value, even on a window that already shows a
    // product.
    EXPECT_FALSE(window.abrirProduto(QStringLiteral("999999")));
}

TEST_F(ProdutoMovimentarTest, EntryAndAuthorisedExitWriteSignedAdjustmentRows)
{
    struct Case
    {
        const char *kind;
        Row expected;
        double balance;
        QStringList authorisations;
    };
    // The typed day joined to the clock's time of day.
    const QDateTime typedDayNow(QDate(2025, 5, 30), kNow.time());
    // On an exit both the quantity and the unit price are negative, so the total stays positive:
    // -2 x -5 = 10. The cases share one database: the entry takes the balance from 10 to 12 and
    // the exit takes it back to 10. Only the exit asks for authorisation.
    const Case cases[] = {
        {"ENTRADA",
         {QStringLiteral("000010"), 2, 5, 10, 2, QStringLiteral("UN"), typedDayNow},
         12,
         {}},
        {"SAÍDA",
         {QStringLiteral("000010"), -2, -5, 10, -2, QStringLiteral("UN"), typedDayNow},
         10,
         {QStringLiteral("Excluir PRODUTO/4")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        // Leaves only this case's requests for the comparison at the end of the loop.
        authorisations.clear();
        // The kind is decoded as UTF-8 because of the accent in SAÍDA.
        auto window = open(QStringLiteral("000010"), QString::fromUtf8(c.kind),
                           QStringLiteral("2"), QStringLiteral("5,00"));
        gravar(*window);
        EXPECT_EQ(window->result(), QDialog::Accepted);
        const Row r = rows().last();
        EXPECT_EQ(r.produto, c.expected.produto);
        EXPECT_DOUBLE_EQ(r.qtde, c.expected.qtde);
        EXPECT_DOUBLE_EQ(r.unitario, c.expected.unitario);
        EXPECT_DOUBLE_EQ(r.total, c.expected.total);
        EXPECT_DOUBLE_EQ(r.movimentoEstoque, c.expected.movimentoEstoque);
        EXPECT_EQ(r.data, c.expected.data);
        EXPECT_DOUBLE_EQ(balance(QStringLiteral("000010")), c.balance);
        EXPECT_EQ(authorisations, c.authorisations);
    }
    // Entry and exit alike are written as movement 10 with these fixed values in the document,
    // customer and coupon fields; the sign alone tells them apart.
    EXPECT_EQ(movements(QStringLiteral("MOVIMENTO = 10 and CODNOTA = '000000' and"
                                       " NUMERONOTA = '000000' and SERIAL = '000000' and"
                                       " CODCLIENTE = '000000' and CODVENDEDOR = 'S/VEND' and"
                                       " CUPOM_ITEM = '001' and CUPOM_NUMERO = '000000' and"
                                       " CST = '000' and ALIQUOTA = 0")),
              2);
    EXPECT_TRUE(m_script.problems().isEmpty());
}

TEST_F(ProdutoMovimentarTest, AComposedProductMovesItsComponentsInTheSameSave)
{
    // The last argument gives the product a recipe. The row added to c000027 below uses the same
    // recipe code and names 000021 as its component, 0.5 for each unit.
    addProduct(QStringLiteral("000020"), QStringLiteral("KIT CAFE"), 4.0, 0,
               QStringLiteral("000001"));
    addProduct(QStringLiteral("000021"), QStringLiteral("FILTRO"), 1.0, 8);
    sql(QStringLiteral("insert into c000027 (CODIGO, QTDE, PRODUTO, CODRECEITA)"
                       " values ('000001', 0.5, '000021', '000001')"));

    auto window = open(QStringLiteral("000020"), QStringLiteral("ENTRADA"), QStringLiteral("3"),
                       QStringLiteral("4"));
    gravar(*window);

    const QList<Row> written = rows();
    // Stops the test before the rows are read by index.
    ASSERT_EQ(written.size(), 2);
    EXPECT_EQ(written[0].produto, QStringLiteral("000020"));
    EXPECT_DOUBLE_EQ(written[0].qtde, 3);
    EXPECT_EQ(written[1].produto, QStringLiteral("000021"));
    // 3 units x 0.5 in the recipe = 1.5. The unit price of 2 is the typed price 4 x 0.5, not the
    // component's own price of 1, and the total is 1.5 x 2 = 3.
    EXPECT_DOUBLE_EQ(written[1].qtde, 1.5);
    EXPECT_DOUBLE_EQ(written[1].unitario, 2);
    EXPECT_DOUBLE_EQ(written[1].total, 3);
    EXPECT_DOUBLE_EQ(written[1].movimentoEstoque, 1.5);
    EXPECT_EQ(written[1].unidade, QStringLiteral("UN"));
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("000020")), 3);
    // The component moves in the same direction as the composed product: 8 + 1.5 = 9.5.
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("000021")), 9.5);
}

TEST_F(ProdutoMovimentarTest, ARefusedExitSaysSoClosesAndWritesNothing)
{
    // Has to be set before the save, because the callback is asked only then.
    authorised = false;
    m_script.answer(Button::Ok);
    auto window = open(QStringLiteral("000010"), QStringLiteral("SAÍDA"), QStringLiteral("2"),
                       QStringLiteral("5"));
    gravar(*window);

    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].title, QStringLiteral("Erro!"));
    EXPECT_EQ(m_script.calls()[0].text, QStringLiteral("Acesso não permitido!"));
    // A refused right closes the window, unlike a refused quantity or date, which leaves it open
    // for correction.
    EXPECT_EQ(window->result(), QDialog::Rejected);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(movements(), 0);
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("000010")), 10);
}

// The direction comes from the kind chosen in the combo, so a typed minus sign is not a way to
// book an exit.
TEST_F(ProdutoMovimentarTest, AQuantityOfZeroOrBelowIsRefusedAndTheWindowStays)
{
    for (const char *typed : {"0", "-2"}) {
        SCOPED_TRACE(typed);
        // Drops the dialogs of the previous case, so that the count of one below belongs to this
        // case.
        m_script.clear();
        m_script.answer(Button::Ok);
        auto window = open(QStringLiteral("000010"), QStringLiteral("ENTRADA"),
                           QString::fromLatin1(typed), QStringLiteral("5"));
        gravar(*window);
        ASSERT_EQ(m_script.calls().size(), 1);
        EXPECT_EQ(m_script.calls()[0].title, QStringLiteral("Atenção"));
        EXPECT_EQ(m_script.calls()[0].text,
                  QStringLiteral("Favor informar uma quantidade válida!"));
        EXPECT_TRUE(window->isVisible());
    }
    // Checked after the loop, so it covers both refused values.
    EXPECT_EQ(movements(), 0);
    EXPECT_TRUE(authorisations.isEmpty());
}

// The date is typed by keys, with or without its separators; an impossible or a missing one
// is refused by "Data:" before anything moves, and the window stays as typed.
TEST_F(ProdutoMovimentarTest, TheMovementIsDatedAsTypedOrRefusedByItsDate)
{
    struct Case
    {
        const char *typed;
        // An invalid date also selects which half of the loop's checks applies.
        QDate stored; // null: refused
        QString refusal;
    };
    // Digits alone are read as day, month and year, so 15032027 is 15 March 2027. The 31st of
    // February does not exist, the five-digit year must be refused and not cut to 2026, and an
    // empty field has a message of its own.
    const Case cases[] = {
        {"15032027", QDate(2027, 3, 15), {}},
        {"31/02/2027", QDate(),
         QStringLiteral(u"A data digitada em \"Data:\" não é uma data válida: \"31/02/2027\"!")},
        {"28/12/20262", QDate(),
         QStringLiteral(u"A data digitada em \"Data:\" não é uma data válida: \"28/12/20262\"!")},
        {"", QDate(), QStringLiteral("Informe a data em \"Data:\"!")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        m_script.clear();
        // Taken anew for each case, because the accepted one leaves a row and raises the balance
        // by 2.
        const int before = movements();
        const double stock = balance(QStringLiteral("000010"));
        auto window = open(QStringLiteral("000010"), QStringLiteral("ENTRADA"),
                           QStringLiteral("2"), QStringLiteral("5,00"));
        auto *data = window->findChild<kd::ui::DateBox *>(QStringLiteral("DateEdit1"));
        // open() has already put a date in the field. It is removed with the keyboard, as a user
        // would do it, so that the empty case really saves an empty field.
        data->selectAll();
        QTest::keyClick(data, Qt::Key_Delete);
        QTest::keyClicks(data, QString::fromLatin1(c.typed));
        // Only a refusal shows a dialog, so only then is an answer queued.
        if (!c.refusal.isEmpty())
            m_script.answer(Button::Ok);
        gravar(*window);
        if (!c.stored.isValid()) {
            ASSERT_EQ(m_script.calls().size(), 1);
            EXPECT_EQ(m_script.calls()[0].text, c.refusal);
            EXPECT_TRUE(window->isVisible());
            // The refused text must still be there to be corrected, neither cleared nor replaced
            // by a guessed date.
            EXPECT_EQ(data->text(), QString::fromLatin1(c.typed));
            EXPECT_EQ(movements(), before);
            EXPECT_DOUBLE_EQ(balance(QStringLiteral("000010")), stock);
            continue;
        }
        EXPECT_EQ(window->result(), QDialog::Accepted);
        // Compared with the clock's time added, since only the day is typed.
        EXPECT_EQ(rows().last().data, QDateTime(c.stored, kNow.time()));
        EXPECT_DOUBLE_EQ(balance(QStringLiteral("000010")), stock + 2);
    }
}

// The product row and its component row form one unit of work: when the second cannot be written,
// the first and its effect on the balance must go too.
TEST_F(ProdutoMovimentarTest, AFaultAtTheComponentRowLeavesNeitherRowAndShowsTheError)
{
    addProduct(QStringLiteral("000020"), QStringLiteral("KIT CAFE"), 4.0, 0,
               QStringLiteral("000001"));
    addProduct(QStringLiteral("000021"), QStringLiteral("FILTRO"), 1.0, 8);
    sql(QStringLiteral("insert into c000027 (CODIGO, QTDE, PRODUTO, CODRECEITA)"
                       " values ('000001', 0.5, '000021', '000001')"));
    m_script.answer(Button::Ok);
    auto window = open(QStringLiteral("000020"), QStringLiteral("ENTRADA"), QStringLiteral("3"),
                       QStringLiteral("4"));
    // The component row gets the product row's code again: the key refuses it.
    window->setCodeSource([](const QString &) { return QStringLiteral("777777"); });
    // The code source was replaced after open() and before this save, so it serves both rows. The
    // first is accepted with 777777 and the second is refused for the same key.
    gravar(*window);

    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].title, QStringLiteral("Erro!"));
    EXPECT_EQ(m_script.calls()[0].icon, Icon::Critical);
    EXPECT_FALSE(m_script.calls()[0].text.isEmpty());
    // After a database error the window stays open, whereas a refused right closes it.
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(movements(), 0);
    // Both balances are as before the save; a first row left behind would show as 3 here.
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("000020")), 0);
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("000021")), 8);
    // The failed save must end its transaction, or later work on the shared connection would fall
    // inside it.
    EXPECT_FALSE(m_modulo->Conexao.inTransaction());
}

// The product registers reach both windows by class name; the exit asks the frame's access.
class StubAccess : public kd::frame::MainWindowAccess
{
public:
    // Apart from autentica, the methods give fixed answers or do nothing, and record no call.
    bool login(QWidget *) override { return true; }
    bool isLoggedIn() const override { return true; }
    QString currentLogin() const override { return QStringLiteral("admin"); }
    QString currentUserCode() const override { return QStringLiteral("admin"); }
    bool hasRight(const QString &) const override { return true; }
    void registerActions(const QList<QStringList> &) override {}
    void userManagement(QWidget *) override {}
    void changePassword(QWidget *) override {}
    void logoff() override {}
    // Uses the same "function/level" form as the fixture's callback, so both can be compared with
    // the same text.
    bool autentica(const QString &funcao, int nivel) override
    {
        asked << QStringLiteral("%1/%2").arg(funcao).arg(nivel);
        return true;
    }
    QString acesso(const QString &, const QString &) override { return QStringLiteral("SIM"); }

    QStringList asked;
};

TEST_F(ProdutoMovimentarTest, ProductRegistersOpenTheStockWindowsByClassName)
{
    // Declared before the services and the registry that refer to it, so it is destroyed after
    // them.
    StubAccess access;
    kd::frame::FrameServices services{*m_modulo, access};
    kd::ui::FormRegistry forms;
    kd::stock::registerForms(forms, services);
    ASSERT_TRUE(forms.contains(QStringLiteral("Tfrmproduto_balanco")));

    // Created without a parent, so the test has to delete the window itself.
    QDialog *window = forms.create(QStringLiteral("Tfrmproduto_movimentar"), nullptr);
    ASSERT_NE(window, nullptr);
    bool opened = false;
    // The registry returns a plain QDialog, so the method is called by name through Qt's
    // meta-object. The call's own result says whether such a method was found; `opened` carries
    // what the method returned.
    ASSERT_TRUE(QMetaObject::invokeMethod(window, "abrirProduto", Q_RETURN_ARG(bool, opened),
                                          Q_ARG(QString, QStringLiteral("000010"))));
    EXPECT_TRUE(opened);
    window->show();
    auto *combo = window->findChild<QComboBox *>(QStringLiteral("ComboBox1"));
    // The second entry of the combo is the exit, as the authorisation request and the lower
    // balance below show.
    combo->setCurrentIndex(1);
    gravar(*window);
    EXPECT_EQ(access.asked, QStringList{QStringLiteral("Excluir PRODUTO/4")});
    // The quantity was left at the 1 the window opens with: 10 - 1 = 9.
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("000010")), 9);
    delete QPointer<QDialog>(window).data();
}

} // namespace
