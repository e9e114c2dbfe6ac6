// The CNAB 240 records of Banrisul: headers, segments P, Q and R, trailers.
#include "boleto/cedente.h"
#include "boleto/registro.h"
#include "boleto/tfisbanrisul.h"
#include "boleto/tfisboleto.h"
#include "boleto/titulo.h"
#include "platform/error/error.h"

namespace kd::boleto {

namespace {

// Builds a Banrisul CNAB 240 remittance as text: one list entry with the file and batch headers,
// one entry per title with segments P, Q and, when there is a fine, R, and one entry with both
// trailers. The entries travel in the caller's list, so the calls must come in the order header,
// titles, trailer. Segments go out with a placeholder where their number belongs; the trailer
// walks the list, puts the numbers in and takes its counts and total from the text itself. The
// layout version set on the bank object switches several columns between zeros, blanks and values.
const QString kBanrisulCrLf = QStringLiteral("\r\n");
// As wide as columns 9-13 that it fills, so swapping it for a five-digit number moves no other
// column. GerarRegistroTrailler240 searches for this exact text.
const QString kBanrisulMarca = QStringLiteral("*****");

// The "9" for other kinds of person can reach only the headers; segment Q turns everything but "2"
// into "1".
QString banrisulInscricao(TFisPessoa pessoa)
{
    switch (pessoa) {
    case TFisPessoa::pFisica:
        return QStringLiteral("1");
    case TFisPessoa::pJuridica:
    case TFisPessoa::pOutras: // what the receivables store for a company
        return QStringLiteral("2");
    default:
        return QStringLiteral("9");
    }
}

// Gives one character for a one-column field: the first of the digit, or a blank when there is
// none. ChecarDadosObrigatorios lets Banrisul through without an agency digit, so the blank is an
// ordinary case.
QString banrisulDigito(const QString &digito)
{
    const QString d = digito.left(1);
    return d.isEmpty() ? QStringLiteral(" ") : d;
}

} // namespace

// Returns both header records as one string joined by CR LF, which makes them a single entry of
// the list; the trailer relies on this when it counts titles as entries minus one.
QString TFisBanrisul::GerarRegistroHeader240(int numeroRemessa)
{
    FiQtdSegmentoR = 0;
    const TFisCedente &c = Cedente();
    // Read once, so both headers carry the same date even when a run crosses midnight.
    const QDateTime agora = FisBoleto().Agora();
    const QString inscricao = banrisulInscricao(c.TipoInscricao);
    const QString agencia = somenteDigitos(c.Agencia());
    const QString conta = somenteDigitos(c.Conta());

    Registro a(240, QStringLiteral("BANRISUL header de arquivo 240"));
    // The registration takes 14 columns here and 15 in the batch header, so the agreement, the
    // account and their neighbours sit one column further right there. The agency starts at 54 in
    // both: four columns here, after a fixed zero, and five there.
    a.c(1, 8, QStringLiteral("04100000"))
        .brancos(9, 17)
        .c(18, 18, inscricao)
        .n(19, 32, QStringLiteral("Cedente.CNPJCPF"), somenteDigitos(c.CNPJCPF()))
        .n(33, 45, QStringLiteral("Convenio"), somenteDigitos(c.Convenio))
        .brancos(46, 52)
        .c(53, 53, QStringLiteral("0"))
        .n(54, 57, QStringLiteral("Agencia"), agencia)
        .c(58, 58, banrisulDigito(c.AgenciaDigito))
        .n(59, 70, QStringLiteral("Conta"), conta)
        .a(71, 71, c.ContaDigito)
        .brancos(72, 72)
        .a(73, 102, c.Nome)
        .a(103, 132, maiusculasAscii(Nome))
        .brancos(133, 142)
        .c(143, 143, QStringLiteral("1"))
        .c(144, 157, dataDdMmAaaa(agora.date()) + agora.time().toString(QStringLiteral("hhmmss")))
        .n(158, 163, QStringLiteral("NumeroRemessa"), numeroRemessa)
        .n(164, 166, QStringLiteral("LayoutVersaoArquivo"), LayoutVersaoArquivo)
        .zeros(167, 171)
        .brancos(172, 240);

    Registro l(240, QStringLiteral("BANRISUL header de lote 240"));
    // Columns 12-13 and 200-207 are blank from version 103 on and zeros before it.
    l.c(1, 11, QStringLiteral("04100011R01"))
        .a(12, 13, variante103() ? QString() : QStringLiteral("00"))
        .n(14, 16, QStringLiteral("LayoutVersaoLote"), LayoutVersaoLote)
        .brancos(17, 17)
        .c(18, 18, inscricao)
        .n(19, 33, QStringLiteral("Cedente.CNPJCPF"), somenteDigitos(c.CNPJCPF()))
        .n(34, 46, QStringLiteral("Convenio"), somenteDigitos(c.Convenio))
        .brancos(47, 53)
        .n(54, 58, QStringLiteral("Agencia"), agencia)
        .c(59, 59, banrisulDigito(c.AgenciaDigito))
        .n(60, 71, QStringLiteral("Conta"), conta)
        .a(72, 72, c.ContaDigito)
        .brancos(73, 73);
    // The field is 30 columns wide, 74 to 103; the older layout cuts the name to that width before
    // handing it over.
    if (variante103())
        l.a(74, 103, c.Nome);
    else
        l.ad(74, 103, c.Nome.left(30));
    l.brancos(104, 183)
        .n(184, 191, QStringLiteral("NumeroRemessa"), numeroRemessa)
        .c(192, 199, dataDdMmAaaa(agora.date()))
        .a(200, 207, variante103() ? QString() : QStringLiteral("00000000"))
        .brancos(208, 240);
    return a.texto() + kBanrisulCrLf + l.texto();
}

// Returns the title's records as one string, so a title stays one list entry whatever its number
// of records. It changes the title: a blank Instrucao2 is filled in. The checks on protest days
// and Instrucao2 throw before any record is built.
QString TFisBanrisul::GerarRegistroTransacao240(TFisTitulo &titulo)
{
    const TFisCedente &c = Cedente();
    const TFisSacado &s = titulo.Sacado;
    const QDate &vencimento = titulo.Vencimento();
    const QString ddmmyyyy = QStringLiteral("ddmmyyyy");

    // An occurrence without a case below goes out as "01".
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
    case TFisTipoOcorrencia::toRemessaCancelarInstrucaoProtestoBaixa:
        movimento = QStringLiteral("18");
        break;
    case TFisTipoOcorrencia::toRemessaCancelarInstrucaoProtesto:
        movimento = QStringLiteral("19");
        break;
    case TFisTipoOcorrencia::toRemessaOutrasOcorrencias:
        movimento = QStringLiteral("31");
        break;
    default:
        break;
    }
    // A kind of title without a case keeps "1" and an empty contract. Only tcSimples and
    // tcDescontada set a contract, and it is written only from version 103 on.
    QString carteira = QStringLiteral("1");
    QString contrato;
    switch (titulo.CaracTitulo) {
    case TFisCaracTitulo::tcSimples:
        contrato = QStringLiteral("805076");
        break;
    case TFisCaracTitulo::tcVinculada:
        carteira = QStringLiteral("2");
        break;
    case TFisCaracTitulo::tcCaucionada:
        carteira = QStringLiteral("3");
        break;
    case TFisCaracTitulo::tcDescontada:
        carteira = QStringLiteral("4");
        contrato = QStringLiteral("603015");
        break;
    default:
        break;
    }

