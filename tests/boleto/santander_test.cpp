/*
 * Checks Santander's remittance files in both layouts, along with the own-number digit, the slip
 * texts and the barcode. The fixture fills in the beneficiary's transmission code and modality,
 * and titulo() adds a title with own number 1 and no message lines, so that a test controls which
 * optional records appear. gerar() returns the records by index, while erro() captures the text of
 * a refusal. Santander240Test reuses all of this with the other layout.
 */
#include "bancoremessa.h"

#include "boleto/tfisbanco.h"
#include "boleto/tfisbancosantander.h"

namespace kd::boleto {
namespace {

using namespace kd::boleto::testing;

class SantanderTest : public RemessaDoBanco
{
protected:
    SantanderTest()
        : RemessaDoBanco(TFisTipoCobranca::cobSantander)
    {
        m_boleto.Cedente().CodigoTransmissao = QStringLiteral("12340000123456");
        m_boleto.Cedente().Modalidade = QStringLiteral("101");
    }

    TFisBancoSantander &santander()
    {
        // The cast to a reference throws std::bad_cast if another bank's class is active, so a
        // wrong setup fails at once instead of testing the wrong rules.
        return dynamic_cast<TFisBancoSantander &>(m_boleto.Banco().BancoClass());
    }

    // The fixture's person without its message line, own number 1.
    TFisTitulo &titulo()
    {
        TFisTitulo &t = tituloPessoa(m_boleto);
        t.setNossoNumero(QStringLiteral("1"));
        t.Mensagem.clear();
        return t;
    }
};

// The fixture's two titles (carteira 101 and 009) against the goldens composed by hand.
TEST_F(SantanderTest, BothLayoutsOfTwoTitlesEqualTheirGoldens)
{
    tituloPessoa(m_boleto).setCarteira(QStringLiteral("101"));
    tituloEmpresa(m_boleto).EspecieDoc = QStringLiteral("DM");
    // Both layouts are generated from the same two titles, so the first run must not leave a
    // change in them that alters the second. The file name differs per layout and the result is
    // read back from disk under that name.
    for (const auto layout : {TFisLayoutRemessa::c400, TFisLayoutRemessa::c240}) {
        m_boleto.LayoutRemessa = layout;
        const QString nome = layout == TFisLayoutRemessa::c400 ? QStringLiteral("400")
                                                               : QStringLiteral("240");
        m_boleto.NomeArqRemessa = QStringLiteral("c%1.rem").arg(nome);
        gerar();
        EXPECT_EQ(
            diferencasPosicionais(
                lerArquivo(golden(QStringLiteral("santander/c%1-dois-titulos.rem").arg(nome))),
                lerArquivo(m_boleto.DirArqRemessa + u'/' + m_boleto.NomeArqRemessa),
                QStringLiteral("santander/campos-%1.tsv").arg(nome)),
            "");
    }
}

TEST_F(SantanderTest, OwnNumberDigitSlipTextsAndCarteiraRewrite)
{
    TFisTitulo &t = titulo();
    EXPECT_EQ(t.NossoNumero(), u"000000000001");
    // 000000000001: 1x2 = 2, remainder 2, digit 11 - 2 = 9.
    EXPECT_EQ(santander().CalcularDigitoVerificador(t), u"9");
    // 000000000011: 1x2 + 1x3 = 5, remainder 5, digit 6; 0 and 1 remainders give 0.
    t.setNossoNumero(QStringLiteral("11"));
    EXPECT_EQ(santander().CalcularDigitoVerificador(t), u"6");
    t.setNossoNumero(QStringLiteral("0"));
    EXPECT_EQ(santander().CalcularDigitoVerificador(t), u"0");
    t.setNossoNumero(QStringLiteral("6")); // 12: remainder 1
    EXPECT_EQ(santander().CalcularDigitoVerificador(t), u"0");

    t.setNossoNumero(QStringLiteral("1"));
    t.setCarteira(QStringLiteral("5"));
    EXPECT_EQ(t.Carteira(), u"005");
    // Building the slip text also rewrites the title's carteira from "005" to "101", so the checks
    // around this call depend on their order.
    EXPECT_EQ(m_boleto.Banco().MontarCampoNossoNumero(t), u"000000000001 9");
    EXPECT_EQ(t.Carteira(), u"101");
    EXPECT_EQ(santander().CodigoCarteira(t), u"5");
    m_boleto.Cedente().ResponEmissao = TFisResponEmissao::tbBancoEmite;
    // Same title and carteira as above: only who issues the slip changed, and that turns the code
    // from "5" into "1".
    EXPECT_EQ(santander().CodigoCarteira(t), u"1");
    EXPECT_EQ(m_boleto.Banco().MontarCampoCodigoCedente(t), u"1234-5/4567890");

    const QString barras = codigoBarras(t);
    EXPECT_EQ(barras.left(3), u"033");
    // The last 25 of the barcode's 44 digits: "9", the beneficiary's "4567890", the own number
    // with its digit "0000000000019", "0" and the carteira "101".
    EXPECT_EQ(barras.mid(19), u"9456789000000000000190101");
}

TEST_F(SantanderTest, Cnab400DetailMessagesAndTrailer)
{
    TFisTitulo &t = titulo();
    t.setCarteira(QStringLiteral("5"));
    t.DataProtesto = t.Vencimento().addDays(10);
    t.Mensagem << QStringLiteral("um") << QStringLiteral("dois") << QStringLiteral("três");
    TFisTitulo &b = tituloEmpresa(m_boleto);
    b.Mensagem.clear();
    const QList<QByteArray> l = gerar();
    // Header, first detail, its three message records, second detail and trailer. The second
    // title's messages were cleared, so it adds just one record.
    ASSERT_EQ(l.size(), 7);
    EXPECT_EQ(campo(l[0], 27, 46), "00000012340000123456");
    EXPECT_EQ(campo(l[0], 77, 100), "033SANTANDER      100522");
    const QByteArray &d = l[1];
    // After "1", "02" and the 14-digit CNPJ, columns 18-37 hold the transmission code with zeros
    // behind it. In the header and the message records the zeros stand in front.
    EXPECT_EQ(campo(d, 1, 37), "102112223330001811234000012345600"
                               "0000");
    // 63-70 are seven digits of own number and the check digit, "0000001" and "9". The closing
    // "0200" is the fine of 2.00 with two implied decimals.
    EXPECT_EQ(campo(d, 63, 82), "00000019000000 40200");
    // Among these columns 108 is the carteira code "5", 127-139 the value 150.00 in cents, 143-147
    // the agency "12345", 148-149 the species "01" and 157-158 the instruction "06".
    EXPECT_EQ(campo(d, 102, 160), "000000501000123-1  190522000000001500003312345"
                                  "01N1005220600");
    // "10" in 392-393 is the distance from due date to DataProtesto, and the record closes with
    // its sequence number.
    EXPECT_EQ(campo(d, 382, 400), " I56      10 000002");
    for (int i = 0; i < 3; ++i) {
        const QByteArray &m = l[2 + i];
        EXPECT_EQ(campo(m, 1, 1), "2");
        EXPECT_EQ(campo(m, 18, 49), "00000012340000123456"
                                    "          01");
        // The header is record 1 and the detail record 2, so the messages start at 3.
        EXPECT_EQ(campo(m, 395, 400), QByteArray::number(3 + i).rightJustified(6, '0'));
    }
    EXPECT_EQ(campo(l[2], 50, 52), "UM ");
    EXPECT_EQ(campo(l[4], 50, 53), "TRES");
    // The second title: carteira 9 sends no agency, protest in 5 days.
    EXPECT_EQ(campo(l[5], 108, 108), "0");
    // "dm" is the bank's DM whatever its case.
    EXPECT_EQ(campo(l[5], 143, 149), "0000001");
    EXPECT_EQ(campo(l[5], 392, 393), "05");
    // "9", then 7 records, then the total in 13 digits: 152.68, of which the first title accounts
    // for 150.00.
    EXPECT_EQ(campo(l[6], 1, 20), "90000070000000015268");
    EXPECT_EQ(campo(l[6], 395, 400), "000007");
}

TEST_F(SantanderTest, Cnab400RefusesAnOwnNumberItCannotCarry)
{
    TFisTitulo &t = titulo();
    t.setNossoNumero(QStringLiteral("12345678"));
    EXPECT_EQ(erro([&] { m_boleto.GerarRemessa(1); }),
              u"Nosso Número maior que 7 dígitos não cabe na remessa CNAB 400 do Santander");
    EXPECT_TRUE(semArquivo());
    // Eleven characters, but the leading zeros don't count towards the limit: the seven digits
    // left fit the field exactly.
    t.setNossoNumero(QStringLiteral("00001234567"));
    EXPECT_EQ(campo(gerar()[1], 63, 69), "1234567");
}

class Santander240Test : public SantanderTest
{
protected:
    Santander240Test() { m_boleto.LayoutRemessa = TFisLayoutRemessa::c240; }

