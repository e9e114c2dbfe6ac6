/*
 * Builds what a Santander slip and its CNAB 400 remittance need: the free field, the printed own
 * number and beneficiary code, and 400-column records appended to a list of lines. Small
 * translation methods turn title data into bank codes; two of them choose by the layout being
 * generated, so the CNAB 240 records can draw on them too. For CNAB 400 the calls go header,
 * titles, trailer: the header resets FvTotalTitulos, each title adds its document value and the
 * trailer writes the sum. Line numbers come from the size of the list, which must therefore start
 * empty. Building a title's records may change its instruction fields.
 */
#include "boleto/tfisbancosantander.h"

#include "boleto/cedente.h"
#include "boleto/registro.h"
#include "boleto/tfisboleto.h"
#include "boleto/titulo.h"
#include "platform/error/error.h"

namespace kd::boleto {

namespace {

// Lower bound for the dates that pass through santanderData400; an earlier day counts as no date.
const QDate kSantanderInicioDatas(2000, 1, 1);

// Swaps an invalid date, or one before 2000, for a null QDate before formatting, so 30/12/1899 is
// handled just like an unset date while 01/01/2000 still passes. The abatement and discount dates
// of the CNAB 400 record go through here; its other dates go straight to formatarData.
QString santanderData400(const QDate &data)
{
    return formatarData(data.isValid() && data >= kSantanderInicioDatas ? data : QDate(),
                        QStringLiteral("ddmmyy"));
}

// Takes the last character of the account and the first of its check digit, with a blank for
// whichever is missing, so the result has exactly two characters for columns 384-385. Account
// "130012" with digit "5" gives "25"; without a digit it gives "2 ".
QString santanderFinalConta(const TFisCedente &c)
{
    const QString conta = c.Conta().right(1);
    const QString digito = c.ContaDigito.left(1);
    return (conta.isEmpty() ? QStringLiteral(" ") : conta)
           + (digito.isEmpty() ? QStringLiteral(" ") : digito);
}

} // namespace

TFisBancoSantander::TFisBancoSantander(TFisBanco &banco)
    : TFisBancoClass(banco)
{
    Numero = 33;
    Digito = 7;
    Nome = QStringLiteral("BANCO SANTANDER");
    // The same 12 digits that MontarCampoNossoNumero pads to; with the check digit they fill the
    // 13 places kept in the free field.
    TamanhoMaximoNossoNum = 12;
    TamanhoCarteira = 3;
    TamanhoConta = 11;
    // GerarRegistroHeader240 writes these two versions into the file header and the batch header,
    // so changing them changes the layout the CNAB 240 file announces.
    LayoutVersaoArquivo = 40;
    LayoutVersaoLote = 30;
    DensidadeGravacao = QStringLiteral("0");
    ModuloMultiplicadorInicial = 0;
    ModuloMultiplicadorFinal = 9;
    ModuloMultiplicadorAtual = 0;
}

QString TFisBancoSantander::DocumentoDVNossoNumero(const TFisTitulo &titulo) const
{
    return titulo.NossoNumero();
}

// Joins 1 + 7 + 13 + 1 + 3 = 25 characters: "9", beneficiary code, own number with its digit, "0"
// and modality. Code "12345" becomes "0012345" and modality "5" becomes "005". Code and modality
// are cut to their width after padding, but the own number is not, so it must stay within 12
// digits for the field to keep its length.
QString TFisBancoSantander::MontarCampoLivre(const TFisTitulo &titulo)
{
    const TFisCedente &c = Cedente();
    return u'9' + c.CodigoCedente.trimmed().rightJustified(7, u'0').left(7)
           + (titulo.NossoNumero() + CalcularDigitoVerificador(titulo)).rightJustified(13, u'0')
           + u'0' + c.Modalidade.trimmed().rightJustified(3, u'0').left(3);
}

// The layout decides both the table and the strictness. "DS" gives "04" in CNAB 240 but "06" in
// CNAB 400, so a code must not be carried from one layout to the other. Blanks and lower case in
// the title's value do not matter.
QString TFisBancoSantander::CodigoEspecieDoc(const TFisTitulo &titulo) const
{
    const QString especie = titulo.EspecieDoc.trimmed().toUpper();
    if (FisBoleto().LayoutRemessa == TFisLayoutRemessa::c240) {
        static const QList<std::pair<QString, QString>> tabela240 = {
            {QStringLiteral("DM"), QStringLiteral("02")},
            {QStringLiteral("DS"), QStringLiteral("04")},
            {QStringLiteral("NP"), QStringLiteral("12")},
            {QStringLiteral("NR"), QStringLiteral("13")},
            {QStringLiteral("RC"), QStringLiteral("17")},
            {QStringLiteral("AP"), QStringLiteral("20")},
            {QStringLiteral("CH"), QStringLiteral("97")},
            {QStringLiteral("ND"), QStringLiteral("98")}};
        for (const auto &[sigla, codigo] : tabela240) {
            // Either the abbreviation or the code itself matches: "DM" and "02" both return "02".
            // A value found in neither column, an empty one included, ends in the exception below.
            if (sigla == especie || codigo == especie)
                return codigo;
        }
        throw kd::Error(QStringLiteral("Espécie de documento informada incorretamente!"));
    }
    static const QList<std::pair<QString, QString>> tabela400 = {
        {QStringLiteral("DM"), QStringLiteral("01")},
        {QStringLiteral("NP"), QStringLiteral("02")},
        {QStringLiteral("NS"), QStringLiteral("03")},
        {QStringLiteral("RC"), QStringLiteral("05")},
        {QStringLiteral("DS"), QStringLiteral("06")},
        {QStringLiteral("LC"), QStringLiteral("07")},
        {QStringLiteral("BDP"), QStringLiteral("08")},
        {QStringLiteral("BCC"), QStringLiteral("19")}};
    // Another value is written as it stands (a code of the bank's), or refused by the numeric
    // field with its name.
    for (const auto &[sigla, codigo] : tabela400)
        if (sigla == especie)
            return codigo;
    return especie;
}

// Gives the one-character code for column 58 of segment P. Characteristics without a case of their
// own fall to "1".
QString TFisBancoSantander::CodigoCaracTitulo(const TFisTitulo &titulo) const
{
    switch (titulo.CaracTitulo) {
    case TFisCaracTitulo::tcVinculada:
    case TFisCaracTitulo::tcDireta:
    case TFisCaracTitulo::tcSimplesRapComReg:
        return QStringLiteral("5");
    case TFisCaracTitulo::tcCaucionada:
        return QStringLiteral("3");
    case TFisCaracTitulo::tcDescontada:
        return QStringLiteral("4");
    case TFisCaracTitulo::tcCaucionadaRapComReg:
        return QStringLiteral("6");
    default:
        return QStringLiteral("1");
    }
}

// blocoProtesto240 asks for this code when the title's first instruction is not one it accepts.
// The final "0" covers a value outside the two cases.
QString TFisBancoSantander::CodigoTipoDiasProtesto(const TFisTitulo &titulo) const
{
    switch (titulo.TipoDiasProtesto) {
    case TFisTipoDiasIntrucao::diCorridos:
        return QStringLiteral("1");
    case TFisTipoDiasIntrucao::diUteis:
        return QStringLiteral("2");
    }
    return QStringLiteral("0");
}

// Movements without a case become "01", the registration code. That matters beyond the field
// itself: GerarRegistroTransacao240 compares the result with "01" to decide whether segments R and
// S go out, so a new case here also changes which segments a title gets.
QString TFisBancoSantander::TipoOcorrenciaToCodRemessa(TFisTipoOcorrencia tipo) const
{
    using T = TFisTipoOcorrencia;
    const bool c240 = FisBoleto().LayoutRemessa == TFisLayoutRemessa::c240;
    switch (tipo) {
    case T::toRemessaBaixar:
        return QStringLiteral("02");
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
    case T::toRemessaConcederDesconto:
        // Discount changes and other data have codes of their own in CNAB 240; in CNAB 400 the
        // three movements go out as "01".
        return c240 ? QStringLiteral("10") : QStringLiteral("01");
    case T::toRemessaCancelarDesconto:
        return c240 ? QStringLiteral("11") : QStringLiteral("01");
    case T::toRemessaCancelarInstrucaoProtesto:
        return QStringLiteral("18");
    case T::toRemessaAlterarOutrosDados:
        return c240 ? QStringLiteral("31") : QStringLiteral("01");
    case T::toRemessaNaoProtestar:
        return QStringLiteral("98");
    default:
        return QStringLiteral("01");
    }
}

QString TFisBancoSantander::MontarCampoNossoNumero(const TFisTitulo &titulo)
{
    // The const is cast away because the new carteira is stored on the caller's title, which
    // therefore must not be an object defined const. Code that reads the carteira afterwards, such
    // as CodigoCarteira, sees the three-digit value.
    auto &t = const_cast<TFisTitulo &>(titulo);
    switch (inteiroPositivo(t.Carteira())) {
    case 4:
        t.setCarteira(QStringLiteral("102"));
        break;
    case 5:
        t.setCarteira(QStringLiteral("101"));
        break;
    case 6:
        t.setCarteira(QStringLiteral("201"));
        break;
    default:
        break;
    }
    // The number is padded to 12 digits and its check digit follows after a blank, so "123" prints
    // as "000000000123", a blank and the digit. The digit is calculated after the carteira has
    // been rewritten.
    return t.NossoNumero().rightJustified(12, u'0') + u' ' + CalcularDigitoVerificador(t);
}

// Gives agency, hyphen, agency digit, slash and beneficiary code, as in "0123-4/1234567". The
// hyphen stays even when the agency digit is empty.
QString TFisBancoSantander::MontarCampoCodigoCedente(const TFisTitulo &) const
{
    const TFisCedente &c = Cedente();
    return c.Agencia() + u'-' + c.AgenciaDigito + u'/' + c.CodigoCedente;
}

QString TFisBancoSantander::CodigoCarteira(const TFisTitulo &titulo) const
{
    const QString &carteira = titulo.Carteira();
    const bool c5 = carteira == u"101" || carteira == u"005";
    // This test has to come before the plain c5 one, which would otherwise answer "5" for slips
    // issued by the bank as well.
    if (c5 && Cedente().ResponEmissao == TFisResponEmissao::tbBancoEmite)
        return QStringLiteral("1");
    if (c5)
        return QStringLiteral("5");
    if (carteira == u"201" || carteira == u"006")
        return QStringLiteral("6");
    if (carteira == u"102" || carteira == u"004")
        return QStringLiteral("4");
    // An empty carteira gives "0", so the result has at least one character;
    // GerarRegistroTransacao400 relies on that when it reads at(0).
    return carteira.isEmpty() ? QStringLiteral("0") : carteira.left(1);
}

// Gives "00" unless both dates are valid and the protest date falls after the due date. Due on the
// 10th with protest on the 15th gives "05". It has to run before the detail record is filled,
// because the instruction it stores on the title is read from there.
QString TFisBancoSantander::instrucoes400(TFisTitulo &titulo) const
{
    const QDate &vencimento = titulo.Vencimento();
    if (!titulo.DataProtesto.isValid() || !vencimento.isValid()
        || titulo.DataProtesto <= vencimento)
        return QStringLiteral("00");
    const QString dias = QString::number(diasEntre(vencimento, titulo.DataProtesto))
                             .rightJustified(2, u'0')
                             .left(2);
    // "06" is added when neither instruction has it yet, so a second run on the same title does
    // not add it twice. It takes the first slot if that is blank; otherwise it takes the second,
    // whatever that held.
    if (titulo.Instrucao1.trimmed() != u"06" && titulo.Instrucao2.trimmed() != u"06") {
        if (titulo.Instrucao1.trimmed().isEmpty())
            titulo.Instrucao1 = QStringLiteral("06");
        else
            titulo.Instrucao2 = QStringLiteral("06");
    }
    return dias;
}

void TFisBancoSantander::GerarRegistroHeader400(int numeroRemessa, QStringList &remessa)
{
    // The sum starts again with each header; without this a second remittance from the same object
    // would carry the first one's total into its trailer.
    FvTotalTitulos = Valor();
    const TFisCedente &c = Cedente();
    Registro r(400, QStringLiteral("SANTANDER header 400"));
    // The line number is fixed at 000001, which holds as long as the header is the first line of
    // the list.
    r.c(1, 11, QStringLiteral("01REMESSA01"))
        .a(12, 26, QStringLiteral("COBRANCA"))
        .n(27, 46, QStringLiteral("CodigoTransmissao"), c.CodigoTransmissao.trimmed())
        .a(47, 76, c.Nome)
        .c(77, 79, QStringLiteral("033"))
        .a(80, 94, QStringLiteral("SANTANDER"))
        .c(95, 100, formatarData(FisBoleto().Agora().date(), QStringLiteral("ddmmyy")))
        .zeros(101, 116)
        .brancos(117, 391)
        .c(392, 394, QStringLiteral("000"))
        .c(395, 400, QStringLiteral("000001"));
    remessa.append(maiusculasAscii(r.texto()));
    (void)numeroRemessa; // the bank's header carries no remittance number
}

// Works out the codes first, then fills the detail record and one record per message line in a
// local list, and adds them to the remittance at the end. An exception on the way therefore leaves
// the remittance and the total as they were, though the title's instructions may already have
// changed.
void TFisBancoSantander::GerarRegistroTransacao400(TFisTitulo &titulo, QStringList &remessa)
{
    const TFisCedente &c = Cedente();
    const TFisSacado &s = titulo.Sacado;
    const QString nossoNumero = titulo.NossoNumero();
    // Leading zeros do not count towards the limit: "000001234567" has 7 significant digits and
    // passes, "000012345678" has 8 and is refused. After this check, taking the last 7 characters
    // below drops nothing but zeros from a number made of digits.
    QString significativo = somenteDigitos(nossoNumero);
    while (significativo.startsWith(u'0'))
        significativo.remove(0, 1);
    // The record keeps 7 digits: a longer number would reach the bank as another title.
    if (significativo.size() > 7)
        throw kd::Error(
            QStringLiteral("Nosso Número maior que 7 dígitos não cabe na remessa CNAB 400 do "
                           "Santander"));
    const QString carteira = CodigoCarteira(titulo);
    const QString digito = CalcularDigitoVerificador(titulo);
    const QString movimento = TipoOcorrenciaToCodRemessa(titulo.OcorrenciaOriginal.Tipo);
    const QString especie = CodigoEspecieDoc(titulo);
    const QString diasProtesto = instrucoes400(titulo);
    const QString ddmmyy = QStringLiteral("ddmmyy");
    const bool multa = titulo.PercentualMulta > 0;
    // A carteira that starts with a letter is written as "0".
    const QString numeroCarteira = carteira.at(0).isDigit() ? carteira : QStringLiteral("0");
    // The agency with its digit goes out for code "5" alone, as "0123" and "4" give "01234"; other
    // codes send five zeros.
    const QString agencia = numeroCarteira == u"5"
                                ? somenteDigitos(c.Agencia()) + c.AgenciaDigito.trimmed()
                                : QStringLiteral("00000");

    Registro r(400, QStringLiteral("SANTANDER detalhe 400"), titulo.NumeroDocumento);
    // The fine's marker and percentage depend on the same multa flag, so they are filled or zero
    // together. The sequence number is the count of lines already in the remittance plus one: the
    // first title after the header gets 2.
    r.c(1, 1, QStringLiteral("1"))
        .c(2, 3,
           c.TipoInscricao == TFisPessoa::pFisica ? QStringLiteral("01") : QStringLiteral("02"))
        .n(4, 17, QStringLiteral("Cedente.CNPJCPF"), somenteDigitos(c.CNPJCPF()))
        .a(18, 37, c.CodigoTransmissao.trimmed().leftJustified(20, u'0'))
        .a(38, 62, titulo.SeuNumero)
        .n(63, 69, QStringLiteral("NossoNumero"), nossoNumero.right(7))
        .a(70, 70, digito)
        .c(71, 76, santanderData400(titulo.DataAbatimento))
        .brancos(77, 77)
        .c(78, 78, multa ? QStringLiteral("4") : QStringLiteral("0"))
        .n(79, 82, QStringLiteral("PercentualMulta"),
           multa ? arredondarMeioPar(titulo.PercentualMulta, 2) : 0)
        .c(83, 84, QStringLiteral("00"))
        .zeros(85, 97)
        .brancos(98, 101)
        .c(102, 107, formatarData(titulo.DataMulta, ddmmyy))
        .a(108, 108, numeroCarteira)
        .a(109, 110, movimento)
        .a(111, 120, titulo.NumeroDocumento)
        .c(121, 126, formatarData(titulo.Vencimento(), ddmmyy))
        .n(127, 139, QStringLiteral("ValorDocumento"), centavos(titulo.ValorDocumento()))
        .c(140, 142, QStringLiteral("033"))
        .n(143, 147, QStringLiteral("Agencia"), agencia)
        .n(148, 149, QStringLiteral("EspecieDoc"), especie)
        .c(150, 150, QStringLiteral("N"))
        .c(151, 156, formatarData(titulo.DataDocumento, ddmmyy))
        .n(157, 158, QStringLiteral("Instrucao1"), titulo.Instrucao1.trimmed())
        .n(159, 160, QStringLiteral("Instrucao2"), titulo.Instrucao2.trimmed())
        .n(161, 173, QStringLiteral("ValorMoraJuros"), centavos(titulo.ValorMoraJuros))
        .c(174, 179, santanderData400(titulo.DataDesconto))
        .n(180, 192, QStringLiteral("ValorDesconto"), centavos(titulo.ValorDesconto))
        .n(193, 205, QStringLiteral("ValorIOF"), centavos(titulo.ValorIOF))
        .n(206, 218, QStringLiteral("ValorAbatimento"), centavos(titulo.ValorAbatimento))
        .c(219, 220, CodigoTipoSacado(titulo))
        .n(221, 234, QStringLiteral("Sacado.CNPJCPF"), somenteDigitos(s.CNPJCPF))
        .a(235, 274, s.NomeSacado)
        .a(275, 314, s.Logradouro + u' ' + s.Numero)
        .a(315, 326, s.Bairro)
        .n(327, 334, QStringLiteral("CEP"), somenteDigitos(s.CEP))
        .a(335, 349, s.Cidade)
        .a(350, 351, s.UF)
        .a(352, 381, s.Avalista())
        .c(382, 383, QStringLiteral(" I"))
        .c(384, 385, santanderFinalConta(c))
        .brancos(386, 391)
        .c(392, 393, diasProtesto)
        .brancos(394, 394)
        .n(395, 400, QStringLiteral("sequencial"), remessa.size() + 1);
    QStringList registros{maiusculasAscii(r.texto())};
    for (const QString &linha : titulo.Mensagem) {
        Registro m(400, QStringLiteral("SANTANDER mensagem 400"), titulo.NumeroDocumento);
        // The number also counts the records of this title still waiting in registros. With only
        // the header sent, the detail is 2, the first message 1 + 1 + 1 = 3 and the next one 4.
        m.c(1, 1, QStringLiteral("2"))
            .brancos(2, 17)
            .n(18, 37, QStringLiteral("CodigoTransmissao"), c.CodigoTransmissao.trimmed())
            .brancos(38, 47)
            .c(48, 49, QStringLiteral("01"))
            .a(50, 99, linha)
            .brancos(100, 382)
            .c(383, 383, QStringLiteral("I"))
            .c(384, 385, santanderFinalConta(c))
            .brancos(386, 394)
            .n(395, 400, QStringLiteral("sequencial"), remessa.size() + registros.size() + 1);
        registros.append(maiusculasAscii(m.texto()));
    }
    // Reached once all records of the title are built, so a refused title does not add to the
    // trailer's total.
    FvTotalTitulos += titulo.ValorDocumento();
    remessa.append(registros);
}

void TFisBancoSantander::GerarRegistroTrailler400(QStringList &remessa)
{
    // Reads the last line's number back from its final six columns. If that is "000004", the count
    // becomes 5, which includes the trailer and equals its own sequence number. The max below
    // keeps the count at 1 or more if the columns yield a negative result.
    const std::int64_t ultimo = remessa.isEmpty() ? 0 : inteiroPositivo(remessa.last().right(6));
    Registro r(400, QStringLiteral("SANTANDER trailer 400"));
    r.c(1, 1, QStringLiteral("9"))
        .n(2, 7, QStringLiteral("registros"), std::max<std::int64_t>(ultimo, 0) + 1)
        .n(8, 20, QStringLiteral("FvTotalTitulos"), centavos(FvTotalTitulos))
        .zeros(21, 394)
        .n(395, 400, QStringLiteral("sequencial"), remessa.size() + 1);
    remessa.append(r.texto());
}

} // namespace kd::boleto
