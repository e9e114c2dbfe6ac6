/*
 * Writes Banrisul remittance files in CNAB 400 and CNAB 240, reads them back and checks chosen
 * positions, along with the slip texts and the ASBACE check digits. The fixture sets bank and
 * beneficiary; a test adds titles, picks the layout, and gerar() returns the records as lines,
 * header first and file trailer last. The session m_boleto outlives a run, so some tests write
 * more than once to show that totals and instruction codes do not leak into the next file.
 */
#include "bancoremessa.h"

#include "boleto/tfisbanco.h"
#include "boleto/tfisbanrisul.h"

namespace kd::boleto {
namespace {

using namespace kd::boleto::testing;

class BanrisulTest : public RemessaDoBanco
{
protected:
    BanrisulTest()
        : RemessaDoBanco(TFisTipoCobranca::cobBanrisul)
    {
        // Shows up in the CNAB 240 file header, zero-filled to 13 digits in positions 33-45.
        m_boleto.Cedente().Convenio = QStringLiteral("1234567");
    }

    TFisTitulo &titulo(double valor, const QString &nossoNumero = QStringLiteral("1"))
    {
        TFisTitulo &t = tituloPessoa(m_boleto);
        t.setCarteira(QStringLiteral("1"));
        t.setNossoNumero(nossoNumero);
        t.setValorDocumento(valor);
        // With a fine the CNAB 400 record gains instruction 18 and the CNAB 240 batch a segment R.
        // Starting from none keeps the record counts predictable; tests that need a fine set the
        // rate again.
        t.PercentualMulta = 0;
        t.Mensagem.clear();
        return t;
    }
};

// The fixture's two titles against the goldens composed by hand; the CNAB 400 run adjusts
// the titles' instructions, so each layout writes titles of its own.
TEST_F(BanrisulTest, BothLayoutsOfTwoTitlesEqualTheirGoldens)
{
    for (const auto layout : {TFisLayoutRemessa::c400, TFisLayoutRemessa::c240}) {
        m_boleto.ListadeBoletos().Clear();
        tituloPessoa(m_boleto);
        tituloEmpresa(m_boleto);
        m_boleto.LayoutRemessa = layout;
        const QString nome = layout == TFisLayoutRemessa::c400 ? QStringLiteral("400")
                                                               : QStringLiteral("240");
        // Artifacts are kept under the file's own name, so one name for both layouts would leave
        // the second file alone.
        m_boleto.NomeArqRemessa = QStringLiteral("c%1.rem").arg(nome);
        gerar();
        EXPECT_EQ(
            diferencasPosicionais(
                lerArquivo(golden(QStringLiteral("banrisul/c%1-dois-titulos.rem").arg(nome))),
                lerArquivo(m_boleto.DirArqRemessa + u'/' + m_boleto.NomeArqRemessa),
                QStringLiteral("banrisul/campos-%1.tsv").arg(nome)),
            "");
    }
}

TEST_F(BanrisulTest, CheckDigitPairsAndSlipTexts)
{
    // By hand: 1 doubled is 2, and 10 - 2 gives 8; then 8x2 + 1x3 = 19 leaves 8 modulo 11, and 11
    // - 8 gives 3.
    EXPECT_EQ(TFisBanrisul::CalculaDigitosChaveASBACE(QStringLiteral("00000001")), u"83");
    // 6 leaves a modulo-11 remainder of 1 and is raised to 7.
    EXPECT_EQ(TFisBanrisul::CalculaDigitosChaveASBACE(QStringLiteral("00000016")), u"78");
    EXPECT_EQ(erro([] { TFisBanrisul::CalculaDigitosChaveASBACE(QStringLiteral("12-3")); }),
              u"Chave ASBACE com caractere não numérico: 12-3");

    TFisTitulo &t = titulo(150.0);
    EXPECT_EQ(m_boleto.Banco().MontarCampoNossoNumero(t), u"00000001.83");
    // Nine digits show the slip's 6.1.2 grouping of the code. The seven-digit code is put back
    // below because the key of the barcode is built from it.
    m_boleto.Cedente().CodigoCedente = QStringLiteral("123456789");
    EXPECT_EQ(m_boleto.Banco().MontarCampoCodigoCedente(t), u"1234-5/123456.7.89");
    m_boleto.Cedente().CodigoCedente = QStringLiteral("4567890");
    EXPECT_EQ(m_boleto.Banco().LocalPagamento(),
              u"Pagar preferencialmente nas agencias do Banrisul");

    // Key: product 2 (the beneficiary issues), "1", agency, code, own number, "40", digits.
    const QString barras = codigoBarras(t);
    // These 23 digits and the pair computed over them fill the 25 positions of the free field,
    // which starts at index 19 of the barcode.
    const QString chave = QStringLiteral("21123445678900000000140");
    EXPECT_EQ(barras.mid(19), chave + TFisBanrisul::CalculaDigitosChaveASBACE(chave));
    m_boleto.Cedente().ResponEmissao = TFisResponEmissao::tbBancoEmite;
    EXPECT_EQ(codigoBarras(t).mid(19, 1), u"1");
}

TEST_F(BanrisulTest, AnAgencyWithANonDigitIsNamed)
{
    TFisTitulo &t = titulo(150.0);
    // setAgencia accepts the text; the error comes when a barcode or a file needs the digits.
    m_boleto.Cedente().setAgencia(QStringLiteral("12-3"));
    EXPECT_EQ(erro([&] { m_boleto.Banco().MontarCodigoBarras(t); }),
              u"Agência deve conter apenas dígitos: 12-3");
    EXPECT_EQ(erro([&] { m_boleto.GerarRemessa(1); }),
              u"Agência deve conter apenas dígitos: 12-3");
    EXPECT_TRUE(semArquivo());
}

TEST_F(BanrisulTest, Cnab400DetailAndItsRunningTotal)
{
    TFisTitulo &a = titulo(100.00);
    a.ValorMoraJuros = 0;
    // Ten days after the due date of 19 May, which is the 10 expected in positions 370-371.
    titulo(250.50, QStringLiteral("2")).DataProtesto = QDate(2022, 5, 29);
    TFisTitulo &c = titulo(0.01, QStringLiteral("3"));
    c.PercentualMulta = 2.5;
    QList<QByteArray> l = gerar();
    ASSERT_EQ(l.size(), 5);
    EXPECT_EQ(campo(l[0], 1, 46),
              "01REMESSA" + QByteArray(17, ' ') + "0012344567890" + QByteArray(7, ' '));
    EXPECT_EQ(campo(l[0], 77, 100), "041BANRISUL       100522");
    const QByteArray &d = l[1];
    EXPECT_EQ(campo(d, 18, 30), "0012344567890");
    EXPECT_EQ(campo(d, 63, 72), "0000000183");
    // Numeric fields with nothing to say are zero-filled.
    EXPECT_EQ(campo(d, 108, 161), "101000123-1  1905220000000010000041     08N100522"
                                  "23000");
    EXPECT_EQ(campo(d, 162, 173), QByteArray(12, '0'));
    EXPECT_EQ(campo(d, 322, 334), "0000101310100");
    EXPECT_EQ(campo(d, 370, 371), "00");
    EXPECT_EQ(campo(l[2], 157, 160), "0900");
    EXPECT_EQ(campo(l[2], 162, 173), "000000000005");
    EXPECT_EQ(campo(l[2], 370, 371), "10");
    EXPECT_EQ(campo(l[3], 157, 160), "2318");
    // The rate has one decimal: 2,5 % is 025.
    EXPECT_EQ(campo(l[3], 322, 324), "025");
    // 100,00 + 250,50 + 0,01 = 350,51. The one-cent title would reveal a total that loses cents.
    EXPECT_EQ(campo(l[4], 28, 40), "0000000035051");

    // A second run of the same session starts its total afresh.
    m_boleto.ListadeBoletos().Clear();
    titulo(1.00);
    l = gerar(2);
    EXPECT_EQ(campo(l[2], 28, 40), "0000000000100");
    EXPECT_EQ(campo(l[1], 148, 149), "08");
    // Positions 148-149 follow who issues the slip: 08 for the beneficiary, 06 for the bank.
    m_boleto.Cedente().ResponEmissao = TFisResponEmissao::tbBancoEmite;
    EXPECT_EQ(campo(gerar(3)[1], 148, 149), "06");
}

TEST_F(BanrisulTest, Cnab240NumbersItsSegmentsInTheTrailer)
{
    m_boleto.LayoutRemessa = TFisLayoutRemessa::c240;
    TFisTitulo &a = titulo(123.45);
    a.PercentualMulta = 2;
    a.DataMulta = QDate(2022, 5, 20);
    titulo(10.00, QStringLiteral("2"));
    // The record has a single position for this digit, so the file must show the first character
    // and a blank after it.
    m_boleto.Cedente().ContaDigito = QStringLiteral("67");
    const QString caminho = m_boleto.GerarRemessa(1);
    const QByteArray bytes = lerArquivo(caminho);
    EXPECT_FALSE(bytes.contains('*'));
    const QList<QByteArray> l = gerar();
    ASSERT_EQ(l.size(), 9);
    for (const QByteArray &r : l)
        EXPECT_EQ(r.size(), 240);
    // The first title has a fine and so an R; the second ends at its Q. The sequence runs on
    // across titles, from 00001 to 00005.
    const char *tipos = "PQRPQ";
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(campo(l[2 + i], 9, 14),
                  QByteArray::number(i + 1).rightJustified(5, '0') + tipos[i]);
    EXPECT_EQ(campo(l[0], 18, 72), "2"
                                   "11222333000181"
                                   "0000001234567"
                                   "       "
                                   "0"
                                   "1234"
                                   "5"
                                   "000000012345"
                                   "6"
                                   " ");
    // After the bank's name and 32 blanks come 1, the date, the time 143015, file number 000001
    // and the layout version 040. The literal is split inside that version, whose last zero opens
    // the second part.
    EXPECT_EQ(campo(l[0], 103, 171), "BANRISUL" + QByteArray(32, ' ')
                                         + "11005202214301500000104"
                                           "000000");
    const QByteArray &p = l[2];
    EXPECT_EQ(campo(p, 18, 62), "01234"
                                "5"
                                "000000012345"
                                "6"
                                " "
                                "0000000183"
                                    + QByteArray(10, ' ') + "11020");
    EXPECT_EQ(campo(p, 86, 100), "000000000012345");
    // Interest kind 1 from 20/05/2022 at 0,05, followed by a zero in position 142.
    EXPECT_EQ(campo(p, 118, 142), "1200520220000000000000050");
    EXPECT_EQ(campo(p, 221, 240), "000"
                                  "0"
                                  "000"
                                  "09"
                                  "0000000000"
                                  " ");
    EXPECT_EQ(campo(l[3], 129, 153), "01310100SAO PAULO      SP");
    const QByteArray &r = l[4];
    // 2 % of 123,45 is 2,469: cut to 246.
    EXPECT_EQ(campo(r, 66, 89), "120052022000000000000246");
    // Seven records count the batch header, five segments and the batch trailer; then two titles
    // and 123,45 + 10,00 = 133,45. The file trailer adds the two outer records and reaches nine.
    EXPECT_EQ(campo(l[7], 18, 46), "00000700000200000000000013345");
    EXPECT_EQ(campo(l[8], 18, 29), "000001000009");
}

TEST_F(BanrisulTest, Cnab240RefusesAWriteOffCodeOutOfRange)
{
    m_boleto.LayoutRemessa = TFisLayoutRemessa::c240;
    // The CNAB 240 writer reads this field as the write-off code of segment P, and 5 is outside
    // the accepted codes.
    titulo(10.0).Instrucao2 = QStringLiteral("5");
    EXPECT_EQ(erro([&] { m_boleto.GerarRemessa(1); }),
              u"Código de Baixa/Devolução informado incorretamente!");
    EXPECT_TRUE(semArquivo());
}

// The variant of layout version 103 and above: its header, P and R differences, and
// "300" for a title that must not be protested.
TEST_F(BanrisulTest, Cnab240Variant103WritesItsOwnFields)
{
    m_boleto.LayoutRemessa = TFisLayoutRemessa::c240;
    // Set before the run, since the version decides which form of the records is written. It is
    // also printed as it stands in positions 164-166 of the file header.
    m_boleto.Banco().BancoClass().LayoutVersaoArquivo = 103;
    m_boleto.Cedente().IdentDistribuicao = TFisIdentDistribuicao::tbClienteDistribui;
    TFisTitulo &a = titulo(123.45);
    a.CaracTitulo = TFisCaracTitulo::tcSimples;
    a.CodigoNegativacao = TFisCodigoNegativacao::cnNaoProtestar;
    a.PercentualMulta = 2;
    a.DataMulta = QDate(2022, 5, 20);
    const QList<QByteArray> l = gerar();
    ASSERT_EQ(l.size(), 7);
    EXPECT_EQ(campo(l[0], 164, 166), "103");
    EXPECT_EQ(campo(l[1], 12, 13), "  ");
    EXPECT_EQ(campo(l[1], 74, 103), QByteArray("LOJA EXEMPLO COMERCIO LTDA").leftJustified(30));
    EXPECT_EQ(campo(l[1], 200, 207), QByteArray(8, ' '));
    const QByteArray &p = l[2];
    // The same three positions read 020 in the base layout.
    EXPECT_EQ(campo(p, 60, 62), "122");
    EXPECT_EQ(campo(p, 221, 223), "300");
    EXPECT_EQ(campo(p, 230, 240), "00008050761");
    EXPECT_EQ(campo(l[3], 14, 14), "Q");
    const QByteArray &r = l[4];
    EXPECT_EQ(campo(r, 14, 14), "R");
    EXPECT_EQ(campo(r, 180, 240), QByteArray(20, ' ') + QByteArray(16, '0') + ' '
                                      + QByteArray(12, '0') + "  0" + QByteArray(9, ' '));
}

// A title written in CNAB 400 keeps what it held: the 400 layout's instruction codes ("18"
// for the fine) are no write-off code of a CNAB 240 run of the same title.
TEST_F(BanrisulTest, ATitleOfACnab400RunGoesToCnab240Too)
{
    TFisTitulo &t = titulo(123.45);
    t.PercentualMulta = 2;
    t.DataMulta = QDate(2022, 5, 20);
    m_boleto.NomeArqRemessa = QStringLiteral("c400.rem");
    EXPECT_EQ(campo(gerar()[1], 157, 160), "2318");
    // The 18 was written to the record without being stored in the title. Had it stayed here, the
    // next run would take it as a write-off code and refuse the title.
    EXPECT_TRUE(t.Instrucao2.isEmpty());
    m_boleto.LayoutRemessa = TFisLayoutRemessa::c240;
    m_boleto.NomeArqRemessa = QStringLiteral("c240.rem");
    const QList<QByteArray> l = gerar();
    EXPECT_EQ(campo(l[2], 224, 227), "0000");
}

} // namespace
} // namespace kd::boleto
