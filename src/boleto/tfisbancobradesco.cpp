/*
 * Writes the titles of a Bradesco remittance, in the 400 or the 240 layout, on top of the generic
 * headers and trailers of the base class. The constructor sets the bank's sizes and versions,
 * which those generic records and the methods here read. For each title, the occurrence is turned
 * into the code of the layout in use, and our-number and check digit are worked out before the
 * record is laid out field by field. The 400 writer appends to the list, whose size gives the
 * sequence numbers; the 240 writer returns its text and numbers by the title's place in the
 * component's list.
 */
#include "boleto/tfisbancobradesco.h"

#include "boleto/cedente.h"
#include "boleto/registro.h"
#include "boleto/tfisboleto.h"
#include "boleto/titulo.h"

namespace kd::boleto {

namespace {

// In the 400 detail a discount date before this day counts as no date.
const QDate kInicioDatasDesconto(2000, 1, 1);

// Reduces a check digit to the one column its field has: " 12" gives "1", and a blank text gives
// "0".
QString primeiroOuZero(const QString &texto)
{
    const QString t = texto.trimmed().left(1);
    return t.isEmpty() ? QStringLiteral("0") : t;
}

// The parts are joined with single spaces even when one is empty. Both layouts give the address 40
// columns and keep the leftmost characters, so the end of the complement is the first to be lost.
QString enderecoBradesco(const TFisSacado &s)
{
    return s.Logradouro + u' ' + s.Numero + u' ' + s.Complemento;
}

} // namespace

TFisBancoBradesco::TFisBancoBradesco(TFisBanco &banco)
    : TFisBancoClass(banco)
{
    Numero = 237;
    Digito = 2;
    Nome = QStringLiteral("BRADESCO");
    // The same 11 columns hold the number in both layouts, 71-81 in the 400 detail and 46-56 in
    // segment P.
    TamanhoMaximoNossoNum = 11;
    TamanhoAgencia = 4;
    TamanhoConta = 7;
    TamanhoCarteira = 2;
    LayoutVersaoArquivo = 84;
    LayoutVersaoLote = 42;
    // Kept as text because its leading zero is part of the five columns in the file header.
    DensidadeGravacao = QStringLiteral("06250");
    ModuloMultiplicadorInicial = 0;
    ModuloMultiplicadorFinal = 7;
    CodParametroMovimento = QStringLiteral("MX");
}

// Reads the result the last calculation left in Modulo(), so it has to be asked right after the
// number's own calculation. A remainder of 1 gives the letter P, which is why the digit is written
// with a() and not with n(), which takes digits only.
QString TFisBancoBradesco::TextoDVNossoNumero()
{
    return Modulo().ModuloFinal() == 1 ? QStringLiteral("P")
                                       : QString::number(Modulo().DigitoFinal());
}

// The parts add up to 25 characters: agency 4, carteira 2, our-number 11, account 7 and a closing
// zero. Carteira and our-number are joined as they are, so they must already have their full
// width. The account keeps its last seven characters: "00012345" becomes "0012345".
QString TFisBancoBradesco::MontarCampoLivre(const TFisTitulo &titulo)
{
    const TFisCedente &c = Cedente();
    return somenteDigitos(c.Agencia()).rightJustified(TamanhoAgencia, u'0') + titulo.Carteira()
           + titulo.NossoNumero() + c.Conta().right(7).rightJustified(7, u'0') + u'0';
}

std::pair<QString, QString> TFisBancoBradesco::MontarNossoNumeroEDV(const TFisTitulo &titulo)
{
    // A title without a number gets eleven zeros when the bank issues the slip, and an empty text,
    // which a() turns into blanks, when it does not. The digit is "0" in both cases, so none is
    // calculated for a missing number.
    if (titulo.NossoNumero().isEmpty()) {
        if (Cedente().ResponEmissao == TFisResponEmissao::tbBancoEmite)
            return {QString(TamanhoMaximoNossoNum, u'0'), QStringLiteral("0")};
        return {QString(), QStringLiteral("0")};
    }
    return {titulo.NossoNumero(), CalcularDigitoVerificador(titulo)};
}

QString TFisBancoBradesco::TipoOcorrenciaToCodRemessa(TFisTipoOcorrencia tipo) const
{
    using T = TFisTipoOcorrencia;
    // The two layouts use different tables, and one code can mean different things: "07" grants a
    // discount here but alters the participant's control in the 400 table. A new occurrence has to
    // be added to each table that supports it.
    if (FisBoleto().LayoutRemessa == TFisLayoutRemessa::c240) {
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
        case T::toRemessaDispensarJuros:
            return QStringLiteral("13");
        case T::toRemessaDispensarMulta:
            return QStringLiteral("15");
        case T::toRemessaAlterarNomeEnderecoSacado:
            return QStringLiteral("31");
        case T::toRemessaNegativacaoSemProtesto:
            return QStringLiteral("45");
        case T::toRemessaBaixaTituloNegativadoSemProtesto:
            return QStringLiteral("46");
        // An occurrence without a case of its own is sent as "01", the same as in the 400 table
        // below.
        default:
            return QStringLiteral("01");
        }
    }
    switch (tipo) {
    case T::toRemessaBaixar:
        return QStringLiteral("02");
    case T::toRemessaProtestoFinsFalimentares:
        return QStringLiteral("03");
    case T::toRemessaConcederAbatimento:
        return QStringLiteral("04");
    case T::toRemessaCancelarAbatimento:
        return QStringLiteral("05");
    case T::toRemessaAlterarVencimento:
        return QStringLiteral("06");
    case T::toRemessaAlterarControleParticipante:
        return QStringLiteral("07");
    case T::toRemessaAlterarNumeroControle:
        return QStringLiteral("08");
    case T::toRemessaProtestar:
        return QStringLiteral("09");
    // The two protest cancellations are 18 and 19 here, against 10 and 11 in the 240 table.
    case T::toRemessaCancelarInstrucaoProtestoBaixa:
        return QStringLiteral("18");
    case T::toRemessaCancelarInstrucaoProtesto:
        return QStringLiteral("19");
    case T::toRemessaAlterarValorTitulo:
        return QStringLiteral("20");
    case T::toRemessaTransferenciaCarteira:
        return QStringLiteral("23");
    case T::toRemessaDevTransferenciaCarteira:
        return QStringLiteral("24");
    case T::toRemessaOutrasOcorrencias:
        return QStringLiteral("31");
    default:
        return QStringLiteral("01");
    }
}