    // Three columns: a code digit and two digits of days. Five days give "105"; without a protest
    // date, or with a count of zero or less, "000" stays.
    QString protesto = QStringLiteral("000");
    if (titulo.DataProtesto.isValid()) {
        const int dias = diasEntre(titulo.DataProtesto, vencimento);
        // Two digits are all the field has after its code; 100 days would make it four characters
        // long, so the title is refused by its number.
        if (dias > 99)
            throw kd::Error(QStringLiteral("Campo BANRISUL segmento P dias de protesto (posições "
                                           "221-223) não comporta %1 no título %2")
                                .arg(dias)
                                .arg(titulo.NumeroDocumento));
        if (dias > 0)
            protesto = QStringLiteral("1%1").arg(dias, 2, 10, QLatin1Char('0'));
    }
    // Comes after the day count and overrides it: with this code even a title that has a protest
    // date goes out as "300". The limit of 99 days has still been applied by then.
    if (variante103() && titulo.CodigoNegativacao == TFisCodigoNegativacao::cnNaoProtestar)
        protesto = QStringLiteral("300");

    const QString instrucao2 = titulo.Instrucao2.trimmed();
    const bool baixa = titulo.DataBaixa.isValid() && vencimento.isValid()
                       && titulo.DataBaixa > vencimento;
    // The choice is stored in the title, so a later run finds it filled and does not look at the
    // dates again. A DataBaixa of 10 May with a due date of 1 May gives "1"; none, or one on or
    // before the due date, gives "0".
    if (instrucao2.isEmpty())
        titulo.Instrucao2 = baixa ? QStringLiteral("1") : QStringLiteral("0");
    else if (instrucao2 != u"0" && instrucao2 != u"1" && instrucao2 != u"2")
        throw kd::Error(QStringLiteral("Código de Baixa/Devolução informado incorretamente!"));

