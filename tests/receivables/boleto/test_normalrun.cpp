/*
 * Runs boletosNormais against a workstation database and checks what it leaves behind: the numbers
 * stored on the receivables, the account's next number, the remittance sequence and the files.
 * NormalAccountRun prepares the account on top of SlipWorkstation; a test queues the dialog answer
 * in m_script, calls rodar with document codes and reads the tables back. The queued answer
 * decides whether a remittance is written. The last test needs no database and only compares the
 * markup textoDemonstrativo builds from six lines.
 */
#include "slipfixture.h"

#include "platform/dialogs/dialogs.h"
#include "receivables/boleto/normalrun.h"

using kd::dialogs::Button;
using namespace kd::receivables::boleto;
using namespace kd::receivables::boleto::testing;

namespace {

class NormalAccountRun : public SlipWorkstation
{
protected:
    void SetUp() override
    {
        // The base goes first, since the updates below rely on the connection and the folder it
        // prepares.
        SlipWorkstation::SetUp();
        sql(QStringLiteral("UPDATE C000001 SET BOLETO_FORMAPGTO = 'BOLETO'"));
        sql(QStringLiteral("UPDATE C000064 SET TIPO = '1', NOSSONUMERO_PROXIMO = '0098', "
                           "REMESSA_LOCAL = ?"),
            {programa + QStringLiteral("/cob")});
    }

    NormalRunResult rodar(const QStringList &quais)
    {
        NormalRunOptions o;
        // A fixed clock makes the remittance name predictable: 14/12/2026 at 20:37 becomes
        // R_14122026_2037.txt.
        o.relogio = [] { return QDateTime(QDate(2026, 12, 14), QTime(20, 37)); };
        o.programFolder = programa;
        o.modeloImpressao = QStringLiteral("rel\\Boleto de Cobrança.fr3");
        o.arquivoImpressao = programa + QStringLiteral("/impressos.pdf");
        o.instrucoes[0] = QStringLiteral("NAO RECEBER APOS 30 DIAS");
        return boletosNormais(m_modulo->Conexao, QStringLiteral("000001"), quais, o);
    }

    QString proximo()
    {
        return value(QStringLiteral("SELECT NOSSONUMERO_PROXIMO FROM C000064")).toString();
    }
    int sequencia()
    {
        return value(QStringLiteral("SELECT REMESSA_SEQUENCIA FROM C000064")).toInt();
    }
};

} // namespace

TEST_F(NormalAccountRun, ThreeDocumentsAdvanceTheCounterLeftFilledToFourDigits)
{
    struct Caso
    {
        const char *de;
        const char *fica;
    };
    // Three numbers are taken from each start: 98, 99 and 100 leave "0101"; 7, 8 and 9 leave
    // "0010", so a counter stored short comes back filled. The second pass runs over the same
    // documents, which are numbered anew.
    for (const Caso c : {Caso{"0098", "0101"}, Caso{"7", "0010"}}) {
        SCOPED_TRACE(c.de);
        sql(QStringLiteral("UPDATE C000064 SET NOSSONUMERO_PROXIMO = ?"),
            {QString::fromLatin1(c.de)});
        m_script.answer(Button::No);
        // Given out of order: the slips follow the due dates.
        const auto r = rodar({codigos[2], codigos[0], codigos[1]});
        EXPECT_EQ(proximo(), QString::fromLatin1(c.fica));
        const qint64 de = QString::fromLatin1(c.de).toLongLong();
        // codigos[0] is second in the call yet takes the starting number, stored in eleven digits:
        // 98 becomes 00000000098.
        EXPECT_EQ(
            value(QStringLiteral("SELECT NOSSONUMERO FROM C000049 WHERE CODIGO = ?"), {codigos[0]})
                .toString(),
            QStringLiteral("%1").arg(de, 11, 10, QLatin1Char('0')));
        EXPECT_EQ(
            value(QStringLiteral("SELECT TIPO || '/' || CODCEDENTE FROM C000049 WHERE CODIGO = ?"),
                  {codigos[2]})
                .toString(),
            QStringLiteral("BOLETO/000001"));
        // After a No the numbers are still consumed, but there is no remittance path and the
        // sequence stays at 12.
        EXPECT_EQ(r.remessa, QString());
        EXPECT_EQ(sequencia(), 12);
    }
    guardar(programa + QStringLiteral("/impressos.pdf"));
}

