/*
 * Checks slips printed on preprinted forms, where each field lands at a line and column configured
 * on the account, and the renegotiation that replaces a customer's receivables with a new series.
 * PreprintedSlips stores such a layout and points the printer port at a plain file, so the printed
 * bytes can be read back. Some tests build a request with pedido and call renegotiateIntoSlips
 * directly; others drive the Tfrmcontasreceber_boleto window through recalcular, gerarParcelas and
 * gravar. The database is saved before anything is printed, and a refused request touches neither.
 */
#include "slipfixture.h"

#include "receivables/boleto/preprinted.h"
#include "receivables/boleto/renegotiationslips.h"
#include "receivables/boleto/tfrmcontasreceber_boleto.h"
#include "receivables/interest.h"
#include "receivables/receivableslist.h"

#include "platform/dialogs/dialogs.h"
#include "platform/ui/datebox.h"
#include "support/typeddates.h"

#include <QApplication>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace kd::receivables::boleto;
using namespace kd::receivables::boleto::testing;

namespace {

// Goes in front of every line sent to the printer, feed lines included. The constructor stops at
// the first zero byte, so a prefix containing one would be cut short here.
const QByteArray kPrefixo("\x1B\x33\x0F\x1B\x48");

// A line of 111 blanks with `texto` written from column `coluna` (1-based).
QString linhaCom(std::initializer_list<std::pair<int, QString>> partes)
{
    // Parts are written in the order given, so a later one covers an earlier one where they
    // overlap. The line keeps its 111 characters only if each text ends by column 111; a longer
    // one would make it grow, so callers pass text already cut.
    QString l(111, u' ');
    for (const auto &[coluna, texto] : partes)
        l.replace(coluna - 1, texto.size(), texto);
    return l;
}

class PreprintedSlips : public SlipWorkstation
{
protected:
    void SetUp() override
    {
        SlipWorkstation::SetUp();
        // Line and column numbers in the account count from 1. ENTRE_LINHAS and
        // ACERTO_ENTRE_LINHAS set the blank lines fed after a page: 6 + 3 = 9 after the first one,
        // 6 after the others.
        sql(QStringLiteral("UPDATE C000001 SET BOLETO_FORMAPGTO = 'BOLETO'"));
        // Due date line 2 col 90; number line 5 col 1 with the document kind over its end;
        // the amount line 8 col 95; the issue date at column 105 (cut at 111); payer lines;
        // the first instruction on line 20; the second on line 0 (dropped).
        sql(QStringLiteral(
            "UPDATE C000064 SET TIPO = '2', LIN_VENCIMENTO = 2, COL_VENCIMENTO = 90, "
            "LIN_NUMERO = 5, COL_NUMERO = 1, LIN_ESPDOC = 5, COL_ESPDOC = 15, LIN_VALORDOC = 8, "
            "COL_VALORDOC = 95, LIN_DATADOC = 10, COL_DATADOC = 105, LIN_CEDENTE = 40, "
            "COL_CEDENTE = 5, LIN_CEDENTEENDER = 41, COL_CEDENTEENDER = 5, COL_INSTRUCOES = 3, "
            "LIN_INST1 = 20, LIN_INST2 = 0, LIN_INST3 = 22, ENTRE_LINHAS = 6, "
            "ACERTO_ENTRE_LINHAS = 3"));
        // The port is an ordinary file path that does not exist yet, so a test can also prove that
        // nothing was printed by finding no file.
        porta = programa + QStringLiteral("/impressora.prn");
    }

