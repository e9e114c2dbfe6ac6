/*
 * Checks the remittance records written for Itau in the 400 and 240 column layouts, as whole files
 * against golden ones and field by field. A test puts fixture titles into m_boleto, changes their
 * properties and calls gerar(), which returns the records as a list and leaves the raw file in
 * m_bytes. Columns given to campo() count from 1 and include both ends. Records are picked by
 * index, so an added or dropped record shifts the ones read after it.
 */
#include "remessabanco.h"

#include "boleto/tfisboleto.h"

#include "../support/qtprinters.h"

#include <gtest/gtest.h>

namespace kd::boleto {
namespace {

using namespace kd::boleto::testing;

class RemessaItauTest : public RemessaBancoTest
{
protected:
    RemessaItauTest()
        : RemessaBancoTest(TFisTipoCobranca::cobItau)
    {
    }

    // The fixture titles, both in carteira 109.
    std::pair<TFisTitulo *, TFisTitulo *> doisTitulos()
    {
        TFisTitulo &t1 = tituloPessoa(m_boleto);
        t1.setCarteira(QStringLiteral("109"));
        TFisTitulo &t2 = tituloEmpresa(m_boleto);
        t2.setCarteira(QStringLiteral("109"));
        // The pair points at titles held by m_boleto, so a change made through it before gerar()
        // reaches the file.
        return {&t1, &t2};
    }
};

TEST_F(RemessaItauTest, Cnab400OfTwoTitlesEqualsItsGolden)
{
    auto [t1, t2] = doisTitulos();
    t1->PercentualMulta = 2.5;
    gerar();
    EXPECT_EQ(
        diferencasPosicionais(lerArquivo(golden(QStringLiteral("itau/c400-dois-titulos.rem"))),
                              m_bytes, QStringLiteral("itau/campos-400.tsv")),
        "");
    // Five records of 400 columns, each with a two-byte line end: 5 x 402 = 2010 bytes.
    EXPECT_EQ(m_bytes.size(), 5 * 402);
    // Protest in running days went into the empty first instruction.
    EXPECT_EQ(t2->Instrucao1, u"34");
}

// The instruction is checked twice, in columns 157-158 and in the title afterwards. A "0" counts
// as empty and is replaced like "", while "05" stays although diUteis alone would give "35".
TEST_F(RemessaItauTest, ProtestInstructionIsWrittenBackOnlyIntoAnEmptyInstrucao1)
{
    struct Caso
    {
        const char *instrucao1;
        TFisTipoDiasIntrucao tipo;
        const char *escrito, *depois;
    };
    const Caso casos[] = {{"", TFisTipoDiasIntrucao::diUteis, "35", "35"},
                          {"0", TFisTipoDiasIntrucao::diCorridos, "34", "34"},
                          {"05", TFisTipoDiasIntrucao::diUteis, "05", "05"}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.instrucao1);
        // Without the Clear() the titles would pile up and at(1) would still be the first case's
        // record.
        m_boleto.ListadeBoletos().Clear();
        TFisTitulo &t = tituloEmpresa(m_boleto);
        t.Instrucao1 = QString::fromLatin1(c.instrucao1);
        t.TipoDiasProtesto = c.tipo;
        // gerar() writes the code back into the title, so it has to run before the property is
        // read below.
        EXPECT_EQ(campo(gerar().at(1), 157, 158), c.escrito);
        EXPECT_EQ(t.Instrucao1, QString::fromLatin1(c.depois));
    }
}

// The protest occurrence goes out as "09" and species CT as "06". In the 240 layout the same two
// inputs give "01" and "99", so a code from one layout can't be reused in the other.
TEST_F(RemessaItauTest, NegativationDaysAndOccurrenceAndSpeciesCodes)
{
    TFisTitulo &t = tituloPessoa(m_boleto);
    t.CodigoNegativacao = TFisCodigoNegativacao::cnNegativar;
    t.DiasDeNegativacao = 5;
    t.DataNegativacao = t.Vencimento().addDays(5);
    t.OcorrenciaOriginal.Tipo = TFisTipoOcorrencia::toRemessaProtestar;
    t.EspecieDoc = QStringLiteral("CT");
    QList<QByteArray> linhas = gerar();
    EXPECT_EQ(campo(linhas[1], 392, 393), "05");
    EXPECT_EQ(campo(linhas[1], 157, 158), "66");
    EXPECT_EQ(campo(linhas[1], 109, 110), "09");
    EXPECT_EQ(campo(linhas[1], 148, 149), "06");

    // DiasDeNegativacao is still 5 here, so the "00" shows that the code decides whether the days
    // are sent.
    t.CodigoNegativacao = TFisCodigoNegativacao::cnNaoProtestar;
    EXPECT_EQ(campo(gerar().at(1), 392, 393), "00");
}

TEST_F(RemessaItauTest, EmailWithoutGuarantorStillWritesRecord5)
{
    TFisTitulo &t = tituloPessoa(m_boleto);
    t.Sacado.Email = QStringLiteral("maria@example.com.br");
    const QList<QByteArray> linhas = gerar();
    // Header, detail, type 2, type 5 and trailer. The ASSERT ends the test on another count,
    // before an index below could run out of range.
    ASSERT_EQ(linhas.size(), 5);
    const QByteArray &r5 = linhas[3];
    EXPECT_EQ(campo(r5, 1, 1), "5");
    EXPECT_EQ(campo(r5, 2, 121).trimmed(), "MARIA@EXAMPLE.COM.BR");
    // No guarantor: kind "00", no document.
    EXPECT_EQ(campo(r5, 122, 137), QByteArray(16, '0'));
    EXPECT_EQ(campo(r5, 138, 394).trimmed(), "");
    // The sequence number counts the header as 1, so the record at index 3 carries 4.
    EXPECT_EQ(campo(r5, 395, 400), "000004");
    EXPECT_EQ(campo(linhas[2], 1, 1), "2");
}

// With carteira 196 the records 61 and 62 stand between header and trailer, and the type 2 record
// that the same fixture title gets in the previous test is absent.
TEST_F(RemessaItauTest, DirectCarteiraWritesRecords61And62)
{
    TFisTitulo &t = tituloPessoa(m_boleto);
    t.setCarteira(QStringLiteral("196"));
    t.Mensagem << QStringLiteral("Segunda linha") << QStringLiteral("Terceira linha");
    t.LocalPagamento = QStringLiteral("Pagável em qualquer banco");
    t.Sacado.SacadoAvalista.CNPJCPF = QStringLiteral("11.222.333/0001-81");
    const QList<QByteArray> linhas = gerar();
    ASSERT_EQ(linhas.size(), 4);
    const QByteArray &r61 = linhas[1];
    const QByteArray &r62 = linhas[2];
    // By columns: 1-2 "61", 3-6 "1234", 7-8 zeros, 9-14 "123456", 15-17 the carteira "196", 18-25
    // the own number "00000002", 26 its digit "5", 27 "0" and 28-31 "R$" with two blanks.
    EXPECT_EQ(campo(r61, 1, 31), "6112340012345619600000002"
                                 "50R$  ");
    EXPECT_EQ(campo(r61, 237, 291).trimmed(), "PAGAVEL EM QUALQUER BANCO");
    EXPECT_EQ(campo(r61, 347, 363), "01011222333000181");
    EXPECT_EQ(campo(r61, 395, 400), "000002");
    EXPECT_EQ(campo(r62, 1, 2), "62");
    EXPECT_EQ(campo(r62, 3, 71).trimmed(), "REFERENTE A COMPRA 123");
    // Each message line has 69 columns: the first fills 3-71 and the third 141-209, which leaves
    // 72-140 for the second.
    EXPECT_EQ(campo(r62, 141, 209).trimmed(), "TERCEIRA LINHA");
    EXPECT_EQ(campo(r62, 210, 394).trimmed(), "");
    EXPECT_EQ(campo(r62, 395, 400), "000003");
    // The digit of 61 is the slip's own-number digit.
    EXPECT_EQ(QString::fromLatin1(campo(r61, 26, 26)),
              m_boleto.Banco().MontarCampoNossoNumero(t).right(1));
}

class RemessaItau240Test : public RemessaItauTest
{
protected:
    RemessaItau240Test() { m_boleto.LayoutRemessa = TFisLayoutRemessa::c240; }
};

TEST_F(RemessaItau240Test, TwoTitlesEqualTheirGolden)
{
    doisTitulos();
    const QList<QByteArray> linhas = gerar();
    EXPECT_EQ(
        diferencasPosicionais(lerArquivo(golden(QStringLiteral("itau/c240-dois-titulos.rem"))),
                              m_bytes, QStringLiteral("itau/campos-240.tsv")),
        "");
    // Two headers, segments P, Q and R for each of the two titles, and two trailers.
    EXPECT_EQ(linhas.size(), 10);
}

TEST_F(RemessaItau240Test, WriteOffHasNoSegmentRAndTheCountsFollowTheSegmentsWritten)
{
    auto [t1, t2] = doisTitulos();
    t2->OcorrenciaOriginal.Tipo = TFisTipoOcorrencia::toRemessaBaixar;
    // The second run over the same titles must repeat the numbers, which fails if a counter
    // survives from the first.
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        const QList<QByteArray> linhas = gerar();
        ASSERT_EQ(linhas.size(), 9);
        EXPECT_EQ(segmentos(linhas),
                  (QList<QByteArray>{"00001P", "00002Q", "00003R", "00004P", "00005Q"}));
        EXPECT_EQ(campo(linhas[6], 16, 17), "02");
        // Five segments plus the batch's header and trailer make 7 records, followed by the 2
        // titles. The file's own header and trailer bring the total below to 9.
        EXPECT_EQ(campo(linhas[7], 18, 29), "000007000002");
        EXPECT_EQ(campo(linhas[8], 24, 29), "000009");
    }
    // The last title registered: still 5 segments, not 3 per title.
    std::swap(t1->OcorrenciaOriginal.Tipo, t2->OcorrenciaOriginal.Tipo);
    const QList<QByteArray> linhas = gerar();
    EXPECT_EQ(segmentos(linhas),
              (QList<QByteArray>{"00001P", "00002Q", "00003P", "00004Q", "00005R"}));
    EXPECT_EQ(campo(linhas[7], 18, 23), "000007");
}