    // Fills columns 118-141 in one piece: the code 1, eight characters of date and fifteen of
    // cents, 24 in all. Interest of 1.50 ends in "000000000000150". Without a valid DataMoraJuros
    // the amount is left out, even if the title has one.
    const QString juros
        = titulo.DataMoraJuros.isValid()
              ? u'1' + formatarData(titulo.DataMoraJuros, ddmmyyyy)
                    + QString::number(centavos(titulo.ValorMoraJuros)).rightJustified(15, u'0')
              : QString(24, u'0');
    const bool desconto = titulo.ValorDesconto > Valor();
    // 0 stands for no discount, 1 for one with a date, 3 for one without. The date and value
    // columns follow the same flag, so a date left on a title with no discount is not passed on.
    const QString codigoDesconto = !desconto                       ? QStringLiteral("0")
                                   : titulo.DataDesconto.isValid() ? QStringLiteral("1")
                                                                   : QStringLiteral("3");

    Registro p(240, QStringLiteral("BANRISUL segmento P"), titulo.NumeroDocumento);
    // The trailer finds this record by the "3" in column 8 and the "P" in column 14, and sums the
    // value in columns 86-100. Moving any of them here needs the same move there.
    p.c(1, 8, QStringLiteral("04100013"))
        .c(9, 13, kBanrisulMarca)
        .c(14, 14, QStringLiteral("P"))
        .brancos(15, 15)
        .c(16, 17, movimento)
        .n(18, 22, QStringLiteral("Agencia"), somenteDigitos(c.Agencia()))
        .c(23, 23, banrisulDigito(c.AgenciaDigito))
        .n(24, 35, QStringLiteral("Conta"), somenteDigitos(c.Conta()))
        .c(36, 36, banrisulDigito(c.ContaDigito))
        .brancos(37, 37)
        .n(38, 47, QStringLiteral("NossoNumero"), somenteDigitos(MontarCampoNossoNumero(titulo)))
        .brancos(48, 57)
        .c(58, 58, carteira)
        .c(59, 59, QStringLiteral("1"))
        .c(60, 60, variante103() ? QStringLiteral("1") : QStringLiteral("0"))
        .c(61, 61,
           c.ResponEmissao == TFisResponEmissao::tbCliEmite ? QStringLiteral("2")
                                                            : QStringLiteral("1"))
        .c(62, 62,
           !variante103() ? QStringLiteral("0")
           : c.IdentDistribuicao == TFisIdentDistribuicao::tbClienteDistribui
               ? QStringLiteral("2")
               : QStringLiteral("1"))
        .a(63, 77, titulo.NumeroDocumento)
        .c(78, 85, formatarData(vencimento, ddmmyyyy))
        .n(86, 100, QStringLiteral("ValorDocumento"), centavos(titulo.ValorDocumento()))
        .zeros(101, 106)
        .c(107, 108, QStringLiteral("02"))
        .c(109, 109, CodigoAceite(titulo))
        .c(110, 117, formatarData(titulo.DataProcessamento.date(), ddmmyyyy))
        .c(118, 141, juros)
        .c(142, 142, codigoDesconto)
        .c(143, 150, formatarData(desconto ? titulo.DataDesconto : QDate(), ddmmyyyy))
        .n(151, 165, QStringLiteral("ValorDesconto"),
           desconto ? centavos(titulo.ValorDesconto) : 0)
        .n(166, 180, QStringLiteral("ValorIOF"), centavos(titulo.ValorIOF))
        .n(181, 195, QStringLiteral("ValorAbatimento"), centavos(titulo.ValorAbatimento))
        .a(196, 220, titulo.SeuNumero.isEmpty() ? titulo.NumeroDocumento : titulo.SeuNumero)
        .c(221, 223, protesto)
        .n(224, 224, QStringLiteral("Instrucao2"), titulo.Instrucao2.trimmed())
        .n(225, 227, QStringLiteral("dias de baixa"),
           titulo.DataBaixa.isValid() ? diasEntre(titulo.DataBaixa, vencimento) : 0)
        .c(228, 229, QStringLiteral("09"));
    if (variante103())
        p.n(230, 239, QStringLiteral("contrato"), contrato).c(240, 240, QStringLiteral("1"));
    else
        p.zeros(230, 239).brancos(240, 240);