    // Builds a request that is accepted as it stands, so a test only changes the part it is about.
    // Customer 000101 has three of the five receivables, and all of them are marked. A net of
    // 100.00 over three instalments gives 33.33, 33.33 and 33.34, the last taking the odd cent;
    // steps of 30 days from 01/03/2026 give 31/03, 30/04 and 30/05.
    SlipRenegotiationRequest pedido(int parcelas)
    {
        kd::receivables::ReceivablesList list(m_modulo->Conexao);
        kd::receivables::ListFilter filter;
        filter.customer = QStringLiteral("000101");
        // A fixed day is passed instead of today, so the loaded list does not change with the day
        // the test runs.
        list.load(filter, kd::receivables::readInterestSettings(m_modulo->Conexao),
                  QDate(2026, 12, 7));
        // renegotiationInput is taken from the list afterwards, so the marks have to be set first.
        list.markAll();
        SlipRenegotiationRequest r;
        r.renegotiation.input = kd::receivables::documents::renegotiationInput(list, 0);
        r.renegotiation.liquido = 100.00;
        r.renegotiation.issued = QDate(2026, 3, 1);
        r.renegotiation.plan = kd::receivables::documents::renegotiationPlan(
            100.00, parcelas, 30, r.renegotiation.issued);
        r.count = parcelas;
        r.accountCode = QStringLiteral("000001");
        r.instrucoes[0] = QStringLiteral("NAO RECEBER APOS 30 DIAS");
        r.instrucoes[1] = QStringLiteral("MULTA DE 2%");
        r.instrucoes[2] = QStringLiteral("JUROS DE 0,33% AO DIA");
        return r;
    }