TEST_F(RemessaItau240Test, FineWriteOffInterestAndSpeciesFields)
{
    TFisTitulo &t = tituloPessoa(m_boleto);
    t.setCarteira(QStringLiteral("109"));
    t.DataBaixa = t.Vencimento().addDays(10);
    t.EspecieDoc = QStringLiteral("CTR");
    t.OcorrenciaOriginal.Tipo = TFisTipoOcorrencia::toRemessaProtestar;
    QList<QByteArray> linhas = gerar();
    // p refers into the list now held by linhas. Once linhas is reassigned below, fields have to
    // be read through linhas[2] again.
    const QByteArray &p = linhas[2];
    EXPECT_EQ(campo(p, 16, 17), "01");
    EXPECT_EQ(campo(p, 107, 108), "06");
    // "1" followed by the 10 days from due date to DataBaixa. Further down both dates are equal,
    // the distance is 0 and the field becomes "000".
    EXPECT_EQ(campo(p, 224, 226), "110");
    EXPECT_EQ(campo(linhas[4], 66, 89), "200000000000000000000200");

    t.EspecieDoc = QStringLiteral("CT");
    t.DataBaixa = t.Vencimento();
    t.ValorMoraJuros = Valor();
    linhas = gerar();
    EXPECT_EQ(campo(linhas[2], 107, 108), "99");
    EXPECT_EQ(campo(linhas[2], 224, 226), "000");
    // No interest: no date either, even with DataMoraJuros set.
    EXPECT_EQ(campo(linhas[2], 119, 141), QByteArray(23, '0'));
}

} // namespace
} // namespace kd::boleto
