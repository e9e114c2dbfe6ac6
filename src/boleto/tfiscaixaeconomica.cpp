/*
 * Supplies the Caixa rules: the own number and its check digits, the 25-digit free field and the
 * CNAB 400 records. CodigoModalidade feeds NossoNumeroCompleto, which in turn feeds both the
 * printed own number and the free field, so a refused carteira stops printing and remittance
 * alike. codigoSeteDigitos reads the two layout versions and so sets the width of the beneficiary
 * code. In a CNAB 400 file the header must come first, then the titles, then the trailer, because
 * details and trailer number themselves from the size of the shared remessa list.
 */
#include "boleto/tfiscaixaeconomica.h"

#include "boleto/cedente.h"
#include "boleto/registro.h"
#include "boleto/tfisboleto.h"
#include "boleto/titulo.h"
#include "platform/error/error.h"

namespace kd::boleto {

namespace {

// A discount date up to and including this day counts as not filled in when the CNAB 400 detail
// picks its discount date.
const QDate kCaixaLimiteDesconto(2000, 1, 1);

// The fine of the CAIXA record, in cents: a fixed fine is its amount, a percentage is taken
// of the face value (half to even).
std::int64_t multaCaixa(const TFisTitulo &titulo)
{
    // PercentualMulta holds an amount when MultaValorFixo is set and a percentage otherwise. It
    // becomes a Valor first, so the arithmetic below runs on integers.
    const Valor multa = valorDeDouble(titulo.PercentualMulta);
    if (titulo.MultaValorFixo)
        return centavos(multa);
    // percentage x amount is already in cents: 2 % of 150,00 is 300.
    const __int128 produto = static_cast<__int128>(multa.units())
                             * titulo.ValorDocumento().units();
    // Each factor carries four decimals, so the product carries eight: 2 % is 20000 units, 150,00
    // is 1500000, the product is 30000000000, and dividing by this scale leaves 300 cents. The
    // 128-bit product has room for amounts that would overflow 64 bits.
    const __int128 escala = 100000000;
    __int128 q = produto / escala;
    const __int128 r = produto % escala;
    // Above half a cent rounds up, exactly half goes to the even cent: 1 % of 0,50 is 0.5 and
    // gives 0, 3 % of 0,50 is 1.5 and gives 2. The test expects a non-negative product; the detail
    // record asks for a fine only when PercentualMulta is above zero.
    if (2 * r > escala || (2 * r == escala && (q % 2) != 0))
        ++q;
    return static_cast<std::int64_t>(q);
}

// True only for a date strictly after the due date. The due date itself, or an invalid date on
// either side, gives false, so callers may count days between the two without checking validity
// again.
bool caixaDepoisDoVencimento(const QDate &data, const TFisTitulo &titulo)
{
    return data.isValid() && titulo.Vencimento().isValid() && data > titulo.Vencimento();
}

} // namespace

// Example: "12" gives 2 x 9 + 1 x 8 = 26, and 26 modulo 11 is 4, so the digit is "4". Leading
// zeros add nothing to the sum, so padding a number on the left does not change its digit.
QString digitoCaixa(const QString &digitos)
{
    validators::TFisCalcDigito m;
    // The weights are set after this call, so that they stand over whatever defaults it loads.
    m.CalculoPadrao();
    m.setMultiplicadorFinal(2);
    m.setMultiplicadorInicial(9);
    m.setDocumento(digitos.toStdString());
    m.Calcular();
    const int resto = m.ModuloFinal();
    // The remainder itself is the digit, with no subtraction from 11. A 10 would take two columns
    // and shift the fields built from it: "6" gives 54, remainder 10, and is written "0".
    return resto == 10 ? QStringLiteral("0") : QString::number(resto);
}

// The layout versions set here select the six-character beneficiary code. codigoSeteDigitos looks
// at them on each call, so a later change to them also changes the free field and the check
// digits, not just the remittance records.
TFisCaixaEconomica::TFisCaixaEconomica(TFisBanco &banco)
    : TFisBancoClass(banco)
{
    Numero = 104;
    Digito = 0;
    Nome = QStringLiteral("Caixa Economica Federal");
    TamanhoAgencia = 5;
    TamanhoMaximoNossoNum = 15;
    TamanhoCarteira = 2;
    CodigosMoraAceitos = QStringLiteral("123");
    LayoutVersaoArquivo = 50;
    LayoutVersaoLote = 30;
    OrientacoesBanco.clear();
    OrientacoesBanco.append(
        QStringLiteral("SAC CAIXA: 0800 726 0101 (informações, reclamações, sugestões e elogios) "
                       "\r\nPara pessoas com deficiência auditiva ou de fala: 0800 726 2492 "
                       "\r\nOuvidoria: 0800 725 7474 - www.caixa.gov.br"));
}

QString TFisCaixaEconomica::TextoLocalPagamento() const
{
    return QStringLiteral("Preferencialmente nas Casas Lotéricas até o valor limite");
}

// File layout 7 is enough by itself, while 107 counts only together with batch layout 67. Changing
// one of that pair without the other falls back to six characters.
bool TFisCaixaEconomica::codigoSeteDigitos() const
{
    return LayoutVersaoArquivo == 7 || (LayoutVersaoArquivo == 107 && LayoutVersaoLote == 67);
}

// The first digit comes from the carteira and the second from who sends it; a CarteiraEnvio other
// than tceCedente counts as the bank. The comparison is exact, so "rg" or a value with spaces is
// refused with kd::Error.
QString TFisCaixaEconomica::CodigoModalidade(const TFisTitulo &titulo) const
{
    const bool banco = titulo.CarteiraEnvio != TFisCarteiraEnvio::tceCedente;
    if (titulo.Carteira() == u"RG")
        return banco ? QStringLiteral("11") : QStringLiteral("14");
    if (titulo.Carteira() == u"SR")
        return banco ? QStringLiteral("21") : QStringLiteral("24");
    throw kd::Error(QStringLiteral("Carteira Inválida.\r\nUtilize \"RG\" ou \"SR\""));
}

// Carteira "RG" sent by the beneficiary with own number 123 gives "14" + "000000000000123".
// Padding does not cut, so an own number of more than 15 digits would make the result longer than
// the 17 positions MontarCampoLivre slices.
QString TFisCaixaEconomica::NossoNumeroCompleto(const TFisTitulo &titulo) const
{
    return CodigoModalidade(titulo)
           + somenteDigitos(titulo.NossoNumero()).rightJustified(15, u'0');
}

// Pads on the left and then keeps the leading characters: "1234" becomes "001234", while "1234567"
// in a six-character layout becomes "123456".
QString TFisCaixaEconomica::CodigoCedenteFormatado() const
{
    const int tamanho = codigoSeteDigitos() ? 7 : 6;
    return Cedente().CodigoCedente.rightJustified(tamanho, u'0').left(tamanho);
}

QString TFisCaixaEconomica::CalcularDigitoVerificador(const TFisTitulo &titulo)
{
    return digitoCaixa(NossoNumeroCompleto(titulo));
}

QString TFisCaixaEconomica::CalcularDVCedente(const TFisTitulo &) const
{
    return digitoCaixa(CodigoCedenteFormatado());
}

// Reorders the 17 digits around the beneficiary code: own-number digits 1-3, first modality digit,
// own-number digits 4-6, second modality digit, own-number digits 7-15. With code 1234 and
// "14000000000000123" the first 24 digits are "0012343" "000" "1" "000" "4" "000000123".
QString TFisCaixaEconomica::MontarCampoLivre(const TFisTitulo &titulo)
{
    const QString nn = NossoNumeroCompleto(titulo);
    // The beneficiary part must be seven digits for the field to come out at 25. A six-character
    // code is completed by its own check digit, a seven-character one already fills the space and
    // goes without.
    const QString cedente = codigoSeteDigitos()
                                ? CodigoCedenteFormatado()
                                : CodigoCedenteFormatado() + CalcularDVCedente(titulo);
    // This order is what the last check digit is computed over, so the slices cannot be rearranged
    // separately from it.
    const QString campo = cedente + nn.mid(2, 3) + nn.mid(0, 1) + nn.mid(5, 3) + nn.mid(1, 1)
                          + nn.mid(8, 9);
    return campo + digitoCaixa(campo);
}

QString TFisCaixaEconomica::MontarCampoNossoNumero(const TFisTitulo &titulo)
{
    return NossoNumeroCompleto(titulo) + u'-' + CalcularDigitoVerificador(titulo);
}

// The code is shown as the user entered it, but its digit comes from the formatted code. Agency
// "00567" and code "1234" give "0567/1234-3".
QString TFisCaixaEconomica::MontarCampoCodigoCedente(const TFisTitulo &titulo) const
{
    return Cedente().Agencia().right(4) + u'/' + Cedente().CodigoCedente + u'-'
           + CalcularDVCedente(titulo);
}

// These codes differ from those of TipoOcorrenciaToCodRemessa, which serves the CNAB 240 segments:
// granting an abatement is "03" here and "04" there. The two tables must not be merged or swapped.
QString TFisCaixaEconomica::ocorrencia400(TFisTipoOcorrencia tipo) const
{
    using T = TFisTipoOcorrencia;
    switch (tipo) {
    case T::toRemessaBaixar:
        return QStringLiteral("02");
    case T::toRemessaConcederAbatimento:
        return QStringLiteral("03");
    case T::toRemessaCancelarAbatimento:
        return QStringLiteral("04");
    case T::toRemessaAlterarVencimento:
        return QStringLiteral("05");
    case T::toRemessaAlterarUsoEmpresa:
        return QStringLiteral("06");
    case T::toRemessaAlterarPrazoProtesto:
        return QStringLiteral("07");
    case T::toRemessaAlterarPrazoDevolucao:
        return QStringLiteral("08");
    case T::toRemessaAlterarOutrosDados:
        return QStringLiteral("09");
    case T::toRemessaAlterarDadosEmissaoBloqueto:
        return QStringLiteral("10");
    case T::toRemessaAlterarProtestoDevolucao:
        return QStringLiteral("11");
    case T::toRemessaAlterarDevolucaoProtesto:
        return QStringLiteral("12");
    case T::toRemessaAlterarValorTitulo:
        return QStringLiteral("13");
    // Types without a case of their own go out as "01" rather than being refused, so a type added
    // to the enumeration needs its own line here to be told apart.
    default:
        return QStringLiteral("01");
    }
}

// Gives the movement code for columns 16 and 17 of each CNAB 240 segment. Types not listed become
// "01", as in ocorrencia400.
QString TFisCaixaEconomica::TipoOcorrenciaToCodRemessa(TFisTipoOcorrencia tipo) const
{
    using T = TFisTipoOcorrencia;
    switch (tipo) {
    case T::toRemessaBaixar:
        return QStringLiteral("02");
    case T::toRemessaConcederAbatimento:
        return QStringLiteral("04");
    case T::toRemessaCancelarAbatimento:
        return QStringLiteral("05");
    case T::toRemessaAlterarVencimento:
        return QStringLiteral("06");
    case T::toRemessaConcederDesconto:
        return QStringLiteral("07");
    case T::toRemessaCancelarDesconto:
        return QStringLiteral("08");
    case T::toRemessaProtestar:
        return QStringLiteral("09");
    case T::toRemessaCancelarInstrucaoProtestoBaixa:
        return QStringLiteral("10");
    case T::toRemessaCancelarInstrucaoProtesto:
        return QStringLiteral("11");
    case T::toRemessaAlterarJurosMora:
        return QStringLiteral("12");
    case T::toRemessaDispensarJuros:
        return QStringLiteral("13");
    case T::toRemessaAlterarMulta:
        return QStringLiteral("14");
    case T::toRemessaDispensarMulta:
        return QStringLiteral("15");
    case T::toRemessaAlterarDesconto:
        return QStringLiteral("16");
    case T::toRemessaNaoConcederDesconto:
        return QStringLiteral("17");
    case T::toRemessaAlterarValorAbatimento:
        return QStringLiteral("18");
    case T::toRemessaAlterarNomeEnderecoSacado:
        return QStringLiteral("31");
    case T::toRemessaAlterarDadosRateioCredito:
        return QStringLiteral("33");
    case T::toRemessaPedidoCancelamentoDadosRateioCredito:
        return QStringLiteral("34");
    case T::toRemessaAlterarDadosPagador:
        return QStringLiteral("37");
    case T::toRemessaAlterarValorTitulo:
        return QStringLiteral("47");
    default:
        return QStringLiteral("01");
    }
}

// The sequence number is the constant 1, so this record has to be the first entry of the list;
// details and trailer count on from it.
void TFisCaixaEconomica::GerarRegistroHeader400(int numeroRemessa, QStringList &remessa)
{
    const TFisCedente &c = Cedente();
    Registro r(400, QStringLiteral("CAIXA header 400"));
    r.c(1, 11, QStringLiteral("01REMESSA01"))
        .a(12, 26, QStringLiteral("COBRANCA"))
        .a(27, 30, c.Agencia().right(4))
        .a(31, 37, CodigoCedenteFormatado())
        .brancos(38, 46)
        .a(47, 76, c.Nome)
        .c(77, 79, QStringLiteral("104"))
        .a(80, 94, QStringLiteral("C ECON FEDERAL"))
        .c(95, 100, formatarData(FisBoleto().Agora().date(), QStringLiteral("ddmmyy")))
        .a(101, 103, codigoSeteDigitos() ? QStringLiteral("007") : QString())
        .brancos(104, 389)
        .n(390, 394, QStringLiteral("NumeroRemessa"), numeroRemessa)
        .c(395, 400, QStringLiteral("000001"));
    remessa.append(maiusculasAscii(r.texto()));
}

void TFisCaixaEconomica::GerarRegistroTransacao400(TFisTitulo &titulo, QStringList &remessa)
{
    const TFisCedente &c = Cedente();
    const TFisSacado &s = titulo.Sacado;
    const QString ddmmyy = QStringLiteral("ddmmyy");
    // Asked for first because it throws on an unknown carteira, at a point where neither the title
    // nor the list has been changed.
    const QString modalidade = CodigoModalidade(titulo);
    // Modality "11" sends 15 zeros even if the title has an own number. Otherwise the two modality
    // digits are cut off, since they have columns 57-58 to themselves.
    const QString nossoNumero = modalidade == u"11" ? QString(15, u'0')
                                                    : NossoNumeroCompleto(titulo).mid(2);
    const bool protesto = caixaDepoisDoVencimento(titulo.DataProtesto, titulo);
    // Both instructions are overwritten in the caller's title, so values set there before are
    // lost. Instrucao3 is left alone and written as it stands.
    titulo.Instrucao1 = protesto ? QStringLiteral("01") : QStringLiteral("02");
    titulo.Instrucao2 = QStringLiteral("00");

    const QString inscricao = c.TipoInscricao == TFisPessoa::pFisica ? QStringLiteral("01")
                                                                     : QStringLiteral("02");
    const QString agencia4 = somenteDigitos(c.Agencia()).right(4);
    // Both forms fill the ten columns 18-27: three zeros and seven characters, or a four-digit
    // agency and six characters, such as "0567" + "001234".
    const QString cedente10 = codigoSeteDigitos()
                                  ? QStringLiteral("000") + CodigoCedenteFormatado()
                                  : agencia4 + CodigoCedenteFormatado();
    const QString ocorrencia = ocorrencia400(titulo.OcorrenciaOriginal.Tipo);
    // Needs both a positive interest and a valid date. The result is used again below as the
    // stand-by date of the fine.
    const QString dataJuros = titulo.ValorMoraJuros > Valor() && titulo.DataMoraJuros.isValid()
                                  ? formatarData(titulo.DataMoraJuros, ddmmyy)
                                  : QStringLiteral("000000");
    const bool desconto = titulo.ValorDesconto > Valor();
    QString codigoDesconto = QStringLiteral("0");
    if (desconto) {
        switch (titulo.TipoDesconto) {
        case TFisTipoDesconto::tdPercentualAteDataInformada:
            codigoDesconto = QStringLiteral("2");
            break;
        case TFisTipoDesconto::tdValorAntecipacaoDiaCorrido:
            codigoDesconto = QStringLiteral("3");
            break;
        case TFisTipoDesconto::tdValorAntecipacaoDiaUtil:
            codigoDesconto = QStringLiteral("4");
            break;
        case TFisTipoDesconto::tdPercentualSobreValorNominalDiaCorrido:
            codigoDesconto = QStringLiteral("5");
            break;
        case TFisTipoDesconto::tdPercentualSobreValorNominalDiaUtil:
            codigoDesconto = QStringLiteral("6");
            break;
        // A discount whose type is not listed above is written as "1"; the "0" set before the
        // switch remains only when there is no discount amount.
        default:
            codigoDesconto = QStringLiteral("1");
        }
    }
    QString dataDesconto = QStringLiteral("000000");
    // A discount without a usable date gets the fixed "777777", while a title without a discount
    // keeps zeros.
    if (desconto)
        dataDesconto = !titulo.DataDesconto.isValid()
                               || titulo.DataDesconto <= kCaixaLimiteDesconto
                           ? QStringLiteral("777777")
                           : formatarData(titulo.DataDesconto, ddmmyy);
    static const QList<std::pair<QString, QString>> especies = {
        {QStringLiteral("DM"), QStringLiteral("01")},
        {QStringLiteral("NP"), QStringLiteral("02")},
        {QStringLiteral("DS"), QStringLiteral("03")},
        {QStringLiteral("NS"), QStringLiteral("05")},
        {QStringLiteral("LC"), QStringLiteral("06")},
        {QStringLiteral("OU"), QStringLiteral("09")}};
    // A species outside the table goes out as "00". The match is exact, and each abbreviation
    // appears once, so the loop need not stop early.
    QString especie = QStringLiteral("00");
    for (const auto &[sigla, codigo] : especies)
        if (sigla == titulo.EspecieDoc)
            especie = codigo;
    const bool multa = titulo.PercentualMulta > 0;
    // A fine without a date of its own takes the interest date, which is itself "000000" when
    // there is no interest.
    const QString dataMulta = !multa                       ? QStringLiteral("000000")
                              : titulo.DataMulta.isValid() ? formatarData(titulo.DataMulta, ddmmyy)
                                                           : dataJuros;
    // Protest takes precedence over write-off, matching Instrucao1 above. Due on the 10th with
    // protest on the 15th gives 5 days; when neither date falls after the due date, 99 stays.
    int dias = 99;
    if (protesto)
        dias = diasEntre(titulo.Vencimento(), titulo.DataProtesto);
    else if (caixaDepoisDoVencimento(titulo.DataBaixa, titulo))
        dias = diasEntre(titulo.Vencimento(), titulo.DataBaixa);
    const QString emissao = c.ResponEmissao == TFisResponEmissao::tbCliEmite
                                ? QStringLiteral("20")
                                : QStringLiteral("11");

    // Each field starts in the column after the previous one ends, from 1 to 400, so widening one
    // means moving its neighbours. Amounts go in as cents: 150,00 is 15000.
    Registro r(400, QStringLiteral("CAIXA detalhe 400"), titulo.NumeroDocumento);
    r.c(1, 1, QStringLiteral("1"))
        .c(2, 3, inscricao)
        .n(4, 17, QStringLiteral("Cedente.CNPJCPF"), somenteDigitos(c.CNPJCPF()))
        .a(18, 27, cedente10)
        .c(28, 29, emissao)
        .c(30, 31, QStringLiteral("00"))
        .a(32, 56, titulo.SeuNumero)
        .c(57, 58, modalidade)
        .n(59, 73, QStringLiteral("NossoNumero"), nossoNumero)
        .brancos(74, 77)
        .c(78, 83, dataJuros)
        .c(84, 84, codigoDesconto)
        .brancos(85, 106)
        .c(107, 108, QStringLiteral("01"))
        .c(109, 110, ocorrencia)
        .a(111, 120, titulo.NumeroDocumento)
        .c(121, 126, formatarData(titulo.Vencimento(), ddmmyy))
        .n(127, 139, QStringLiteral("ValorDocumento"), centavos(titulo.ValorDocumento()))
        .c(140, 142, QStringLiteral("104"))
        .c(143, 147, QStringLiteral("00000"))
        .c(148, 149, especie)
        .a(150, 150, CodigoAceite(titulo))
        .c(151, 156, formatarData(titulo.DataDocumento, ddmmyy))
        .n(157, 158, QStringLiteral("Instrucao1"), titulo.Instrucao1)
        .n(159, 160, QStringLiteral("Instrucao2"), titulo.Instrucao2)
        .n(161, 173, QStringLiteral("ValorMoraJuros"), centavos(titulo.ValorMoraJuros))
        .c(174, 179, dataDesconto)
        .n(180, 192, QStringLiteral("ValorDesconto"), centavos(titulo.ValorDesconto))
        .n(193, 205, QStringLiteral("ValorIOF"), centavos(titulo.ValorIOF))
        .n(206, 218, QStringLiteral("ValorAbatimento"), centavos(titulo.ValorAbatimento))
        .c(219, 220,
           pessoaEfetiva(s.Pessoa, s.CNPJCPF) == TFisPessoa::pFisica ? QStringLiteral("01")
                                                                     : QStringLiteral("02"))
        .n(221, 234, QStringLiteral("Sacado.CNPJCPF"), somenteDigitos(s.CNPJCPF))
        .a(235, 274, s.NomeSacado)
        .a(275, 314,
           s.Logradouro.trimmed() + QStringLiteral(", ") + s.Numero.trimmed() + u' '
               + s.Complemento.trimmed())
        .a(315, 326, s.Bairro)
        .n(327, 334, QStringLiteral("Sacado.CEP"), somenteDigitos(s.CEP))
        .a(335, 349, s.Cidade.trimmed())
        .a(350, 351, s.UF)
        .c(352, 357, dataMulta)
        .n(358, 367, QStringLiteral("ValorMulta"), multa ? multaCaixa(titulo) : 0)
        .a(368, 389, s.Avalista())
        .n(390, 391, QStringLiteral("Instrucao3"), titulo.Instrucao3.trimmed())
        .n(392, 393, QStringLiteral("dias de protesto/baixa"), dias)
        .c(394, 394, QStringLiteral("1"))
        .n(395, 400, QStringLiteral("sequencial"), remessa.size() + 1);
    // Kept aside instead of appended, so the list size is still the old one when the message
    // record takes its number, and an exception while building that record leaves no lone detail
    // behind.
    const QString detalhe = maiusculasAscii(r.texto());

    QString mensagem;
    if (!titulo.Mensagem.isEmpty()) {
        Registro m(400, QStringLiteral("CAIXA mensagem 400"), titulo.NumeroDocumento);
        m.c(1, 1, QStringLiteral("2"))
            .c(2, 3, inscricao)
            .n(4, 17, QStringLiteral("Cedente.CNPJCPF"), somenteDigitos(c.CNPJCPF()))
            .a(18, 21, agencia4)
            .a(22, 28, CodigoCedenteFormatado())
            .brancos(29, 56)
            .c(57, 58, modalidade)
            .n(59, 73, QStringLiteral("NossoNumero"), nossoNumero)
            .brancos(74, 106)
            .c(107, 108, QStringLiteral("01"))
            .c(109, 110, ocorrencia)
            .brancos(111, 139)
            .c(140, 142, QStringLiteral("104"));
        // Six lines of 40 columns: the first fills 143-182, the last 343-382. value() gives an
        // empty string for a missing line, so a shorter message needs no check.
        for (int i = 0; i < 6; ++i)
            m.a(143 + 40 * i, 182 + 40 * i, titulo.Mensagem.value(i));
        // Plus 2 because the detail, not yet appended, takes plus 1.
        m.brancos(383, 394).n(395, 400, QStringLiteral("sequencial"), remessa.size() + 2);
        mensagem = maiusculasAscii(m.texto());
    }
    // The detail goes in before its message, in the order of the numbers already written into
    // them.
    remessa.append(detalhe);
    if (!mensagem.isEmpty())
        remessa.append(mensagem);
}

// Counts itself: a file with one title and no message has header 1, detail 2 and trailer 3. It
// must be the last record appended.
void TFisCaixaEconomica::GerarRegistroTrailler400(QStringList &remessa)
{
    Registro r(400, QStringLiteral("CAIXA trailer 400"));
    r.c(1, 1, QStringLiteral("9"))
        .brancos(2, 394)
        .n(395, 400, QStringLiteral("sequencial"), remessa.size() + 1);
    remessa.append(r.texto());
}

} // namespace kd::boleto
