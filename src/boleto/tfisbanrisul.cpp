/*
 * Fills in the Banrisul side of slips and CNAB 400 remittances: the free field, the printed own
 * number and beneficiary code, and the file's records. The two check digits from
 * CalculaDigitosChaveASBACE are the common piece, used in the free field, on the slip and in the
 * detail record. A remittance runs header, titles, trailer; m_total400 is reset by the first,
 * raised by each title and written by the last. Each call appends one line and numbers it from the
 * size of the list, so the list has to start empty.
 */
#include "boleto/tfisbanrisul.h"

#include "boleto/cedente.h"
#include "boleto/registro.h"
#include "boleto/tfisboleto.h"
#include "boleto/titulo.h"
#include "platform/error/error.h"

namespace kd::boleto {

namespace {

// Accepts ASCII digits alone, where QChar::isDigit would let other scripts' digits through and
// upset the arithmetic on character codes. An empty text passes.
bool banrisulSoDigitos(const QString &texto)
{
    for (QChar c : texto)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// Days from the due date to a later date; nothing when the date is not after it.
int banrisulDiasApos(const QDate &vencimento, const QDate &data)
{
    // A real result is at least 1, so -1 cannot be mistaken for a number of days. Callers test for
    // a negative value or raise it to 0 before writing it.
    return data.isValid() && vencimento.isValid() && data > vencimento
               ? int(vencimento.daysTo(data))
               : -1;
}

} // namespace

TFisBanrisul::TFisBanrisul(TFisBanco &banco)
    : TFisBancoClass(banco)
{
    Numero = 41;
    Digito = 8;
    Nome = QStringLiteral("Banrisul");
    TamanhoMaximoNossoNum = 8;
    TamanhoAgencia = 4;
    TamanhoConta = 12;
    TamanhoCarteira = 1;
    LayoutVersaoArquivo = 40;
    LayoutVersaoLote = 20;
    CodigosMoraAceitos = QStringLiteral("01");
    // Cleared first so that the slip shows this bank's contact lines and none left from before.
    OrientacoesBanco.clear();
    OrientacoesBanco.append(QStringLiteral("SAC       BANRISUL - 0800 646 1515\r\n"
                                           "OUVIDORIA BANRISUL - 0800 644 2200"));
}

// The first digit is modulo 10 with weights 2, 1 from the right; the second is modulo 11 with
// weights 2 to 7 over the digits plus the first. For "12": 2 × 2 + 1 × 1 = 5 gives 5, then 5 × 2 +
// 2 × 3 + 1 × 4 = 20, remainder 9, gives 2, so "52". Leading zeros add nothing to either sum and
// do not change the result.
QString TFisBanrisul::CalculaDigitosChaveASBACE(const QString &digitos)
{
    if (!banrisulSoDigitos(digitos))
        throw kd::Error(QStringLiteral("Chave ASBACE com caractere não numérico: ") + digitos);
    int soma = 0;
    int peso = 2;
    for (qsizetype i = digitos.size() - 1; i >= 0; --i) {
        int p = (digitos.at(i).unicode() - u'0') * peso;
        // A two-digit product counts as the sum of its digits: 6 × 2 = 12 becomes 3.
        if (p >= 10)
            p -= 9;
        soma += p;
        peso = peso == 2 ? 1 : 2;
    }
    int d1 = soma % 10 == 0 ? 0 : 10 - soma % 10;
    for (;;) {
        const QString u = digitos + QChar(u'0' + d1);
        int s = 0;
        int w = 2;
        for (qsizetype i = u.size() - 1; i >= 0; --i) {
            s += (u.at(i).unicode() - u'0') * w;
            w = w == 7 ? 2 : w + 1;
        }
        const int r = s % 11;
        // Remainder 1 would need the digit 10, so the first digit is raised and the second worked
        // out again. "16" starts with 6 and sum 34, remainder 1; with 7 the sum is 36, remainder
        // 3, and the result is "78". One retry is enough: raising the digit adds 2 to the sum, and
        // going from 9 to 0 takes off 18, which leaves remainder 3 or 5.
        if (r == 1) {
            d1 = (d1 + 1) % 10;
            continue;
        }
        return QString(QChar(u'0' + d1)) + QChar(u'0' + (r == 0 ? 0 : 11 - r));
    }
}

// Exactly four digits: "123" becomes "0123", "12345" is cut to "1234" and an empty agency gives
// "0000". Anything but digits is refused, as the result goes into the check digit calculation.
QString TFisBanrisul::agencia4() const
{
    const QString agencia = Cedente().Agencia().trimmed();
    if (!banrisulSoDigitos(agencia))
        throw kd::Error(QStringLiteral("Agência deve conter apenas dígitos: ") + agencia);
    return agencia.left(4).rightJustified(4, u'0');
}

// The key is 2 + 4 + 7 + 8 + 2 = 23 digits and its two check digits bring the field to 25. Padding
// does not cut, so that length depends on a beneficiary code of at most 7 digits and an own number
// of at most 8.
QString TFisBanrisul::MontarCampoLivre(const TFisTitulo &titulo)
{
    const TFisCedente &c = Cedente();
    const QString chave = (c.ResponEmissao == TFisResponEmissao::tbCliEmite ? QStringLiteral("21")
                                                                            : QStringLiteral("11"))
                          + agencia4() + somenteDigitos(c.CodigoCedente).rightJustified(7, u'0')
                          + titulo.NossoNumero().rightJustified(8, u'0') + QStringLiteral("40");
    return chave + CalculaDigitosChaveASBACE(chave);
}

// Own number 12 prints as "00000012.52".
QString TFisBanrisul::MontarCampoNossoNumero(const TFisTitulo &titulo)
{
    const QString n = titulo.NossoNumero().rightJustified(8, u'0');
    return n + u'.' + CalculaDigitosChaveASBACE(n);
}

// Splits the beneficiary code 6.1.2, so agency "0123" with digit "4" and code "123456789" print as
// "0123-4/123456.7.89". The hyphen is left out with an empty agency digit; the two dots stay even
// if the code is shorter.
QString TFisBanrisul::MontarCampoCodigoCedente(const TFisTitulo &) const
{
    const TFisCedente &c = Cedente();
    QString texto = c.Agencia().left(4);
    if (!c.AgenciaDigito.isEmpty())
        texto += u'-' + c.AgenciaDigito;
    return texto + u'/' + c.CodigoCedente.mid(0, 6) + u'.' + c.CodigoCedente.mid(6, 1) + u'.'
           + c.CodigoCedente.mid(7, 2);
}

void TFisBanrisul::GerarRegistroHeader400(int, QStringList &remessa)
{
    // Starts the sum for this file; the trailer does not clear it, so a second file depends on
    // this reset.
    m_total400 = Valor();
    const TFisCedente &c = Cedente();
    Registro r(400, QStringLiteral("BANRISUL header 400"));
    // Agency and beneficiary code share 13 columns: 4 for the agency, which leaves 9 for the
    // digits of the code.
    r.c(1, 9, QStringLiteral("01REMESSA"))
        .brancos(10, 26)
        .n(27, 39, QStringLiteral("Agencia/CodigoCedente"),
           agencia4() + somenteDigitos(c.CodigoCedente))
        .brancos(40, 46)
        .a(47, 76, c.Nome)
        .c(77, 87, QStringLiteral("041BANRISUL"))
        .brancos(88, 94)
        .c(95, 100, formatarData(FisBoleto().Agora().date(), QStringLiteral("ddmmyy")))
        .brancos(101, 394)
        .c(395, 400, QStringLiteral("000001"));
    remessa.append(maiusculasAscii(r.texto()));
}

// Appends one detail line and adds the title's value after it, so a title refused while its record
// is being filled reaches neither the file nor the total. An empty interest code is set to "0" on
// the title itself and stays there.
void TFisBanrisul::GerarRegistroTransacao400(TFisTitulo &titulo, QStringList &remessa)
{
    const TFisCedente &c = Cedente();
    const TFisSacado &s = titulo.Sacado;
    const QDate &vencimento = titulo.Vencimento();
    const QString ddmmyy = QStringLiteral("ddmmyy");
    if (titulo.CodigoMora().isEmpty())
        titulo.setCodigoMora(QStringLiteral("0"));
    // The instruction codes of this layout stay in the record: kept on the title they would
    // reach a CNAB 240 run of the same title, which reads Instrucao2 as its write-off code.
    const int diasProtesto = banrisulDiasApos(vencimento, titulo.DataProtesto);
    QString instrucao1 = titulo.Instrucao1.trimmed();
    QString instrucao2 = titulo.Instrucao2.trimmed();
    // Without a protest date after the due date, "23" replaces any first instruction. With one, an
    // instruction already given is kept and a blank becomes "09".
    if (diasProtesto < 0)
        instrucao1 = QStringLiteral("23");
    else if (instrucao1.isEmpty())
        instrucao1 = QStringLiteral("09");
    // The fine's instruction takes the second slot only if it is free; a code given by the user
    // wins.
    if (titulo.PercentualMulta > 0 && instrucao2.isEmpty())
        instrucao2 = QStringLiteral("18");

    // Movements not listed below go out as "01".
    QString movimento = QStringLiteral("01");
    switch (titulo.OcorrenciaOriginal.Tipo) {
    case TFisTipoOcorrencia::toRemessaBaixar:
        movimento = QStringLiteral("02");
        break;
    case TFisTipoOcorrencia::toRemessaConcederAbatimento:
        movimento = QStringLiteral("04");
        break;
    case TFisTipoOcorrencia::toRemessaCancelarAbatimento:
        movimento = QStringLiteral("05");
        break;
    case TFisTipoOcorrencia::toRemessaAlterarVencimento:
        movimento = QStringLiteral("06");
        break;
    case TFisTipoOcorrencia::toRemessaProtestar:
        movimento = QStringLiteral("09");
        break;
    case TFisTipoOcorrencia::toRemessaSustarProtesto:
        movimento = QStringLiteral("10");
        break;
    case TFisTipoOcorrencia::toRemessaAlterarNumeroDiasProtesto:
        movimento = QStringLiteral("16");
        break;
    default:
        break;
    }
    const QString carteira = titulo.CaracTitulo == TFisCaracTitulo::tcVinculada
                                 ? QStringLiteral("C")
                             : titulo.CaracTitulo == TFisCaracTitulo::tcVendor
                                 ? QStringLiteral("F")
                                 : QStringLiteral("1");
    // "08" covers the issuers not tested below, such as tbCliEmite.
    QString emissor = QStringLiteral("08");
    if (c.ResponEmissao == TFisResponEmissao::tbBancoEmite)
        emissor = QStringLiteral("06");
    else if (c.ResponEmissao == TFisResponEmissao::tbBancoReemite)
        emissor = QStringLiteral("04");
    // Amounts of zero are zero-filled, as every numeric field the bank reads.
    auto valorOuZeros = [](Registro &r, int de, int ate, const QString &campo, Valor v) {
        // Negative amounts are written as zero too.
        r.n(de, ate, campo, v > Valor() ? centavos(v) : 0);
    };
    const int diasMora = banrisulDiasApos(vencimento, titulo.DataMoraJuros);

    Registro r(400, QStringLiteral("BANRISUL detalhe 400"), titulo.NumeroDocumento);
    r.c(1, 1, QStringLiteral("1"))
        .brancos(2, 17)
        .n(18, 30, QStringLiteral("Agencia/CodigoCedente"),
           agencia4() + somenteDigitos(c.CodigoCedente))
        .brancos(31, 37)
        .a(38, 62, titulo.SeuNumero)
        .a(63, 70, titulo.NossoNumero().leftJustified(8, u'0'))
        .n(71, 72, QStringLiteral("digitos do NossoNumero"),
           CalculaDigitosChaveASBACE(titulo.NossoNumero()))
        .a(73, 104, titulo.Mensagem.value(0))
        .brancos(105, 107)
        .c(108, 108, carteira)
        .c(109, 110, movimento)
        .a(111, 120, titulo.NumeroDocumento)
        .c(121, 126, formatarData(vencimento, ddmmyy))
        .n(127, 139, QStringLiteral("ValorDocumento"), centavos(titulo.ValorDocumento()))
        .c(140, 142, QStringLiteral("041"))
        .brancos(143, 147)
        .c(148, 149, emissor)
        .c(150, 150, CodigoAceite(titulo))
        .c(151, 156, formatarData(titulo.DataDocumento, ddmmyy))
        .n(157, 158, QStringLiteral("Instrucao1"), instrucao1)
        .n(159, 160, QStringLiteral("Instrucao2"), instrucao2)
        .a(161, 161, titulo.CodigoMora().trimmed());
    valorOuZeros(r, 162, 173, QStringLiteral("ValorMoraJuros"), titulo.ValorMoraJuros);
    r.c(174, 179, formatarData(titulo.DataDesconto, ddmmyy));
    valorOuZeros(r, 180, 192, QStringLiteral("ValorDesconto"), titulo.ValorDesconto);
    valorOuZeros(r, 193, 205, QStringLiteral("ValorIOF"), titulo.ValorIOF);
    valorOuZeros(r, 206, 218, QStringLiteral("ValorAbatimento"), titulo.ValorAbatimento);
    r.c(219, 220, CodigoTipoSacado(titulo))
        .n(221, 234, QStringLiteral("Sacado.CNPJCPF"), somenteDigitos(s.CNPJCPF))
        .a(235, 269, s.NomeSacado)
        .brancos(270, 274)
        .a(275, 314, s.Logradouro + u' ' + s.Numero + u' ' + s.Complemento)
        .brancos(315, 321);
    // One decimal in three columns, where the Santander record keeps two decimals in four.
    r.n(322, 324, QStringLiteral("PercentualMulta"),
        titulo.PercentualMulta > 0 ? arredondarMeioPar(titulo.PercentualMulta, 1) : 0);
    // The max turns the -1 for "no later date" into zero days. The postal code is filled on the
    // right, so a five-digit "12345" becomes "12345000".
    r.n(325, 326, QStringLiteral("dias de mora"), std::max(diasMora, 0))
        .n(327, 334, QStringLiteral("CEP"), somenteDigitos(s.CEP).leftJustified(8, u'0'))
        .a(335, 349, s.Cidade)
        .a(350, 351, s.UF)
        .brancos(352, 369);
    r.n(370, 371, QStringLiteral("dias de protesto"), std::max(diasProtesto, 0));
    // One line per title, so the size of the list is enough: the first title after the header gets
    // 2.
    r.brancos(372, 394).n(395, 400, QStringLiteral("sequencial"), remessa.size() + 1);
    remessa.append(maiusculasAscii(r.texto()));
    m_total400 += titulo.ValorDocumento();
}

void TFisBanrisul::GerarRegistroTrailler400(QStringList &remessa)
{
    Registro r(400, QStringLiteral("BANRISUL trailer 400"));
    // The count includes the trailer itself: header, two titles and trailer give 000004.
    r.c(1, 1, QStringLiteral("9"))
        .brancos(2, 27)
        .n(28, 40, QStringLiteral("total"), centavos(m_total400))
        .brancos(41, 394)
        .n(395, 400, QStringLiteral("sequencial"), remessa.size() + 1);
    remessa.append(maiusculasAscii(r.texto()));
}

} // namespace kd::boleto