    // Returns empty bytes when the file cannot be opened, so a print that never happened shows up
    // as a mismatch with the expected pages.
    QByteArray impresso() const
    {
        QFile f(porta);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QString porta;
};

} // namespace

TEST_F(PreprintedSlips, RenegotiationSavesThenPrintsEachInstalmentOnItsForm)
{
    // The next sale code is 700, which makes the new series 000700 with documents 000700/01,
    // 000700/02 and so on.
    setCounter(QStringLiteral("000048"), QStringLiteral("C000048"), 700);
    const auto r = renegotiateIntoSlips(*m_modulo, pedido(3), porta);
    EXPECT_EQ(r.printFailure, QString());
    ASSERT_EQ(r.saleCode, QStringLiteral("000700"));
    // The cast is needed because VALOR_ATUAL comes back with three decimals, 33.330 instead of
    // 33.33.
    EXPECT_EQ(
        value(QStringLiteral("SELECT LIST(CODIGO || '=' || CAST(VALOR_ATUAL AS NUMERIC(15,2)) "
                             "|| ' ' || TIPO || ' ' || CODCEDENTE, '; ') FROM (SELECT * "
                             "FROM C000049 WHERE CODVENDA = '000700' ORDER BY CODIGO)"))
            .toString(),
        QStringLiteral("000700/01=33.33 BOLETO 000001; 000700/02=33.33 BOLETO 000001; "
                       "000700/03=33.34 BOLETO 000001"));
    // The other customer's receivables stay.
    EXPECT_EQ(
        value(QStringLiteral("SELECT COUNT(*) FROM C000049 WHERE CODVENDA = '000501'")).toInt(),
        2);

    // Written out by hand: the three pages, their feeds (9, 6, 6 lines) and one form feed.
    const QStringList vencimentos{"31/03/2026", "30/04/2026", "30/05/2026"};
    const QStringList valores{"33,33", "33,33", "33,34"};
    QByteArray esperado;
    for (int n = 0; n < 3; ++n) {
        QStringList pagina;
        // Each form is 50 lines of 111 blanks; list indexes are one less than the configured line,
        // so LIN_VENCIMENTO = 2 is pagina[1].
        for (int i = 0; i < 50; ++i)
            pagina << QString(111, u' ');
        pagina[1] = linhaCom({{90, vencimentos[n]}});
        // The number right-aligned in 20, its end overwritten by the later "DUPLIC.".
        pagina[4] = linhaCom({{12, QStringLiteral("000DUPLIC.")}});
        // The amount is right-aligned in ten characters: from column 95, "33,33" has its digits in
        // columns 100 to 104.
        pagina[7] = linhaCom({{95, valores[n].rightJustified(10)}});
        // Column 105 leaves room for seven characters, so 01/03/2026 loses its last three.
        pagina[9] = linhaCom({{105, QStringLiteral("01/03/2")}});
        pagina[19] = linhaCom({{3, QStringLiteral("NAO RECEBER APOS 30 DIAS")}});
        pagina[21] = linhaCom({{3, QStringLiteral("JUROS DE 0,33% AO DIA")}});
        pagina[39] = linhaCom(
            {{5, QStringLiteral("MARIA DA CONCEICAO  CPF/CNPJ: 123.456.789-09")}});
        pagina[40] = linhaCom(
            {{5, QStringLiteral("RUA DAS FLORES, CENTRO - SAO PAULO/SP  CEP 01310-100")}});
        for (const QString &l : pagina)
            esperado += kPrefixo + l.toLatin1() + "\r\n";
        // Feed lines carry the prefix and a full width of blanks here, unlike the stand-alone
        // form, which sends the prefix alone.
        for (int i = 0; i < (n == 0 ? 9 : 6); ++i)
            esperado += kPrefixo + QByteArray(111, ' ') + "\r\n";
    }
    // The form feed comes once, after the last page's feed, and not between the pages.
    esperado += "\x0C\r\n";
    guardar(porta);
    EXPECT_EQ(impresso(), esperado);
}

TEST_F(PreprintedSlips, APrinterFailureAfterTheCommitIsToldAndTheRenegotiationKept)
{
    setCounter(QStringLiteral("000048"), QStringLiteral("C000048"), 700);
    // The folder does not exist, so the port cannot be opened. By then the series is committed,
    // and the failure is reported in printFailure instead of being thrown, as an exception would
    // suggest that nothing was saved.
    const auto r = renegotiateIntoSlips(*m_modulo, pedido(2),
                                        programa + QStringLiteral("/sem/pasta/impressora.prn"));
    EXPECT_FALSE(r.printFailure.isEmpty());
    EXPECT_EQ(
        value(QStringLiteral("SELECT COUNT(*) FROM C000049 WHERE CODVENDA = '000700'")).toInt(),
        2);
    EXPECT_EQ(
        value(QStringLiteral("SELECT COUNT(*) FROM C000049 WHERE CODVENDA = '000501'")).toInt(),
        2);
}

TEST_F(PreprintedSlips, RefusedRequestsDeleteNothing)
{
    struct Caso
    {
        const char *nome;
        std::function<void(SlipRenegotiationRequest &)> muda;
    };
    // Each case spoils one part of a valid request. The 2.5 must reach the check with its
    // fraction: cut to 2 it would match the two instalments of the plan and be accepted.
    const Caso casos[] = {
        {"empty grid", [](SlipRenegotiationRequest &r) { r.renegotiation.plan.clear(); }},
        {"fractional count", [](SlipRenegotiationRequest &r) { r.count = 2.5; }},
        {"count above 60", [](SlipRenegotiationRequest &r) { r.count = 61; }},
        {"negative net", [](SlipRenegotiationRequest &r) { r.renegotiation.liquido = -5; }},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // A new request is built for each case, so one change does not carry over to the next.
        auto p = pedido(2);
        c.muda(p);
        EXPECT_THROW(renegotiateIntoSlips(*m_modulo, p, porta),
                     kd::receivables::documents::RenegotiationRefused);
        // Still all five receivables: the check comes before the old ones are removed and before
        // the port is opened.
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM C000049")).toInt(), 5);
        EXPECT_FALSE(QFileInfo::exists(porta));
    }
}

TEST(PreprintedComposer, TheStandAloneFormFeedsThePrefixAloneAndBlanksZeroAmounts)
{
    BillingAccount conta;
    // A page has 50 lines, so LIN_ACEITE = 51 falls outside it and the "N" is dropped without
    // adding a line.
    conta.posicoes = {{"LIN_VALORDOC", 1},       {"COL_VALORDOC", 1}, {"LIN_DESCONTO", 2},
                      {"COL_DESCONTO", 1},       {"LIN_COBRADO", 3},  {"COL_COBRADO", 1},
                      {"LIN_ACEITE", 51},        {"COL_ACEITE", 1},   {"ENTRE_LINHAS", 2},
                      {"ACERTO_ENTRE_LINHAS", 5}};
    BoletoPreImpresso b;
    b.valorDocumento = valorPreImpresso(1500.5);
    // The second argument makes a zero print as blanks; valorDocumento is formatted without it.
    b.desconto = valorPreImpresso(0, true);
    // This needs 13 characters, 12.345.678,90, and the box has ten.
    b.valorCobrado = valorPreImpresso(12345678.9, true);
    b.aceite = QStringLiteral("N");
    const QStringList pagina = comporPaginaPreImpressa(conta, b);
    EXPECT_EQ(pagina[0].left(10), QStringLiteral("  1.500,50"));
    EXPECT_EQ(pagina[1], QString(111, u' '));
    // Too wide for its box: starred, never a wrong amount.
    EXPECT_EQ(pagina[2].left(10), QStringLiteral("**********"));
    for (const QString &l : pagina)
        EXPECT_EQ(l.size(), 111);

    // One slip gives two documents: the 50 lines of the page with 2 feed lines, then the form feed
    // by itself. The 5 of ACERTO_ENTRE_LINHAS is not added here, or there would be 57 lines.
    const auto docs = documentoPreImpresso(conta, {b}, false);
    ASSERT_EQ(docs.size(), 2);
    const QList<QByteArray> linhas = docs[0].lines();
    ASSERT_EQ(linhas.size(), 52);
    EXPECT_EQ(linhas[50], kPrefixo + "\r\n");
    EXPECT_EQ(docs[1].bytes(), QByteArray("\x0C\r\n"));
}

TEST_F(PreprintedSlips, TheWindowRefusesAnEmptyGridThenSavesTheGeneratedOne)
{
    setCounter(QStringLiteral("000048"), QStringLiteral("C000048"), 700);
    m_modulo->porta_impressora = porta;
    const auto p = pedido(3);
    kd::receivables::boleto::Tfrmcontasreceber_boleto w(*m_modulo, p.renegotiation.input);
    // The discount is whatever brings the selected total down to 100, so the net is known without
    // relying on the interest in rselecao. recalcular must follow for the window to take it in.
    w.findChild<QDoubleSpinBox *>(QStringLiteral("rdesconto"))
        ->setValue(p.renegotiation.input.rselecao - 100);
    w.recalcular();
    w.findChild<QLineEdit *>(QStringLiteral("rprestacao"))->setText(QStringLiteral("3"));
    w.findChild<kd::ui::DateBox *>(QStringLiteral("DateEdit1"))->setDate(QDate(2026, 3, 1));
    // The answer is queued before the call, because gravar shows its message and waits for it
    // before returning.
    m_script.answer(kd::dialogs::Button::Ok);
    w.gravar();
    EXPECT_TRUE(m_script.calls().last().text.startsWith(QStringLiteral("Nenhuma parcela")));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM C000049")).toInt(), 5);
    w.gerarParcelas();
    ASSERT_EQ(w.plan().size(), 3);
    w.gravar();
    EXPECT_EQ(
        value(QStringLiteral("SELECT COUNT(*) FROM C000049 WHERE CODVENDA = '000700'")).toInt(),
        3);
    EXPECT_TRUE(impresso().endsWith("\x0C\r\n"));
}

// "Data da Emissão:" is typed: the plan counts from a date typed without separators and the
// new series is issued on it; an impossible or a five-digit date is refused by its caption,
// with no plan and nothing stored.
TEST_F(PreprintedSlips, TheSeriesIsIssuedOnTheTypedDateOrRefused)
{
    setCounter(QStringLiteral("000048"), QStringLiteral("C000048"), 700);
    m_modulo->porta_impressora = porta;
    const auto p = pedido(2);
    for (const kd::testing::TypedDate &c : kd::testing::kTypedDates) {
        SCOPED_TRACE(c.typed);
        // A new window for each date, so no plan or typed text is left from the pass before.
        Tfrmcontasreceber_boleto w(*m_modulo, p.renegotiation.input);
        w.findChild<QLineEdit *>(QStringLiteral("rprestacao"))->setText(QStringLiteral("2"));
        auto *date = w.findChild<kd::ui::DateBox *>(QStringLiteral("DateEdit1"));
        kd::testing::typeInto(date, QString::fromLatin1(c.typed));
        if (!c.read.isValid())
            m_script.answer(kd::dialogs::Button::Ok);
        w.gerarParcelas();
        if (!c.read.isValid()) {
            EXPECT_TRUE(
                kd::testing::lastMessageNames(m_script, QStringLiteral("\"Data da Emissão:\"")))
                << m_script.calls().last().text.toStdString();
            EXPECT_TRUE(w.plan().isEmpty());
            // Saving reads the date again and refuses it with its own message, so a second answer
            // is needed.
            m_script.answer(kd::dialogs::Button::Ok);
            w.gravar();
            EXPECT_TRUE(
                kd::testing::lastMessageNames(m_script, QStringLiteral("\"Data da Emissão:\"")));
            // The refused text stays in the box as typed, ready to be corrected.
            EXPECT_EQ(date->text(), QString::fromLatin1(c.typed));
            EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM C000049")).toInt(), 5);
            continue;
        }
        ASSERT_EQ(w.plan().size(), 2);
        // Thirty days after 15/03/2027, the issue date checked below.
        EXPECT_EQ(w.plan().at(0).vencimento, QDate(2027, 4, 14));
        w.gravar();
        EXPECT_EQ(value(QStringLiteral("SELECT LIST(DISTINCT CAST(DATA_EMISSAO AS DATE)) FROM "
                                       "C000049 WHERE CODVENDA = '000700'"))
                      .toString(),
                  QStringLiteral("2027-03-15"));
    }
}

// An emptied issue date is today again when the box is entered, as the plan needs one.
TEST_F(PreprintedSlips, AnEmptiedIssueDateIsTodayOnEntry)
{
    const auto p = pedido(1);
    Tfrmcontasreceber_boleto w(*m_modulo, p.renegotiation.input);
    w.show();
    QApplication::setActiveWindow(&w);
    // Focus events reach only an active window, and the box fills in today when it receives the
    // focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    auto *date = w.findChild<kd::ui::DateBox *>(QStringLiteral("DateEdit1"));
    w.findChild<QLineEdit *>(QStringLiteral("rprestacao"))->setFocus();
    kd::testing::typeInto(date, QString());
    m_script.answer(kd::dialogs::Button::Ok);
    w.gerarParcelas();
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Data de emissão não informada!"));
    EXPECT_TRUE(w.plan().isEmpty());
    // Focus must first be elsewhere: setFocus on a box that already has it raises no event, and
    // the date would stay empty.
    w.findChild<QLineEdit *>(QStringLiteral("rprestacao"))->setFocus();
    date->setFocus();
    EXPECT_EQ(date->date(), QDate::currentDate());
}

TEST_F(PreprintedSlips, TheGeneratedGridIsTypedBeforeTheSave)
{
    setCounter(QStringLiteral("000048"), QStringLiteral("C000048"), 700);
    m_modulo->porta_impressora = porta;
    const auto p = pedido(3);
    kd::receivables::boleto::Tfrmcontasreceber_boleto w(*m_modulo, p.renegotiation.input);
    w.findChild<QDoubleSpinBox *>(QStringLiteral("rdesconto"))
        ->setValue(p.renegotiation.input.rselecao - 100);
    w.recalcular();
    w.findChild<QLineEdit *>(QStringLiteral("rprestacao"))->setText(QStringLiteral("3"));
    w.findChild<kd::ui::DateBox *>(QStringLiteral("DateEdit1"))->setDate(QDate(2026, 3, 1));
    w.gerarParcelas();
    auto *grid = w.findChild<QTableWidget *>(QStringLiteral("wwDBGrid1"));
    ASSERT_EQ(grid->rowCount(), 3);
    // Setting the item's text goes through the grid's change handling as an edit does, so a bad
    // value is refused or put back at once.
    const auto type = [grid](int row, int column, const char *text) {
        grid->item(row, column)->setText(QString::fromUtf8(text));
    };
    // Columns used here: 0 is the instalment number, 1 the due date, 2 the kind, 3 the document
    // and 4 the amount. The new amounts keep the total: 33.33 + 40.00 + 26.67 = 100.00.
    type(0, 3, "NF 123");
    type(1, 1, "15/04/2026");
    type(1, 4, "40,00");
    type(2, 4, "26,67");
    type(2, 0, "7");
    type(2, 2, "CHEQUE"); // the kind is not saved
    m_script.answer(kd::dialogs::Button::Ok);
    type(0, 1, "31/02/2026"); // no such day: refused by its column, the cell put back
    EXPECT_TRUE(m_script.calls().last().text.contains(QStringLiteral("\"VENCIMENTO\"")));
    type(0, 0, "1,5"); // not a whole number: put back
    EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("31/03/2026"));
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("1"));
    EXPECT_EQ(grid->item(1, 4)->text(), QStringLiteral("40,00"));
    w.gravar();
    // The typed 7 changes the code to 000700/07, but the untouched document of that row stays
    // RENEGO/03. The kind is BOLETO in spite of the typed CHEQUE.
    EXPECT_EQ(value(QStringLiteral("SELECT LIST(CODIGO || ' ' || CAST(DATA_VENCIMENTO AS DATE) "
                                   "|| ' ' || "
                                   "VALOR_ATUAL || ' ' || DOCUMENTO || ' ' || TIPO, '; ') FROM "
                                   "(SELECT * FROM C000049 WHERE CODVENDA = '000700' ORDER BY "
                                   "CODIGO)"))
                  .toString(),
              QStringLiteral("000700/01 2026-03-31 33.330 NF 123 BOLETO; "
                             "000700/02 2026-04-15 40.000 RENEGO/02 BOLETO; "
                             "000700/07 2026-05-30 26.670 RENEGO/03 BOLETO"));
}