TEST_F(NormalAccountRun, YesHandsOverTheSequenceAndEachRunThatMinuteGetsItsOwnFile)
{
    m_script.answer(Button::Yes);
    const auto r = rodar(codigos.mid(0, 3));
    // The result carries the sequence just used, while the account already holds the next one.
    EXPECT_EQ(r.sequencia, QStringLiteral("00012"));
    EXPECT_EQ(sequencia(), 13);
    EXPECT_EQ(r.remessa, programa + QStringLiteral("/cob/R_14122026_2037.txt"));
    guardar(r.remessa);
    EXPECT_EQ(conteudo(r.remessa), ouro("R_14122026_2037.txt"));
    QFile f(r.remessa);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Empty parts are skipped because the piece after a closing CRLF would fail the 400-character
    // check.
    const QStringList linhas
        = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_FALSE(linhas.isEmpty());
    // mid() counts from 0, so this reads columns 111 to 117 of the header.
    EXPECT_EQ(linhas.first().mid(110, 7), QStringLiteral("0000012"));
    int detalhes = 0;
    for (const QString &l : linhas) {
        EXPECT_EQ(l.size(), 400);
        if (l.startsWith(u'1')) {
            EXPECT_EQ(l.mid(70, 11),
                      QStringLiteral("%1").arg(98 + detalhes, 11, 10, QLatin1Char('0')));
            ++detalhes;
        }
    }
    // Without this count the loop would also pass on a file with no detail records.
    EXPECT_EQ(detalhes, 3);

    m_script.answer(Button::Yes);
    const auto outra = rodar(codigos.mid(3, 2));
    // The clock still says 20:37, so the name is taken and the second file gets the suffix _2.
    EXPECT_EQ(outra.remessa, programa + QStringLiteral("/cob/R_14122026_2037_2.txt"));
    EXPECT_EQ(outra.sequencia, QStringLiteral("00013"));
    EXPECT_EQ(sequencia(), 14);
    QFile primeiro(r.remessa);
    ASSERT_TRUE(primeiro.open(QIODevice::ReadOnly));
    EXPECT_EQ(primeiro.readAll().size(), f.size());
}

TEST_F(NormalAccountRun, AnExhaustedRangeConsumesNothing)
{
    // 98 and 99 would still fit, but the third document needs 100. The run is refused as a whole,
    // before a number, the counter or the PDF is written.
    sql(QStringLiteral("UPDATE C000064 SET NOSSONUMERO_FIM = '0099'"));
    try {
        rodar(codigos.mid(0, 3));
        FAIL() << "ran";
    } catch (const kd::Error &e) {
        EXPECT_EQ(e.text(), QStringLiteral("Faixa de Nosso Número esgotada: 0099"));
    }
    EXPECT_EQ(proximo(), QStringLiteral("0098"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM C000049 WHERE NOSSONUMERO IS NOT NULL"))
                  .toInt(),
              0);
    EXPECT_FALSE(QFileInfo::exists(programa + QStringLiteral("/impressos.pdf")));
}

TEST(StatementText, EachRunWritesItsLinesInTheComponentsFont)
{
    using kd::receivables::boleto::textoDemonstrativo;
    const QString f = QStringLiteral("<font face=\"Courier New\" size = \"\">");
    // The break follows each line, the last one included: six lines give six breaks, and an empty
    // line leaves only its break.
    const QString b = QStringLiteral("<br> ");
    const QString end = QStringLiteral("</font>");
    // Selected receivables: three instructions and three blank lines.
    EXPECT_EQ(textoDemonstrativo({"I1", "I2", "I3", {}, {}, {}}),
              f + "I1" + b + "I2" + b + "I3" + b + b + b + b + end);
    // Renegotiation: the instructions, a blank line and the two lines of notes.
    EXPECT_EQ(textoDemonstrativo({"I1", "I2", "I3", {}, "N1", "N2"}),
              f + "I1" + b + "I2" + b + "I3" + b + b + "N1" + b + "N2" + b + end);
    // Stand-alone form: its six lines.
    EXPECT_EQ(textoDemonstrativo({"L1", "L2", "L3", "L4", "L5", "L6"}),
              f + "L1" + b + "L2" + b + "L3" + b + "L4" + b + "L5" + b + "L6" + b + end);
}
