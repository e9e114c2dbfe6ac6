// Deliveries end to end: the note of a closed sale, the pending list of a customer, the
// later delivery with its "AVULSA" note, and the two pending reports.
#include "../sales/closingtest.h"
#include "salefixture.h"
#include "support/golden.h"
#include "support/typedamounts.h"

#include "platform/report/report.h"
#include "platform/text/numberformat.h"
#include "platform/textprint/printjob.h"
#include "platform/textprint/printsink.h"
#include "platform/ui/lookupwindow.h"
#include "platform/ui/modalrunner.h"
#include "salesdocs/delivery/deliverynote.h"
#include "salesdocs/delivery/tfrmentrega.h"
#include "salesdocs/delivery/tfrmentrega_ficha.h"
#include "salesdocs/delivery/tfrmvenda_entrega.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>

using kd::dialogs::Button;
using kd::salesdocs::Tfrmentrega;
using kd::salesdocs::TfrmEntrega_ficha;

namespace kd::testing {
namespace {

// Collects the text items of the pages in order, one per line, and skips other kinds of item. A
// search for a phrase therefore succeeds only when the phrase lies within a single text item, as
// "TOTAL: 6,000" does in the report test.
QString pageTexts(const report::Report &report)
{
    QStringList texts;
    for (const report::PreparedPage &page : report.pages())
        for (const report::PageItem &item : page.items)
            if (item.kind == report::PageItem::Text)
                texts << item.text();
    return texts.join(u'\n');
}

// Adds to the closing fixture a delivery window whose outside contacts are replaced. Text notes
// end up in the file m_printerPath, which printed() reads back, and report pages end up as plain
// text in m_pages. A test normally seeds c000115 with soldAndDelivered, builds the window with a
// callback that plays the user in the delivery form, types a customer, and clicks bincluir, which
// runs that callback.
class DeliveryControlTest : public ClosingTest
{
protected:
    void SetUp() override
    {
        // The base goes first, because the lines below already use its folder, its database and
        // m_modulo.
        ClosingTest::SetUp();
        m_printerPath = QDir(m_folder.path()).filePath(QStringLiteral("impressora.prn"));
        // The printer port is a file in the test's own folder, so what a closing prints can be
        // read back. A test that wants another port has to update the row again before it closes
        // the sale.
        sql(QStringLiteral("update c000001 set CONTROLA_ENTREGA = 1, ENTREGA_IMPRESSAO = 1, "
                           "ENTREGA_VIAS = 1, BOBINA_SUBIRPAPEL = 0, VENDA_PORTA_IMPRESSORA = ?"),
            {m_printerPath});
        m_modulo->emitente_fantasia = QStringLiteral("LOJA MODELO");
        m_modulo->emitente_telefone = QStringLiteral("(19) 3232-0000");
        m_modulo->emitente_endereco = QStringLiteral("RUA DO COMERCIO, 1");
        m_modulo->emitente_cidade = QStringLiteral("CAMPINAS/SP");
        m_modulo->emitente_cep = QStringLiteral("13010-001");
        m_modulo->mascara_qtde = QStringLiteral("###,##0.000");
    }

    // A sale's closing row and what it delivered, as the closing writes them.
    void soldAndDelivered(const QString &sale, const QString &product, double sold,
                          double delivered, const QString &customer = QStringLiteral("000001"))
    {
        // One day before the clock that window() sets, so a delivery recorded by the window sorts
        // after the seeded ones wherever rows are ordered by DATA_ENTREGA.
        const QDateTime day(QDate(2026, 12, 17), QTime(0, 0));
        sql(QStringLiteral("insert into c000115 (CODVENDA, CODPRODUTO, QTDE_VENDIDA, "
                           "QTDE_ENTREGUE, CODCLIENTE, DATA_VENDA, DATA_ENTREGA) "
                           "values (?, ?, ?, ?, ?, ?, ?)"),
            {sale, product, sold, delivered, customer, day, day});
    }