    Registro q(240, QStringLiteral("BANRISUL segmento Q"), titulo.NumeroDocumento);
    // Carries the same movement code as segment P and a placeholder of its own, so it takes the
    // number right after P's.
    q.c(1, 8, QStringLiteral("04100013"))
        .c(9, 13, kBanrisulMarca)
        .c(14, 15, QStringLiteral("Q "))
        .c(16, 17, movimento)
        .c(18, 18,
           banrisulInscricao(pessoaEfetiva(s.Pessoa, s.CNPJCPF)) == u"2" ? QStringLiteral("2")
                                                                         : QStringLiteral("1"))
        .n(19, 33, QStringLiteral("Sacado.CNPJCPF"), somenteDigitos(s.CNPJCPF))
        .a(34, 73, s.NomeSacado)
        .a(74, 113, s.Logradouro)
        .a(114, 128, s.Bairro)
        .n(129, 136, QStringLiteral("CEP"), somenteDigitos(s.CEP))
        .a(137, 151, s.Cidade)
        .a(152, 153, s.UF)
        .zeros(154, 169)
        .brancos(170, 209)
        .c(210, 212, QStringLiteral("000"))
        .brancos(213, 240);
    QString texto = p.texto() + kBanrisulCrLf + q.texto();

    if (titulo.PercentualMulta > 0) {
        // The fine is cut to whole cents, never rounded up.
        const __int128 produto = static_cast<__int128>(
                                     valorDeDouble(titulo.PercentualMulta).units())
                                 * titulo.ValorDocumento().units();
        // The divisor yields cents when both units are ten-thousandths: 2% is 20000, a title of
        // 100.00 is 1000000, and their product over 100000000 is 200 cents. The product is formed
        // in 128 bits because large titles could overflow 64.
        const auto multa = static_cast<std::int64_t>(produto / 100000000);
        Registro r(240, QStringLiteral("BANRISUL segmento R"), titulo.NumeroDocumento);
        r.c(1, 8, QStringLiteral("04100013"))
            .c(9, 13, kBanrisulMarca)
            .c(14, 14, QStringLiteral("R"))
            .brancos(15, 15)
            .c(16, 17, movimento)
            .zeros(18, 65)
            .c(66, 66, QStringLiteral("1"))
            .c(67, 74, formatarData(titulo.DataMulta, ddmmyyyy))
            .n(75, 89, QStringLiteral("ValorMulta"), multa)
            .brancos(90, 179);
        // Both branches fill columns 180 to 240 completely, but the zeros lie elsewhere: 200-215,
        // 217-228 and 231 from version 103 on, 180-207 before it.
        if (variante103())
            r.brancos(180, 199)
                .zeros(200, 210)
                .zeros(211, 215)
                .brancos(216, 216)
                .zeros(217, 228)
                .brancos(229, 230)
                .c(231, 231, QStringLiteral("0"))
                .brancos(232, 240);
        else
            r.zeros(180, 207).brancos(208, 240);
        texto += kBanrisulCrLf + r.texto();
        ++FiQtdSegmentoR;
    }
    return texto;
}

