// The CNAB 240 records of Caixa: headers, segments P, Q, R and S, trailers.
#include "boleto/cedente.h"
#include "boleto/registro.h"
#include "boleto/tfisboleto.h"
#include "boleto/tfiscaixaeconomica.h"
#include "boleto/titulo.h"

namespace kd::boleto {

namespace {

// Each CNAB 240 method returns several records in one string; this goes between them, and none
// follows the last.
const QString kCaixaCrLf = QStringLiteral("\r\n");

// Keeps a one-column field to one character: an empty agency digit becomes "0", and "12" becomes
// "1".
QString caixa240PrimeiroOuZero(const QString &texto)
{
    const QString t = texto.left(1);
    return t.isEmpty() ? QStringLiteral("0") : t;
}

} // namespace

// Returns the file header and the header of the single batch, numbered 0001. Neither is counted in
// fQtRegLote; the trailer adds them. Call it before the first title, because it clears the totals
// the titles build up.
QString TFisCaixaEconomica::GerarRegistroHeader240(int numeroRemessa)
{
    // A run stopped by a refused title leaves its counters behind: each file starts afresh.
    fQtRegLote = 0;
    fValorTotalDocs = Valor();
    m_titulosLote = 0;

    const TFisCedente &c = Cedente();
    // Read once, so the file header and the batch header carry the same date even when the run
    // crosses midnight.
    const QDateTime agora = FisBoleto().Agora();
    const QString inscricao = c.TipoInscricao == TFisPessoa::pFisica ? QStringLiteral("1")
                                                                     : QStringLiteral("2");
    // The columns are seven wide, and a six-character code is filled on the right: "001234"
    // becomes "0012340". A seven-character code is unchanged.
    const QString codigo7 = CodigoCedenteFormatado().leftJustified(7, u'0');
    const QString agencia = somenteDigitos(c.Agencia());
    const QString digitoAgencia = caixa240PrimeiroOuZero(c.AgenciaDigito);

    // Fields run without gaps from column 1 to 240. Homologacao only changes the text in columns
    // 192-211; the rest of the record is the same in both cases.
    Registro a(240, QStringLiteral("CAIXA header de arquivo 240"));
    a.c(1, 3, QStringLiteral("104"))
        .c(4, 7, QStringLiteral("0000"))
        .c(8, 8, QStringLiteral("0"))
        .brancos(9, 17)
        .c(18, 18, inscricao)
        .n(19, 32, QStringLiteral("Cedente.CNPJCPF"), somenteDigitos(c.CNPJCPF()))
        .zeros(33, 52)
        .n(53, 57, QStringLiteral("Agencia"), agencia)
        .a(58, 58, digitoAgencia)
        .a(59, 65, codigo7)
        .zeros(66, 71)
        .zeros(72, 72)
        .a(73, 102, c.Nome)
        .a(103, 132, QStringLiteral("CAIXA ECONOMICA FEDERAL"))
        .brancos(133, 142)
        .c(143, 143, QStringLiteral("1"))
        .c(144, 151, dataDdMmAaaa(agora.date()))
        .c(152, 157, agora.time().toString(QStringLiteral("hhmmss")))
        .n(158, 163, QStringLiteral("NumeroRemessa"), numeroRemessa)
        .n(164, 166, QStringLiteral("LayoutVersaoArquivo"), LayoutVersaoArquivo)
        .zeros(167, 171)
        .brancos(172, 191)
        .a(192, 211,
           FisBoleto().Homologacao ? QStringLiteral("REMESSA-TESTE")
                                   : QStringLiteral("REMESSA-PRODUCAO"))
        .brancos(212, 240);

    // The tax number has 15 columns here against 14 in the file header, so the fields after it do
    // not line up between the two records. The code in 60-65 is six wide: a seven-character code
    // goes only in 34-40 and leaves zeros here.
    Registro l(240, QStringLiteral("CAIXA header de lote 240"));
    l.c(1, 3, QStringLiteral("104"))
        .c(4, 7, QStringLiteral("0001"))
        .c(8, 8, QStringLiteral("1"))
        .c(9, 9, QStringLiteral("R"))
        .c(10, 11, QStringLiteral("01"))
        .c(12, 13, QStringLiteral("00"))
        .n(14, 16, QStringLiteral("LayoutVersaoLote"), LayoutVersaoLote)
        .brancos(17, 17)
        .c(18, 18, inscricao)
        .n(19, 33, QStringLiteral("Cedente.CNPJCPF"), somenteDigitos(c.CNPJCPF()))
        .a(34, 40, codigo7)
        .zeros(41, 53)
        .n(54, 58, QStringLiteral("Agencia"), agencia)
        .a(59, 59, digitoAgencia)
        .a(60, 65,
           CodigoCedenteFormatado().size() == 6 ? CodigoCedenteFormatado()
                                                : QStringLiteral("000000"))
        .zeros(66, 72)
        .zeros(73, 73)
        .a(74, 103, c.Nome)
        .brancos(104, 183)
        .n(184, 191, QStringLiteral("NumeroRemessa"), numeroRemessa)
        .c(192, 199, dataDdMmAaaa(agora.date()))
        .zeros(200, 207)
        .brancos(208, 240);
    return a.texto() + kCaixaCrLf + l.texto();
}

// Returns segments P, Q and R, followed by one or two S segments when the title has a message. The
// batch totals change only in the last lines, so an exception on the way leaves them describing
// the titles already completed.
QString TFisCaixaEconomica::GerarRegistroTransacao240(TFisTitulo &titulo)
{
    const TFisCedente &c = Cedente();
    const TFisSacado &s = titulo.Sacado;
    const QString modalidade = CodigoModalidade(titulo);
    // mid(2) drops the modality, which goes in columns 41-42. Here a blank own number is what
    // gives zeros, whereas the CNAB 400 detail decides by modality "11".
    const QString nossoNumero = titulo.NossoNumero().trimmed().isEmpty()
                                    ? QString(15, u'0')
                                    : NossoNumeroCompleto(titulo).mid(2);
    const QString movimento = TipoOcorrenciaToCodRemessa(titulo.OcorrenciaOriginal.Tipo);
    const QString ddmmyyyy = QStringLiteral("ddmmyyyy");
    const QDate &vencimento = titulo.Vencimento();
    // Depends on the day count being above zero and does not compare with the due date, unlike the
    // protest test of the CNAB 400 detail.
    const bool protesto = titulo.DataProtesto.isValid() && titulo.DiasDeProtesto > 0;
    const bool baixa = titulo.DataBaixa.isValid() && vencimento.isValid()
                       && titulo.DataBaixa > vencimento;
    // Also true when the protest date is on or before the due date. Used only for the write-off
    // code in column 224.
    const bool semProtesto = !titulo.DataProtesto.isValid()
                             || (vencimento.isValid() && titulo.DataProtesto <= vencimento);
    // The start value "20" stands for the ResponEmissao values that have no case below.
    QString emissao = QStringLiteral("20");
    switch (c.ResponEmissao) {
    case TFisResponEmissao::tbBancoEmite:
        emissao = QStringLiteral("11");
        break;
    case TFisResponEmissao::tbBancoReemite:
        emissao = QStringLiteral("41");
        break;
    case TFisResponEmissao::tbBancoNaoReemite:
        emissao = QStringLiteral("50");
        break;
    default:
        break;
    }
    // A code set on the title wins, cut to the one column it has. Without one, a positive interest
    // gives "1" and no interest gives "3".
    QString codigoMora = titulo.CodigoMora().left(1);
    if (codigoMora.isEmpty())
        codigoMora = titulo.ValorMoraJuros > Valor() ? QStringLiteral("1") : QStringLiteral("3");

    // Segments are numbered across the batch; the counter moves only once a title is whole.
    int numero = fQtRegLote;
    // Starts a segment with the 17 columns the segments share. Each call takes the next number, so
    // segments must be started in the order they are joined. In an empty batch a title with three
    // message lines takes 1 to 5, and the next title starts at 6.
    auto inicio = [&](const QString &segmento) {
        Registro r(240, QStringLiteral("CAIXA segmento ") + segmento, titulo.NumeroDocumento);
        r.c(1, 3, QStringLiteral("104"))
            .c(4, 7, QStringLiteral("0001"))
            .c(8, 8, QStringLiteral("3"))
            .n(9, 13, QStringLiteral("sequencial"), ++numero)
            .c(14, 14, segmento)
            .brancos(15, 15)
            .a(16, 17, movimento);
        return r;
    };

    // Negative interest and discount are written as zero; the explicit std::int64_t lets std::max
    // compare the cents with the literal 0. An empty SeuNumero is replaced by the document number.
    // Column 224 is "1" when there is a write-off date after the due date or no later protest
    // date, otherwise "2"; due on the 10th and written off on the 25th gives "1" and 15 days.
    Registro p = inicio(QStringLiteral("P"));
    p.n(18, 22, QStringLiteral("Agencia"), somenteDigitos(c.Agencia()))
        .a(23, 23, caixa240PrimeiroOuZero(c.AgenciaDigito))
        .a(24, 30, CodigoCedenteFormatado().leftJustified(7, u'0'))
        .zeros(31, 40)
        .c(41, 42, modalidade)
        .n(43, 57, QStringLiteral("NossoNumero"), nossoNumero)
        .c(58, 60, QStringLiteral("112"))
        .c(61, 62, emissao)
        .a(63, 73, titulo.NumeroDocumento)
        .brancos(74, 77)
        .c(78, 85, formatarData(vencimento, ddmmyyyy))
        .n(86, 100, QStringLiteral("ValorDocumento"), centavos(titulo.ValorDocumento()))
        .zeros(101, 105)
        .zeros(106, 106)
        .a(107, 108, CodigoEspecieDoc(titulo))
        .a(109, 109, CodigoAceite(titulo))
        .c(110, 117, formatarData(titulo.DataDocumento, ddmmyyyy))
        .a(118, 118, codigoMora)
        .c(119, 126, TextoDataMoraJuros(titulo, ddmmyyyy))
        .n(127, 141, QStringLiteral("ValorMoraJuros"),
           std::max<std::int64_t>(centavos(titulo.ValorMoraJuros), 0))
        .a(142, 142, TextoCodigoDesconto(titulo))
        .c(143, 150, DefineDataDesconto(titulo, ddmmyyyy))
        .n(151, 165, QStringLiteral("ValorDesconto"),
           std::max<std::int64_t>(centavos(titulo.ValorDesconto), 0))
        .n(166, 180, QStringLiteral("ValorIOF"), centavos(titulo.ValorIOF))
        .n(181, 195, QStringLiteral("ValorAbatimento"), centavos(titulo.ValorAbatimento))
        .a(196, 220, titulo.SeuNumero.isEmpty() ? titulo.NumeroDocumento : titulo.SeuNumero)
        .c(221, 221, protesto ? QStringLiteral("1") : QStringLiteral("3"))
        .n(222, 223, QStringLiteral("DiasDeProtesto"), protesto ? titulo.DiasDeProtesto : 0)
        .c(224, 224, semProtesto || baixa ? QStringLiteral("1") : QStringLiteral("2"))
        .n(225, 227, QStringLiteral("dias de baixa"),
           baixa ? diasEntre(vencimento, titulo.DataBaixa) : 0)
        .c(228, 229, QStringLiteral("09"))
        .zeros(230, 239)
        .brancos(240, 240);

    const TFisSacadoAvalista &avalista = s.SacadoAvalista;
    // A payer kind other than pJuridica is written "1", while the CNAB 400 detail writes a kind
    // other than pFisica as "02". The guarantor's type is "0" when its name is empty, whatever its
    // other fields hold.
    Registro q = inicio(QStringLiteral("Q"));
    q.c(18, 18,
        pessoaEfetiva(s.Pessoa, s.CNPJCPF) == TFisPessoa::pJuridica ? QStringLiteral("2")
                                                                    : QStringLiteral("1"))
        .n(19, 33, QStringLiteral("Sacado.CNPJCPF"), somenteDigitos(s.CNPJCPF))
        .a(34, 73, s.NomeSacado)
        .a(74, 113, s.Logradouro + u' ' + s.Numero + u' ' + s.Complemento)
        .a(114, 128, s.Bairro)
        .n(129, 136, QStringLiteral("Sacado.CEP"), somenteDigitos(s.CEP))
        .a(137, 151, s.Cidade)
        .a(152, 153, s.UF)
        .c(154, 154,
           avalista.NomeAvalista.isEmpty() ? QStringLiteral("0")
           : pessoaEfetiva(avalista.Pessoa, avalista.CNPJCPF) == TFisPessoa::pJuridica
               ? QStringLiteral("2")
               : QStringLiteral("1"))
        .n(155, 169, QStringLiteral("Avalista.CNPJCPF"), somenteDigitos(avalista.CNPJCPF))
        .a(170, 209, avalista.NomeAvalista)
        .a(210, 212, LayoutVersaoArquivo == 50 ? QString() : QStringLiteral("000"))
        .brancos(213, 240);

    const bool multa = titulo.PercentualMulta > 0;
    // Column 66 tells how to read 75-89: "0" no fine, "1" an amount, "2" a percentage.
    // PercentualMulta supplies the value in both cases, since it holds the amount when
    // MultaValorFixo is set.
    Registro r = inicio(QStringLiteral("R"));
    r.c(18, 18, QStringLiteral("0"))
        .zeros(19, 26)
        .zeros(27, 41)
        .c(42, 42, QStringLiteral("0"))
        .zeros(43, 50)
        .zeros(51, 65)
        .c(66, 66,
           !multa                  ? QStringLiteral("0")
           : titulo.MultaValorFixo ? QStringLiteral("1")
                                   : QStringLiteral("2"))
        .c(67, 74, TextoDataMulta(titulo, ddmmyyyy))
        .n(75, 89, QStringLiteral("PercentualMulta"),
           multa ? arredondarMeioPar(titulo.PercentualMulta, 2) : 0)
        .brancos(90, 179)
        .a(180, 229, s.Email)
        .brancos(230, 240);

    // Joined in the order the segments were started, so the numbers inside the records rise line
    // by line.
    QString texto = p.texto() + kCaixaCrLf + q.texto() + kCaixaCrLf + r.texto();
    const QStringList &linhas = titulo.Mensagem;
    if (!linhas.isEmpty()) {
        // Lines 1 and 2 go in a kind-2 segment; lines 3 to 7, when there are any, follow in a
        // kind-3 one, so no line the user typed is dropped.
        Registro s2 = inicio(QStringLiteral("S"));
        // Both lines share 140 columns, and the " / " between them takes three, which leaves 137
        // for their text. With a single line no separator is written.
        s2.c(18, 18, QStringLiteral("2"))
            .c(19, 20, QStringLiteral("00"))
            .a(21, 160,
               linhas.size() >= 2 ? linhas.at(0) + QStringLiteral(" / ") + linhas.at(1)
                                  : linhas.at(0))
            .c(161, 162, QStringLiteral("00"))
            .brancos(163, 240);
        texto += kCaixaCrLf + s2.texto();
        if (linhas.size() >= 3) {
            Registro s3 = inicio(QStringLiteral("S"));
            s3.c(18, 18, QStringLiteral("3"));
            // Takes list positions 2 to 6 into five blocks of 40 columns, from 19-58 to 179-218.
            // Positions past the end of the list give empty text.
            for (int i = 0; i < 5; ++i)
                s3.a(19 + 40 * i, 58 + 40 * i, linhas.value(2 + i));
            s3.brancos(219, 240);
            texto += kCaixaCrLf + s3.texto();
        }
    }
    // Reached only when the whole text exists. The three totals move together because the trailer
    // reports them side by side.
    fQtRegLote = numero;
    fValorTotalDocs += titulo.ValorDocumento();
    ++m_titulosLote;
    return texto;
}

// Takes its counts from the running totals and does not read the list, so it must follow the last
// title of the same run.
QString TFisCaixaEconomica::GerarRegistroTrailler240(QStringList &)
{
    Registro l(240, QStringLiteral("CAIXA trailer de lote 240"));
    // Plus 2 for the batch header and this trailer: one title with P, Q and R counts 3 segments
    // and gives 5 records.
    l.c(1, 3, QStringLiteral("104"))
        .c(4, 7, QStringLiteral("0001"))
        .c(8, 8, QStringLiteral("5"))
        .brancos(9, 17)
        .n(18, 23, QStringLiteral("registros do lote"), fQtRegLote + 2)
        .n(24, 29, QStringLiteral("titulos"), m_titulosLote)
        .n(30, 46, QStringLiteral("valor dos titulos"), centavos(fValorTotalDocs))
        .zeros(47, 92)
        .brancos(93, 240);
    Registro a(240, QStringLiteral("CAIXA trailer de arquivo 240"));
    // Plus 4 adds the file header and file trailer to those two, so the same single title gives 7.
    // The batch count is fixed at 1 because the header opens one batch.
    a.c(1, 3, QStringLiteral("104"))
        .c(4, 7, QStringLiteral("9999"))
        .c(8, 8, QStringLiteral("9"))
        .brancos(9, 17)
        .c(18, 23, QStringLiteral("000001"))
        .n(24, 29, QStringLiteral("registros do arquivo"), fQtRegLote + 4)
        .brancos(30, 240);
    // Cleared after both records have taken their values, so calling this a second time would
    // report an empty batch.
    fQtRegLote = 0;
    fValorTotalDocs = Valor();
    m_titulosLote = 0;
    return l.texto() + kCaixaCrLf + a.texto();
}

} // namespace kd::boleto
