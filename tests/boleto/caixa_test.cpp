/*
 * Checks Caixa slips and remittance files, from the check digit rule up to whole CNAB 400 and CNAB
 * 240 files. The carteira and CarteiraEnvio of a title give a two-digit modality, which goes in
 * front of the own number and is also spread through the barcode's free field; LayoutVersaoArquivo
 * decides whether six or seven digits of the beneficiary code are used. Tests change these values
 * on a title or on the bank and write again, so they rely on each run working from the current
 * state. gerar() supplies the records as lines.
 */
#include "bancoremessa.h"

#include "boleto/tfisbanco.h"
#include "boleto/tfiscaixaeconomica.h"

namespace kd::boleto {
namespace {

using namespace kd::boleto::testing;

// The line break is part of the text, and slip and file writers are expected to give exactly the
// same message.
const QString kCarteiraInvalida = QStringLiteral("Carteira Inválida.\r\nUtilize \"RG\" ou \"SR\"");

class CaixaTest : public RemessaDoBanco
{
protected:
    CaixaTest()
        : RemessaDoBanco(TFisTipoCobranca::cobCaixaEconomica)
    {
    }

    TFisCaixaEconomica &caixa()
    {
        // Casting to a reference makes a wrong bank class throw std::bad_cast instead of yielding
        // a null pointer.
        return dynamic_cast<TFisCaixaEconomica &>(m_boleto.Banco().BancoClass());
    }