    // Builds the window with a fixed clock, so recorded times and printed notes can be compared
    // literally. The callbacks capture the fixture and the ficha callback often captures test
    // locals by reference, so the window must not outlive either; as a local of the test body it
    // does not.
    std::unique_ptr<Tfrmentrega> window(std::function<void(TfrmEntrega_ficha &)> ficha = {})
    {
        Tfrmentrega::Services s;
        s.logUC = [this](const QString &text, int kind) { m_userLog->logUC(text, kind); };
        s.clock = [] { return QDateTime(QDate(2026, 12, 18), QTime(15, 20, 7)); };
        s.fichaRunner = std::move(ficha);
        // m_lookup is looked at when the look-up opens, not when the window is built, so a test
        // may set it later. With none set the look-up ends at once without a choice. m_afterInsert
        // below works the same way.
        s.lookupRunner = [this](QDialog &lookup) {
            if (m_lookup)
                m_lookup(static_cast<ui::SearchWindow &>(lookup));
        };
        s.afterInsert = [this](int n) {
            if (m_afterInsert)
                m_afterInsert(n);
        };
        auto w = std::make_unique<Tfrmentrega>(*m_modulo, std::move(s));
        // The port name asked for is ignored and everything goes to the test's file. A test that
        // needs a failing printer or its own preview sets another factory or runner after this
        // call and before the click that prints.
        w->printer().setSinkFactory([this](const QString &) {
            return std::make_unique<textprint::FileSink>(m_printerPath);
        });
        w->printer().setProgramFolder(QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/"));
        w->printer().setPreviewRunner([this](report::Report &r) { m_pages << pageTexts(r); });
        return w;
    }

    static void typeCustomer(Tfrmentrega &w, const QString &text)
    {
        // Setting the text alone does not start the search; the key handler is called directly in
        // place of a real key press.
        w.ecliente()->setText(text);
        w.eclienteKeyPress();
    }

    // Reads one row as shown on screen. Each cell is dereferenced, so the row must exist and be
    // filled; that is why the tests mostly assert the row count first.
    static QStringList gridRow(QTableWidget *grid, int row)
    {
        QStringList texts;
        for (int c = 0; c < grid->columnCount(); ++c)
            texts << grid->item(row, c)->text();
        return texts;
    }

    // A file that cannot be opened, such as one never created, reads as empty, so
    // printed().isEmpty() also covers the case where no print was started.
    QByteArray printed() const
    {
        QFile f(m_printerPath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Returns the matching committed rows as one string, each as sale:product:sold:delivered:time,
    // separated by spaces. The casts fix three decimals, so 3 reads "3.000". The condition is
    // pasted into the statement as it stands, and "1 = 1" keeps the statement valid when none is
    // given. No match gives an empty string.
    QString rows(const QString &where = QStringLiteral("1 = 1"))
    {
        return committed(QStringLiteral(
                             "select list(r, ' ') from (select CODVENDA || ':' || CODPRODUTO || "
                             "':' || cast(QTDE_VENDIDA as numeric(15,3)) || ':' || "
                             "cast(QTDE_ENTREGUE as numeric(15,3)) || ':' || "
                             "cast(DATA_ENTREGA as varchar(24)) r from c000115 where ")
                         + where + QStringLiteral(" order by DATA_ENTREGA, CODPRODUTO)"))
            .toString();
    }

    QString m_printerPath;
    QStringList m_pages;
    std::function<void(ui::SearchWindow &)> m_lookup;
    // Receives the running number of the insert; throwing from here simulates a fault in the
    // middle of recording.
    std::function<void(int)> m_afterInsert;
};

TEST_F(DeliveryControlTest, TheSaleNotePrintsAfterTheCommitAndTheRestIsDeliveredLater)
{
    auto sale = saleWith({{"000030", 10, 10.0}});
    auto closing = closingOf(*sale);
    // Starts at -1 so that a sink never asked for cannot be mistaken for one asked for while the
    // table was still empty.
    int rowsWhenPrinted = -1;
    // The count is taken at the moment the note's output is opened. A 1 there shows that the
    // delivery row was already committed before printing began.
    closing->setTradeBillSink([&](const QString &path) {
        rowsWhenPrinted = committed(QStringLiteral("select count(*) from c000115")).toInt();
        return std::make_unique<textprint::FileSink>(path);
    });
    ui::ModalRunner runner;
    // Has to be registered before bgravarClick, since the closing opens this dialog from within
    // that call. The user's part is played here: 4 of the 10 sold are handed over at once.
    runner.whenShown<salesdocs::TfrmVenda_Entrega>([](salesdocs::TfrmVenda_Entrega &w) {
        w.grid()->item(0, 5)->setText(QStringLiteral("4"));
        w.ComboBox1()->setCurrentText(QStringLiteral("2 - RAZÃO MATRICIAL"));
        w.findChild<QPushButton *>(QStringLiteral("bgravar"))->click();
    });
    ASSERT_TRUE(closing->bgravarClick());
    EXPECT_EQ(rowsWhenPrinted, 1);
    expectGolden(QStringLiteral("entrega-venda-meia-folha.prn"), printed());

    auto w = window([&](TfrmEntrega_ficha &ficha) {
        ASSERT_EQ(ficha.grid()->rowCount(), 1);
        // The last four columns are sold, delivered so far, delivered now and balance: 10 - 4
        // leaves 6. The comma is the decimal sign, so "10,000" is ten. Typing 3 in column 8 brings
        // the balance in column 9 down to 3 straight away.
        EXPECT_EQ(gridRow(ficha.grid(), 0).mid(6),
                  (QStringList{QStringLiteral("10,000"), QStringLiteral("4,000"),
                               QStringLiteral("0,000"), QStringLiteral("6,000")}));
        ficha.grid()->item(0, 8)->setText(QStringLiteral("3"));
        EXPECT_EQ(ficha.grid()->item(0, 9)->text(), QStringLiteral("3,000"));
        kd::salesdocs::TfrmVenda_Entrega::selectLayout(ficha.ComboBox1(), 0);
        EXPECT_TRUE(ficha.bgravarClick());
    });
    // The code may be typed without its leading zeros: "1" finds "000001".
    typeCustomer(*w, QStringLiteral("1"));
    EXPECT_EQ(w->ed_codigo()->text(), QStringLiteral("000001"));
    EXPECT_EQ(w->ecliente()->text(), QStringLiteral("JOSE DA SILVA"));
    ASSERT_EQ(w->qrprodutos()->rowCount(), 1);
    EXPECT_EQ(
        gridRow(w->qrprodutos(), 0),
        (QStringList{QStringLiteral("000777"), QStringLiteral("17/12/2026"),
                     QStringLiteral("000030"), QStringLiteral("CANETA"), QStringLiteral("UN"),
                     QStringLiteral("10,000"), QStringLiteral("4,000"), QStringLiteral("6,000")}));

    w->bincluirClick();
    // A later delivery is a row of its own with nothing sold, which is what QTDE_VENDIDA = 0
    // selects here and in the tests below. Sums per sale and product stay right that way: sold 10
    // + 0, delivered 4 + 3 = 7, balance 3.
    EXPECT_EQ(rows(QStringLiteral("QTDE_VENDIDA = 0")),
              QStringLiteral("000777:000030:0.000:3.000:2026-12-18 15:20:07.0000"));
    EXPECT_EQ(
        gridRow(w->qrprodutos(), 0).mid(5),
        (QStringList{QStringLiteral("10,000"), QStringLiteral("7,000"), QStringLiteral("3,000")}));
    // The second grid lists the single deliveries behind the current line, oldest first: the 4
    // from the closing, then the 3 just recorded.
    ASSERT_EQ(w->qrentrega()->rowCount(), 2);
    EXPECT_EQ(gridRow(w->qrentrega(), 0),
              (QStringList{QStringLiteral("17/12/2026 00:00:00"), QStringLiteral("4,000")}));
    EXPECT_EQ(gridRow(w->qrentrega(), 1),
              (QStringList{QStringLiteral("18/12/2026 15:20:07"), QStringLiteral("3,000")}));
    EXPECT_TRUE(printed().contains("GUIA DE ENTREGA - AVULSA  Emis: 18/12/2026 15:20"));
    EXPECT_EQ(userLogEntries(QStringLiteral("Incluiu Entrega para Cliente: JOSE DA SILVA"), 1), 1);
}

TEST_F(DeliveryControlTest, AFailedSaleNoteIsShownAndTheSaleStays)
{
    // Replaces the port stored by SetUp, and does so before the closing is built and run.
    sql(QStringLiteral("update c000001 set VENDA_PORTA_IMPRESSORA = ''"));
    auto sale = saleWith({{"000030", 10, 10.0}});
    auto closing = closingOf(*sale);
    ui::ModalRunner runner;
    runner.whenShown<salesdocs::TfrmVenda_Entrega>([](salesdocs::TfrmVenda_Entrega &w) {
        kd::salesdocs::TfrmVenda_Entrega::selectLayout(w.ComboBox1(), 0);
        w.findChild<QPushButton *>(QStringLiteral("bgravar"))->click();
    });
    // The answer to the error message is queued before the click, because the message comes up
    // inside bgravarClick.
    m_script.answer(Button::Ok);
    ASSERT_TRUE(closing->bgravarClick());
    ASSERT_FALSE(m_script.calls().isEmpty());
    EXPECT_EQ(m_script.calls().last().title, QStringLiteral("Erro"));
    // The closing still returned true, and the counts show the sale in c000048 and its delivery
    // row in c000115 although the note did not print.
    EXPECT_EQ(saleRows(), QStringLiteral("c000044:1 c000049:0 c000048:1 c000123:0 c000124:0 "
                                         "c000032:1 c000115:1"));
}

TEST_F(DeliveryControlTest, MoreThanTheBalanceIsCutToItAndTheLineLeavesThePendingList)
{
    soldAndDelivered(QStringLiteral("000700"), QStringLiteral("000030"), 10, 4);
    soldAndDelivered(QStringLiteral("000701"), QStringLiteral("000031"), 2, 2); // all taken
    auto w = window([](TfrmEntrega_ficha &ficha) {
        ASSERT_EQ(ficha.grid()->rowCount(), 1);
        // 10 sold less 4 delivered leaves 6, so 8 is lowered to 6 without a message and the
        // balance shows 0.
        ficha.setDelivered(0, 8);
        EXPECT_EQ(ficha.grid()->item(0, 8)->text(), QStringLiteral("6,000"));
        EXPECT_EQ(ficha.grid()->item(0, 9)->text(), QStringLiteral("0,000"));
        kd::salesdocs::TfrmVenda_Entrega::selectLayout(ficha.ComboBox1(), 2);
        EXPECT_TRUE(ficha.bgravarClick());
    });
    typeCustomer(*w, QStringLiteral("000001"));
    ASSERT_EQ(w->qrprodutos()->rowCount(), 1); // the sale delivered in full is not listed
    w->bincluirClick();
    // With 4 + 6 = 10 the line is settled and drops out of the pending list. RadioButton2 brings
    // in settled lines too, so this one and 000701 both show.
    EXPECT_EQ(w->qrprodutos()->rowCount(), 0);
    w->RadioButton2()->click();
    ASSERT_EQ(w->qrprodutos()->rowCount(), 2);
    EXPECT_EQ(gridRow(w->qrprodutos(), 0).mid(5),
              (QStringList{QStringLiteral("10,000"), QStringLiteral("10,000"),
                           QStringLiteral("0,000")}));
}

TEST_F(DeliveryControlTest, ABalanceDeliveredMeanwhileElsewhereRefusesTheDelivery)
{
    soldAndDelivered(QStringLiteral("000700"), QStringLiteral("000030"), 10, 4);
    soldAndDelivered(QStringLiteral("000701"), QStringLiteral("000031"), 3, 0);
    // Both quantities fit the balances when they are entered; only the row inserted afterwards
    // makes the first one too large. Saving must therefore check against the database and not
    // against what the form loaded.
    auto w = window([this](TfrmEntrega_ficha &ficha) {
        ficha.setDelivered(0, 6);
        ficha.setDelivered(1, 3);
        // Another workstation hands over 2 of the first line first.
        soldAndDelivered(QStringLiteral("000700"), QStringLiteral("000030"), 0, 2);
        m_script.answer(Button::Ok);
        EXPECT_FALSE(ficha.bgravarClick());
        EXPECT_EQ(m_script.calls().last().text,
                  QStringLiteral("Saldo a entregar insuficiente! Favor verificar!"));
        EXPECT_EQ(m_script.calls().last().title, QStringLiteral("Atenção"));
    });
    typeCustomer(*w, QStringLiteral("1"));
    w->bincluirClick();
    // Two seeded rows plus the one from the other workstation. The second line would still have
    // fitted, but it is not recorded either: one line short of balance refuses the whole delivery.
    EXPECT_EQ(committed(QStringLiteral("select count(*) from c000115")).toInt(), 3);
    EXPECT_TRUE(printed().isEmpty());
    ASSERT_EQ(w->qrprodutos()->rowCount(), 2); // rebuilt with what is left
    // 10 - 4 - 2 = 4, so the list was read again even though the form saved nothing.
    EXPECT_EQ(gridRow(w->qrprodutos(), 0).last(), QStringLiteral("4,000"));
}

TEST_F(DeliveryControlTest, AQuantityTypedIsReadAloneAndARefusalNamesItsColumnAndKeepsTheRow)
{
    // A negative is no refusal here: the quantity is kept between none and the balance.
    const auto cutToNone = [](const TypedAmount &c) { return QByteArray(c.typed) == "-5"; };
    // The later delivery: what the last accepted quantity was is what is recorded.
    soldAndDelivered(QStringLiteral("000700"), QStringLiteral("000030"), 2000, 0);
    // The balance of 2000 has to be at least as large as the accepted amounts in kTypedAmounts. A
    // larger one would be cut to the balance and no longer match the value expected below.
    auto w = window([&](TfrmEntrega_ficha &ficha) {
        // Holds what the cell should show and carries over from one entry to the next. After a
        // refusal it is left alone, so the cell must have gone back to the last accepted quantity,
        // or to zero if there was none yet.
        QString shown = QStringLiteral("0,000");
        for (const TypedAmount &c : kTypedAmounts) {
            SCOPED_TRACE(c.typed);
            const bool refused = c.refused && !cutToNone(c);
            // Only a real refusal brings up a message, so only then is an answer queued. The -5
            // counts as accepted here although the table marks it refused.
            if (refused)
                m_script.answer(Button::Ok);
            ficha.grid()->item(0, 8)->setText(QString::fromLatin1(c.typed));
            if (refused)
                EXPECT_TRUE(lastMessageNames(m_script, QStringLiteral("Entregar")));
            else
                shown = text::formatFloat(QStringLiteral("###,###,##0.000"), c.value);
            EXPECT_EQ(ficha.grid()->item(0, 8)->text(), shown);
        }
        // A point is read as the decimal sign too: the row is recorded with 10.250, checked below
        // once the window has run.
        ficha.grid()->item(0, 8)->setText(QStringLiteral("10.25"));
        kd::salesdocs::TfrmVenda_Entrega::selectLayout(ficha.ComboBox1(), 0);
        EXPECT_TRUE(ficha.bgravarClick());
    });
    typeCustomer(*w, QStringLiteral("1"));
    w->bincluirClick();
    EXPECT_TRUE(rows(QStringLiteral("QTDE_VENDIDA = 0")).contains(QStringLiteral(":10.250:")));

    // The sale's own delivery list.
    salesdocs::TfrmVenda_Entrega sale(m_modulo->Conexao,
                                      {QStringLiteral("000701"), QStringLiteral("000001"), {}},
                                      {{QStringLiteral("001"), QStringLiteral("000030"),
                                        QStringLiteral("CANETA"), QStringLiteral("UN"), 2000, 0}});
    // Unlike the form above, which starts from zero, this list is expected to hold the full 2000
    // sold if the very first entry is refused.
    double kept = 2000;
    for (const TypedAmount &c : kTypedAmounts) {
        SCOPED_TRACE(c.typed);
        const bool refused = c.refused && !cutToNone(c);
        if (refused)
            m_script.answer(Button::Ok);
        sale.grid()->item(0, 5)->setText(QString::fromLatin1(c.typed));
        if (refused)
            EXPECT_TRUE(lastMessageNames(m_script, QStringLiteral("Entregue")));
        else
            kept = c.value;
        // Checks the quantity held in lines(), which is a number, and not the text of the cell.
        EXPECT_DOUBLE_EQ(sale.lines().at(0).qtdeEntregue, kept);
    }
}

TEST_F(DeliveryControlTest, LeavingTheLaterDeliveryWithEscRecordsNothing)
{
    soldAndDelivered(QStringLiteral("000700"), QStringLiteral("000030"), 10, 4);
    auto w = window([](TfrmEntrega_ficha &ficha) {
        ficha.setDelivered(0, 2);
        // The cancel button stands in for the key. The 2 entered before is dropped: no row is
        // written, nothing is printed and the balance stays 10 - 4 = 6.
        ficha.findChild<QPushButton *>(QStringLiteral("bcancelar"))->click();
    });
    typeCustomer(*w, QStringLiteral("1"));
    w->bincluirClick();
    EXPECT_EQ(rows(QStringLiteral("QTDE_VENDIDA = 0")), QString());
    EXPECT_TRUE(printed().isEmpty());
    EXPECT_EQ(gridRow(w->qrprodutos(), 0).last(), QStringLiteral("6,000"));
}

TEST_F(DeliveryControlTest, TheLaserNoteShowsOnlyWhatIsDeliveredNowWhileEveryRowIsRecorded)
{
    soldAndDelivered(QStringLiteral("000700"), QStringLiteral("000030"), 10, 4);
    soldAndDelivered(QStringLiteral("000700"), QStringLiteral("000031"), 5, 0);
    auto w = window([](TfrmEntrega_ficha &ficha) {
        ASSERT_EQ(ficha.grid()->rowCount(), 2);
        // Only the second line gets a quantity; the first is left at zero on purpose to tell the
        // note and the records apart.
        ficha.setDelivered(1, 5);
        // This layout goes through the preview and not to the text printer, so its text turns up
        // in m_pages while the printer file stays empty.
        kd::salesdocs::TfrmVenda_Entrega::selectLayout(ficha.ComboBox1(), 3);
        EXPECT_TRUE(ficha.bgravarClick());
    });
    typeCustomer(*w, QStringLiteral("1"));
    w->bincluirClick();
    ASSERT_EQ(m_pages.size(), 1);
    const QString note = m_pages.first();
    // Sale 000700 exists only in c000115 here, with no row in c000048, so the note falls back on
    // its general texts for sale, register and seller.
    for (const char *text : {"AVULSA", "000099", "---", "CADERNO", "JOSE DA SILVA"})
        EXPECT_TRUE(note.contains(QLatin1String(text))) << text << "\n" << note.toStdString();
    EXPECT_FALSE(note.contains(QStringLiteral("CANETA"))) << note.toStdString();
    // Two rows for one quantity entered: the line left at zero is recorded as well, though CANETA
    // is kept off the note.
    EXPECT_EQ(
        committed(QStringLiteral("select count(*) from c000115 where QTDE_VENDIDA = 0")).toInt(),
        2);
    EXPECT_TRUE(printed().isEmpty());
}

// Goods of a sale known to the shop: the laser note names that sale, its cash register and its
// seller in place of "AVULSA", "000099" and "---".
TEST_F(DeliveryControlTest, TheLaterLaserNoteNamesTheSaleItsRegisterAndSeller)
{
    sql(QStringLiteral("insert into c000008 (CODIGO, NOME, SITUACAO) values ('000905', "
                       "'TEREZA VENDEDORA', 1)"));
    const QDateTime day(QDate(2026, 12, 17), QTime(10, 30));
    // This row is what ties the goods to a register and a seller. Its code must equal the one
    // passed to soldAndDelivered, and CODVENDEDOR the seller inserted above.
    sql(QStringLiteral("insert into c000048 (CODIGO, DATA, HORA, CODCLIENTE, CODCAIXA, "
                       "CODVENDEDOR, TOTAL) values ('000712', ?, ?, '000001', '000004', "
                       "'000905', 75)"),
        {day, day});
    soldAndDelivered(QStringLiteral("000712"), QStringLiteral("000030"), 10, 4);
    QString pdf;
    const QString folder = artifactFolder(QStringLiteral("LaterLaserNote"));
    // The folder must exist before the preview runner exports the PDF into it.
    QDir().mkpath(folder);
    auto w = window([](TfrmEntrega_ficha &ficha) {
        // The layouts by their numbers.
        QStringList listed;
        for (int i = 0; i < ficha.ComboBox1()->count(); ++i)
            listed << ficha.ComboBox1()->itemText(i);
        EXPECT_EQ(listed,
                  (QStringList{QStringLiteral("1 - BOBINA"), QStringLiteral("2 - RAZÃO MATRICIAL"),
                               QStringLiteral("3 - RAZÃO LASER/TINTA"),
                               QStringLiteral("4 - CARTA MATRICIAL")}));
        ficha.setDelivered(0, 3);
        kd::salesdocs::TfrmVenda_Entrega::selectLayout(ficha.ComboBox1(),
                                                       kd::salesdocs::NoteLaser);
        EXPECT_TRUE(ficha.bgravarClick());
    });
    // Takes the place of the runner set in window(), so it has to store the page texts itself. The
    // PDF is exported here because the report is at hand only during this call.
    w->printer().setPreviewRunner([&](report::Report &r) {
        m_pages << pageTexts(r);
        pdf = folder + QStringLiteral("/entrega-avulsa-venda.pdf");
        EXPECT_TRUE(r.exportPdf(pdf)) << r.errorString().toStdString();
    });
    typeCustomer(*w, QStringLiteral("1"));
    w->bincluirClick();
    ASSERT_EQ(m_pages.size(), 1);
    // The joined page texts have no final line break, so one is added to match a text file that
    // ends with one. The folder is passed explicitly, since expectGolden would use the one named
    // after the running test.
    const QString diff = compareWithGolden(
        goldenPath(QStringLiteral("entrega-avulsa-venda-laser.txt")),
        m_pages.first().toUtf8() + '\n', folder);
    EXPECT_TRUE(diff.isEmpty()) << diff.toStdString();
    for (const char *shown : {"000712", "000004", "TEREZA VENDEDORA"})
        EXPECT_TRUE(m_pages.first().contains(QLatin1String(shown))) << shown;
    for (const char *gone : {"AVULSA", "000099", "---"})
        EXPECT_FALSE(m_pages.first().contains(QLatin1String(gone))) << gone;
    // The PDF a clerk saves reads the same.
    QProcess text;
    // Needs the pdftotext program on the path; "-" sends the text to standard output. If the
    // program cannot be started, waitForFinished returns false and the test stops there.
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString pdfText = QString::fromUtf8(text.readAllStandardOutput());
    for (const char *shown : {"000712", "000004", "TEREZA VENDEDORA"})
        EXPECT_TRUE(pdfText.contains(QLatin1String(shown))) << shown << '\n'
                                                            << pdfText.toStdString();
}

TEST_F(DeliveryControlTest, CustomerFoundByCodeThenNamePrefixThenTheLookUp)
{
    sql(QStringLiteral("insert into c000007 (CODIGO, NOME) values ('000002', 'D''ALMEIDA')"));
    sql(QStringLiteral("insert into c000007 (CODIGO, NOME) values ('000003', 'SOUZA ANA')"));
    sql(QStringLiteral("insert into c000007 (CODIGO, NOME) values ('000004', 'SOUZA BIA')"));
    auto w = window();
    // One name begins with this text, whatever the case, so the customer is taken directly. The
    // apostrophe must reach the query as plain text; the doubled one in the insert above is only
    // SQL's way of writing it.
    typeCustomer(*w, QStringLiteral("d'al"));
    EXPECT_EQ(w->ed_codigo()->text(), QStringLiteral("000002"));
    EXPECT_EQ(w->ecliente()->text(), QStringLiteral("D'ALMEIDA"));

    int listed = -1;
    // Two names begin with SOUZA, so the choice goes to the look-up. The list is prepared before
    // its records are counted, and the pick travels back through loc_retorno1 and loc_retorno2 of
    // m_modulo, the code first and then the name.
    m_lookup = [&](ui::SearchWindow &lookup) {
        lookup.prepare();
        listed = lookup.query().recordCount();
        m_modulo->loc_retorno1 = QStringLiteral("000004");
        m_modulo->loc_retorno2 = QStringLiteral("SOUZA BIA");
    };
    typeCustomer(*w, QStringLiteral("SOUZA"));
    EXPECT_EQ(listed, 2);
    EXPECT_EQ(w->ed_codigo()->text(), QStringLiteral("000004"));

    m_script.answer(Button::Ok);
    // Read as SQL, this text would match every customer. Taken as a name it matches nobody, which
    // is the message expected.
    typeCustomer(*w, QStringLiteral("X' OR '1'='1"));
    ASSERT_FALSE(m_script.calls().isEmpty());
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("Cliente não encontrado! Favor verificar!"));
    EXPECT_EQ(m_script.calls().last().title, QStringLiteral("Atenção"));
    EXPECT_EQ(w->ed_codigo()->text(), QStringLiteral("000004")); // the list stays as it was
}

TEST_F(DeliveryControlTest, AFaultWhileRecordingWritesNothingAndAFailedPrintIsNotRecordedTwice)
{
    soldAndDelivered(QStringLiteral("000700"), QStringLiteral("000030"), 10, 4);
    soldAndDelivered(QStringLiteral("000701"), QStringLiteral("000031"), 3, 0);
    soldAndDelivered(QStringLiteral("000702"), QStringLiteral("000031"), 3, 0);
    bool failPrint = true;
    auto w = window([&](TfrmEntrega_ficha &ficha) {
        ASSERT_EQ(ficha.grid()->rowCount(), 3);
        for (int row = 0; row < 3; ++row)
            ficha.setDelivered(row, 1);
        // The fault comes after the second of three inserts. That no row is found afterwards shows
        // that the inserts already made are undone together with the failed one.
        m_afterInsert = [](int n) {
            if (n == 2)
                throw kd::Error(QStringLiteral("falha simulada"));
        };
        m_script.answer(Button::Ok);
        EXPECT_FALSE(ficha.bgravarClick());
        EXPECT_EQ(m_script.calls().last().text, QStringLiteral("falha simulada"));
        EXPECT_NE(ficha.result(), QDialog::Accepted);
        EXPECT_EQ(rows(QStringLiteral("QTDE_VENDIDA = 0")), QString());

        // The hook is removed before the next try, which would otherwise fail at the same insert.
        // The form was not accepted, so the same quantities can be saved again.
        m_afterInsert = {};
        kd::salesdocs::TfrmVenda_Entrega::selectLayout(ficha.ComboBox1(), 1);
        m_script.answer(Button::Ok);
        // Recording and printing are separate steps: false here means only that the note is still
        // missing. The next click finds recorded() set and just prints, which is why three rows
        // and a single log entry are expected at the end.
        EXPECT_FALSE(ficha.bgravarClick()); // recorded, the printer refused
        EXPECT_TRUE(ficha.recorded());
        failPrint = false;
        EXPECT_TRUE(ficha.bgravarClick());
    });
    // failPrint is read each time the printer is opened, so the ficha callback can bring the
    // printer back between two clicks.
    w->printer().setSinkFactory([&](const QString &) -> std::unique_ptr<textprint::PrintSink> {
        if (failPrint)
            throw textprint::PrintError(QStringLiteral("/dev/usb/lp9"), QStringLiteral("offline"));
        return std::make_unique<textprint::FileSink>(m_printerPath);
    });
    typeCustomer(*w, QStringLiteral("1"));
    w->bincluirClick();
    EXPECT_EQ(
        committed(QStringLiteral("select count(*) from c000115 where QTDE_VENDIDA = 0")).toInt(),
        3);
    EXPECT_EQ(userLogEntries(QStringLiteral("Incluiu Entrega para Cliente: JOSE DA SILVA"), 1), 1);
    EXPECT_TRUE(printed().contains("GUIA DE ENTREGA --> AVULSA"));
}

TEST_F(DeliveryControlTest, ControlsAreRegisteredUnderTheWindowsRightsGroup)
{
    QStringList asked;
    Tfrmentrega::Services s;
    // The answer decides whether the button is usable: false for bincluir leaves it disabled, true
    // leaves bgravar enabled. The names are compared as a list, so the order of registration
    // counts as well.
    s.registerControl = [&](const QString &group, const QString &name, const QString &) {
        asked << group + u'/' + name;
        return name != QLatin1String("bincluir");
    };
    Tfrmentrega w(*m_modulo, std::move(s));
    EXPECT_EQ(asked, (QStringList{QStringLiteral("Form.Controle de Entregas/bincluir"),
                                  QStringLiteral("Form.Controle de Entregas/bgravar"),
                                  QStringLiteral("Form.Controle de Entregas/AdvGlowButton1")}));
    EXPECT_FALSE(w.findChild<QPushButton *>(QStringLiteral("bincluir"))->isEnabled());
    EXPECT_TRUE(w.findChild<QPushButton *>(QStringLiteral("bgravar"))->isEnabled());
}

TEST_F(DeliveryControlTest, TheTwoReportsOfWhatIsStillToDeliver)
{
    sql(QStringLiteral("insert into c000007 (CODIGO, NOME) values ('000002', 'ANA PAULA')"));
    soldAndDelivered(QStringLiteral("000700"), QStringLiteral("000030"), 10, 4);
    soldAndDelivered(QStringLiteral("000701"), QStringLiteral("000031"), 2, 2);
    soldAndDelivered(QStringLiteral("000702"), QStringLiteral("000031"), 7, 0,
                     QStringLiteral("000002"));
    auto w = window();
    typeCustomer(*w, QStringLiteral("1"));
    // With settled lines shown as well, the grid holds both sales of the customer. The report
    // still counts only what is open, 10 - 4 = 6 for 000700.
    w->RadioButton2()->click();
    w->bgravarClick();
    ASSERT_EQ(m_pages.size(), 1);
    EXPECT_TRUE(m_pages[0].contains(QStringLiteral("PRODUTOS A ENTREGAR")))
        << m_pages[0].toStdString();
    EXPECT_TRUE(m_pages[0].contains(QStringLiteral("JOSE DA SILVA")));
    EXPECT_TRUE(m_pages[0].contains(QStringLiteral("CANETA")));
    EXPECT_TRUE(m_pages[0].contains(QStringLiteral("TOTAL: 6,000"))) << m_pages[0].toStdString();
    EXPECT_FALSE(m_pages[0].contains(QStringLiteral("000702")));

    // This report covers all customers, whoever is selected in the window. ANA PAULA has the
    // higher code but comes first, so the order follows the name and not the code.
    w->AdvGlowButton1Click();
    ASSERT_EQ(m_pages.size(), 2);
    const QString all = m_pages[1];
    EXPECT_LT(all.indexOf(QStringLiteral("ANA PAULA")),
              all.indexOf(QStringLiteral("JOSE DA SILVA")))
        << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("000702")));
    EXPECT_TRUE(all.contains(QStringLiteral("000700")));
    EXPECT_FALSE(all.contains(QStringLiteral("000701"))); // nothing left there
    EXPECT_EQ(w->qrprodutos()->rowCount(), 2);            // the window's list as it was
}

} // namespace
} // namespace kd::testing
