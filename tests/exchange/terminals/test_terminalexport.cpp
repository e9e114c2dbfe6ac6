/*
 * Tests the export window end to end: a fixture opens it with a fixed clock and a scripted
 * authorisation, and the tests find buttons and grid by object name, click, then look at files,
 * messages and log columns. "bgravar" sends pending log rows to the terminals' folders,
 * "bgravar_geral" writes a full load, and "blimpa" clears delivered log rows. A click runs to
 * completion before returning, so the answers to the coming message boxes are queued first, in the
 * order the boxes appear. The last tests add users through AccessControl and type into the grid by
 * keyboard.
 */
#include "terminalstest.h"

#include "exchange/terminals/terminalgrid.h"
#include "exchange/terminals/tfrmproduto_pdv2.h"
#include "frame/cript.h"
#include "platform/access/accesscontrol.h"

#include "platform/dialogs/dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

using namespace kd;
using namespace kd::exchange::terminals;
using kd::dialogs::Button;

namespace {

// Fixes the name of the first file a run writes: 5 March 2024, 09:07:03 becomes CG202435_973.
const QDateTime kMoment(QDate(2024, 3, 5), QTime(9, 7, 3));

class TerminalExportTest : public kd::testing::TerminalsTest
{
protected:
    // The callbacks capture the fixture, so the window must be gone before the fixture is; the
    // local unique_ptr in the test body sees to that.
    std::unique_ptr<Tfrmproduto_pdv2> window()
    {
        TerminalExportServices services{
            m_modulo->Conexao, TerminalSettings{},
            [this](const QString &funcao, int nivel) {
                asked << QStringLiteral("%1/%2").arg(funcao).arg(nivel);
                return authorised;
            },
            [] { return kMoment; }, folder(QStringLiteral("programa"))};
        auto w = std::make_unique<Tfrmproduto_pdv2>(services);
        w->show();
        return w;
    }

    // The box decides whether delivered rows are flagged, and it is set on each press, so an
    // earlier press leaves nothing behind.
    void press(Tfrmproduto_pdv2 &w, const char *button, bool flag = true)
    {
        w.findChild<QCheckBox *>(QStringLiteral("rapaga_movimentacao"))->setChecked(flag);
        w.findChild<QPushButton *>(QString::fromLatin1(button))->click();
    }

    QString lastMessage() const
    {
        return m_script.calls().isEmpty() ? QString() : m_script.calls().last().text;
    }