    // The fixture's person, in carteira "RG", issued by the beneficiary.
    TFisTitulo &titulo(const QString &nossoNumero = QStringLiteral("123"))
    {
        TFisTitulo &t = tituloPessoa(m_boleto);
        t.setCarteira(QStringLiteral("RG"));
        t.setNossoNumero(nossoNumero);
        // A message adds a record of kind 2 in CNAB 400 and segments S in CNAB 240, which would
        // shift the indices the tests use.
        t.Mensagem.clear();
        return t;
    }
};

// The fixture's two titles, in "RG" and "SR", against the goldens composed by hand.
TEST_F(CaixaTest, BothLayoutsOfTwoTitlesEqualTheirGoldens)
{
    // The titles are created once, outside the loop, so the CNAB 240 golden is compared after the
    // CNAB 400 run has already used them.
    tituloPessoa(m_boleto).setCarteira(QStringLiteral("RG"));
    tituloEmpresa(m_boleto).setCarteira(QStringLiteral("SR"));
    for (const auto layout : {TFisLayoutRemessa::c400, TFisLayoutRemessa::c240}) {
        m_boleto.LayoutRemessa = layout;
        const bool c400 = layout == TFisLayoutRemessa::c400;
        m_boleto.NomeArqRemessa = c400 ? QStringLiteral("c400.rem") : QStringLiteral("c240.rem");
        gerar();
        EXPECT_EQ(diferencasPosicionais(
                      lerArquivo(golden(c400 ? QStringLiteral("caixa/c400-dois-titulos.rem")
                                             : QStringLiteral("caixa/c240-dois-titulos.rem"))),
                      lerArquivo(m_boleto.DirArqRemessa + u'/' + m_boleto.NomeArqRemessa),
                      c400 ? QStringLiteral("caixa/campos-400.tsv")
                           : QStringLiteral("caixa/campos-240.tsv")),
                  "");
    }
}

TEST_F(CaixaTest, OwnNumberItsDigitAndTheSlipField)
{
    TFisTitulo &t = titulo();
    // Modality 14 followed by the own number zero-filled to 15 digits.
    EXPECT_EQ(caixa().NossoNumeroCompleto(t), u"14000000000000123");
    // With weights going from 9 down to 2 from the right: 3x9 + 2x8 + 1x7 + 4x2 + 1x9 = 67, which
    // leaves 1 modulo 11.
    EXPECT_EQ(caixa().CalcularDigitoVerificador(t), u"1");
    EXPECT_EQ(m_boleto.Banco().MontarCampoNossoNumero(t), u"14000000000000123-1");
    EXPECT_EQ(m_boleto.Banco().LocalPagamento(),
              u"Preferencialmente nas Casas Lotéricas até o valor limite");

    // The first digit follows the carteira, 1 for RG and 2 for SR. The second is 4 when the
    // beneficiary sends the slip and 1 for both ways in which the bank does.
    const struct
    {
        const char *carteira;
        TFisCarteiraEnvio envio;
        const char *modalidade;
    } casos[] = {{"RG", TFisCarteiraEnvio::tceBanco, "11"},
                 {"RG", TFisCarteiraEnvio::tceCedente, "14"},
                 {"SR", TFisCarteiraEnvio::tceBancoEmail, "21"},
                 {"SR", TFisCarteiraEnvio::tceCedente, "24"}};
    // The same title is changed in place, so a modality remembered from an earlier call would fail
    // here.
    for (const auto &c : casos) {
        t.setCarteira(QString::fromLatin1(c.carteira));
        t.CarteiraEnvio = c.envio;
        EXPECT_EQ(caixa().CodigoModalidade(t), QLatin1String(c.modalidade)) << c.carteira;
    }
}

// The remainder itself is the digit, not 11 minus it; 10 does not fit one position and becomes 0.
TEST_F(CaixaTest, RemaindersTenAndZeroGiveZeroAndOneGivesOne)
{
    // One digit d weighs 9: 6 -> 54 (10), 0 -> 0, 5 -> 45 (1).
    EXPECT_EQ(digitoCaixa(QStringLiteral("6")), u"0");
    EXPECT_EQ(digitoCaixa(QStringLiteral("0")), u"0");
    EXPECT_EQ(digitoCaixa(QStringLiteral("5")), u"1");
    // The ninth digit from the right weighs 9 again: 1 then eight zeros -> 9.
    EXPECT_EQ(digitoCaixa(QStringLiteral("100000000")), u"9");
}

TEST_F(CaixaTest, BarcodeCarriesTheBeneficiaryAndTheShuffledOwnNumber)
{
    // All 15 digits are used, so a group placed wrongly in the free field shows up.
    TFisTitulo &t = titulo(QStringLiteral("987654321012345"));
    const QString barras = codigoBarras(t);
    ASSERT_EQ(barras.size(), 44);
    EXPECT_EQ(barras.left(3), u"104");
    EXPECT_EQ(barras.mid(9, 10), u"0000015000");
    // Free field: code 456789 and its digit, own digits 1-3, "1", 4-6, "4", 7-15, digit.
    const QString livre = barras.mid(19);
    // Six of the seven digits of 4567890 are taken. The digit after them is compared with
    // CalcularDVCedente rather than a fixed value.
    EXPECT_EQ(livre.left(6), u"456789");
    EXPECT_EQ(livre.mid(6, 1), caixa().CalcularDVCedente(t));
    // 987, 1, 654, 4, 321012345: the two inserted digits are those of modality 14.
    EXPECT_EQ(livre.mid(7, 17), u"98716544321012345");
    // Computed over the 24 digits before it, so it has to be the last step in building the field.
    EXPECT_EQ(livre.right(1), digitoCaixa(livre.left(24)));
    EXPECT_EQ(m_boleto.Banco().MontarCampoCodigoCedente(t),
              QStringLiteral("1234/4567890-") + caixa().CalcularDVCedente(t));
    // The 44 digits of the barcode plus one check digit for each of the first three groups.
    EXPECT_EQ(m_boleto.Banco().MontarLinhaDigitavel(barras, t).remove(u' ').remove(u'.').size(),
              47);

    // In the seven-digit layouts the code fills 1-7 and has no digit of its own.
    m_boleto.Banco().BancoClass().LayoutVersaoArquivo = 7;
    EXPECT_EQ(codigoBarras(t).mid(19, 8), u"45678909");
}

TEST_F(CaixaTest, AnyCarteiraButRgOrSrStopsSlipAndFile)
{
    TFisTitulo &t = titulo();
    // Lower case is refused too: the carteira is compared exactly.
    t.setCarteira(QStringLiteral("sr"));
    EXPECT_EQ(erro([&] { m_boleto.Banco().MontarCodigoBarras(t); }), kCarteiraInvalida);
    EXPECT_EQ(erro([&] { m_boleto.Banco().MontarCampoNossoNumero(t); }), kCarteiraInvalida);
    EXPECT_EQ(erro([&] { m_boleto.GerarRemessa(1); }), kCarteiraInvalida);
    // The layouts are tried in turn, since both have to refuse the title before leaving a file.
    m_boleto.LayoutRemessa = TFisLayoutRemessa::c240;
    EXPECT_EQ(erro([&] { m_boleto.GerarRemessa(1); }), kCarteiraInvalida);
    EXPECT_TRUE(semArquivo());
}

TEST_F(CaixaTest, Cnab400DetailOfATitle)
{
    TFisTitulo &t = titulo();
    // Left without a date on purpose of the check on positions 174-179 below.
    t.ValorDesconto = 1.25;
    t.DataProtesto = QDate(2022, 5, 29);
    const QList<QByteArray> l = gerar(7);
    ASSERT_EQ(l.size(), 3);
    const QByteArray &h = l[0];
    // Agency 1234 and the six-digit code, then ten blanks.
    EXPECT_EQ(campo(h, 27, 46), "1234456789          ");
    EXPECT_EQ(campo(h, 77, 103), "104C ECON FEDERAL 100522   ");
    EXPECT_EQ(campo(h, 390, 400), "00007000001");
    const QByteArray &d = l[1];
    EXPECT_EQ(campo(d, 1, 31), "1021122233300018112344567892000");
    EXPECT_EQ(campo(d, 57, 73), "14000000000000123");
    EXPECT_EQ(campo(d, 78, 84), "2005221");
    // After the due date, 150,00 and bank 104, the record closes with instruction 01, which goes
    // with the protest date set above.
    EXPECT_EQ(campo(d, 107, 160), "0101000123-1  190522000000001500010400000"
                                  "01N1005220100");
    // A discount without a date, the fine as 2 % of 150,00, protest ten days out.
    EXPECT_EQ(campo(d, 174, 179), "777777");
    EXPECT_EQ(campo(d, 219, 234), "0100012345678909");
    // The complement holds a line break; it arrives as two blanks, because a raw CR LF would cut
    // the record in two.
    EXPECT_EQ(campo(d, 275, 314).trimmed(), "RUA DAS FLORES, 100 APTO 5  FUNDOS");
    // The last six digits are the date of the fine: the title gives none, so the day after the due
    // date is used.
    EXPECT_EQ(campo(d, 327, 357), "01310100SAO PAULO      SP200522");
    EXPECT_EQ(campo(d, 358, 367), "0000000300");
    // Positions 392-393 hold the ten days, 394 a 1, and 395-400 the record's sequence.
    EXPECT_EQ(campo(d, 390, 400), "00101000002");
    // The run leaves the instruction it chose in the title, since the fixture sets none.
    EXPECT_EQ(t.Instrucao1, u"01");
    EXPECT_EQ(l[2], QByteArray("9") + QByteArray(393, ' ') + "000003");
}

TEST_F(CaixaTest, Cnab400FixedFineIsItsAmount)
{
    TFisTitulo &t = titulo();
    t.PercentualMulta = 7.5;
    // With this flag PercentualMulta is an amount: 7,5 is written as 750 cents whatever the title
    // is worth.
    t.MultaValorFixo = true;
    EXPECT_EQ(campo(gerar()[1], 358, 367), "0000000750");
    t.MultaValorFixo = false;
    t.setValorDocumento(2.675);
    t.PercentualMulta = 3;
    // 3 % of 2,675 (rounded to 2,68 when set) is 8,04 cents.
    EXPECT_EQ(campo(gerar()[1], 358, 367), "0000000008");
}

TEST_F(CaixaTest, Cnab400BankIssuedRgAndTheSevenDigitLayout)
{
    TFisTitulo &t = titulo();
    t.CarteiraEnvio = TFisCarteiraEnvio::tceBanco;
    QList<QByteArray> l = gerar();
    // When the bank issues an RG slip the file sends zeros after the modality, while the barcode
    // below still carries own number 123.
    EXPECT_EQ(campo(l[1], 57, 73), "11000000000000000");
    EXPECT_EQ(codigoBarras(t).mid(26, 17), u"00010001000000123");

    m_boleto.Banco().BancoClass().LayoutVersaoArquivo = 7;
    l = gerar();
    EXPECT_EQ(campo(l[0], 31, 37), "4567890");
    EXPECT_EQ(campo(l[0], 101, 103), "007");
    // Seven digits leave no room for the agency, so the field is the code zero-filled to ten.
    EXPECT_EQ(campo(l[1], 18, 27), "0004567890");
}

TEST_F(CaixaTest, Cnab400MessageRecordCarriesLinesOneToSix)
{
    TFisTitulo &t = titulo();
    for (int i = 1; i <= 8; ++i)
        t.Mensagem << QStringLiteral("linha %1").arg(i);
    QList<QByteArray> l = gerar();
    ASSERT_EQ(l.size(), 4);
    const QByteArray &m = l[2];
    EXPECT_EQ(campo(m, 1, 28), "2021122233300018112344567"
                               "89 ");
    EXPECT_EQ(campo(m, 57, 73), "14000000000000123");
    EXPECT_EQ(campo(m, 107, 110), "0101");
    EXPECT_EQ(campo(m, 140, 142), "104");
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(campo(m, 143 + 40 * i, 182 + 40 * i).trimmed(),
                  QByteArray("LINHA ") + QByteArray::number(i + 1));
    EXPECT_EQ(campo(m, 383, 400), QByteArray(12, ' ') + "000003");
    EXPECT_EQ(campo(l[3], 395, 400), "000004");

    // Without messages the record disappears and the trailer moves up to sequence 3.
    t.Mensagem.clear();
    l = gerar();
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(l[2].left(1), "9");
}

TEST_F(CaixaTest, Cnab400DayCountsOfAHundredAreRefused)
{
    TFisTitulo &t = titulo();
    t.DataBaixa = t.Vencimento().addDays(30);
    EXPECT_EQ(campo(gerar()[1], 392, 393), "30");
    // DataBaixa is still set, but the protest is the one written to the shared positions 392-393.
    // They hold two digits, so 100 is refused with the title named instead of being cut.
    t.DataProtesto = t.Vencimento().addDays(100);
    EXPECT_EQ(erro([&] { m_boleto.GerarRemessa(2); }),
              u"Campo CAIXA detalhe 400 dias de protesto/baixa (posições 392-393) não comporta "
              u"100 no título 000123-1");
}

TEST_F(CaixaTest, Cnab240OfTwoTitlesCountsItsRecords)
{
    m_boleto.LayoutRemessa = TFisLayoutRemessa::c240;
    titulo();
    TFisTitulo &b = tituloEmpresa(m_boleto);
    b.setCarteira(QStringLiteral("SR"));
    b.Mensagem.clear();
    const QList<QByteArray> l = gerar(3);
    // Two titles of three segments each, plus header and trailer of batch and file.
    ASSERT_EQ(l.size(), 10);
    for (const QByteArray &r : l)
        EXPECT_EQ(r.size(), 240);
    EXPECT_EQ(campo(l[0], 1, 72), "10400000         21122233300018100000000000000000000"
                                  "01234545678900000000");
    EXPECT_EQ(campo(l[0], 143, 171), "11005202214301500000305000000");
    EXPECT_EQ(campo(l[0], 192, 211), "REMESSA-PRODUCAO    ");
    EXPECT_EQ(campo(l[1], 1, 73), "10400011R0100030 2011222333000181"
                                  "4567890"
                                  "0000000000000"
                                  "01234"
                                  "5"
                                  "456789"
                                  "0000000"
                                  "0");
    const char *segmentos = "PQRPQR";
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(campo(l[2 + i], 9, 14),
                  QByteArray::number(i + 1).rightJustified(5, '0') + segmentos[i]);
    }
    const QByteArray &p = l[2];
    // The agency fills five positions and its digit one; the code comes next, then zeros, and
    // modality 14 with the own number starts at position 41.
    EXPECT_EQ(campo(p, 16, 62), "01012345456789000000000001400000000000012311220");
    EXPECT_EQ(campo(p, 107, 141), "02N10052022120052022000000000000005");
    EXPECT_EQ(campo(l[5], 41, 42), "24");
    // Protest code 1 with the 05 of DiasDeProtesto, then 2, no days, and 09.
    EXPECT_EQ(campo(l[5], 221, 229), "105200009");
    const QByteArray &r = l[4];
    // 2 % without a date: code 2, the day after the due date, 200.
    EXPECT_EQ(campo(r, 66, 89), "220052022000000000000200");
    // 150,00 + 2,68 = 152,68, the second title having been rounded up from 2,675 when set.
    EXPECT_EQ(campo(l[8], 18, 46), "00000800000200000000000015268");
    EXPECT_EQ(campo(l[9], 18, 29), "000001000010");
}

TEST_F(CaixaTest, Cnab240HomologationInterestAndMessages)
{
    m_boleto.LayoutRemessa = TFisLayoutRemessa::c240;
    m_boleto.Homologacao = true;
    TFisTitulo &t = titulo();
    t.ValorMoraJuros = 1.50;
    // Interest without a date keeps its kind and amount, and its date is filled with zeros.
    t.DataMoraJuros = QDate();
    t.Mensagem << QStringLiteral("um") << QStringLiteral("dois") << QStringLiteral("três");
    QList<QByteArray> l = gerar();
    ASSERT_EQ(l.size(), 9);
    EXPECT_EQ(campo(l[0], 192, 211), "REMESSA-TESTE       ");
    EXPECT_EQ(campo(l[2], 118, 141), "100000000000000000000150");
    // Lines 1 and 2 in kind 2, line 3 on in kind 3: none of them lost.
    EXPECT_EQ(campo(l[5], 9, 14), "00004S");
    EXPECT_EQ(campo(l[5], 18, 162),
              "200" + QByteArray("UM / DOIS").leftJustified(140, ' ') + "00");
    EXPECT_EQ(campo(l[6], 9, 14), "00005S");
    EXPECT_EQ(campo(l[6], 18, 240), "3TRES" + QByteArray(218, ' '));
    EXPECT_EQ(campo(l[7], 18, 29), "000007000001");
    EXPECT_EQ(campo(l[8], 24, 29), "000009");

    // A single line fits the kind 2 segment, so the kind 3 one is not written and the file is one
    // record shorter.
    t.Mensagem = QStringList{QStringLiteral("só uma")};
    l = gerar();
    ASSERT_EQ(l.size(), 8);
    EXPECT_EQ(campo(l[5], 18, 28), "200SO UMA  ");
}

TEST_F(CaixaTest, Cnab240CountersStartAtEveryFile)
{
    m_boleto.LayoutRemessa = TFisLayoutRemessa::c240;
    titulo();
    TFisTitulo &ruim = titulo(QStringLiteral("124"));
    // The failure comes at the second title, after the first could already have advanced the
    // counters. The next file must still start at 00001 and total 300,00.
    ruim.setCarteira(QStringLiteral("XX"));
    EXPECT_EQ(erro([&] { m_boleto.GerarRemessa(1); }), kCarteiraInvalida);
    EXPECT_TRUE(semArquivo());
    ruim.setCarteira(QStringLiteral("RG"));
    const QList<QByteArray> l = gerar(2);
    ASSERT_EQ(l.size(), 10);
    EXPECT_EQ(campo(l[2], 9, 13), "00001");
    EXPECT_EQ(campo(l[8], 18, 46), "00000800000200000000000030000");
}

} // namespace
} // namespace kd::boleto
