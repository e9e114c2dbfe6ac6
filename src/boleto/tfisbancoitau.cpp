/*
 * Builds the CNAB 400 remittance lines of bank 341 and the texts derived from a title's own
 * number: check digit, printed form and the barcode's free field. A file begins with
 * GerarRegistroHeader400; GerarRegistroTransacao400 then runs once per title and numbers its lines
 * from the size of the list, so the list must hold the file so far and nothing else. The carteira
 * decides between a "61" line with an optional "62" and a "1" line with an optional "2" and "5".
 * DefinirProtestoNegativacao leaves a date and a day count in members that diasProtestoNegativacao
 * reads, so it has to run first for each title.
 */
#include "boleto/tfisbancoitau.h"

#include "boleto/cedente.h"
#include "boleto/registro.h"
#include "boleto/textoremessa.h"
#include "boleto/tfisboleto.h"
#include "boleto/titulo.h"

namespace kd::boleto {

namespace {

using validators::TFisCalcDigFormula;

// Joins street, number and complement with one space each, empty parts included: "Rua A", "" and
// "Sala 2" come out with two spaces in the middle. Payer and guarantor both go through it, each
// into a field of 40 columns.
QString enderecoItau(const TFisPessoaEndereco &p)
{
    return p.Logradouro + u' ' + p.Numero + u' ' + p.Complemento;
}

// The carteiras whose slips are written with the records "61" and "62".
bool carteiraDiretaItau(const QString &carteira)
{
    static const QStringList diretas = {QStringLiteral("102"), QStringLiteral("103"),
                                        QStringLiteral("107"), QStringLiteral("172"),
                                        QStringLiteral("173"), QStringLiteral("196")};
    // Trimmed first, so "102 " counts as direct; DocumentoDVNossoNumero compares its own list with
    // the carteira exactly as stored.
    return diretas.contains(carteira.trimmed());
}

} // namespace

// Replaces the base class defaults with this bank's values. The own-number width of 8 also stands
// as a literal in DocumentoDVNossoNumero, MontarCampoLivre and GerarRegistroTransacao400, so it
// has to change there together with TamanhoMaximoNossoNum.
TFisBancoItau::TFisBancoItau(TFisBanco &banco)
    : TFisBancoClass(banco)
{
    Numero = 341;
    Digito = 7;
    Nome = QStringLiteral("BANCO ITAU SA");
    TamanhoMaximoNossoNum = 8;
    TamanhoAgencia = 4;
    TamanhoConta = 5;
    TamanhoCarteira = 3;
    TamanhoNumeroDocumento = 10;
    LayoutVersaoArquivo = 40;
    LayoutVersaoLote = 30;
    DensidadeGravacao = QStringLiteral("0");
    // CalcularDigitoVerificador copies these three into the modulus object on each call, so a
    // change here alters the own-number digits calculated afterwards.
    ModuloMultiplicadorInicial = 1;
    ModuloMultiplicadorFinal = 2;
    ModuloMultiplicadorAtual = 2;
    CodigosMoraAceitos = QStringLiteral("1235");
}

// Chooses the text the check digit is taken over. Carteira "112" is in the list, so own number
// 1234 gives "11200001234", 3 + 8 = 11 digits. Carteira "109" is not, so agency 0123 and account
// 45678 go in front: "01234567810900001234", 4 + 5 + 3 + 8 = 20 digits. The account's own digit
// stays out of both forms.
QString TFisBancoItau::DocumentoDVNossoNumero(const TFisTitulo &titulo) const
{
    static const QStringList soCarteira = {
        QStringLiteral("116"), QStringLiteral("117"), QStringLiteral("119"), QStringLiteral("134"),
        QStringLiteral("135"), QStringLiteral("136"), QStringLiteral("104"), QStringLiteral("147"),
        QStringLiteral("105"), QStringLiteral("112"), QStringLiteral("212"), QStringLiteral("166"),
        QStringLiteral("113"), QStringLiteral("126"), QStringLiteral("131"), QStringLiteral("145"),
        QStringLiteral("150"), QStringLiteral("168")};
    // Pads but does not shorten: the own number must have at most 8 digits, since rightJustified
    // returns a longer one whole.
    const QString nosso = titulo.NossoNumero().rightJustified(8, u'0');
    if (soCarteira.contains(titulo.Carteira()))
        return titulo.Carteira() + nosso;
    return Cedente().Agencia() + Cedente().Conta() + titulo.Carteira() + nosso;
}

// Runs modulo 10 over DocumentoDVNossoNumero. The modulus object belongs to the bank and is reused
// from title to title, so weights, formula and text are all set again on each call. They follow
// CalculoPadrao so that whatever it sets gives way to them, and Calcular comes before
// TextoDVNossoNumero, which receives no title and relies on the calculation just made.
QString TFisBancoItau::CalcularDigitoVerificador(const TFisTitulo &titulo)
{
    validators::TFisCalcDigito &m = Modulo();
    m.CalculoPadrao();
    m.setMultiplicadorInicial(ModuloMultiplicadorInicial);
    m.setMultiplicadorFinal(ModuloMultiplicadorFinal);
    m.setMultiplicadorAtual(ModuloMultiplicadorAtual);
    m.setFormulaDigito(TFisCalcDigFormula::frModulo10);
    m.setDocumento(DocumentoDVNossoNumero(titulo).toStdString());
    m.Calcular();
    return TextoDVNossoNumero();
}

QString TFisBancoItau::MontarCampoNossoNumero(const TFisTitulo &titulo)
{
    QString texto = titulo.Carteira()
                    + titulo.NossoNumero().rightJustified(TamanhoMaximoNossoNum, u'0');
    // The second position counts the slash already inserted: "10900001234" becomes "109/00001234",
    // 12 characters long, and the hyphen then lands at its end, ready for the digit. The min keeps
    // both positions inside a shorter text, for instance when the carteira is empty.
    texto.insert(std::min<qsizetype>(3, texto.size()), u'/');
    texto.insert(std::min<qsizetype>(12, texto.size()), u'-');
    return texto + CalcularDigitoVerificador(titulo);
}

// Agency 0123, account 45678 and digit 9 read "0123/45678-9"; the title plays no part in it.
QString TFisBancoItau::MontarCampoCodigoCedente(const TFisTitulo &) const
{
    const TFisCedente &c = Cedente();
    return c.Agencia() + u'/' + c.Conta() + u'-' + c.ContaDigito;
}

// The parts must add up to the 25 positions of a barcode's free field: carteira 3, own number 8,
// its digit 1, agency 4, account 5, account digit 1 and three zeros. Nothing here pads agency or
// account, so they have to be stored at full width, leading zeros included.
QString TFisBancoItau::MontarCampoLivre(const TFisTitulo &titulo)
{
    const TFisCedente &c = Cedente();
    return titulo.Carteira() + titulo.NossoNumero().rightJustified(8, u'0')
           + CalcularDigitoVerificador(titulo) + somenteDigitos(c.Agencia())
           + somenteDigitos(c.Conta()) + somenteDigitos(c.ContaDigito) + QStringLiteral("000");
}

// Depends on the layout selected at the moment of the call, so the same occurrence can give
// different codes in the two layouts. Occurrences without a case of their own go out as "01".
QString TFisBancoItau::TipoOcorrenciaToCodRemessa(TFisTipoOcorrencia tipo) const
{
    using T = TFisTipoOcorrencia;
    const bool c240 = FisBoleto().LayoutRemessa == TFisLayoutRemessa::c240;
    // For codes used in CNAB 400 only: under CNAB 240 the occurrence falls back to "01", the same
    // value as the default case.
    auto so400 = [c240](const char *codigo) {
        return c240 ? QStringLiteral("01") : QString::fromLatin1(codigo);
    };
    switch (tipo) {
    case T::toRemessaBaixar:
        return QStringLiteral("02");
    case T::toRemessaConcederAbatimento:
        return QStringLiteral("04");
    case T::toRemessaCancelarAbatimento:
        return QStringLiteral("05");
    case T::toRemessaAlterarVencimento:
        return QStringLiteral("06");
    case T::toRemessaAlterarUsoEmpresa:
        return so400("07");
    case T::toRemessaAlterarSeuNumero:
        return so400("08");
    case T::toRemessaProtestar:
        return so400("09");
    case T::toRemessaNaoProtestar:
        return so400("10");
    case T::toRemessaCancelarInstrucaoProtesto:
        // The reverse of so400: here CNAB 240 has the specific code and CNAB 400 falls back. "10"
        // therefore stands for this occurrence in one layout and for toRemessaNaoProtestar in the
        // other.
        return c240 ? QStringLiteral("10") : QStringLiteral("01");
    case T::toRemessaProtestoFinsFalimentares:
        return so400("11");
    case T::toRemessaSustarProtesto:
        return QStringLiteral("18");
    case T::toRemessaOutrasAlteracoes:
        return so400("31");
    case T::toRemessaBaixaporPagtoDiretoCedente:
        return so400("34");
    case T::toRemessaCancelarInstrucao:
        return so400("35");
    case T::toRemessaAlterarVencSustarProtesto:
        return so400("37");
    case T::toRemessaCedenteDiscordaSacado:
        return so400("38");
    case T::toRemessaCedenteSolicitaDispensaJuros:
        return so400("47");
    default:
        return QStringLiteral("01");
    }
}

// Looks the title's abbreviation up in the column of the current layout and returns the shared
// two-digit code. "CTR" gives "06" in CNAB 240 but "99" in CNAB 400, where the same kind is
// spelled "CT". An empty or unknown abbreviation also ends at "99".
QString TFisBancoItau::CodigoEspecieDoc(const TFisTitulo &titulo) const
{
    struct Especie
    {
        const char *c240;
        const char *codigo;
        const char *c400;
    };
    // A null third column marks a kind that has no CNAB 400 spelling; the lookup tests for it
    // before comparing, so "BDP" gives "99" in that layout.
    static const Especie especies[] = {
        {"DM", "01", "DM"},  {"NP", "02", "NP"},    {"NS", "03", "NS"},  {"ME", "04", "ME"},
        {"RC", "05", "RC"},  {"CTR", "06", "CT"},   {"CSG", "07", "CS"}, {"DS", "08", "DS"},
        {"LC", "09", "LC"},  {"ND", "13", "ND"},    {"DD", "15", "DD"},  {"EC", "16", "EC"},
        {"CPS", "17", "PS"}, {"BDP", "18", nullptr}};
    const bool c240 = FisBoleto().LayoutRemessa == TFisLayoutRemessa::c240;
    const QString e400 = titulo.EspecieDoc.trimmed();
    for (const Especie &e : especies) {
        // CNAB 240 ignores case but not surrounding spaces; CNAB 400 ignores surrounding spaces
        // but not case.
        if (c240 ? titulo.EspecieDoc.compare(QLatin1StringView(e.c240), Qt::CaseInsensitive) == 0
                 : (e.c400 && e400 == QLatin1StringView(e.c400)))
            return QString::fromLatin1(e.codigo);
    }
    return QStringLiteral("99");
}

// Decides from the declared Pessoa and the CNPJCPF together, with "9" for whatever is neither a
// person nor a company. The result must stay one character long, because segment Q gives it a
// single column.
QString TFisBancoItau::CodigoTipoSacado(const TFisTitulo &titulo) const
{
    switch (pessoaEfetiva(titulo.Sacado.Pessoa, titulo.Sacado.CNPJCPF)) {
    case TFisPessoa::pFisica:
        return QStringLiteral("1");
    case TFisPessoa::pJuridica:
        return QStringLiteral("2");
    default:
        return QStringLiteral("9");
    }
}

// Protest goes before negativation, and either date counts only when it lies strictly after the
// due date. Due on the 10th with protest on the 15th gives "34" for diCorridos or "35" for
// diUteis; protest on the 10th itself is passed over and the negativation date is tried.
QString TFisBancoItau::MontarInstrucoes400(const TFisTitulo &titulo) const
{
    const QDate &vencimento = titulo.Vencimento();
    if (titulo.DataProtesto.isValid() && vencimento.isValid()
        && titulo.DataProtesto > vencimento) {
        // Once the protest date qualifies, the method ends here: another day type returns an empty
        // text and the negativation is not looked at.
        switch (titulo.TipoDiasProtesto) {
        case TFisTipoDiasIntrucao::diCorridos:
            return QStringLiteral("34");
        case TFisTipoDiasIntrucao::diUteis:
            return QStringLiteral("35");
        default:
            return QString();
        }
    }
    if (titulo.DataNegativacao.isValid() && vencimento.isValid()
        && titulo.DataNegativacao > vencimento)
        return QStringLiteral("66");
    return QString();
}

// Picks which date and day count the protest-days field works from: code "7" takes the
// negativation, "3" and "8" take neither, and other codes take the protest. All branches set both
// members, so nothing stays behind from the title before.
void TFisBancoItau::DefinirProtestoNegativacao(const TFisTitulo &titulo)
{
    const QString codigo = TextoCodigoNegativacao(titulo);
    if (codigo == u"7") {
        fDataProtestoNegativacao = titulo.DataNegativacao;
        fDiasProtestoNegativacao = QString::number(titulo.DiasDeNegativacao);
    } else if (codigo == u"3" || codigo == u"8") {
        // An invalid date is what makes diasProtestoNegativacao answer "00".
        fDataProtestoNegativacao = QDate();
        fDiasProtestoNegativacao = QStringLiteral("0");
    } else {
        fDataProtestoNegativacao = titulo.DataProtesto;
        fDiasProtestoNegativacao = QString::number(titulo.DiasDeProtesto);
    }
}

// Reads what DefinirProtestoNegativacao stored, so that call must already have been made for this
// same title. A count of 5 becomes "05"; the field has two columns and the padding does not
// shorten, so the count has to stay at 99 or below.
QString TFisBancoItau::diasProtestoNegativacao(const TFisTitulo &titulo) const
{
    if (fDataProtestoNegativacao.isValid() && titulo.Vencimento().isValid()
        && fDataProtestoNegativacao > titulo.Vencimento())
        return fDiasProtestoNegativacao.rightJustified(2, u'0');
    return QStringLiteral("00");
}

// Builds the "62" line with up to five message lines of 69 columns; a sixth and later ones are not
// written. The registros argument is the number of lines that stand before it in the file, so the
// line numbers itself registros + 1. Without messages the result is empty, which tells the caller
// to append nothing.
QString TFisBancoItau::MontaInstrucoesCNAB400(const TFisTitulo &titulo, int registros)
{
    if (titulo.Mensagem.isEmpty())
        return QString();
    // Gives an empty text past the end of the list, so the five fields can be filled whatever the
    // number of messages.
    auto linha = [&](int i) {
        return i < titulo.Mensagem.size() ? titulo.Mensagem.at(i) : QString();
    };
    Registro r(400, QStringLiteral("BANCO ITAU SA mensagem 62"), titulo.NumeroDocumento);
    r.c(1, 2, QStringLiteral("62"))
        .a(3, 71, linha(0))
        .a(72, 140, linha(1))
        .a(141, 209, linha(2))
        .a(210, 278, linha(3))
        .a(279, 347, linha(4))
        .brancos(348, 394)
        .n(395, 400, QStringLiteral("sequencial"), registros + 1);
    return r.texto();
}

// The sequence is fixed at "000001", so this must be the first line of the list; the titles count
// on from there. The remittance number is not used in this layout.
void TFisBancoItau::GerarRegistroHeader400(int, QStringList &remessa)
{
    const TFisCedente &c = Cedente();
    Registro r(400, QStringLiteral("BANCO ITAU SA header 400"));
    r.c(1, 11, QStringLiteral("01REMESSA01"))
        .a(12, 26, QStringLiteral("COBRANCA"))
        .n(27, 30, QStringLiteral("Agencia"), somenteDigitos(c.Agencia()))
        .c(31, 32, QStringLiteral("00"))
        .n(33, 37, QStringLiteral("Conta"), c.Conta())
        .n(38, 38, QStringLiteral("ContaDigito"), c.ContaDigito.left(1))
        .brancos(39, 46)
        .a(47, 76, c.Nome)
        .c(77, 79, QStringLiteral("341"))
        .a(80, 94, Nome)
        .c(95, 100, formatarData(FisBoleto().Agora().date(), QStringLiteral("ddmmyy")))
        .brancos(101, 394)
        .c(395, 400, QStringLiteral("000001"));
    remessa.append(maiusculasAscii(r.texto()));
}

// Appends the lines of one title. It may also change the title itself, by filling Instrucao1, and
// that value stays in the caller's object after the call.
void TFisBancoItau::GerarRegistroTransacao400(TFisTitulo &titulo, QStringList &remessa)
{
    const TFisCedente &c = Cedente();
    const TFisSacado &s = titulo.Sacado;
    const TFisSacadoAvalista &av = s.SacadoAvalista;
    const QString ddmmyy = QStringLiteral("ddmmyy");
    const QString ocorrencia = TipoOcorrenciaToCodRemessa(titulo.OcorrenciaOriginal.Tipo);
    const QString especie = CodigoEspecieDoc(titulo);
    const QString dataJuros = TextoDataMoraJuros(titulo, ddmmyy);
    const QString dataDesconto = DefineDataDesconto(titulo, ddmmyy);
    const QString instrucao = MontarInstrucoes400(titulo);
    // doisDigitos turns both an empty text and "0" into "00", so either counts as not filled in.
    // An instruction already entered, such as "10", is kept.
    if (!instrucao.isEmpty() && doisDigitos(titulo.Instrucao1) == u"00")
        titulo.Instrucao1 = instrucao;
    DefinirProtestoNegativacao(titulo);
    const QString agencia = somenteDigitos(c.Agencia());
    const QString conta = somenteDigitos(c.Conta());
    const QString nossoNumero = titulo.NossoNumero().rightJustified(8, u'0');
    // Number of lines before this title, taken once ahead of any append; with only the header in
    // the list it is 1 and the title starts at sequence 2.
    const qsizetype antes = remessa.size();

    if (carteiraDiretaItau(titulo.Carteira())) {
        // The printed form ends with the check digit, so column 26 takes its last character
        // instead of running the calculation again.
        const QString campoNosso = MontarCampoNossoNumero(titulo);
        Registro r(400, QStringLiteral("BANCO ITAU SA detalhe 61"), titulo.NumeroDocumento);
        r.c(1, 2, QStringLiteral("61"))
            .n(3, 6, QStringLiteral("Agencia"), agencia)
            .c(7, 8, QStringLiteral("00"))
            .n(9, 13, QStringLiteral("Conta"), conta)
            .a(14, 14, c.ContaDigito)
            .ad(15, 17, titulo.Carteira())
            .n(18, 25, QStringLiteral("NossoNumero"), nossoNumero)
            .a(26, 26, campoNosso.right(1))
            .c(27, 27, QStringLiteral("0"))
            .c(28, 31, QStringLiteral("R$  "))
            .n(32, 44, QStringLiteral("ValorDocumento"), centavos(titulo.ValorDocumento()))
            .a(45, 54, titulo.SeuNumero)
            .c(55, 60, formatarData(titulo.Vencimento(), ddmmyy))
            .n(61, 62, QStringLiteral("EspecieDoc"), especie)
            .a(63, 63, CodigoAceite(titulo))
            .c(64, 69, formatarData(titulo.DataDocumento, ddmmyy))
            .n(70, 71, QStringLiteral("tipo do sacado"), CodigoTipoSacado(titulo))
            .n(72, 86, QStringLiteral("Sacado.CNPJCPF"), somenteDigitos(s.CNPJCPF))
            .a(87, 116, s.NomeSacado)
            .brancos(117, 125)
            .a(126, 165, enderecoItau(s))
            .a(166, 177, s.Bairro)
            .n(178, 185, QStringLiteral("CEP"), somenteDigitos(s.CEP))
            .a(186, 200, s.Cidade)
            .a(201, 202, s.UF)
            .a(203, 232, av.NomeAvalista)
            .brancos(233, 236)
            .a(237, 291, semAcentosAscii(titulo.LocalPagamento))
            .brancos(292, 346)
            .c(347, 348, QStringLiteral("01"))
            // The digits: a punctuated CNPJ would not fit the numeric field.
            .n(349, 363, QStringLiteral("Avalista.CNPJCPF"), somenteDigitos(av.CNPJCPF))
            .brancos(364, 394)
            .n(395, 400, QStringLiteral("sequencial"), antes + 1);
        const QString mensagem = MontaInstrucoesCNAB400(titulo, static_cast<int>(antes) + 1);
        remessa.append(maiusculasAscii(r.texto()));
        if (!mensagem.isEmpty())
            remessa.append(maiusculasAscii(mensagem));
        return;
    }

    Registro r(400, QStringLiteral("BANCO ITAU SA detalhe 400"), titulo.NumeroDocumento);
    r.c(1, 1, QStringLiteral("1"))
        .n(2, 3, QStringLiteral("tipo de inscricao"), CodigoTipoInscricao())
        .n(4, 17, QStringLiteral("Cedente.CNPJCPF"), somenteDigitos(c.CNPJCPF()))
        .n(18, 21, QStringLiteral("Agencia"), agencia)
        .c(22, 23, QStringLiteral("00"))
        .n(24, 28, QStringLiteral("Conta"), conta)
        .a(29, 29, c.ContaDigito)
        .brancos(30, 33)
        .c(34, 37, QStringLiteral("0000"))
        .a(38, 62, titulo.SeuNumero)
        .n(63, 70, QStringLiteral("NossoNumero"), nossoNumero)
        .zeros(71, 83)
        .ad(84, 86, titulo.Carteira())
        .brancos(87, 107)
        .c(108, 108, QStringLiteral("I"))
        .c(109, 110, ocorrencia)
        .a(111, 120, titulo.NumeroDocumento)
        .c(121, 126, formatarData(titulo.Vencimento(), ddmmyy))
        .n(127, 139, QStringLiteral("ValorDocumento"), centavos(titulo.ValorDocumento()))
        .c(140, 142, QStringLiteral("341"))
        .c(143, 147, QStringLiteral("00000"))
        .n(148, 149, QStringLiteral("EspecieDoc"), especie)
        .a(150, 150, CodigoAceite(titulo))
        .c(151, 156, formatarData(titulo.DataDocumento, ddmmyy))
        .a(157, 158, doisDigitos(titulo.Instrucao1))
        .a(159, 160, doisDigitos(titulo.Instrucao2))
        .n(161, 173, QStringLiteral("ValorMoraJuros"), centavos(titulo.ValorMoraJuros))
        .c(174, 179, dataDesconto)
        .n(180, 192, QStringLiteral("ValorDesconto"),
           titulo.ValorDesconto > Valor() ? centavos(titulo.ValorDesconto) : 0)
        .n(193, 205, QStringLiteral("ValorIOF"), centavos(titulo.ValorIOF))
        .n(206, 218, QStringLiteral("ValorAbatimento"), centavos(titulo.ValorAbatimento))
        .n(219, 220, QStringLiteral("tipo do sacado"), CodigoTipoSacado(titulo))
        .n(221, 234, QStringLiteral("Sacado.CNPJCPF"), somenteDigitos(s.CNPJCPF))
        .a(235, 264, s.NomeSacado)
        .brancos(265, 274)
        .a(275, 314, enderecoItau(s))
        .a(315, 326, s.Bairro)
        .n(327, 334, QStringLiteral("CEP"), somenteDigitos(s.CEP))
        .a(335, 349, s.Cidade)
        .a(350, 351, s.UF)
        .a(352, 381, av.NomeAvalista)
        .brancos(382, 385)
        .c(386, 391, dataJuros)
        .c(392, 393, diasProtestoNegativacao(titulo))
        .brancos(394, 394)
        .n(395, 400, QStringLiteral("sequencial"), antes + 1);
    // Gathers the title's lines apart from the file. Its size drives the numbering: with antes at
    // 1 the detail is 2, the fine 3 and the "5" record 4, or 3 when there is no fine.
    QStringList registros{maiusculasAscii(r.texto())};

    // Written only for a positive fine. Column 2 tells a fixed amount ("1") from a percentage
    // ("2"), and the date takes eight digits here where the detail's dates take six.
    if (titulo.PercentualMulta > 0) {
        Registro m(400, QStringLiteral("BANCO ITAU SA multa 400"), titulo.NumeroDocumento);
        m.c(1, 1, QStringLiteral("2"))
            .c(2, 2, titulo.MultaValorFixo ? QStringLiteral("1") : QStringLiteral("2"))
            .c(3, 10, dataDdMmAaaa(titulo.DataMulta))
            .n(11, 23, QStringLiteral("PercentualMulta"),
               arredondarMeioPar(titulo.PercentualMulta, 2))
            .brancos(24, 394)
            .n(395, 400, QStringLiteral("sequencial"), antes + registros.size() + 1);
        registros << maiusculasAscii(m.texto());
    }
    // An e-mail or a guarantor's document is enough on its own. A guarantor known by name only
    // gets no "5" record; the name still goes out in the detail, columns 352 to 381.
    if (!s.Email.isEmpty() || !av.CNPJCPF.isEmpty()) {
        Registro e(400, QStringLiteral("BANCO ITAU SA registro 5"), titulo.NumeroDocumento);
        e.c(1, 1, QStringLiteral("5"))
            .a(2, 121, s.Email)
            .n(122, 123, QStringLiteral("tipo do avalista"), CodigoTipoAvalista(titulo))
            .n(124, 137, QStringLiteral("Avalista.CNPJCPF"), somenteDigitos(av.CNPJCPF))
            .a(138, 177, enderecoItau(av))
            .a(178, 189, av.Bairro)
            .a(190, 197, somenteDigitos(av.CEP))
            .a(198, 212, av.Cidade)
            .a(213, 214, av.UF)
            .brancos(215, 394)
            .n(395, 400, QStringLiteral("sequencial"), antes + registros.size() + 1);
        registros << maiusculasAscii(e.texto());
    }
    // Appended in one go, so an error raised while building a later record leaves none of this
    // title's lines in the list.
    remessa.append(registros);
}

} // namespace kd::boleto