// Gives carteira, slash, number, dash and digit: carteira 09 and number 00000000001 start as
// "09/00000000001-".
QString TFisBancoBradesco::MontarCampoNossoNumero(const TFisTitulo &titulo)
{
    return titulo.Carteira() + u'/' + titulo.NossoNumero() + u'-'
           + CalcularDigitoVerificador(titulo);
}

// When the fine is a fixed amount, PercentualMulta holds money and is turned into a share of the
// title: 5.00 on a document of 250.00 gives 5 / 250 * 100 = 2 percent. A document value of zero
// gives 0, which avoids the division.
double TFisBancoBradesco::CalcularPercentualMulta(const TFisTitulo &titulo) const
{
    if (!titulo.MultaValorFixo)
        return titulo.PercentualMulta;
    const double valor = titulo.ValorDocumento().toDouble();
    return valor > 0 ? titulo.PercentualMulta / valor * 100.0 : 0.0;
}

// Appends the detail record and, for a title with two or more message lines, a second record right
// after it.
void TFisBancoBradesco::GerarRegistroTransacao400(TFisTitulo &titulo, QStringList &remessa)
{
    const TFisCedente &c = Cedente();
    const TFisSacado &s = titulo.Sacado;
    const auto [nossoNumero, digito] = MontarNossoNumeroEDV(titulo);
    const std::int64_t carteira = inteiroPositivo(titulo.Carteira());
    const QString ddmmyy = QStringLiteral("ddmmyy");
    // A missing date and one before the limit both become the invalid QDate(), so the discount
    // field has a single form for "no date".
    const QDate dataDesconto = titulo.DataDesconto.isValid()
                                       && titulo.DataDesconto >= kInicioDatasDesconto
                                   ? titulo.DataDesconto
                                   : QDate();
    // Both are reduced to digits and then passed through a number below, which drops leading
    // zeros: an account kept as 001234567 becomes 1234567 and fits its seven columns.
    const QString agencia = somenteDigitos(c.Agencia());
    const QString conta = somenteDigitos(c.Conta());

    Registro r(400, QStringLiteral("BRADESCO detalhe 400"), titulo.NumeroDocumento);
    // The first message line travels in this record, cut to 60 characters; the following ones go
    // to the message record.
    r.c(1, 1, QStringLiteral("1"))
        .zeros(2, 20)
        .c(21, 21, QStringLiteral("0"))
        .n(22, 24, QStringLiteral("Carteira"), carteira < 0 ? 0 : carteira)
        .n(25, 29, QStringLiteral("Agencia"),
           agencia.isEmpty() ? QStringLiteral("0") : QString::number(agencia.toLongLong()))
        .n(30, 36, QStringLiteral("Conta"),
           conta.isEmpty() ? QStringLiteral("0") : QString::number(conta.toLongLong()))
        .a(37, 37, primeiroOuZero(c.ContaDigito))
        .a(38, 62, titulo.SeuNumero)
        .c(63, 65, QStringLiteral("000"))
        .c(66, 66, titulo.PercentualMulta > 0 ? QStringLiteral("2") : QStringLiteral("0"))
        .n(67, 70, QStringLiteral("PercentualMulta"),
           arredondarMeioPar(CalcularPercentualMulta(titulo), 2))
        .a(71, 81, nossoNumero)
        .a(82, 82, digito)
        .n(83, 92, QStringLiteral("ValorDescontoAntDia"), centavos(titulo.ValorDescontoAntDia))
        .a(93, 93, CodigoCarteiraEnvio(titulo))
        .brancos(94, 94)
        .brancos(95, 104)
        .brancos(105, 105)
        .c(106, 106, QStringLiteral("2"))
        .brancos(107, 108)
        .a(109, 110, TipoOcorrenciaToCodRemessa(titulo.OcorrenciaOriginal.Tipo))
        .a(111, 120, titulo.NumeroDocumento)
        .c(121, 126, formatarData(titulo.Vencimento(), ddmmyy))
        .n(127, 139, QStringLiteral("ValorDocumento"), centavos(titulo.ValorDocumento()))
        .c(140, 147, QStringLiteral("00000000"))
        .a(148, 149, CodigoEspecieDoc(titulo))
        .c(150, 150, QStringLiteral("N"))
        .c(151, 156, formatarData(titulo.DataDocumento, ddmmyy))
        .a(157, 160, MontarInstrucoes400(titulo))
        .n(161, 173, QStringLiteral("ValorMoraJuros"), centavos(titulo.ValorMoraJuros))
        .c(174, 179, formatarData(dataDesconto, ddmmyy))
        .n(180, 192, QStringLiteral("ValorDesconto"), centavos(titulo.ValorDesconto))
        .n(193, 205, QStringLiteral("ValorIOF"), centavos(titulo.ValorIOF))
        .n(206, 218, QStringLiteral("ValorAbatimento"), centavos(titulo.ValorAbatimento))
        .a(219, 220, CodigoTipoSacado(titulo))
        .n(221, 234, QStringLiteral("Sacado.CNPJCPF"), somenteDigitos(s.CNPJCPF))
        .a(235, 274, s.NomeSacado)
        .a(275, 314, enderecoBradesco(s))
        .a(315, 326, s.Mensagem)
        .a(327, 334, somenteDigitos(s.CEP)) // "01310-100" cut to 8 would send another CEP
        .a(335, 394, titulo.Mensagem.isEmpty() ? QString() : titulo.Mensagem.first())
        .n(395, 400, QStringLiteral("sequencial"), remessa.size() + 1);
    const QString detalhe = maiusculasAscii(r.texto());
    // Built before the detail is appended, so a refusal in either record leaves `remessa` as it
    // was. The added one stands for that pending detail: with just the header in the list, the
    // detail is 000002, the call receives 2 and the message becomes 000003.
    const QString mensagem = MontaInstrucoesCNAB400(titulo, static_cast<int>(remessa.size()) + 1);
    remessa.append(detalhe);
    // An empty entry would be no record, yet it would raise the list's size and every later
    // sequence number.
    if (!mensagem.isEmpty())
        remessa.append(maiusculasAscii(mensagem));
}