    QStringList asked;
    // The callback reads this at the time of the request, so a test can change the answer while
    // the window is open.
    bool authorised = true;
};

TEST_F(TerminalExportTest, TextFileOfTerminalOneEqualsItsGoldenFileAndFlagsTheDeliveredRowsOnly)
{
    const QString pickup = folder(QStringLiteral("caixa1"));
    addTerminal(QStringLiteral("CAIXA 1"), QStringLiteral("1"), QStringLiteral("caixa1"), pickup);
    // This insert, the customer's insert and the later price update each log a row, which gives
    // the order 000012, 000005, 000012 checked at the end. The receivables and users log none.
    addProduct(QStringLiteral("000012"), QStringLiteral("Feijão Açúcar União"), 10.0);
    addCustomer(QStringLiteral("000005"), QStringLiteral("Maria da Conceição"), 500);
    // Two open amounts, 400 and 250, add up to 650 against a limit of 500, so the credit left is
    // -150. Counting the paid 999 too would give -1149.
    addReceivable(QStringLiteral("000000000001"), QStringLiteral("000005"), 400, 1);
    addReceivable(QStringLiteral("000000000002"), QStringLiteral("000005"), 250, 1);
    addReceivable(QStringLiteral("000000000003"), QStringLiteral("000005"), 999, 2); // paid
    addUser(QStringLiteral("000001"), QStringLiteral("ADMIN"), QStringLiteral("5A1F2B"), 10);
    addUser(QStringLiteral("000002"), QStringLiteral("CAIXA"), QStringLiteral("7C3D"), 1);
    // Both rows of the product carry its current data.
    sql(QStringLiteral("update c000025 set PRECOVENDA = 12.5 where CODIGO = '000012'"));
    sql(QStringLiteral("update c000058 set C02 = 1")); // delivered to another checkout only
    auto w = window();
    // Another workstation changes a product while the file is written.
    w->exporter().beforeFileWrite = [this] {
        // The insert uses the second connection while the first is busy with the export. Its log
        // row is in the table by the time rows are flagged but is not among the rows of the file,
        // so it must stay at 0 for the next run.
        db::exec(m_modulo->econexao2,
                 QStringLiteral("insert into c000025 (CODIGO, PRODUTO, INVERTE_PRECO_QTD)"
                                " values ('000099', 'NOVO', 0)"));
    };
    m_script.answer(Button::Ok);

    press(*w, "bgravar");

    EXPECT_EQ(lastMessage(), QStringLiteral("Processamento concluído!"));
    const QString file = pickup + QStringLiteral("/CG202435_973.cga");
    keepArtifact(file);
    EXPECT_FALSE(QFile::exists(pickup + QStringLiteral("/CG202435_973.001")));
    const QByteArray golden = read(
        QStringLiteral(KARDOMIR_FIXTURES "/terminals/CG202435_973.cga"));
    // read() gives an empty array for a missing file, so without this check two missing files
    // would compare equal.
    ASSERT_FALSE(golden.isEmpty());
    EXPECT_EQ(read(file).toStdString(), golden.toStdString());
    EXPECT_EQ(column(QStringLiteral("C01")).join(QLatin1Char(' ')).toStdString(),
              "000012:1 000005:1 000012:1 000099:0");
}

TEST_F(TerminalExportTest, UnreadableFolderIsNamedAndItsTerminalGetsTheRowsOnTheNextRun)
{
    const QString first = folder(QStringLiteral("caixa1"));
    const QString second = m_folder.path() + QStringLiteral("/caixa2");
    QFile blocker(second); // a file where the folder should be: it cannot be listed
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    addTerminal(QStringLiteral("CAIXA 1"), QStringLiteral("01"), QStringLiteral("caixa1"), first);
    addTerminal(QStringLiteral("CAIXA 2"), QStringLiteral("02"), QStringLiteral("caixa2"), second);
    addTerminal(QStringLiteral("CAIXA 3"), QStringLiteral("03"), QStringLiteral("caixa3"),
                folder(QStringLiteral("caixa3")), QStringLiteral("NAO"));
    addProduct(QStringLiteral("000012"), QStringLiteral("ARROZ"), 12.5);
    auto w = window();
    // Column 0 keeps the line's state under UserRole: 1 here for the folder that cannot be listed.
    // The grid test further down sees 2 for a terminal not at SIM and 0 once it is switched on.
    EXPECT_EQ(
        w->findChild<QTableWidget *>(QStringLiteral("qrpdv"))->item(1, 0)->data(Qt::UserRole), 1);
    m_script.answer(Button::Ok);

    press(*w, "bgravar");

    EXPECT_TRUE(QFile::exists(first + QStringLiteral("/CG202435_973.cga")));
    EXPECT_TRUE(lastMessage().contains(QStringLiteral("caixa2:") + second))
        << lastMessage().toStdString();
    EXPECT_EQ(column(QStringLiteral("C01")), QStringList{QStringLiteral("000012:1")});
    EXPECT_EQ(column(QStringLiteral("C02")), QStringList{QStringLiteral("000012:0")});
    EXPECT_EQ(value(QStringLiteral("select SITUACAO from c000058")).toInt(), 0);

    // With the file gone a real folder takes its place, so the same window can reach the second
    // terminal.
    QFile::remove(second);
    QDir().mkpath(second);
    m_script.answer(Button::Ok);
    press(*w, "bgravar");

    // The same moment's name is taken in the first folder: the run waits for the next second.
    const QStringList files = QDir(second).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    keepArtifact(second + QLatin1Char('/') + files.first());
    // The clock is fixed, so the second run starts from 09:07:03 as well; _973 exists in the first
    // folder and the name moves on to _974, although this file goes to the second.
    EXPECT_EQ(files.first(), QStringLiteral("CG202435_974.cga"));
    EXPECT_EQ(lastMessage(), QStringLiteral("Processamento concluído!"));
    EXPECT_EQ(QDir(first).entryList(QDir::Files).size(), 1); // nothing pending there
    // Both terminals taking part have the row now. The third is at NAO and does not hold it back,
    // so the row counts as done.
    EXPECT_EQ(value(QStringLiteral("select SITUACAO from c000058")).toInt(), 2);
}

TEST_F(TerminalExportTest, WithoutTheBoxRowsStayPendingAndATerminalWithNothingPendingGetsNoFile)
{
    const QString pickup = folder(QStringLiteral("caixa1"));
    addTerminal(QStringLiteral("CAIXA 1"), QStringLiteral("1"), QStringLiteral("caixa1"), pickup);
    auto w = window();
    m_script.answer(Button::Ok);
    press(*w, "bgravar");
    EXPECT_TRUE(QDir(pickup).entryList(QDir::Files).isEmpty());

    // Insert and delete each log a row for 000012, but by the time of the run the product is gone
    // from c000025.
    addProduct(QStringLiteral("000012"), QStringLiteral("ARROZ"), 12.5);
    sql(QStringLiteral("delete from c000025 where CODIGO = '000012'"));
    m_script.answer(Button::Ok);
    press(*w, "bgravar", false);
    const QByteArray file = read(pickup + QStringLiteral("/CG202435_973.cga"));
    keepArtifact(pickup + QStringLiteral("/CG202435_973.cga"));
    // The insertion finds nothing to send; the deletion is the short record.
    EXPECT_EQ(file.toStdString(), "PRODUTOS  3000012\r\n");
    // The box was off: the file went out, yet both rows stay at 0 and are still pending for a
    // later run.
    EXPECT_EQ(column(QStringLiteral("C01")).join(QLatin1Char(' ')).toStdString(),
              "000012:0 000012:0");
}

TEST_F(TerminalExportTest, NoTerminalRegisteredIsReported)
{
    auto w = window();
    m_script.answer(Button::Ok);
    press(*w, "bgravar");
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls().first().title, QStringLiteral("Erro"));
    EXPECT_EQ(lastMessage(), QStringLiteral("Não existe nenhum computador cadastrado!"));
}

