// The CNAB 240 records of TFisBancoBrasil: file and batch headers, segments P, Q, R and S
// (e-mail delivery), batch and file trailers.
#include "boleto/cedente.h"
#include "boleto/registro.h"
#include "boleto/textoremessa.h"
#include "boleto/tfisbancobrasil.h"
#include "boleto/tfisboleto.h"
#include "boleto/titulo.h"

#include <limits>

namespace kd::boleto {

namespace {

// Separates records inside one returned text; the header, transaction and trailer methods put none
// after their last record.
const QString kCrLfBB = QStringLiteral("\r\n");

// A text read as a 32-bit integer; 0 when it is not one.
qlonglong inteiroBB240(const QString &texto)
{
    // Reading into a wider type lets a value beyond 32 bits be noticed and turned into 0 instead
    // of wrapping round: "2147483647" is kept and "2147483648" gives 0. Spaces at the ends are
    // ignored, but "17A" gives 0.
    bool ok = false;
    const qlonglong n = texto.trimmed().toLongLong(&ok);
    return ok && n >= std::numeric_limits<std::int32_t>::min()
                   && n <= std::numeric_limits<std::int32_t>::max()
               ? n
               : 0;
}

// Check digits have a single column in these records, so a longer text gives its first character
// and an empty one becomes "0" instead of a blank. An "X" passes through.
QString primeiroOuZeroBB(const QString &texto)
{
    const QString t = texto.left(1);
    return t.isEmpty() ? QStringLiteral("0") : t;
}

// pOutras is counted with the companies; the remaining kinds come out as "1".
QString tipoInscricaoBB240(TFisPessoa tipo)
{
    return tipo == TFisPessoa::pJuridica || tipo == TFisPessoa::pOutras ? QStringLiteral("2")
                                                                        : QStringLiteral("1");
}

// The numbers differ from the CNAB 400 ones: cancelling a discount is 08 here and 32 there,
// waiving interest 31 here and 11 there, so the two tables must be kept apart. Types without a
// case give "01", the occurrence for which limit days are sent.
QString ocorrenciaBB240(TFisTipoOcorrencia tipo)
{
    using T = TFisTipoOcorrencia;
    switch (tipo) {
    case T::toRemessaBaixar:
        return QStringLiteral("02");
    case T::toRemessaConcederAbatimento:
        return QStringLiteral("04");
    case T::toRemessaCancelarAbatimento:
        return QStringLiteral("05");
    case T::toRemessaConcederDesconto:
        return QStringLiteral("07");
    case T::toRemessaCancelarDesconto:
        return QStringLiteral("08");
    case T::toRemessaAlterarVencimento:
        return QStringLiteral("06");
    case T::toRemessaProtestar:
        return QStringLiteral("09");
    case T::toRemessaCancelarInstrucaoProtesto:
        return QStringLiteral("10");
    case T::toRemessaDispensarJuros:
        return QStringLiteral("31");
    case T::toRemessaAlterarNomeEnderecoSacado:
        return QStringLiteral("12");
    default:
        return QStringLiteral("01");
    }
}

QString especieBB240(const QString &especie)
{
    // The position in the list is the code, counted from 1: CH is 01, DM is 02, NP is 12 and PC is
    // 22. Inserting or moving an entry would renumber others, so a new kind can go only at the
    // end.
    static const QStringList siglas = {
        QStringLiteral("CH"),  QStringLiteral("DM"),  QStringLiteral("DMI"), QStringLiteral("DS"),
        QStringLiteral("DSI"), QStringLiteral("DR"),  QStringLiteral("LC"),  QStringLiteral("NCC"),
        QStringLiteral("NCE"), QStringLiteral("NCI"), QStringLiteral("NCR"), QStringLiteral("NP"),
        QStringLiteral("NPR"), QStringLiteral("TM"),  QStringLiteral("TS"),  QStringLiteral("NS"),
        QStringLiteral("RC"),  QStringLiteral("FAT"), QStringLiteral("ND"),  QStringLiteral("AP"),
        QStringLiteral("ME"),  QStringLiteral("PC")};
    // Any other value goes to the numeric field as it stands and is refused there by name.
    const qsizetype i = siglas.indexOf(especie.trimmed().toUpper());
    // GerarRegistroTransacao240 stores the result back in the title. On a second run "02" is not
    // found in the list and comes back unchanged, so the same title gives the same code again.
    return i < 0 ? especie.trimmed() : QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
}

// Chooses the digit of column 58 from the carteira and the characteristic together. The
// characteristic is sent only in the pairs accepted below; the remaining ones go as 7.
QString codigoCarteiraBB240(const TFisTitulo &titulo)
{
    QString carac = QStringLiteral("1");
    switch (titulo.CaracTitulo) {
    case TFisCaracTitulo::tcVinculada:
        carac = QStringLiteral("2");
        break;
    case TFisCaracTitulo::tcCaucionada:
        carac = QStringLiteral("3");
        break;
    case TFisCaracTitulo::tcDescontada:
        carac = QStringLiteral("4");
        break;
    case TFisCaracTitulo::tcVendor:
        carac = QStringLiteral("5");
        break;
    case TFisCaracTitulo::tcDiretaEspecial:
        carac = QStringLiteral("7");
        break;
    default:
        break;
    }
    // A carteira that cannot be read becomes 0, matches none of the tests and so ends in 7.
    const qlonglong c = inteiroBB240(titulo.Carteira());
    // Carteira 11 with the default characteristic gives 1, but 17 with the same one passes none of
    // the three tests and gives 7. Carteiras 31 and 51 hand on their characteristic whatever it
    // is.
    if ((c == 11 || c == 12) && carac == u"1")
        return carac;
    if (((c == 11 || c == 17) && (carac == u"2" || carac == u"3")) || c == 31)
        return carac;
    if (((c == 11 || c == 17) && carac == u"4") || c == 51)
        return carac;
    return QStringLiteral("7");
}

// The two digits fill columns 61 and 62 together. E-mail delivery changes just the second, from 1
// to 3, and only when the bank issues or reissues the slip; the other answers ignore it.
QString emissaoBB240(TFisResponEmissao respon, bool email)
{
    switch (respon) {
    case TFisResponEmissao::tbBancoEmite:
        return email ? QStringLiteral("13") : QStringLiteral("11");
    case TFisResponEmissao::tbBancoReemite:
        return email ? QStringLiteral("43") : QStringLiteral("41");
    case TFisResponEmissao::tbBancoNaoReemite:
        return QStringLiteral("52");
    default:
        return QStringLiteral("22");
    }
}

// Negative values become 0 too, so no minus sign reaches the numeric fields filled through here.
QString centavosOuZerosBB(Valor valor)
{
    return valor > Valor() ? QString::number(centavos(valor)) : QStringLiteral("0");
}

} // namespace

std::pair<int, int> TFisBancoBrasil::versoes240() const
{
    // Pairs of file version and batch version: 84 goes with 43. The first row doubles as the
    // fallback for an unlisted LayoutVersaoArquivo, so it has to stay in first place unless the
    // default is meant to change.
    static const std::pair<int, int> tabela[] = {{30, 20}, {40, 30}, {80, 40}, {82, 41},
                                                 {83, 42}, {84, 43}, {87, 45}};
    for (const auto &par : tabela)
        if (par.first == LayoutVersaoArquivo)
            return par;
    return tabela[0];
}

// Has to run before the first title of a file, because the counter it resets numbers the segments
// and later gives the trailer its totals. File header and batch header come back as one text.
QString TFisBancoBrasil::GerarRegistroHeader240(int numeroRemessa)
{
    // A run stopped before its trailer must not carry its counts into the next file.
    fQtMsg = 0;
    m_segmentos = 0;
    const TFisCedente &c = Cedente();
    const TFisBoleto &boleto = FisBoleto();
    // One reading of the clock serves both headers, so their dates cannot differ if midnight
    // passes while they are built.
    const QDateTime agora = boleto.Agora();
    // The first title's carteira stands for the whole file in both headers. Checking the count
    // first avoids reading a title from an empty list.
    const QString carteira = boleto.ListadeBoletos().Count() > 0
                                 ? boleto.ListadeBoletos().Objects(0).Carteira()
                                 : QString();
    const auto [versaoArquivo, versaoLote] = versoes240();
    // Tests the version returned by versoes240 and not the setting itself, so an unlisted setting,
    // which is written as 30, also gets the texts that go with 30.
    const bool v30 = versaoArquivo == 30;
    const QString tipo = tipoInscricaoBB240(c.TipoInscricao);
    const QString cnpj = somenteDigitos(c.CNPJCPF());

    Registro a(240, QStringLiteral("Banco do Brasil header de arquivo"));
    a.c(1, 3, QStringLiteral("001"))
        .c(4, 7, QStringLiteral("0000"))
        .c(8, 8, QStringLiteral("0"))
        .brancos(9, 17)
        .c(18, 18, tipo)
        .n(19, 32, QStringLiteral("Cedente.CNPJCPF"), cnpj)
        .n(33, 41, QStringLiteral("Convenio"), c.Convenio)
        .c(42, 45, QStringLiteral("0014"))
        .a(46, 47, carteira)
        .n(48, 50, QStringLiteral("Modalidade"), c.Modalidade.trimmed())
        .brancos(51, 52)
        .n(53, 57, QStringLiteral("Agencia"), somenteDigitos(c.Agencia()))
        .c(58, 58, primeiroOuZeroBB(c.AgenciaDigito))
        .n(59, 70, QStringLiteral("Conta"), somenteDigitos(c.Conta()))
        .c(71, 71, primeiroOuZeroBB(c.ContaDigito))
        .brancos(72, 72)
        // Accents go before the upper-casing, which would leave "São" as "SaO".
        .a(73, 102, maiusculasAscii(semAcentosAscii(c.Nome)))
        .a(103, 132, QStringLiteral("BANCO DO BRASIL"))
        .brancos(133, 142)
        .c(143, 143, QStringLiteral("1"))
        .c(144, 151, dataDdMmAaaa(agora.date()))
        .c(152, 157, agora.time().toString(QStringLiteral("hhmmss")))
        .n(158, 163, QStringLiteral("NumeroRemessa"), numeroRemessa)
        .n(164, 166, QStringLiteral("versao do arquivo"), versaoArquivo)
        .c(167, 171, QStringLiteral("00000"))
        .brancos(172, 191)
        .zeros(192, 211)
        .brancos(212, 222)
        .a(223, 225, v30 ? QStringLiteral("CSP") : QString())
        .a(226, 228, v30 ? QStringLiteral("000") : QString())
        .zeros(229, 240);

    // The registration number has 15 columns here against 14 in the file header, so the fields
    // after it sit one column further right: the agency is at 54 to 58 here and at 53 to 57 there.
    // Positions cannot be copied from one header to the other.
    Registro l(240, QStringLiteral("Banco do Brasil header de lote"));
    l.c(1, 3, QStringLiteral("001"))
        .c(4, 7, QStringLiteral("0001"))
        .c(8, 8, QStringLiteral("1"))
        .c(9, 9, QStringLiteral("R"))
        .c(10, 11, QStringLiteral("01"))
        .brancos(12, 13)
        .n(14, 16, QStringLiteral("versao do lote"), versaoLote)
        .brancos(17, 17)
        .c(18, 18, tipo)
        .n(19, 33, QStringLiteral("Cedente.CNPJCPF"), cnpj)
        .n(34, 42, QStringLiteral("Convenio"), c.Convenio)
        .c(43, 46, QStringLiteral("0014"))
        .a(47, 48, carteira)
        .n(49, 51, QStringLiteral("Modalidade"), c.Modalidade.trimmed())
        .brancos(52, 53)
        .n(54, 58, QStringLiteral("Agencia"), somenteDigitos(c.Agencia()))
        .c(59, 59, primeiroOuZeroBB(c.AgenciaDigito))
        .n(60, 71, QStringLiteral("Conta"), somenteDigitos(c.Conta()))
        .c(72, 72, primeiroOuZeroBB(c.ContaDigito))
        .brancos(73, 73)
        .a(74, 103, c.Nome)
        .brancos(104, 183)
        .n(184, 191, QStringLiteral("NumeroRemessa"), numeroRemessa)
        .c(192, 199, dataDdMmAaaa(agora.date()))
        .c(200, 207, QStringLiteral("00000000"))
        .brancos(208, 240);
    return a.texto() + kCrLfBB + l.texto();
}

// Returns segments P, Q and R of one title, plus S when the slip goes by e-mail, as one text. The
// title is changed on the way: EspecieDoc is replaced by its numeric code and an empty CodigoMora
// is filled in. The segment counter goes up by 3 or 4, starting from what the header or the
// previous title left.
QString TFisBancoBrasil::GerarRegistroTransacao240(TFisTitulo &titulo)
{
    const TFisCedente &c = Cedente();
    const TFisSacado &s = titulo.Sacado;
    const bool email = titulo.CarteiraEnvio == TFisCarteiraEnvio::tceBancoEmail;
    const QString ocorrencia = ocorrenciaBB240(titulo.OcorrenciaOriginal.Tipo);

    // Own number and digit.
    const qlonglong carteira = inteiroBB240(titulo.Carteira());
    QString nossoNumero;
    // The rule is not the one of the CNAB 400 detail: here carteiras 11, 31 and 51 also depend on
    // who issues the slip, and the own number itself is looked at before the zeros are used.
    if ((carteira == 11 || carteira == 31 || carteira == 51 || carteira == 12 || carteira == 15
         || carteira == 17)
        && c.ResponEmissao != TFisResponEmissao::tbCliEmite
        && inteiroBB240(titulo.NossoNumero()) == 0) {
        nossoNumero = QString(20, u'0');
    } else {
        nossoNumero = MontarNossoNumeroConvenio(titulo);
        const qsizetype l = c.Convenio.size();
        // The digit follows without a hyphen, and only when the number is not one of 17 digits:
        // 12345600042 goes out with a twelfth character, while a number under a 7-digit agreement
        // goes bare.
        if (!(l == 7 || (l == 6 && nossoNumero17(titulo))))
            nossoNumero += CalcularDigitoVerificador(titulo);
    }

    titulo.EspecieDoc = especieBB240(titulo.EspecieDoc);
    // A code already set is kept; an empty one becomes 1 with an interest value and 3 without.
    // This has to happen before segment P, which reads the code back from the title.
    if (titulo.CodigoMora().isEmpty())
        titulo.setCodigoMora(titulo.ValorMoraJuros > Valor() ? QStringLiteral("1")
                                                             : QStringLiteral("3"));
    const QString ddmmyyyy = QStringLiteral("ddmmyyyy");
    const QString semData(8, u'0');
    const QString dataJuros = titulo.ValorMoraJuros > Valor() && titulo.DataMoraJuros.isValid()
                                  ? dataDdMmAaaa(titulo.DataMoraJuros)
                                  : semData;

    // A discount value with a valid date gives 1 or 2, one without a date gives 3 and leaves the
    // date zeroed, and no value gives 0.
    QString codigoDesconto = QStringLiteral("0");
    QString dataDesconto = semData;
    if (titulo.ValorDesconto > Valor() && titulo.DataDesconto.isValid()) {
        codigoDesconto = titulo.TipoDesconto == TFisTipoDesconto::tdPercentualAteDataInformada
                             ? QStringLiteral("2")
                             : QStringLiteral("1");
        dataDesconto = dataDdMmAaaa(titulo.DataDesconto);
    } else if (titulo.ValorDesconto > Valor()) {
        codigoDesconto = QStringLiteral("3");
    }
    // A further discount gets its date only if it falls after the one before: with the first on
    // the 10th, a second also on the 10th goes as zeros. A missing earlier date does not hold it
    // back.
    auto depois = [](const QDate &data, const QDate &anterior) {
        return data.isValid() && (!anterior.isValid() || data > anterior);
    };
    const QString dataDesconto2 = titulo.ValorDesconto2 > Valor()
                                          && depois(titulo.DataDesconto2, titulo.DataDesconto)
                                      ? dataDdMmAaaa(titulo.DataDesconto2)
                                      : semData;
    const QString dataDesconto3 = titulo.ValorDesconto3 > Valor()
                                          && depois(titulo.DataDesconto3, titulo.DataDesconto2)
                                      ? dataDdMmAaaa(titulo.DataDesconto3)
                                      : semData;

    QString codigoProtesto;
    switch (titulo.CodigoNegativacao) {
    case TFisCodigoNegativacao::cnProtestarCorrido:
        codigoProtesto = QStringLiteral("1");
        break;
    case TFisCodigoNegativacao::cnProtestarUteis:
        codigoProtesto = QStringLiteral("2");
        break;
    case TFisCodigoNegativacao::cnNaoProtestar:
        codigoProtesto = QStringLiteral("3");
        break;
    case TFisCodigoNegativacao::cnNegativar:
        codigoProtesto = QStringLiteral("8");
        break;
    default:
        // With no specific code on the title, the kind of days decides between business days (2)
        // and the rest (1).
        codigoProtesto = titulo.TipoDiasProtesto == TFisTipoDiasIntrucao::diUteis
                             ? QStringLiteral("2")
                             : QStringLiteral("1");
        break;
    }
    // Each code has its own source of days: 8 takes the negativation days, 3 has none, and 1 and 2
    // take the protest days.
    const int diasProtesto = codigoProtesto == u"8"   ? titulo.DiasDeNegativacao
                             : codigoProtesto == u"3" ? 0
                                                      : titulo.DiasDeProtesto;
    // A code without days is not sent as it is: 2 with 0 days goes out in segment P as 3 with 00,
    // whereas 2 with 5 days goes as 2 with 05.
    const bool protesto = codigoProtesto != u"3" && diasProtesto > 0;

    // Stays 0 unless the occurrence is 01 and the later of the two dates falls after the due date.
    // One missing date does no harm, since an invalid QDate sorts first and max takes the other.
    int diasLimite = 0;
    const QDate limite = std::max(titulo.DataBaixa, titulo.DataLimitePagto);
    if (ocorrencia == u"01" && limite.isValid() && titulo.Vencimento().isValid()
        && limite > titulo.Vencimento())
        diasLimite = diasEntre(limite, titulo.Vencimento());

    // Writes columns 1 to 17, which the segments share, and takes the next sequence number while
    // doing so. It must be called once per segment, in the order the segments are joined below. A
    // first title without e-mail uses 1 to 3 and the next starts at 4; with an S segment the next
    // starts at 5.
    auto inicio = [&](Registro &r, const QString &segmento) {
        r.c(1, 3, QStringLiteral("001"))
            .c(4, 7, QStringLiteral("0001"))
            .c(8, 8, QStringLiteral("3"))
            .n(9, 13, QStringLiteral("sequencial"), ++m_segmentos)
            .c(14, 14, segmento)
            .brancos(15, 15)
            .c(16, 17, ocorrencia);
    };

    Registro p(240, QStringLiteral("Banco do Brasil segmento P"), titulo.NumeroDocumento);
    inicio(p, QStringLiteral("P"));
    // EspecieDoc goes to a numeric field in this segment, which is why the letters in the title
    // had to be turned into a code beforehand.
    p.n(18, 22, QStringLiteral("Agencia"), c.Agencia())
        .c(23, 23, primeiroOuZeroBB(c.AgenciaDigito))
        .n(24, 35, QStringLiteral("Conta"), c.Conta())
        .c(36, 36, primeiroOuZeroBB(c.ContaDigito))
        .brancos(37, 37)
        .a(38, 57, nossoNumero)
        .c(58, 58, codigoCarteiraBB240(titulo))
        .c(59, 59, QStringLiteral("1"))
        .c(60, 60, CodigoTipoDocumento())
        .c(61, 62, emissaoBB240(c.ResponEmissao, email))
        .a(63, 77, titulo.NumeroDocumento)
        .c(78, 85, dataDdMmAaaa(titulo.Vencimento()))
        .n(86, 100, QStringLiteral("ValorDocumento"), centavos(titulo.ValorDocumento()))
        .c(101, 106, QStringLiteral("00000 "))
        .n(107, 108, QStringLiteral("EspecieDoc"), titulo.EspecieDoc)
        .c(109, 109, CodigoAceite(titulo))
        .c(110, 117, dataDdMmAaaa(titulo.DataDocumento))
        .ad(118, 118, titulo.CodigoMora().trimmed())
        .c(119, 126, dataJuros)
        .n(127, 141, QStringLiteral("ValorMoraJuros"), centavosOuZerosBB(titulo.ValorMoraJuros))
        .c(142, 142, codigoDesconto)
        .c(143, 150, dataDesconto)
        .n(151, 165, QStringLiteral("ValorDesconto"), centavosOuZerosBB(titulo.ValorDesconto))
        .n(166, 180, QStringLiteral("ValorIOF"), centavos(titulo.ValorIOF))
        .n(181, 195, QStringLiteral("ValorAbatimento"), centavos(titulo.ValorAbatimento))
        .a(196, 220, titulo.SeuNumero)
        .c(221, 221, protesto ? codigoProtesto : QStringLiteral("3"))
        .n(222, 223, QStringLiteral("dias de protesto"), protesto ? diasProtesto : 0)
        .c(224, 224, QStringLiteral("0"))
        .n(225, 227, QStringLiteral("dias para baixa"), diasLimite)
        .c(228, 229, QStringLiteral("09"))
        .zeros(230, 239)
        .brancos(240, 240);

    const TFisSacadoAvalista &av = s.SacadoAvalista;
    const TFisPessoa pessoaAval = pessoaEfetiva(av.Pessoa, av.CNPJCPF);
    Registro q(240, QStringLiteral("Banco do Brasil segmento Q"), titulo.NumeroDocumento);
    inicio(q, QStringLiteral("Q"));
    // A payer that is not settled as a company goes as 1; the CNAB 400 detail has a separate "00"
    // for an unsettled kind. For the guarantor an empty document gives 0 unless the kind is
    // pJuridica, so a title without a guarantor does not declare a person.
    q.c(18, 18,
        pessoaEfetiva(s.Pessoa, s.CNPJCPF) == TFisPessoa::pJuridica ? QStringLiteral("2")
                                                                    : QStringLiteral("1"))
        .n(19, 33, QStringLiteral("Sacado.CNPJCPF"), somenteDigitos(s.CNPJCPF))
        .a(34, 73, s.NomeSacado)
        .a(74, 113, s.Logradouro + u' ' + s.Numero + u' ' + s.Complemento)
        .a(114, 128, s.Bairro)
        .n(129, 136, QStringLiteral("CEP"), somenteDigitos(s.CEP))
        .a(137, 151, s.Cidade)
        .a(152, 153, s.UF)
        .c(154, 154,
           pessoaAval == TFisPessoa::pJuridica ? QStringLiteral("2")
           : av.CNPJCPF.isEmpty()              ? QStringLiteral("0")
                                               : QStringLiteral("1"))
        .n(155, 169, QStringLiteral("Avalista.CNPJCPF"), somenteDigitos(av.CNPJCPF))
        .a(170, 209, av.NomeAvalista)
        .c(210, 212, QStringLiteral("000"))
        .brancos(213, 240);

    // Segment R is written without a fine too. Its fine fields then hold code 0, a zeroed date and
    // a value of 0, where the CNAB 400 record uses code 9.
    const bool multa = titulo.PercentualMulta > 0;
    Registro r(240, QStringLiteral("Banco do Brasil segmento R"), titulo.NumeroDocumento);
    inicio(r, QStringLiteral("R"));
    r.c(18, 18, codigoDesconto)
        .c(19, 26, dataDesconto2)
        .n(27, 41, QStringLiteral("ValorDesconto2"), centavosOuZerosBB(titulo.ValorDesconto2))
        .c(42, 42, codigoDesconto)
        .c(43, 50, dataDesconto3)
        .n(51, 65, QStringLiteral("ValorDesconto3"), centavosOuZerosBB(titulo.ValorDesconto3))
        .c(66, 66,
           multa ? (titulo.MultaValorFixo ? QStringLiteral("1") : QStringLiteral("2"))
                 : QStringLiteral("0"))
        .c(67, 74, multa ? dataDdMmAaaa(titulo.DataMulta) : semData)
        .n(75, 89, QStringLiteral("PercentualMulta"),
           multa ? arredondarMeioPar(titulo.PercentualMulta, 2) : 0)
        .brancos(90, 99)
        .a(100, 139, titulo.Mensagem.isEmpty() ? QString() : titulo.Mensagem.first())
        .brancos(140, 199)
        .zeros(200, 207)
        .zeros(208, 231)
        .brancos(232, 240);

    // The joining order matches the order of the calls to inicio, which keeps the sequence numbers
    // rising through the file.
    QString texto = p.texto() + kCrLfBB + q.texto() + kCrLfBB + r.texto();
    // The S segment takes its number last and is added last, so the numbers given to P, Q and R do
    // not depend on the delivery method.
    if (email) {
        Registro e(240, QStringLiteral("Banco do Brasil segmento S"), titulo.NumeroDocumento);
        inicio(e, QStringLiteral("S"));
        e.c(18, 18, QStringLiteral("8"))
            .c(19, 20, QStringLiteral("00"))
            .a(21, 160, s.Email)
            .c(161, 162, QStringLiteral("00"))
            .brancos(163, 240);
        texto += kCrLfBB + e.texto();
        ++fQtMsg;
    }
    return texto;
}

// Closes batch and file, then sets the counters back to zero, so it has to run once, after the
// last title. A second call would describe an empty batch, with totals of 2 and 4.
QString TFisBancoBrasil::GerarRegistroTrailler240(QStringList &)
{
    // Counted from the segments written, so an "S" segment or a refused title cannot put
    // the trailer out of step with the batch.
    Registro l(240, QStringLiteral("Banco do Brasil trailer de lote"));
    // The 2 added are the batch's own header and trailer. Two titles, one of them with an S
    // segment, make 3 + 4 = 7 segments and so 9 records here.
    l.c(1, 3, QStringLiteral("001"))
        .c(4, 7, QStringLiteral("0001"))
        .c(8, 8, QStringLiteral("5"))
        .brancos(9, 17)
        .n(18, 23, QStringLiteral("registros do lote"), m_segmentos + 2)
        .zeros(24, 115)
        .brancos(116, 240);
    Registro a(240, QStringLiteral("Banco do Brasil trailer de arquivo"));
    // The file total also includes the file header and this trailer, hence 4: the same 7 segments
    // give 11.
    a.c(1, 3, QStringLiteral("001"))
        .c(4, 7, QStringLiteral("9999"))
        .c(8, 8, QStringLiteral("9"))
        .brancos(9, 17)
        .c(18, 23, QStringLiteral("000001"))
        .n(24, 29, QStringLiteral("registros do arquivo"), m_segmentos + 4)
        .brancos(30, 240);
    fQtMsg = 0;
    m_segmentos = 0;
    return l.texto() + kCrLfBB + a.texto();
}

} // namespace kd::boleto