// Must run after the last title, since it numbers the placeholders in the caller's own list. With
// two titles, the second with a fine, the segments get 1 to 5, the batch counts 7 records, the
// file 9, and the titles are 2.
QString TFisBanrisul::GerarRegistroTrailler240(QStringList &remessa)
{
    std::int64_t total = 0;
    int sequencia = 0;
    for (QString &entrada : remessa) {
        // Indexes start at 0, so 7, 13 and 85 are columns 8, 14 and 86. The size test comes first
        // and keeps at() inside the line. The header lines have 0 and 1 in column 8 and so drop
        // out. The value is already in cents.
        for (const QString &linha : entrada.split(kBanrisulCrLf))
            if (linha.size() == 240 && linha.at(7) == u'3' && linha.at(13) == u'P')
                total += linha.mid(85, 15).toLongLong();
        qsizetype i = 0;
        // The number runs on across entries and is not restarted for a title. The search resumes
        // behind the text just replaced.
        while ((i = entrada.indexOf(kBanrisulMarca, i)) >= 0) {
            entrada.replace(i, kBanrisulMarca.size(),
                            QStringLiteral("%1").arg(++sequencia, 5, 10, QLatin1Char('0')));
            i += kBanrisulMarca.size();
        }
    }
    FiQtdSegmentoR = 0;
    // Counted from the segments numbered, so a title of any shape counts what it wrote.
    Registro l(240, QStringLiteral("BANRISUL trailer de lote 240"));
    // The two added records are the batch header and this trailer. The list holds no trailer yet,
    // so taking off the header entry leaves the titles.
    l.c(1, 8, QStringLiteral("04100015"))
        .brancos(9, 17)
        .n(18, 23, QStringLiteral("registros do lote"), sequencia + 2)
        .n(24, 29, QStringLiteral("titulos"), remessa.size() - 1)
        .n(30, 46, QStringLiteral("total"), total);
    // Goes by the batch layout version, not the file version that variante103 tests, so the two
    // settings can choose differently.
    if (LayoutVersaoLote > 59)
        l.zeros(47, 115).brancos(116, 240);
    else
        l.zeros(47, 123).brancos(124, 240);
    Registro a(240, QStringLiteral("BANRISUL trailer de arquivo 240"));
    // Four records more than the segments: two headers and two trailers.
    a.c(1, 8, QStringLiteral("04199999"))
        .brancos(9, 17)
        .c(18, 23, QStringLiteral("000001"))
        .n(24, 29, QStringLiteral("registros do arquivo"), sequencia + 4)
        .c(30, 35, QStringLiteral("000000"))
        .brancos(36, 240);
    return l.texto() + kBanrisulCrLf + a.texto();
}

} // namespace kd::boleto