TEST_F(TerminalExportTest, FullLoadCopiesOneFileToEachTerminalAndDeletesOnlyWhatAllHaveAfterAsking)
{
    const QString one = folder(QStringLiteral("caixa1"));
    const QString two = folder(QStringLiteral("caixa2"));
    addTerminal(QStringLiteral("CAIXA 1"), QStringLiteral("01"), QStringLiteral("caixa1"), one);
    addTerminal(QStringLiteral("CAIXA 2"), QStringLiteral("02"), QStringLiteral("caixa2"), two);
    addProduct(QStringLiteral("000012"), QStringLiteral("ARROZ"), 12.5);
    // The promotion runs from 5 to 6 March and the fixed clock stands on 5 March, so the full load
    // must take 9,9000 and not 12,5000.
    sql(QStringLiteral("update c000025 set PRECO_PROMOCAO = 9.9, DATA_PROMOCAO = '2024-03-05',"
                       " FIM_PROMOCAO = '2024-03-06' where CODIGO = '000012'"));
    addUser(QStringLiteral("000001"), QStringLiteral("ADMIN"), QStringLiteral("5A1F2B"), 10);
    // A row appended by a checkout the load does not reach stays for it.
    sql(QStringLiteral("insert into c000058 (TIPOREGISTRO, MOVIMENTO, CODREGISTRO, C01, C02)"
                       " values (1, 2, '000012', 1, 0)"));
    auto w = window();
    m_script.answer(Button::No); // the first question defaults to No
    press(*w, "bgravar_geral");
    EXPECT_TRUE(QDir(one).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(m_script.calls().last().defaultButton, Button::No);

    // The answers are used in this order: start the load, delete the delivered rows, close the
    // final message.
    m_script.answer(Button::Yes);
    m_script.answer(Button::Yes); // delete what every checkout has
    m_script.answer(Button::Ok);
    press(*w, "bgravar_geral");

    for (const QString &f : {one, two}) {
        const QByteArray file = read(f + QStringLiteral("/CG202435_973.cga"));
        EXPECT_TRUE(file.contains("PRODUTOS  2000012ARROZ"));
        // The promotion runs today: its price in positions 83-94.
        const qsizetype at = file.indexOf("PRODUTOS  2000012");
        EXPECT_EQ(file.mid(at + 82, 12).toStdString(), "      9,9000");
        EXPECT_TRUE(file.contains("OPERADOR  000001ADMIN"));
    }
    keepArtifact(one + QStringLiteral("/CG202435_973.cga"));
    // The program's own folder must hold no file after the run, not even a working copy.
    EXPECT_TRUE(
        QDir(m_folder.path() + QStringLiteral("/programa")).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(asked.contains(QStringLiteral("Limpar Movimentação/3")));
    // The load brings both terminals up to date, so the row inserted with C02 at 0 has been
    // delivered too, and nothing is left to keep.
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000058")).toInt(), 0);
    EXPECT_EQ(lastMessage(), QStringLiteral("Processamento concluído com sucesso!"));
}

TEST_F(TerminalExportTest, ClearingTheLogAsksAfterTheLogInAndKeepsRowsAnyTerminalStillLacks)
{
    addTerminal(QStringLiteral("CAIXA 1"), QStringLiteral("01"), QStringLiteral("caixa1"),
                folder(QStringLiteral("caixa1")));
    addTerminal(QStringLiteral("CAIXA 2"), QStringLiteral("02"), QStringLiteral("caixa2"),
                folder(QStringLiteral("caixa2")));
    addTerminal(QStringLiteral("CAIXA 3"), QStringLiteral("03"), QStringLiteral("caixa3"),
                folder(QStringLiteral("caixa3")), QStringLiteral("NAO"));
    // Row A is with both terminals taking part; row B is missing at the second. C03 is not set in
    // either, which must not matter because CAIXA 3 is at NAO.
    sql(QStringLiteral(
        "insert into c000058 (TIPOREGISTRO, CODREGISTRO, C01, C02) values (1, 'A', 1, 1)"));
    sql(QStringLiteral(
        "insert into c000058 (TIPOREGISTRO, CODREGISTRO, C01, C02) values (1, 'B', 1, 0)"));
    auto w = window();

    authorised = false;
    // A refused authorisation shows this one message, and the question about deleting is not
    // reached.
    m_script.answer(Button::Ok);
    w->findChild<QPushButton *>(QStringLiteral("blimpa"))->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("Acesso não permitido!"));

    authorised = true;
    m_script.answer(Button::No);
    w->findChild<QPushButton *>(QStringLiteral("blimpa"))->click();
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000058")).toInt(), 2);

    m_script.answer(Button::Yes);
    m_script.answer(Button::Ok);
    w->findChild<QPushButton *>(QStringLiteral("blimpa"))->click();
    EXPECT_EQ(column(QStringLiteral("C01")), QStringList{QStringLiteral("B:1")});
}

TEST_F(TerminalExportTest, GridEditsAndNewLinesOfTheTerminalTableAreSavedAtOnce)
{
    addTerminal(QStringLiteral("CAIXA 1"), QStringLiteral("01"), QStringLiteral("caixa1"),
                folder(QStringLiteral("caixa1")), QStringLiteral("NAO"));
    auto w = window();
    auto *grid = w->findChild<QTableWidget *>(QStringLiteral("qrpdv"));
    ASSERT_EQ(grid->rowCount(), 2); // the checkout and an empty line for a new one
    EXPECT_EQ(grid->item(0, 0)->data(Qt::UserRole).toInt(), 2); // not at "SIM"

    // Column 4 is the check box for ATUALIZAR. Changing it writes to c000059 within the same call,
    // as the query straight after relies on.
    grid->item(0, 4)->setCheckState(Qt::Checked);
    EXPECT_EQ(value(QStringLiteral("select ATUALIZAR from c000059")).toString(),
              QStringLiteral("SIM"));
    EXPECT_EQ(grid->item(0, 0)->data(Qt::UserRole).toInt(), 0);

    // Cells 1, 2 and 5 are CX, HOSTNAME and DESCRICAO. The line is inserted once it has its name,
    // so the values typed before have to be kept in the grid until then.
    grid->item(1, 1)->setText(QStringLiteral("02"));
    grid->item(1, 2)->setText(QStringLiteral("caixa2"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000059")).toInt(), 1); // no name yet
    grid->item(1, 5)->setText(QStringLiteral("CAIXA 2"));
    EXPECT_EQ(value(QStringLiteral("select HOSTNAME from c000059 where DESCRICAO = 'CAIXA 2'"))
                  .toString(),
              QStringLiteral("caixa2"));
    EXPECT_EQ(
        value(QStringLiteral("select CX from c000059 where DESCRICAO = 'CAIXA 2'")).toString(),
        QStringLiteral("02"));
    EXPECT_EQ(grid->rowCount(), 3);
}

} // namespace

// A new shop's checkouts get the users the program logs in with, each with the scrambled
// copy of the password set for it; a legacy c000003 row of the same log-in gives way.
TEST_F(TerminalExportTest, AFullLoadOfANewShopCarriesItsUsersAsOperators)
{
    const QString one = folder(QStringLiteral("caixa1"));
    addTerminal(QStringLiteral("CAIXA 1"), QStringLiteral("01"), QStringLiteral("caixa1"), one);
    access::AccessSettings settings;
    settings.hashIterations = 1000;
    // AccessControl hands over the plain password and keeps the returned text as the copy for the
    // checkouts; here it is scrambled with the default key.
    settings.outsideCopy = [](const QString &password) {
        return frame::Cript().scramble(password);
    };
    access::AccessControl control(m_modulo->Conexao, settings);
    access::UserRecord caixa;
    caixa.login = QStringLiteral("caixa");
    caixa.name = QStringLiteral("CAIXA DA FRENTE");
    caixa.level = 2;
    caixa.checkoutOperator = true;
    const int id = control.addUser(caixa, QStringLiteral("4321"));
    // A user who never sells at a checkout has no copy to send.
    access::UserRecord estoque;
    estoque.login = QStringLiteral("estoque");
    estoque.name = QStringLiteral("ESTOQUISTA");
    estoque.level = 2;
    control.addUser(estoque, QStringLiteral("1111"));
    access::UserRecord gerente;
    gerente.login = QStringLiteral("gerente");
    gerente.name = QStringLiteral("GERENTE");
    gerente.level = 4;
    gerente.checkoutOperator = true;
    // This password has 18 characters, beyond the nine the record can take once scrambled, so
    // gerente is left out of the load and reported.
    control.addUser(gerente, QStringLiteral("senha-longa-demais"));
    // The log-in matches caixa except for case, so this row is left out of the load, while FISCAL
    // below has no such namesake and goes out.
    addUser(QStringLiteral("000050"), QStringLiteral("CAIXA"), QStringLiteral("0A0B"), 1);
    addUser(QStringLiteral("000051"), QStringLiteral("FISCAL"), QStringLiteral("1C2D"), 3);

    auto w = window();
    m_script.answer(Button::Yes);
    m_script.answer(Button::Yes);
    m_script.answer(Button::Ok);
    press(*w, "bgravar_geral");
    const QStringList files = QDir(one).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1) << lastMessage().toStdString();
    keepArtifact(one + u'/' + files.first());
    QStringList operators;
    // Latin-1 maps one byte to one character, so the offsets below are byte positions in the
    // record.
    for (const QString &line : QString::fromLatin1(read(one + u'/' + files.first()))
                                   .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        if (line.startsWith(QStringLiteral("OPERADOR  ")))
            operators << line;
    ASSERT_EQ(operators.size(), 2) << operators.join(u'\n').toStdString();
    const QString user = operators.first();
    EXPECT_EQ(user.mid(10, 6), QStringLiteral("%1").arg(id, 6, 10, QLatin1Char('0')));
    EXPECT_EQ(user.mid(16, 15).trimmed(), QStringLiteral("caixa"));
    // The copy sits at offset 31 in 20 characters; turning it back into 4321 shows that it was
    // neither cut nor altered.
    EXPECT_EQ(frame::Cript().unscramble(user.mid(31, 20).trimmed()), QStringLiteral("4321"));
    EXPECT_EQ(user.mid(51, 1), QStringLiteral("2"));
    EXPECT_TRUE(operators.last().startsWith(QStringLiteral("OPERADOR  000051FISCAL")));
    // A password whose scrambled form does not fit the record is named, never cut.
    EXPECT_TRUE(lastMessage().contains(QStringLiteral("a senha tem mais de 9 caracteres")));
    EXPECT_TRUE(lastMessage().endsWith(QStringLiteral("\ngerente")))
        << lastMessage().toStdString();
}

// A shop that sets its own key in the settings: the operators' copies are scrambled again with
// it, and the next load carries them so that the checkouts read them with that key.
TEST_F(TerminalExportTest, AShopsOwnKeyScramblesTheOperatorsCopiesAgainAndTheLoadCarriesThem)
{
    const QString one = folder(QStringLiteral("caixa1"));
    addTerminal(QStringLiteral("CAIXA 1"), QStringLiteral("01"), QStringLiteral("caixa1"), one);
    const QString comIni = m_folder.path() + QStringLiteral("/ini/com.ini");
    access::AccessSettings settings;
    settings.hashIterations = 1000;
    // The key is read from com.ini at each call, so a key changed later applies to new passwords
    // without setting up AccessControl again.
    settings.outsideCopy = [comIni](const QString &password) {
        return frame::Cript::fromSettings(comIni).scramble(password);
    };
    access::AccessControl control(m_modulo->Conexao, settings);
    access::UserRecord caixa;
    caixa.login = QStringLiteral("lucia");
    caixa.name = QStringLiteral("LUCIA CAIXA");
    caixa.level = 1;
    caixa.checkoutOperator = true;
    control.addUser(caixa, QStringLiteral("7788"));
    // This copy is made with the default key, which lets the check below show that c000008 is
    // converted as well.
    sql(QStringLiteral("insert into c000008 (CODIGO, NOME, SENHA) values ('000070', 'RITA', ?)"),
        {frame::Cript().scramble(QStringLiteral("55"))});

    const QString key = QStringLiteral("CHAVE DA LOJA CUIABA 2027");
    EXPECT_THROW(frame::changeCriptKey(m_modulo->Conexao, comIni, QStringLiteral("curta")),
                 kd::Error);
    // Two copies are scrambled again: the one of lucia and the one of RITA.
    EXPECT_EQ(frame::changeCriptKey(m_modulo->Conexao, comIni, key), 2);
    EXPECT_EQ(frame::Cript::fromSettings(comIni).unscramble(
                  value(QStringLiteral("select SENHA from c000008")).toString()),
              QStringLiteral("55"));

    auto w = window();
    m_script.answer(Button::Yes);
    m_script.answer(Button::Yes);
    m_script.answer(Button::Ok);
    press(*w, "bgravar_geral");
    const QStringList files = QDir(one).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1) << lastMessage().toStdString();
    QString record;
    for (const QString &line : QString::fromLatin1(read(one + u'/' + files.first()))
                                   .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        if (line.startsWith(QStringLiteral("OPERADOR  "))
            && line.mid(16, 15).trimmed() == u"lucia")
            record = line;
    ASSERT_FALSE(record.isEmpty());
    const QString sent = record.mid(31, 20).trimmed();
    // Readable with the new key and not with the default one, which proves the load took the
    // converted copy.
    EXPECT_EQ(frame::Cript(key).unscramble(sent), QStringLiteral("7788"));
    EXPECT_NE(frame::Cript().unscramble(sent), QStringLiteral("7788"));
}

TEST_F(TerminalExportTest, ANewTerminalLineTypedByKeysKeepsWhatWasTypedAndSaysWhatIsMissing)
{
    auto w = window();
    // QApplication::focusWidget() needs an active window; without one typeCell could not find the
    // cell editor.
    QApplication::setActiveWindow(w.get());
    auto *grid = w->findChild<QTableWidget *>(QStringLiteral("qrpdv"));
    ASSERT_EQ(grid->rowCount(), 1);
    // F2 opens the editor and moves the focus to it, so the text goes to the focused widget and
    // not to the grid; Tab then commits it. The ASSERT inside leaves just the lambda, not the
    // test.
    const auto typeCell = [grid](int column, const QString &text) {
        grid->setFocus();
        grid->setCurrentCell(0, column);
        grid->scrollToItem(grid->item(0, column));
        QTest::keyClick(grid, Qt::Key_F2);
        QWidget *editor = QApplication::focusWidget();
        ASSERT_NE(editor, grid);
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Tab);
    };
    typeCell(1, QStringLiteral("03"));
    typeCell(2, QStringLiteral("caixa3"));
    typeCell(3, QStringLiteral("/srv/pdv3"));
    grid->item(0, 4)->setCheckState(Qt::Checked);
    // Nothing is saved yet, nothing typed is lost, and the line says what it lacks.
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000059")).toInt(), 0);
    EXPECT_EQ(grid->item(0, 2)->text(), QStringLiteral("caixa3"));
    EXPECT_FALSE(grid->item(0, 5)->toolTip().isEmpty());
    // The name's column is on the screen of the window, not beyond its right edge.
    const QRect name = grid->visualItemRect(grid->item(0, 5));
    EXPECT_LE(name.right(), grid->viewport()->width()) << name.right();
    // The hint sits on the name cell, the one value still missing before the line can be saved.
    EXPECT_EQ(grid->item(0, 5)->toolTip(), TerminalGrid::missingText());
    // "Processar" says the line waits for its name, and keeps it through the grid's reload.
    m_script.answer(Button::Ok);
    m_script.answer(Button::Ok); // no terminal to process yet
    w->findChild<QPushButton *>(QStringLiteral("bgravar"))->click();
    ASSERT_GE(m_script.calls().size(), 1);
    EXPECT_TRUE(m_script.calls().first().text.contains(TerminalGrid::missingText()));
    // The click reloads the grid from c000059, where this line does not exist yet, so its cells
    // must be carried over.
    EXPECT_EQ(grid->item(0, 3)->text(), QStringLiteral("/srv/pdv3"));
    EXPECT_EQ(grid->item(0, 4)->checkState(), Qt::Checked);
    typeCell(5, QStringLiteral("CAIXA 3"));
    // One joined text checks four columns at once; in SQL a null in one of them would make the
    // whole text null.
    EXPECT_EQ(value(QStringLiteral("select CX || '|' || HOSTNAME || '|' || CAMINHO || '|' || "
                                   "ATUALIZAR from c000059 where DESCRICAO = 'CAIXA 3'"))
                  .toString(),
              QStringLiteral("03|caixa3|/srv/pdv3|SIM"));
}
