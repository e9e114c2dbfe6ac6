/*
 * Runs slip issuing end to end against the fixture's database and then checks what it left:
 * counters and receivables in the tables, PDFs read back with command-line tools, and remittance
 * files read by column position. SlipModelRun queues the dialog answers first and then calls
 * executarBoletos, because the run asks its questions inside that call. The failure test instead
 * drives BoletoModelRun step by step, to inject a fault and catch the error text. The plain tests
 * at the end need no database: they check file naming, layout and bank selection, and the settings
 * file, on direct calls or in a temporary folder.
 */
#include "slipfixture.h"

#include "platform/dialogs/dialogs.h"

#include <QProcess>

using kd::dialogs::Button;
using namespace kd::receivables::boleto;
using namespace kd::receivables::boleto::testing;

namespace {

// Waits up to 60 seconds and hands back standard output alone; the exit code and the error stream
// are not looked at. A tool that is not installed therefore shows up as an empty string, and the
// checks on the text or the barcode fail rather than this helper.
QString executar(const QString &programa, const QStringList &args)
{
    QProcess p;
    p.start(programa, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A file that cannot be opened gives an empty list, which callers notice when they check the
// number of titles.
QStringList linhasRemessa(const QString &arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Latin-1 turns one byte into one character, so string positions equal the byte positions of
    // the record even with accented names. Skipping empty parts keeps a closing CR LF from
    // counting as one more line.
    return QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// The title details (record kind "1") of a CNAB 400 file.
QStringList detalhes(const QStringList &linhas)
{
    // File order is kept, so entry n can be compared with codigos[n]. The trailer, which starts
    // with "9", is left out.
    QStringList d;
    for (const QString &l : linhas)
        if (l.startsWith(u'1'))
            d << l;
    return d;
}

// Positions as the bank's manual counts them (1-based, inclusive).
QString campo(const QString &linha, int de, int ate)
{
    // mid() wants a zero-based start and a length: positions 219 to 220 become mid(218, 2). A
    // record that is too short gives a shorter string, not an error, so the comparison fails on
    // its own.
    return linha.mid(de - 1, ate - de + 1);
}

class SlipModelRun : public SlipWorkstation
{
protected:
    // One complete run over the five receivables of the list on account 000001, with the
    // remittance accepted. Tests that need slips and a remittance already in place start from
    // here.
    void boletoDaListagem()
    {
        // Answers are used in the order they are queued, so the one for the question must come
        // before the one for the success message.
        m_script.answer(Button::Yes); // "Deseja remessa deste agora?"
        m_script.answer(Button::Ok);  // "Remessa gerada com sucesso!"
        executarBoletos(m_modulo->Conexao, QStringLiteral("000001"), ModoBoleto::BoletoListagem,
                        codigos, opcoes(), false);
    }
};

} // namespace

TEST_F(SlipModelRun, APayerWithACnpjIsWrittenAsACompany)
{
    // The payer is stored with its mask, while the remittance is expected to hold the fourteen
    // digits alone. Changing just this payer leaves the other with a CPF, so one file shows both
    // kinds.
    sql(QStringLiteral("UPDATE C000007 SET CPF = '11.222.333/0001-81' WHERE CODIGO = '000102'"));
    boletoDaListagem();
    const QString remessa = programa + QStringLiteral("/remessa/E070001.REM");
    guardar(remessa, QStringLiteral("E070001-cnpj.REM"));
    const QStringList titulos = detalhes(linhasRemessa(remessa));
    // Fatal on purpose: the loop indexes five entries and must not run on a shorter list.
    ASSERT_EQ(titulos.size(), 5);
    for (int n = 0; n < 5; ++n) {
        // Bradesco 219-220: "01" CPF, "02" CNPJ; the document after it.
        EXPECT_EQ(campo(titulos[n], 219, 220),
                  n % 2 ? QStringLiteral("02") : QStringLiteral("01"));
        // The field is fourteen wide, which a CNPJ fills exactly. A CPF has eleven digits and gets
        // three zeros in front: 12345678909 becomes 00012345678909.
        EXPECT_EQ(campo(titulos[n], 221, 234),
                  n % 2 ? QStringLiteral("11222333000181") : QStringLiteral("00012345678909"));
    }
}

TEST_F(SlipModelRun, WholeListNumbersEachReceivableWithItsOwnPayerSlipAndRemittance)
{
    boletoDaListagem();
    EXPECT_EQ(
        m_script.calls().first().text,
        QStringLiteral("O Boleto foi gerado com Sucesso!\r\n\r\nDeseja remessa deste agora?"));

    // The account's next number starts at 0099, so title n gets 99 + n, padded to eleven digits:
    // 00000000099 for the first and 00000000103 for the fifth.
    for (int n = 0; n < 5; ++n) {
        EXPECT_EQ(
            value(QStringLiteral("SELECT NOSSONUMERO FROM C000049 WHERE CODIGO = ?"), {codigos[n]})
                .toString(),
            QStringLiteral("%1").arg(99 + n, 11, 10, QLatin1Char('0')));
        EXPECT_EQ(value(QStringLiteral("SELECT BANCO FROM C000049 WHERE CODIGO = ?"), {codigos[n]})
                      .toString(),
                  QStringLiteral("BRADESCO"));
    }
    // Five numbers from 99 use up 103, so 104 is next. It is stored without padding, although the
    // start value 0099 had a leading zero.
    EXPECT_EQ(value(QStringLiteral("SELECT NOSSONUMERO_PROXIMO FROM C000064")).toString(),
              QStringLiteral("104"));
    // The counter holds the sequence of the next remittance: this run used 12, which the file
    // header must show, and left 13.
    EXPECT_EQ(value(QStringLiteral("SELECT REMESSA_SEQUENCIA FROM C000064")).toInt(), 13);

    // One PDF per title, each holding only its own slip: its own number and one barcode.
    const QStringList pdfs = arquivos(QStringLiteral("pdf"));
    ASSERT_EQ(pdfs.size(), 5);
    // Collects the barcodes as read, so that two slips sharing one would make the set smaller than
    // five.
    QSet<QString> codigosDeBarras;
    for (int n = 0; n < 5; ++n) {
        const QString nosso = QStringLiteral("%1").arg(99 + n, 11, 10, QLatin1Char('0'));
        // The file name is the eleven-digit own number, which ties a PDF to its receivable without
        // opening it.
        const QString pdf = programa + QStringLiteral("/pdf/") + nosso + QStringLiteral(".pdf");
        ASSERT_TRUE(QFileInfo::exists(pdf)) << pdf.toStdString();
        guardar(pdf);
        const QString texto = executar(QStringLiteral("pdftotext"), {"-layout", pdf, "-"});
        // pdftotext ends a page with a form feed, so a single one means a single page.
        EXPECT_EQ(texto.count(u'\f'), 1) << nosso.toStdString();
        EXPECT_TRUE(
            texto.contains(QStringLiteral("000501/%1").arg(n + 1, 2, 10, QLatin1Char('0'))));
        EXPECT_TRUE(texto.contains(n % 2 ? QStringLiteral("JOAO PEREIRA")
                                         : QStringLiteral("MARIA DA CONCEICAO")))
            << nosso.toStdString();
        // Receivables alternate between two payers, so finding the neighbour's name would mean
        // that data of another title leaked into this slip.
        EXPECT_FALSE(texto.contains(n % 2 ? QStringLiteral("MARIA DA CONCEICAO")
                                          : QStringLiteral("JOAO PEREIRA")));
        // No extension here: with -singlefile pdftoppm adds ".png" itself, and the barcode reader
        // is then given the full name.
        const QString png = programa + QStringLiteral("/pagina%1").arg(n);
        executar(QStringLiteral("pdftoppm"),
                 {"-r", "200", "-gray", "-png", "-singlefile", pdf, png});
        // zbarimg prints one line per symbol it finds, so the list size is the number of barcodes
        // on the page.
        const QStringList lidos = executar(QStringLiteral("zbarimg"), {"-q", png + ".png"})
                                      .split(u'\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lidos.size(), 1) << nosso.toStdString();
        // "I2/5:" is the reader's name for Interleaved 2 of 5; the digits after it start with the
        // bank number, 237.
        EXPECT_TRUE(lidos.first().startsWith(QStringLiteral("I2/5:237")));
        codigosDeBarras.insert(lidos.first());
    }
    EXPECT_EQ(codigosDeBarras.size(), 5);

    // The remittance: sequence 12 in the header, each detail its own number and its payer.
    ASSERT_EQ(arquivos(QStringLiteral("remessa")), QStringList{QStringLiteral("E070001.REM")});
    const QString remessa = programa + QStringLiteral("/remessa/E070001.REM");
    guardar(remessa);
    // Compares the file as a whole. The field checks that follow repeat parts of it so that a
    // failure also points to the position at fault.
    EXPECT_EQ(conteudo(remessa), ouro("E070001.REM"));
    const QStringList linhas = linhasRemessa(remessa);
    // The column positions used below hold only while records keep their full width of 400.
    for (const QString &l : linhas)
        EXPECT_EQ(l.size(), 400);
    EXPECT_EQ(campo(linhas[0], 111, 117), QStringLiteral("0000012"));
    // Day, month and two-digit year: 7 December 2026. The same day gives the "07" in E070001.REM.
    EXPECT_EQ(campo(linhas[0], 95, 100), QStringLiteral("071226"));
    EXPECT_TRUE(linhas.last().startsWith(u'9'));
    const QStringList titulos = detalhes(linhas);
    ASSERT_EQ(titulos.size(), 5);
    for (int n = 0; n < 5; ++n) {
        const QString &d = titulos[n];
        EXPECT_EQ(campo(d, 71, 81), QStringLiteral("%1").arg(99 + n, 11, 10, QLatin1Char('0')));
        // The field has ten positions and "000501/01" has nine characters, hence the trim.
        EXPECT_EQ(campo(d, 111, 120).trimmed(),
                  QStringLiteral("000501/%1").arg(n + 1, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(campo(d, 235, 274).trimmed(),
                  n % 2 ? QStringLiteral("JOAO PEREIRA") : QStringLiteral("MARIA DA CONCEICAO"));
        EXPECT_EQ(campo(d, 221, 234),
                  n % 2 ? QStringLiteral("00098765432100") : QStringLiteral("00012345678909"));
    }
}

TEST_F(SlipModelRun, ASecondRunThatDayWritesTheNextFileAndARemittanceOnlyRunKeepsTheNumbers)
{
    boletoDaListagem();
    // The bytes are taken before the second run, since the comparison at the end must be with the
    // file as the first run left it.
    const QByteArray primeiro = [this] {
        QFile f(programa + QStringLiteral("/remessa/E070001.REM"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();

    // Remittance of the whole list again: the titles keep the numbers they were given.
    m_script.answer(Button::Ok);
    // This mode is given one answer, for the closing message: the remittance is what was asked
    // for, so there is no question before it.
    executarBoletos(m_modulo->Conexao, QStringLiteral("000001"), ModoBoleto::RemessaListagem,
                    codigos, opcoes(), false);
    // Still 104, because the receivables already carry numbers. Taking new ones here would break
    // the link to the slips already handed out.
    EXPECT_EQ(value(QStringLiteral("SELECT NOSSONUMERO_PROXIMO FROM C000064")).toString(),
              QStringLiteral("104"));
    EXPECT_EQ(
        value(QStringLiteral("SELECT NOSSONUMERO FROM C000049 WHERE CODIGO = ?"), {codigos[4]})
            .toString(),
        QStringLiteral("00000000103"));
    EXPECT_EQ(arquivos(QStringLiteral("remessa")),
              (QStringList{QStringLiteral("E070001.REM"), QStringLiteral("E070002.REM")}));
    QFile f(programa + QStringLiteral("/remessa/E070001.REM"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), primeiro);
    const QString segundo = programa + QStringLiteral("/remessa/E070002.REM");
    guardar(segundo);
    const QStringList linhas = linhasRemessa(segundo);
    ASSERT_EQ(detalhes(linhas).size(), 5);
    // The second file carries 13, the value the first run left in the counter, which then moves on
    // to 14. The own numbers inside stay as they were, from 99.
    EXPECT_EQ(campo(linhas[0], 111, 117), QStringLiteral("0000013"));
    EXPECT_EQ(campo(detalhes(linhas)[0], 71, 81), QStringLiteral("00000000099"));
    EXPECT_EQ(value(QStringLiteral("SELECT REMESSA_SEQUENCIA FROM C000064")).toInt(), 14);
}

TEST_F(SlipModelRun, NoToTheQuestionKeepsTheSequenceAndWritesNoRemittance)
{
    m_script.answer(Button::No);
    executarBoletos(m_modulo->Conexao, QStringLiteral("000001"), ModoBoleto::BoletoSelecionado,
                    {codigos[0]}, opcoes(), false);
    EXPECT_EQ(value(QStringLiteral("SELECT REMESSA_SEQUENCIA FROM C000064")).toInt(), 12);
    // The slip took number 99 whatever the answer was, so the next is 100. Refusing the remittance
    // holds back just the remittance counter, which stays at 12.
    EXPECT_EQ(value(QStringLiteral("SELECT NOSSONUMERO_PROXIMO FROM C000064")).toString(),
              QStringLiteral("100"));
    EXPECT_TRUE(arquivos(QStringLiteral("remessa")).isEmpty());
}

// Each failure leaves the run without trace: no own number taken, no receivable changed, no
// PDF and no remittance file.
TEST_F(SlipModelRun, AFailureBeforeTheCommitLeavesNothingOfTheRun)
{
    // preparo is the SQL that spoils the setup, empty for none. falhaNoTitulo is the zero-based
    // title at which the callback throws, and -1 matches no title. mensagem is the full error text
    // expected.
    struct Caso
    {
        const char *nome;
        const char *preparo;
        int falhaNoTitulo;
        const char *mensagem;
    };
    // The fault at index 2 strikes when earlier titles have been through the run, so their changes
    // must be undone too. In the last case five titles from 99 need numbers up to 103, which a
    // range ending at 101 cannot give.
    const Caso casos[] = {
        {"fault at the third title", "", 2, "falha injetada"},
        {"bank without layout", "UPDATE C000041 SET CODBANCO = '999'", -1,
         "O banco \"999\" da conta 12345 não tem layout de boleto. O banco deve ter o número "
         "de compensação de três dígitos (001 Banco do Brasil, 033 Santander, 041 Banrisul, 104 "
         "Caixa, 237 Bradesco, 341 Itaú): acerte-o em Bancos e Financeiras e na conta "
         "corrente."},
        {"account typed with its digit", "UPDATE C000064 SET CODCONTA = '12345-6'", -1,
         "A conta \"12345-6\" não está cadastrada em Contas Correntes. Informe o número da "
         "conta sem o dígito: o dígito vai no campo \"Dígito\"."},
        {"empty beneficiary", "UPDATE C000064 SET DESCRICAO = ''", -1,
         "Informe o nome do cedente: é o beneficiário que sai no boleto!"},
        {"own numbers run out", "UPDATE C000064 SET NOSSONUMERO_FIM = '101'", -1,
         "Faixa de Nosso Número esgotada: 101"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // The cases share one database, so what an earlier case spoiled is put back before the
        // next one spoils its own part.
        sql(QStringLiteral("UPDATE C000041 SET CODBANCO = '237'"));
        sql(QStringLiteral("UPDATE C000064 SET NOSSONUMERO_FIM = '', CODCONTA = '12345', "
                           "DESCRICAO = 'LOJA EXEMPLO COMERCIO LTDA'"));
        if (*c.preparo)
            sql(QString::fromLatin1(c.preparo));
        BoletoModelRun::Opcoes o = opcoes();
        const int titulo = c.falhaNoTitulo;
        o.aposGravarTitulo = [titulo](int i) {
            if (i == titulo)
                throw kd::Error("falha injetada");
        };
        // An error leaves the lambda at once, so the steps after the failing one do not run; falha
        // hands back its text for the comparison.
        const QString mensagem = falha([&] {
            BoletoModelRun run(m_modulo->Conexao, QStringLiteral("000001"), o);
            run.numerar(codigos, false);
            run.imprimirPdfs();
            run.gravarRemessa();
        });
        EXPECT_EQ(mensagem, QString::fromUtf8(c.mensagem));
        // The exact text "0099", leading zeros included, shows that the counter was not rewritten
        // at all, not even with an equal number.
        EXPECT_EQ(value(QStringLiteral("SELECT NOSSONUMERO_PROXIMO FROM C000064")).toString(),
                  QStringLiteral("0099"));
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM C000049 WHERE NOSSONUMERO IS NOT "
                                       "NULL OR BANCO IS NOT NULL"))
                      .toInt(),
                  0);
        EXPECT_EQ(value(QStringLiteral("SELECT REMESSA_SEQUENCIA FROM C000064")).toInt(), 12);
        EXPECT_TRUE(arquivos(QStringLiteral("pdf")).isEmpty());
        EXPECT_TRUE(arquivos(QStringLiteral("remessa")).isEmpty());
    }
}

TEST_F(SlipModelRun, AnAccountOfAnotherKindOrNoneStopsWithTheLayoutMessage)
{
    for (const char *tipo : {"1", ""}) {
        sql(QStringLiteral("UPDATE C000064 SET TIPO = ?"), {QString::fromLatin1(tipo)});
        m_script.answer(Button::Ok);
        executarBoletos(m_modulo->Conexao, QStringLiteral("000001"), ModoBoleto::BoletoListagem,
                        codigos, opcoes(), false);
        // The calls of both passes pile up in the script, so the last one belongs to the current
        // kind.
        EXPECT_EQ(m_script.calls().last().text,
                  QStringLiteral("O layout para emissão de boletos bancários esta incorreto."
                                 "\r\n\r\nEntre em contato com Suporte Técnico!"));
    }
    // Checked after both kinds: the run stops before it numbers anything.
    EXPECT_EQ(value(QStringLiteral("SELECT NOSSONUMERO_PROXIMO FROM C000064")).toString(),
              QStringLiteral("0099"));
}

TEST_F(SlipModelRun, WithoutRemittanceInUseTheModesSayItTheirOwnWay)
{
    sql(QStringLiteral("UPDATE C000064 SET REMESSA_UTILIZA = 0"));
    m_script.answer(Button::Ok);
    // The receivable has no own number yet, so even this remittance mode has to number and print
    // it first. The missing remittance setup is reported after that.
    executarBoletos(m_modulo->Conexao, QStringLiteral("000001"), ModoBoleto::RemessaSelecionada,
                    {codigos[0]}, opcoes(), false);
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("O Sistema não esta configurado para gerar remessas.\r\nEntre em "
                             "contato com Suporte Técnico!"));
    // The titles were still numbered and printed.
    EXPECT_EQ(arquivos(QStringLiteral("pdf")), QStringList{QStringLiteral("00000000099.pdf")});
    EXPECT_TRUE(arquivos(QStringLiteral("remessa")).isEmpty());
}

TEST(SlipRemittanceNames, TheNextFreeNameNeverReplacesAnEarlierFile)
{
    QTemporaryDir dir;
    const QString p = dir.path();
    // "E", the two-digit day and a four-digit count. Asking for a name creates nothing, which is
    // why the files are written by hand before the names are asked for again.
    EXPECT_EQ(proximoArquivoRemessa(p, QDate(2026, 12, 7)), QStringLiteral("E070001.REM"));
    EXPECT_EQ(proximoNomeLivre(p, QStringLiteral("R_14122026_2037.txt")),
              QStringLiteral("R_14122026_2037.txt"));
    gravarInteiro(p + QStringLiteral("/E070001.REM"), "um");
    gravarInteiro(p + QStringLiteral("/R_14122026_2037.txt"), "um");
    EXPECT_EQ(proximoArquivoRemessa(p, QDate(2026, 12, 7)), QStringLiteral("E070002.REM"));
    // The count belongs to the day, so another day starts at 0001 although the 7th already has a
    // file.
    EXPECT_EQ(proximoArquivoRemessa(p, QDate(2026, 12, 8)), QStringLiteral("E080001.REM"));
    // The suffix goes before the extension, so the file keeps its type.
    EXPECT_EQ(proximoNomeLivre(p, QStringLiteral("R_14122026_2037.txt")),
              QStringLiteral("R_14122026_2037_2.txt"));
    // Writing refuses an existing file as well, so a name that was free when chosen but has been
    // taken since cannot cost the earlier contents.
    EXPECT_EQ(falha([&] { gravarInteiro(p + QStringLiteral("/E070001.REM"), "dois"); }),
              QStringLiteral("Não foi possível gravar ") + p + QStringLiteral("/E070001.REM"));
    QFile f(p + QStringLiteral("/E070001.REM"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("um"));
}

TEST(SlipRemittanceLayouts, NamesGiveTheirLayoutOrAreRefused)
{
    using kd::boleto::TFisLayoutRemessa;
    EXPECT_EQ(layoutDaRemessa(QStringLiteral("FEBRABAN240")), TFisLayoutRemessa::c240);
    // An empty name counts as CNAB 400, so an account with no layout chosen can still produce a
    // remittance.
    for (const char *n : {"CBR641", "CBR643", "CNAB400", ""})
        EXPECT_EQ(layoutDaRemessa(QString::fromLatin1(n)), TFisLayoutRemessa::c400) << n;
    for (const char *n : {"DebitoCC", "DebitoCC400", "DebitoSIACC", "Interchange"})
        EXPECT_EQ(falha([&] { layoutDaRemessa(QString::fromLatin1(n)); }),
                  QStringLiteral("Layout de remessa não disponível: ") + QString::fromLatin1(n));
}

TEST(SlipBanks, EachBankNumberSelectsItsLayoutAndOthersNone)
{
    using kd::boleto::TFisTipoCobranca;
    EXPECT_EQ(cobrancaDoBanco(QStringLiteral("001")), TFisTipoCobranca::cobBancoDoBrasil);
    EXPECT_EQ(cobrancaDoBanco(QStringLiteral("033")), TFisTipoCobranca::cobSantander);
    // Two numbers lead to Santander: 033 and 353.
    EXPECT_EQ(cobrancaDoBanco(QStringLiteral("353")), TFisTipoCobranca::cobSantander);
    EXPECT_EQ(cobrancaDoBanco(QStringLiteral("104")), TFisTipoCobranca::cobCaixaEconomica);
    EXPECT_EQ(cobrancaDoBanco(QStringLiteral("237")), TFisTipoCobranca::cobBradesco);
    EXPECT_EQ(cobrancaDoBanco(QStringLiteral("341")), TFisTipoCobranca::cobItau);
    EXPECT_EQ(cobrancaDoBanco(QStringLiteral("041")), TFisTipoCobranca::cobBanrisul);
    // Typed without its leading zeros the number is the same bank.
    EXPECT_EQ(cobrancaDoBanco(QStringLiteral("1")), TFisTipoCobranca::cobBancoDoBrasil);
    // Zeros are filled in only up to three digits: "1" is accepted as 001, but "0001" is refused
    // although its value is the same. The result is tested as empty, not compared with a default
    // bank.
    for (const char *other : {"999", "", "000001", "1a", "0001"})
        EXPECT_FALSE(cobrancaDoBanco(QString::fromLatin1(other))) << other;
}

TEST(SlipSettingsFile, IsCreatedWithItsFourKeysWhenMissingAndReadAsItStands)
{
    QTemporaryDir dir;
    const QString base = dir.path() + u'/';
    // The folder is empty, so this call has to create the settings file and return the defaults,
    // built on the folder it was given.
    const ConfigCob c = carregarConfigCob(dir.path());
    EXPECT_EQ(c.report, base + QStringLiteral("rel/Boleto de Cobrança.fr3"));
    EXPECT_EQ(c.imagens, base + QStringLiteral("img/bc"));
    EXPECT_EQ(c.remessa, base);
    EXPECT_EQ(c.pdfHtml, base + QStringLiteral("cob/PDF HTML"));
    QFile f(base + QStringLiteral("ini/ConfigCob.ini"));
    // Opening for writing does not create folders, so this also needs the "ini" folder left by the
    // first call.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A file that exists is read, not replaced by defaults, and backslashes in a path come back as
    // forward slashes.
    f.write("[Boleto]\r\nRemessa=C:\\Remessas\\Loja\r\n");
    f.close();
    EXPECT_EQ(carregarConfigCob(dir.path()).remessa, QStringLiteral("C:/Remessas/Loja"));
}