    static QByteArray segmentos(const QList<QByteArray> &l)
    {
        QByteArray out;
        // Skips the two headers in front and the two trailers at the end. A list of four records
        // or fewer gives an empty result.
        for (qsizetype i = 2; i + 2 < l.size(); ++i)
            out += campo(l[i], 9, 14) + ' ';
        return out.trimmed();
    }
};

TEST_F(Santander240Test, SegmentsAreNumberedAcrossMixedTitles)
{
    // With neither a fine nor message lines there is no segment R, so the sequence goes from Q
    // straight to S.
    titulo().PercentualMulta = 0;
    TFisTitulo &empresa = tituloEmpresa(m_boleto);
    empresa.Mensagem.clear();
    empresa.EspecieDoc = QStringLiteral("DM");
    QList<QByteArray> l = gerar();
    EXPECT_EQ(segmentos(l), "00001P 00002Q 00003S 00004P 00005Q 00006S");
    // Six segments plus the batch's header and trailer give 8. The file trailer then counts 1
    // batch and 10 records.
    EXPECT_EQ(campo(l[8], 18, 23), "000008");
    EXPECT_EQ(campo(l[9], 18, 29), "000001000010");

    m_boleto.ListadeBoletos().Clear();
    titulo();
    TFisTitulo &baixa = tituloEmpresa(m_boleto);
    // This title keeps its fixture message, yet as a write-off it still gets no R or S.
    baixa.EspecieDoc = QStringLiteral("DM");
    baixa.OcorrenciaOriginal.Tipo = TFisTipoOcorrencia::toRemessaBaixar;
    l = gerar();
    // The write-off goes as P with its Q (the bank refuses a P alone), without R and S.
    EXPECT_EQ(segmentos(l), "00001P 00002Q 00003R 00004S 00005P 00006Q");
    EXPECT_EQ(campo(l[6], 16, 17), "02");
    EXPECT_EQ(campo(l[7], 16, 17), "02");
    EXPECT_EQ(campo(l[8], 18, 23), "000008");
    EXPECT_EQ(campo(l[9], 24, 29), "000010");
    // Neither title has a guarantor: kind "0", no document.
    EXPECT_EQ(campo(l[3], 154, 169), "0" + QByteArray(15, '0'));
}

TEST_F(Santander240Test, SegmentFieldsAndMessageLines)
{
    TFisTitulo &t = titulo();
    t.ValorMoraJuros = 0.004;
    t.Sacado.SacadoAvalista.NomeAvalista = QStringLiteral("Fiador SA");
    t.Sacado.SacadoAvalista.CNPJCPF = QStringLiteral("11.222.333/0001-81");
    t.Mensagem << QStringLiteral("linha 1") << QStringLiteral("linha 2")
               << QStringLiteral("linha 3");
    const QList<QByteArray> l = gerar();
    // Two headers, P, Q, R and S for the single title, and two trailers.
    ASSERT_EQ(l.size(), 8);
    // The transmission code is numeric 9(15): zero-filled.
    EXPECT_EQ(campo(l[0], 17, 47), "2011222333000181012340000123456");
    EXPECT_EQ(campo(l[1], 54, 68), "012340000123456");
    const QByteArray &p = l[2];
    // Two blanks and "0000000000019" hold the own number with its digit 9, right after the two
    // ten-column account fields.
    EXPECT_EQ(campo(p, 18, 60), "12345"
                                "0000123456"
                                "0000123456"
                                "  0000000000019"
                                "121");
    // 0,004 a day is nothing at two places: code 3, no date.
    EXPECT_EQ(campo(p, 107, 141), "02N10052022"
                                  "3"
                                  "00000000"
                                  "000000000000000");
    EXPECT_EQ(campo(p, 221, 229), "000200000");
    EXPECT_EQ(campo(l[3], 154, 169), "1011222333000181");
    const QByteArray &r = l[4];
    EXPECT_EQ(campo(r, 66, 89), "2"
                                "00000000"
                                "000000000000200");
    EXPECT_EQ(campo(r, 100, 179), QByteArray("LINHA 1").leftJustified(40, ' ')
                                      + QByteArray("LINHA 2").leftJustified(40, ' '));
    // R has room for two message lines of 40 columns, so the third moves on to segment S.
    EXPECT_EQ(campo(l[5], 18, 58), "2" + QByteArray("LINHA 3").leftJustified(40, ' '));

    // Without a fine R still carries lines 1 and 2.
    t.PercentualMulta = 0;
    const QList<QByteArray> semMulta = gerar();
    ASSERT_EQ(semMulta.size(), 8);
    EXPECT_EQ(campo(semMulta[4], 14, 14), "R");
    // One code column and 23 zeros fill 66-89, ten blanks follow, and the first message line still
    // starts at column 100.
    EXPECT_EQ(campo(semMulta[4], 66, 107), "0" + QByteArray(23, '0') + "          LINHA 1 ");
}

TEST_F(Santander240Test, ProtestBlockSpeciesAndTheirRefusals)
{
    TFisTitulo &t = titulo();
    t.DiasDeProtesto = 5;
    t.DataProtesto = t.Vencimento().addDays(5);
    t.TipoDiasProtesto = TFisTipoDiasIntrucao::diUteis;
    // "2" stands for working days here, "05" are the days, and the last "2" is the write-off code
    // that is also sent without a protest.
    EXPECT_EQ(campo(gerar()[2], 221, 224), "2052");

    t.EspecieDoc = QStringLiteral("13");
    EXPECT_EQ(campo(gerar()[2], 107, 108), "13");
    t.EspecieDoc = QStringLiteral("XX");
    EXPECT_EQ(erro([&] { m_boleto.GerarRemessa(2); }),
              u"Espécie de documento informada incorretamente!");
    // Puts back an accepted species, so that the next refusal can only come from Instrucao2.
    t.EspecieDoc = QStringLiteral("DM");
    t.Instrucao2 = QStringLiteral("5");
    EXPECT_EQ(erro([&] { m_boleto.GerarRemessa(2); }),
              u"Código de Baixa/Devolução informado incorretamente!");
    // The two successful gerar() calls left one file each, and the two refused calls left none.
    EXPECT_EQ(QDir(m_boleto.DirArqRemessa).entryList(QDir::Files).size(), 2);
}

} // namespace
} // namespace kd::boleto