// Returns segments P, Q and R of one title as a single entry, the three records per entry that the
// generic trailer assumes when no count was kept.
QString TFisBancoBradesco::GerarRegistroTransacao240(TFisTitulo &titulo)
{
    const TFisCedente &c = Cedente();
    const TFisSacado &s = titulo.Sacado;
    // The sequence comes from the title's place in ListadeBoletos, three numbers for each title:
    // the one at index 2 gets 7, 8 and 9. The title must therefore be in that list, and the
    // entries must follow its order.
    const int i = FisBoleto().ListadeBoletos().IndexOf(titulo);
    const QString ocorrencia = TipoOcorrenciaToCodRemessa(titulo.OcorrenciaOriginal.Tipo);
    const QString ddmmyyyy = QStringLiteral("ddmmyyyy");
    // A protest needs a valid date and a positive number of days; otherwise segment P sends code 3
    // with 00 days.
    const bool protesto = titulo.DataProtesto.isValid() && titulo.DiasDeProtesto > 0;
    // The write-off date must be later than the due date. A title due on 10 March and written off
    // on 9 April sends code 1 with 030 days; without a later date it sends code 2 with 000.
    const bool baixa = titulo.DataBaixa.isValid() && titulo.Vencimento().isValid()
                       && titulo.DataBaixa > titulo.Vencimento();
    const QString responEmissao = CodigoResponEmissao();
    // Fills columns 1 to 17, the same in the three segments but for the sequence and the letter,
    // so every segment has to go on from column 18.
    auto inicio = [&](Registro &r, int sequencia, const QString &segmento) {
        r.c(1, 3, QStringLiteral("237"))
            .c(4, 7, QStringLiteral("0001"))
            .c(8, 8, QStringLiteral("3"))
            .n(9, 13, QStringLiteral("sequencial"), sequencia)
            .c(14, 14, segmento)
            .brancos(15, 15)
            .a(16, 17, ocorrencia);
    };

    Registro p(240, QStringLiteral("BRADESCO segmento P"), titulo.NumeroDocumento);
    inicio(p, 3 * i + 1, QStringLiteral("P"));
    // Interest and discount below zero are raised to 0, because a numeric field holds digits only.
    // When SeuNumero is empty, the document number takes its place in 196-220.
    p.n(18, 22, QStringLiteral("Agencia"), somenteDigitos(c.Agencia()))
        .a(23, 23, primeiroOuZero(c.AgenciaDigito))
        .n(24, 35, QStringLiteral("Conta"), c.Conta())
        .a(36, 36, primeiroOuZero(c.ContaDigito))
        .brancos(37, 37)
        .n(38, 40, QStringLiteral("Carteira"), titulo.Carteira())
        .c(41, 45, QStringLiteral("00000"))
        .n(46, 56, QStringLiteral("NossoNumero"), titulo.NossoNumero())
        .a(57, 57, CalcularDigitoVerificador(titulo))
        .a(58, 58, CodigoCaracTitulo(titulo))
        .c(59, 59, QStringLiteral("1"))
        .c(60, 60, QStringLiteral("1"))
        .a(61, 61, responEmissao)
        .a(62, 62, responEmissao)
        .a(63, 77, titulo.NumeroDocumento)
        .c(78, 85, formatarData(titulo.Vencimento(), ddmmyyyy))
        .n(86, 100, QStringLiteral("ValorDocumento"), centavos(titulo.ValorDocumento()))
        .c(101, 105, QStringLiteral("00000"))
        .c(106, 106, QStringLiteral("0"))
        .a(107, 108, CodigoEspecieDoc(titulo))
        .a(109, 109, CodigoAceite(titulo))
        .c(110, 117, formatarData(titulo.DataDocumento, ddmmyyyy))
        .a(118, 118, TextoCodigoMora(titulo))
        .a(119, 126, TextoDataMoraJuros(titulo, ddmmyyyy))
        .n(127, 141, QStringLiteral("ValorMoraJuros"),
           std::max<std::int64_t>(centavos(titulo.ValorMoraJuros), 0))
        .a(142, 142, TextoCodigoDesconto(titulo))
        .a(143, 150, DefineDataDesconto(titulo, ddmmyyyy))
        .n(151, 165, QStringLiteral("ValorDesconto"),
           std::max<std::int64_t>(centavos(titulo.ValorDesconto), 0))
        .n(166, 180, QStringLiteral("ValorIOF"), centavos(titulo.ValorIOF))
        .n(181, 195, QStringLiteral("ValorAbatimento"), centavos(titulo.ValorAbatimento))
        .a(196, 220, titulo.SeuNumero.isEmpty() ? titulo.NumeroDocumento : titulo.SeuNumero)
        .a(221, 221, protesto ? CodigoTipoDiasProtesto(titulo) : QStringLiteral("3"))
        .n(222, 223, QStringLiteral("DiasDeProtesto"), protesto ? titulo.DiasDeProtesto : 0)
        .c(224, 224, baixa ? QStringLiteral("1") : QStringLiteral("2"))
        .n(225, 227, QStringLiteral("dias de baixa"),
           baixa ? diasEntre(titulo.Vencimento(), titulo.DataBaixa) : 0)
        .c(228, 229, QStringLiteral("09"))
        .zeros(230, 239)
        .brancos(240, 240);

    // Split over two fields: "01310-100" becomes 01310100, then 01310 and 100. A text of fewer
    // than three digits goes whole into the second field.
    const QString cep = somenteDigitos(s.CEP);
    Registro q(240, QStringLiteral("BRADESCO segmento Q"), titulo.NumeroDocumento);
    inicio(q, 3 * i + 2, QStringLiteral("Q"));
    // The payer's type comes from pessoaEfetiva(), which is given the document as well as the
    // stored Pessoa; anything but a legal person is sent as "1".
    q.c(18, 18,
        pessoaEfetiva(s.Pessoa, s.CNPJCPF) == TFisPessoa::pJuridica ? QStringLiteral("2")
                                                                    : QStringLiteral("1"))
        .n(19, 33, QStringLiteral("Sacado.CNPJCPF"), somenteDigitos(s.CNPJCPF))
        .a(34, 73, s.NomeSacado)
        .a(74, 113, enderecoBradesco(s))
        .a(114, 128, s.Bairro)
        .n(129, 133, QStringLiteral("CEP"), cep.left(5))
        .a(134, 136, cep.size() >= 3 ? cep.right(3) : cep)
        .a(137, 151, s.Cidade)
        .a(152, 153, s.UF)
        .c(154, 154, QStringLiteral("0"))
        .zeros(155, 169)
        .brancos(170, 209)
        .c(210, 212, QStringLiteral("000"))
        .brancos(213, 240);

    Registro r(240, QStringLiteral("BRADESCO segmento R"), titulo.NumeroDocumento);
    inicio(r, 3 * i + 3, QStringLiteral("R"));
    // The fine goes out as stored, without the conversion that CalcularPercentualMulta() makes for
    // the 400 detail, and one that is not positive is sent as zeros.
    r.c(18, 18, QStringLiteral("0"))
        .zeros(19, 26)
        .zeros(27, 41)
        .c(42, 42, QStringLiteral("0"))
        .zeros(43, 50)
        .zeros(51, 65)
        .a(66, 66, TextoCodigoMulta(titulo))
        .a(67, 74, TextoDataMulta(titulo, ddmmyyyy))
        .n(75, 89, QStringLiteral("PercentualMulta"),
           titulo.PercentualMulta > 0 ? arredondarMeioPar(titulo.PercentualMulta, 2) : 0)
        .brancos(90, 199)
        .zeros(200, 207)
        .zeros(208, 210)
        .zeros(211, 215)
        .brancos(216, 216)
        .zeros(217, 228)
        .brancos(229, 230)
        .c(231, 231, QStringLiteral("3"))
        .brancos(232, 240);

    // Breaks inside values were already turned into spaces, so these two are the only ones and
    // bytesRemessa() finds three lines of 240. It also adds the last break and makes the text
    // upper case, so neither is done here.
    return p.texto() + QStringLiteral("\r\n") + q.texto() + QStringLiteral("\r\n") + r.texto();
}

} // namespace kd::boleto