TEST_F(PreprintedSlips, EnterWalksTheRequestFormToItsTargets)
{
    kd::receivables::boleto::Tfrmcontasreceber_boleto w(*m_modulo, pedido(3).renegotiation.input);
    w.show();
    QApplication::setActiveWindow(&w);
    // Without an active window focusWidget() is null and enterIn would dereference it, so the test
    // stops here instead.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // Puts the focus on the named field, presses Enter there and returns the name of the widget
    // that has the focus afterwards.
    const auto enterIn = [&w](const char *name) {
        auto *field = w.findChild<QWidget *>(QString::fromLatin1(name));
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        return QApplication::focusWidget()->objectName();
    };
    EXPECT_EQ(enterIn("rintervalo"), QStringLiteral("BitBtn1"));
    EXPECT_EQ(enterIn("wwDBGrid1"), QStringLiteral("cbcedente"));
    EXPECT_EQ(enterIn("enotas2"), QStringLiteral("BGRAVAR"));
    EXPECT_EQ(enterIn("rprestacao"), QStringLiteral("rintervalo"));
}

TEST_F(PreprintedSlips, OnAKindOneAccountTheComponentNumbersTheNewInstalments)
{
    // With TIPO '1' the slips go to the PDF named in the request. The port passed along is left
    // unused, which the missing file shows at the end.
    sql(QStringLiteral("UPDATE C000064 SET TIPO = '1', REMESSA_UTILIZA = 0"));
    setCounter(QStringLiteral("000048"), QStringLiteral("C000048"), 700);
    auto p = pedido(3);
    p.arquivoImpressao = programa + QStringLiteral("/renegociados.pdf");
    const auto r = renegotiateIntoSlips(*m_modulo, p, porta);
    EXPECT_EQ(r.printFailure, QString());
    // The numbers follow the instalment codes, 99 to 101, and the counter moves on to 102, stored
    // in four digits.
    EXPECT_EQ(value(QStringLiteral("SELECT LIST(NOSSONUMERO, ',') FROM (SELECT NOSSONUMERO FROM "
                                   "C000049 WHERE CODVENDA = '000700' ORDER BY CODIGO)"))
                  .toString(),
              QStringLiteral("00000000099,00000000100,00000000101"));
    EXPECT_EQ(value(QStringLiteral("SELECT NOSSONUMERO_PROXIMO FROM C000064")).toString(),
              QStringLiteral("0102"));
    EXPECT_FALSE(QFileInfo::exists(porta));
    guardar(p.arquivoImpressao);
}
