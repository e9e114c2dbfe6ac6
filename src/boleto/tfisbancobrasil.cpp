/*
 * Writes Banco do Brasil's bank slip fields and its CNAB 400 remittance lines. The length of the
 * agreement held by Cedente(), together with the carteira, decides how many digits the own number
 * has and how it joins the agreement. The joined number then feeds the check digit, the formatted
 * number, the barcode free field and the detail line, so a change to the joining rule reaches them
 * together. Header and details append to one list and take sequence numbers from its size, so the
 * header has to go in first. Building a detail can also rewrite the instructions of the title it
 * receives.
 */
#include "boleto/tfisbancobrasil.h"

#include "boleto/cedente.h"
#include "boleto/registro.h"
#include "boleto/textoremessa.h"
#include "boleto/tfisboleto.h"
#include "boleto/titulo.h"
#include "platform/error/error.h"

#include <limits>

namespace kd::boleto {

namespace {

// Zero-filled to n; a longer text keeps its left part.
QString zerosBB(const QString &texto, int n)
{
    // The true argument makes Qt cut a longer text: "42" to 5 gives "00042", while "1234567" to 5
    // gives "12345". An empty text becomes n zeros, which is how a missing instruction turns into
    // "00".
    return texto.rightJustified(n, u'0', true);
}

// Compares the text exactly, without trimming, so " 18" does not match "18";
// CalcularTamMaximoNossoNumero trims the carteira before it asks.
bool umDeBB(const QString &valor, std::initializer_list<const char16_t *> lista)
{
    for (const char16_t *item : lista)
        if (valor == item)
            return true;
    return false;
}

// The carteira as a strict whole number, for the characteristic text.
int carteiraInteiraBB(const QString &carteira)
{
    bool ok = false;
    // An empty carteira, or one such as "17A", leaves ok false and throws instead of passing for
    // some default number.
    const int n = carteira.trimmed().toInt(&ok);
    if (!ok)
        throw kd::Error(QStringLiteral("'%1' is not a valid integer value").arg(carteira));
    return n;
}

QString ocorrenciaBB400(TFisTipoOcorrencia tipo)
{
    using T = TFisTipoOcorrencia;
    switch (tipo) {
    case T::toRemessaBaixar:
        return QStringLiteral("02");
    case T::toRemessaConcederAbatimento:
        return QStringLiteral("04");
    case T::toRemessaCancelarAbatimento:
        return QStringLiteral("05");
    case T::toRemessaCancelarDesconto:
        return QStringLiteral("32");
    case T::toRemessaAlterarVencimento:
        return QStringLiteral("06");
    case T::toRemessaProtestar:
        return QStringLiteral("09");
    case T::toRemessaCancelarInstrucaoProtestoBaixa:
    case T::toRemessaCancelarInstrucaoProtesto:
        return QStringLiteral("10");
    case T::toRemessaDispensarJuros:
        return QStringLiteral("11");
    case T::toRemessaAlterarNomeEnderecoSacado:
        return QStringLiteral("12");
    case T::toRemessaAlterarNumeroControle:
        return QStringLiteral("08");
    case T::toRemessaOutrasOcorrencias:
        return QStringLiteral("31");
    case T::toRemessaAlterarControleParticipante:
        return QStringLiteral("07");
    case T::toRemessaAlterarModalidade:
        return QStringLiteral("40");
    case T::toRemessaDispensarMulta:
        return QStringLiteral("36");
    case T::toRemessaAlterarPrazoLimiteRecebimento:
        return QStringLiteral("39");
    case T::toRemessaDispensarPrazoLimiteRecebimento:
        return QStringLiteral("38");
    // Types without a case of their own come back as "01". The code matters beyond its two
    // columns: GerarRegistroTransacao400 tests it to decide on the limit days and on the extra
    // record "5", so mapping a new type also changes which of those it gets.
    default:
        return QStringLiteral("01");
    }
}

// The match is exact and case-sensitive: "DM" gives "01", while "dm" or an unlisted kind gives
// "00" without an error here. The CNAB 240 records use other numbers (DM is 02 there), so the two
// tables cannot be merged.
QString especieBB400(const QString &especie)
{
    static const QList<std::pair<QString, QString>> codigos = {
        {QStringLiteral("DM"), QStringLiteral("01")}, {QStringLiteral("NP"), QStringLiteral("02")},
        {QStringLiteral("NS"), QStringLiteral("03")}, {QStringLiteral("RC"), QStringLiteral("05")},
        {QStringLiteral("LC"), QStringLiteral("08")}, {QStringLiteral("DS"), QStringLiteral("12")},
        {QStringLiteral("ND"), QStringLiteral("13")}};
    for (const auto &[sigla, codigo] : codigos)
        if (sigla == especie)
            return codigo;
    return QStringLiteral("00");
}

// Both separators are written even when a part is empty: "Rua A" with number "10" and no
// complement gives "Rua A, 10, ".
QString enderecoBB(const TFisSacado &s)
{
    return s.Logradouro.trimmed() + QStringLiteral(", ") + s.Numero.trimmed()
           + QStringLiteral(", ") + s.Complemento.trimmed();
}

} // namespace

TFisBancoBrasil::TFisBancoBrasil(TFisBanco &banco)
    : TFisBancoClass(banco)
{
    Numero = 1;
    Digito = 9;
    Nome = QStringLiteral("Banco do Brasil");
    // Zero because no single size fits this bank: CalcularTamMaximoNossoNumero works it out from
    // the agreement, the carteira and the own number.
    TamanhoMaximoNossoNum = 0;
    TamanhoConta = 12;
    TamanhoAgencia = 4;
    TamanhoCarteira = 2;
    CodigosMoraAceitos = QStringLiteral("123");
}

// Gives the number of digits the own number takes. The agreement is read from Cedente(); without
// it, or with an empty carteira, the size cannot be told and the method throws.
int TFisBancoBrasil::CalcularTamMaximoNossoNumero(const QString &carteira,
                                                  const QString &nossoNumero,
                                                  const QString &) const
{
    const QString convenio = Cedente().Convenio;
    if (convenio.isEmpty())
        throw kd::Error(
            QStringLiteral("Banco do Brasil requer que o Convênio do Cedente seja informado."));
    if (carteira.isEmpty())
        throw kd::Error(QStringLiteral(
            "Banco do Brasil requer que a carteira seja informada antes do Nosso Número."));
    const qsizetype l = convenio.trimmed().size();
    const QString c = carteira.trimmed();
    // Tested first because a long own number overrides the sizes below. With agreement "123456"
    // and carteira "18", an own number of 12 digits gives 17, while "42" falls through to 5.
    // Carteira "17" can give 17 only beside a 7-digit agreement.
    if (nossoNumero.trimmed().size() > 10
        && ((l == 6 && umDeBB(c, {u"16", u"18"})) || (l == 7 && umDeBB(c, {u"17", u"18"}))))
        return 17;
    if (l <= 4)
        return 7;
    // A 6-digit agreement holds five own-number digits beside it: 11 digits stored for carteiras
    // other than 16 gave every title the same first five, so only carteira 16 keeps 11 (the
    // start of its 17-digit number).
    if (l == 5 || (l == 6 && c != u"16"))
        return 5;
    if (l == 6)
        return 11;
    return 10;
}

// A 7-digit agreement can make this true as well, so callers pair it with their own test for 6
// digits. It throws, like the size calculation, when the agreement or the carteira is empty.
bool TFisBancoBrasil::nossoNumero17(const TFisTitulo &titulo) const
{
    return CalcularTamMaximoNossoNumero(titulo.Carteira(), titulo.NossoNumero(), QString()) == 17;
}

// Joins agreement and own number. Agreements of up to 6 digits give 11 digits: "1234" with "56"
// makes "12340000056", and "123456" with "42" makes "12345600042".
QString TFisBancoBrasil::MontarNossoNumeroConvenio(const TFisTitulo &titulo) const
{
    const QString &n = titulo.NossoNumero();
    const QString &k = Cedente().Convenio;
    const qsizetype l = k.size();
    // A 17-digit own number under a 6-digit agreement stands alone, without the agreement in
    // front. The carteira and length tests come before nossoNumero17 so that it is not reached
    // with either text empty, on which it would throw.
    if (umDeBB(titulo.Carteira(), {u"16", u"18"}) && l == 6 && nossoNumero17(titulo))
        return zerosBB(n, 17);
    if (l <= 4)
        return zerosBB(k, 4) + zerosBB(n, 7);
    if (l <= 6)
        return zerosBB(k, 6) + zerosBB(n, 5);
    // Taking the last 10 digits keeps a stored 17-digit number that already begins with the
    // agreement from getting it twice. Nothing is padded here, so the own number must arrive with
    // at least 10 digits for the result to have 17.
    if (l == 7)
        return k + n.right(10);
    return n;
}

// The digit covers the joined number, so changing the agreement calls for a new digit just as
// changing the own number does. The remainder is turned into text here because 10 would not fit in
// one column.
QString TFisBancoBrasil::CalcularDigitoVerificador(const TFisTitulo &titulo)
{
    const QString documento = MontarNossoNumeroConvenio(titulo);
    Modulo().CalculoPadrao();
    Modulo().setMultiplicadorFinal(2);
    Modulo().setMultiplicadorInicial(9);
    Modulo().setDocumento(documento.toStdString());
    Modulo().Calcular();
    const int resto = Modulo().ModuloFinal();
    return resto == 10 ? QStringLiteral("X") : QString::number(resto);
}

// Numbers of 17 digits go without a check digit; the 11-digit ones take it after a hyphen, in the
// form 12345600042-D, where D stands for the digit.
QString TFisBancoBrasil::MontarCampoNossoNumero(const TFisTitulo &titulo)
{
    const qsizetype l = Cedente().Convenio.size();
    const QString combinado = MontarNossoNumeroConvenio(titulo);
    if (l == 7
        || (l == 6
            && CalcularTamMaximoNossoNumero(titulo.Carteira(),
                                            somenteDigitos(titulo.NossoNumero()), QString())
                   == 17))
        return combinado;
    return combinado + u'-' + CalcularDigitoVerificador(titulo);
}

QString TFisBancoBrasil::MontarCampoCarteira(const TFisTitulo &titulo) const
{
    // Carteira "17" with modalidade "019" becomes "17/019", and stays "17" when the modalidade is
    // empty.
    const QString &modalidade = Cedente().Modalidade;
    return modalidade.isEmpty() ? titulo.Carteira() : titulo.Carteira() + u'/' + modalidade;
}

QString TFisBancoBrasil::MontarCampoCodigoCedente(const TFisTitulo &) const
{
    const TFisCedente &c = Cedente();
    bool ok = false;
    // Going through a number drops the account's leading zeros, so "00012345" is shown as 12345. A
    // text that is not a number shows as 0 instead of failing.
    const qlonglong conta = c.Conta().toLongLong(&ok);
    return c.Agencia() + u'-' + c.AgenciaDigito + u'/' + QString::number(ok ? conta : 0) + u'-'
           + c.ContaDigito;
}

// With agreements of 8 or more digits or a carteira of another size the field is not 25
// long and the base refuses the barcode instead of building one of the wrong length.
QString TFisBancoBrasil::MontarCampoLivre(const TFisTitulo &titulo)
{
    const TFisCedente &c = Cedente();
    const qsizetype l = c.Convenio.size();
    const QString m = MontarNossoNumeroConvenio(titulo);
    // The parts add up to 25: 6 of agreement, 17 of own number and 2 fixed digits. The 7-digit
    // case has 6 zeros, 17 digits and 2 of carteira; the shorter agreements have 11 digits, 4 of
    // agency, 8 of account and 2 of carteira.
    if (umDeBB(titulo.Carteira(), {u"16", u"18"}) && l == 6 && nossoNumero17(titulo))
        return c.Convenio + m + QStringLiteral("21");
    if (l == 7)
        return QStringLiteral("000000") + m + titulo.Carteira();
    if (l < 7) {
        bool ok = false;
        // The padding to 8 places does not cut, so an account of 9 digits makes a field of 26
        // characters instead of quietly losing a digit.
        const qlonglong conta = somenteDigitos(c.Conta()).toLongLong(&ok);
        const bool cabe = ok && conta <= std::numeric_limits<std::int32_t>::max();
        return m + zerosBB(somenteDigitos(c.Agencia()), 4)
               + QString::number(cabe ? conta : 0).rightJustified(8, u'0') + titulo.Carteira();
    }
    return m + titulo.Carteira();
}

void TFisBancoBrasil::GerarRegistroHeader400(int numeroRemessa, QStringList &remessa)
{
    const TFisCedente &c = Cedente();
    const QString convenio = c.Convenio.trimmed();
    // The agreement has two possible places: up to 6 digits it goes to columns 41 to 46, and from
    // 7 digits on that field is zeroed and columns 130 to 136 carry it. The detail changes layout
    // at the same length, so the two tests must stay in step.
    const bool l7 = convenio.size() >= 7;
    Registro r(400, QStringLiteral("Banco do Brasil header 400"));
    r.c(1, 11, QStringLiteral("01REMESSA01"))
        .a(12, 26, QStringLiteral("COBRANCA"))
        .n(27, 30, QStringLiteral("Agencia"), c.Agencia().right(4))
        .a(31, 31, c.AgenciaDigito)
        .n(32, 39, QStringLiteral("Conta"), c.Conta().right(8))
        .a(40, 40, c.ContaDigito)
        .n(41, 46, QStringLiteral("Convenio"), l7 ? QStringLiteral("000000") : convenio)
        // Folded before upper-casing: "São" would otherwise become "SaO".
        .a(47, 76, semAcentosAscii(c.Nome))
        .c(77, 79, QStringLiteral("001"))
        .c(80, 94, QStringLiteral("BANCO DO BRASIL"))
        .c(95, 100, formatarData(FisBoleto().Agora().date(), QStringLiteral("ddmmyy")))
        .n(101, 107, QStringLiteral("NumeroRemessa"), numeroRemessa);
    r.brancos(108, 129)
        .n(130, 136, QStringLiteral("Convenio"), l7 ? convenio : QString())
        .brancos(137, 394);
    // The fixed number 1 holds only if this line is the first in the list; the first detail then
    // finds a size of 1 and numbers itself 2.
    r.c(395, 400, QStringLiteral("000001"));
    remessa.append(maiusculasAscii(r.texto()));
}

void TFisBancoBrasil::GerarRegistroTransacao400(TFisTitulo &titulo, QStringList &remessa)
{
    const TFisCedente &c = Cedente();
    const TFisSacado &s = titulo.Sacado;
    const QString ddmmyy = QStringLiteral("ddmmyy");
    const std::int64_t carteira = inteiroPositivo(titulo.Carteira());
    // Carteiras 11, 31 and 51 go without an own number whoever issues the slip; 12, 15 and 17 do
    // so only when the client does not issue it. The 20 zeros are cut to 17 in the layout for
    // 7-digit agreements.
    const bool semNossoNumero = carteira == 11 || carteira == 31 || carteira == 51
                                || ((carteira == 12 || carteira == 15 || carteira == 17)
                                    && c.ResponEmissao != TFisResponEmissao::tbCliEmite);
    const QString nossoNumero = semNossoNumero ? QString(20, u'0')
                                               : MontarNossoNumeroConvenio(titulo);
    const QString digito = semNossoNumero ? QStringLiteral(" ")
                                          : CalcularDigitoVerificador(titulo);
    const QString convenio = c.Convenio.trimmed();
    const bool l7 = convenio.size() > 6;
    QString ocorrencia = ocorrenciaBB400(titulo.OcorrenciaOriginal.Tipo);

    // Read strictly before a record is started, so a bad carteira stops the title with the list
    // untouched. Outside carteiras 11 and 17 the five blanks stay.
    const int carteiraEstrita = carteiraInteiraBB(titulo.Carteira());
    QString caracteristica(5, u' ');
    if (carteiraEstrita == 11 || carteiraEstrita == 17) {
        switch (c.CaracTitulo) {
        case TFisCaracTitulo::tcVinculada:
            caracteristica = QStringLiteral("02VIN");
            break;
        case TFisCaracTitulo::tcDescontada:
            caracteristica = QStringLiteral("04DSC");
            break;
        case TFisCaracTitulo::tcVendor:
            caracteristica = QStringLiteral("08VDR");
            break;
        default:
            break;
        }
    }

    const QString i1 = zerosBB(titulo.Instrucao1.trimmed(), 2);
    const QString i2 = zerosBB(titulo.Instrucao2.trimmed(), 2);
    QString instrucoes;
    QString diasProtesto = QStringLiteral("  ");
    // An "88" in either instruction wins over the protest date: both instructions go as given and
    // the days come from DiasDeProtesto.
    if (titulo.Instrucao1 == u"88" || titulo.Instrucao2 == u"88") {
        instrucoes = i1 + i2;
        diasProtesto = QString::number(titulo.DiasDeProtesto);
    } else if (!titulo.DataProtesto.isValid() || !titulo.Vencimento().isValid()
               || titulo.DataProtesto <= titulo.Vencimento()) {
        // Without a protest date after the due date the first instruction becomes "07", whatever
        // it held. It is stored in the title too, so the change outlives this call.
        titulo.Instrucao1 = QStringLiteral("07");
        instrucoes = QStringLiteral("07") + i2;
    } else {
        const int n = diasEntre(titulo.Vencimento(), titulo.DataProtesto);
        const QString primeira = titulo.Instrucao1.trimmed();
        instrucoes = i1 + i2;
        // Intervals of 3 to 5 days have their own codes, so n = 4 gives "04" and leaves the days
        // blank. Other intervals use "06" with the days beside it, as in "06" and 20 for n = 20. A
        // first instruction already holding a different code is kept in both cases.
        if (n >= 3 && n <= 5) {
            const QString codigo = QStringLiteral("0") + QString::number(n);
            if (primeira.isEmpty() || primeira == codigo)
                instrucoes = codigo + i2;
        } else {
            if (primeira.isEmpty() || primeira == u"06")
                instrucoes = QStringLiteral("06") + i2;
            diasProtesto = QString::number(n);
        }
    }

    QString dataDesconto = QStringLiteral("000000");
    if (titulo.ValorDesconto > Valor())
        dataDesconto = titulo.DataDesconto.isValid() && titulo.DataDesconto > QDate(2000, 1, 1)
                           ? formatarData(titulo.DataDesconto, ddmmyy)
                           : QStringLiteral("777777");

    QString diasLimite(3, u' ');
    // An invalid QDate sorts below a valid one, so max picks whichever date is filled in, or the
    // later one if both are.
    const QDate limite = std::max(titulo.DataBaixa, titulo.DataLimitePagto);
    if ((ocorrencia == u"01" || ocorrencia == u"39") && limite.isValid()
        && titulo.Vencimento().isValid() && limite > titulo.Vencimento())
        diasLimite
            = QString::number(diasEntre(limite, titulo.Vencimento())).rightJustified(3, u'0');
    // Occurrence 39 reuses the discount date columns: a limit 30 days after the due date gives
    // "030" and so "030000". The block has to come after the instruction, discount and limit
    // steps, since it overwrites the first two and uses the third. Both instructions are reset in
    // the title as well.
    if (ocorrencia == u"39") {
        titulo.Instrucao1 = QStringLiteral("00");
        titulo.Instrucao2 = QStringLiteral("00");
        instrucoes = QStringLiteral("0000");
        dataDesconto = diasLimite + QStringLiteral("000");
    }

    QString tipoSacado = QStringLiteral("00");
    switch (pessoaEfetiva(s.Pessoa, s.CNPJCPF)) {
    case TFisPessoa::pFisica:
        tipoSacado = QStringLiteral("01");
        break;
    case TFisPessoa::pJuridica:
        tipoSacado = QStringLiteral("02");
        break;
    default:
        break;
    }

    const TFisSacadoAvalista &avalista = s.SacadoAvalista;
    // Either form fits the 40 columns exactly: 21 of name, 5 of " CNPJ" and 14 digits, or 25 of
    // name, 4 of " CPF" and 11 digits. This holds while the document is stored without
    // punctuation.
    QString observacao;
    if (!avalista.CNPJCPF.isEmpty())
        observacao = avalista.Pessoa == TFisPessoa::pJuridica
                         ? avalista.NomeAvalista.left(21) + QStringLiteral(" CNPJ")
                               + avalista.CNPJCPF
                         : avalista.NomeAvalista.left(25) + QStringLiteral(" CPF")
                               + avalista.CNPJCPF;
    // The first message replaces the guarantor text because both share columns 352 to 391; the "A"
    // that marks a guarantor is still written.
    if (!titulo.Mensagem.isEmpty())
        observacao = titulo.Mensagem.first();

    const QString campoProtesto = titulo.DiasDeNegativacao > 0
                                      ? zerosBB(QString::number(titulo.DiasDeNegativacao), 2)
                                      : (diasProtesto.trimmed().isEmpty()
                                             ? diasProtesto
                                             : zerosBB(diasProtesto, 2));
    const QString aval = avalista.CNPJCPF.isEmpty() ? QStringLiteral(" ") : QStringLiteral("A");

    Registro r(400, QStringLiteral("Banco do Brasil detalhe 400"), titulo.NumeroDocumento);
    r.c(1, 1, l7 ? QStringLiteral("7") : QStringLiteral("1"))
        .c(2, 3,
           c.TipoInscricao == TFisPessoa::pFisica ? QStringLiteral("01") : QStringLiteral("02"))
        .n(4, 17, QStringLiteral("Cedente.CNPJCPF"), somenteDigitos(c.CNPJCPF()))
        .n(18, 21, QStringLiteral("Agencia"), c.Agencia())
        .a(22, 22, c.AgenciaDigito)
        .n(23, 30, QStringLiteral("Conta"), c.Conta().right(8))
        .a(31, 31, c.ContaDigito);
    // The layouts differ in width: a 7-digit agreement takes one column more, and its own number
    // takes 17 columns without a digit, against 11 plus the digit. Both branches end at column
    // 101, so the shared fields can resume at 102.
    if (l7)
        r.ad(32, 38, convenio)
            .a(39, 63, titulo.SeuNumero)
            .n(64, 80, QStringLiteral("NossoNumero"), zerosBB(nossoNumero, 17))
            .c(81, 84, QStringLiteral("0000"))
            .brancos(85, 87)
            .a(88, 88, aval)
            .brancos(89, 91)
            .n(92, 94, QStringLiteral("Modalidade"), c.Modalidade.trimmed())
            .zeros(95, 101);
    else
        r.ad(32, 37, convenio)
            .a(38, 62, titulo.SeuNumero)
            .ad(63, 73, nossoNumero)
            .a(74, 74, digito)
            .c(75, 78, QStringLiteral("0000"))
            .brancos(79, 81)
            .a(82, 82, aval)
            .brancos(83, 85)
            .n(86, 88, QStringLiteral("Modalidade"), c.Modalidade.trimmed())
            .zeros(89, 101);
    r.c(102, 106, caracteristica)
        .a(107, 108, titulo.Carteira())
        .c(109, 110, ocorrencia)
        .a(111, 120, titulo.NumeroDocumento)
        .c(121, 126, formatarData(titulo.Vencimento(), ddmmyy))
        .n(127, 139, QStringLiteral("ValorDocumento"), centavos(titulo.ValorDocumento()))
        .c(140, 142, QStringLiteral("001"))
        .c(143, 146, QStringLiteral("0000"))
        .brancos(147, 147)
        .n(148, 149, QStringLiteral("EspecieDoc"), especieBB400(titulo.EspecieDoc))
        .a(150, 150, CodigoAceite(titulo))
        .c(151, 156, formatarData(titulo.DataDocumento, ddmmyy))
        .a(157, 160, instrucoes)
        .n(161, 173, QStringLiteral("ValorMoraJuros"), centavos(titulo.ValorMoraJuros))
        .a(174, 179, dataDesconto)
        .n(180, 192, QStringLiteral("ValorDesconto"), centavos(titulo.ValorDesconto))
        .n(193, 205, QStringLiteral("ValorIOF"), centavos(titulo.ValorIOF))
        .n(206, 218, QStringLiteral("ValorAbatimento"), centavos(titulo.ValorAbatimento))
        .c(219, 220, tipoSacado)
        .n(221, 234, QStringLiteral("Sacado.CNPJCPF"), somenteDigitos(s.CNPJCPF))
        .a(235, 271, s.NomeSacado)
        .brancos(272, 274)
        .a(275, 314, enderecoBB(s))
        .a(315, 326, s.Bairro.trimmed())
        .ad(327, 334, somenteDigitos(s.CEP))
        .a(335, 349, s.Cidade.trimmed())
        .a(350, 351, s.UF)
        .a(352, 391, observacao)
        .a(392, 393, campoProtesto)
        .brancos(394, 394)
        .n(395, 400, QStringLiteral("sequencial"), remessa.size() + 1);
    const QString detalhe = maiusculasAscii(r.texto());

    if (ocorrencia != u"01") {
        remessa.append(detalhe);
        return;
    }
    // This record is written even without a fine, with "9" and a zeroed date, because it also
    // carries the limit days in columns 23 to 25.
    const bool multa = titulo.PercentualMulta > 0;
    Registro m(400, QStringLiteral("Banco do Brasil multa 400"), titulo.NumeroDocumento);
    m.c(1, 1, QStringLiteral("5"))
        .c(2, 3, QStringLiteral("99"))
        .c(4, 4,
           multa ? (titulo.MultaValorFixo ? QStringLiteral("1") : QStringLiteral("2"))
                 : QStringLiteral("9"))
        .c(5, 10, multa ? formatarData(titulo.DataMulta, ddmmyy) : QStringLiteral("000000"))
        .n(11, 22, QStringLiteral("PercentualMulta"), arredondarMeioPar(titulo.PercentualMulta, 2))
        .a(23, 25, diasLimite)
        .brancos(26, 394)
        .n(395, 400, QStringLiteral("sequencial"), remessa.size() + 2);
    // Both records are complete before either is added. The + 1 and + 2 in their sequence numbers
    // rely on that, and a failure while building the second leaves no detail without its partner.
    remessa.append(detalhe);
    remessa.append(maiusculasAscii(m.texto()));
}

} // namespace kd::boleto
