// The CNAB 240 records of Santander: headers, segments P, Q, R and S, trailers.
#include "boleto/cedente.h"
#include "boleto/registro.h"
#include "boleto/tfisbancosantander.h"
#include "boleto/tfisboleto.h"
#include "boleto/titulo.h"
#include "platform/error/error.h"

namespace kd::boleto {

namespace {

// Separates records within a returned text. The builders put it between records and not after the
// last one.
const QString kSantanderCrLf = QStringLiteral("\r\n");

} // namespace

// Returns the four characters for columns 221-224: protest code, two digits of days, write-off
// code. A protest date with 5 days, both instructions blank and calendar days gives "1" + "05" +
// "2" = "1052"; without protest and with a blank second instruction the block is "0002". The
// chosen codes stay on the title, so a later call starts from them.
QString TFisBancoSantander::blocoProtesto240(TFisTitulo &titulo) const
{
    titulo.Instrucao1 = titulo.Instrucao1.trimmed();
    titulo.Instrucao2 = titulo.Instrucao2.trimmed();
    QString dias = QStringLiteral("00");
    // Both the date and a positive number of days are needed; with just one of them the title goes
    // out without protest.
    if (titulo.DataProtesto.isValid() && titulo.DiasDeProtesto > 0) {
        static const QStringList codigos = {QStringLiteral("0"), QStringLiteral("1"),
                                            QStringLiteral("2"), QStringLiteral("3"),
                                            QStringLiteral("9")};
        // One of the listed codes is respected as given; anything else, a blank included, is
        // replaced by the code for the title's kind of days.
        if (!codigos.contains(titulo.Instrucao1))
            titulo.Instrucao1 = CodigoTipoDiasProtesto(titulo);
        dias = QString::number(titulo.DiasDeProtesto).rightJustified(2, u'0');
        // Padding does not shorten, so 100 days would make the block five characters long; it is
        // refused with the title's number in the message.
        if (dias.size() > 2)
            throw kd::Error(QStringLiteral("Campo SANTANDER segmento P DiasDeProtesto (posições "
                                           "222-223) não comporta %1 no título %2")
                                .arg(dias, titulo.NumeroDocumento));
    } else {
        // Without protest the first instruction is overwritten, whatever it held, to agree with
        // the "00" days.
        titulo.Instrucao1 = QStringLiteral("0");
    }
    // A blank write-off code becomes "2". A filled one has to be exactly "1", "2" or "3", which
    // also keeps the block at four characters.
    if (titulo.Instrucao2.isEmpty())
        titulo.Instrucao2 = QStringLiteral("2");
    else if (titulo.Instrucao2 != u"1" && titulo.Instrucao2 != u"2" && titulo.Instrucao2 != u"3")
        throw kd::Error(QStringLiteral("Código de Baixa/Devolução informado incorretamente!"));
    return titulo.Instrucao1.left(1) + dias + titulo.Instrucao2;
}

// Returns two records in one text, the file header and the header of the single batch. It must run
// before the first title, since it sets the segment numbering back to zero.
QString TFisBancoSantander::GerarRegistroHeader240(int numeroRemessa)
{
    // Segments are numbered across the batch from here.
    QtdRegsLote = 0;
    QtdRegsCobranca = 0;
    VlrRegsCobranca = Valor();
    const TFisCedente &c = Cedente();
    const QDate hoje = FisBoleto().Agora().date();
    // Batch "0000" and record type "0" mark the file header. The remittance number has six columns
    // here and eight in the batch header, so the six set the limit.
    Registro a(240, QStringLiteral("SANTANDER header de arquivo 240"));
    a.c(1, 3, QStringLiteral("033"))
        .c(4, 7, QStringLiteral("0000"))
        .c(8, 8, QStringLiteral("0"))
        .brancos(9, 16)
        .c(17, 17, CodigoTipoInscricao())
        .n(18, 32, QStringLiteral("Cedente.CNPJCPF"), somenteDigitos(c.CNPJCPF()))
        .n(33, 47, QStringLiteral("CodigoTransmissao"), c.CodigoTransmissao.trimmed())
        .brancos(48, 72)
        .a(73, 102, c.Nome)
        .a(103, 132, Nome)
        .brancos(133, 142)
        .c(143, 143, QStringLiteral("1"))
        .c(144, 151, dataDdMmAaaa(hoje))
        .brancos(152, 157)
        .n(158, 163, QStringLiteral("NumeroRemessa"), numeroRemessa)
        .n(164, 166, QStringLiteral("LayoutVersaoArquivo"), LayoutVersaoArquivo)
        .brancos(167, 240);
    // Batch "0001" and type "1" open the batch; the segments and the batch trailer repeat the same
    // batch number and have to stay in step with it.
    Registro l(240, QStringLiteral("SANTANDER header de lote 240"));
    l.c(1, 3, QStringLiteral("033"))
        .c(4, 7, QStringLiteral("0001"))
        .c(8, 8, QStringLiteral("1"))
        .c(9, 9, QStringLiteral("R"))
        .c(10, 11, QStringLiteral("01"))
        .brancos(12, 13)
        .n(14, 16, QStringLiteral("LayoutVersaoLote"), LayoutVersaoLote)
        .brancos(17, 17)
        .c(18, 18, CodigoTipoInscricao())
        .n(19, 33, QStringLiteral("Cedente.CNPJCPF"), somenteDigitos(c.CNPJCPF()))
        .brancos(34, 53)
        .n(54, 68, QStringLiteral("CodigoTransmissao"), c.CodigoTransmissao.trimmed())
        .brancos(69, 73)
        .a(74, 103, c.Nome)
        .brancos(104, 183)
        .n(184, 191, QStringLiteral("NumeroRemessa"), numeroRemessa)
        .c(192, 199, dataDdMmAaaa(hoje))
        .brancos(200, 240);
    return a.texto() + kSantanderCrLf + l.texto();
}

// Returns the title's segments as one text: P and Q for any movement, then S, and R when there is
// something for it, if the movement is "01". The codes and the protest block are worked out before
// the first segment, and the batch counters are updated at the end, so an exception leaves the
// numbering where it was. The title's instructions may have changed by then.
QString TFisBancoSantander::GerarRegistroTransacao240(TFisTitulo &titulo)
{
    const TFisCedente &c = Cedente();
    const TFisSacado &s = titulo.Sacado;
    const QString ddmmyyyy = QStringLiteral("ddmmyyyy");
    const QString movimento = TipoOcorrenciaToCodRemessa(titulo.OcorrenciaOriginal.Tipo);
    const QString agencia
        = (somenteDigitos(c.Agencia()) + c.AgenciaDigito).rightJustified(5, u'0');
    // Keeps the last 9 digits of the account and puts the check digit behind them: "00130012345"
    // with digit "6" gives "1300123456", which segment P splits into 9 + 1 columns.
    const QString conta = somenteDigitos(c.Conta()).right(9) + somenteDigitos(c.ContaDigito);
    const QString digito = CalcularDigitoVerificador(titulo);
    const QString especie = CodigoEspecieDoc(titulo);
    QString codigoMora = TextoCodigoMora(titulo);
    QString dataMora = TextoDataMoraJuros(titulo, ddmmyyyy);
    // Limits the decimals to 0-4 and derives the divisor that drops the rest, taking units() as
    // ten-thousandths: 2 decimals give 100, 4 give 1.
    const int casas = std::clamp(CasasDecimaisMoraJuros, 0, 4);
    std::int64_t passo = 1;
    for (int i = casas; i < 4; ++i)
        passo *= 10;
    // Interest that vanishes at the chosen decimals counts as none. With 2 decimals, 99 units /
    // 100 = 0 sets code "3" and a zero date, while 100 units keep the code and date worked out
    // above.
    if (titulo.ValorMoraJuros.units() / passo <= 0) {
        codigoMora = QStringLiteral("3");
        dataMora = QStringLiteral("00000000");
    }
    const QString bloco = blocoProtesto240(titulo);
    const bool registrar = movimento == u"01";
    const bool multa = titulo.PercentualMulta > 0;

    // A working copy of the batch counter, stored back once all segments of the title exist.
    int numero = QtdRegsLote;
    // Opens a segment with the columns they share. Each call takes the next number, so segments
    // must be opened in the order in which they are written: a first title with all four gets P 1,
    // Q 2, R 3, S 4 and the next P is 5.
    auto inicio = [&](const QString &segmento) {
        Registro r(240, QStringLiteral("SANTANDER segmento ") + segmento, titulo.NumeroDocumento);
        r.c(1, 3, QStringLiteral("033"))
            .c(4, 7, QStringLiteral("0001"))
            .c(8, 8, QStringLiteral("3"))
            .n(9, 13, QStringLiteral("sequencial"), ++numero)
            .c(14, 14, segmento)
            .brancos(15, 15)
            .a(16, 17, movimento);
        return r;
    };

    Registro p = inicio(QStringLiteral("P"));
    // The account with its digit is written twice, in columns 23-32 and again in 33-42. Interest
    // code "2" takes its amount from FormatarValorMoraJuros; other codes send it in cents.
    p.a(18, 21, agencia.left(4))
        .a(22, 22, agencia.mid(4, 1))
        .a(23, 31, conta.left(9))
        .a(32, 32, conta.mid(9, 1))
        .a(33, 41, conta.left(9))
        .a(42, 42, conta.mid(9, 1))
        .brancos(43, 44)
        .n(45, 57, QStringLiteral("NossoNumero"), titulo.NossoNumero() + digito)
        .a(58, 58, CodigoCaracTitulo(titulo))
        .c(59, 59,
           c.TipoCarteira == TFisTipoCarteira::tctRegistrada ? QStringLiteral("1")
                                                             : QStringLiteral("2"))
        .a(60, 60, CodigoTipoDocumento())
        .brancos(61, 62)
        .a(63, 77, titulo.NumeroDocumento)
        .c(78, 85, formatarData(titulo.Vencimento(), ddmmyyyy))
        .n(86, 100, QStringLiteral("ValorDocumento"), centavos(titulo.ValorDocumento()))
        .zeros(101, 105)
        .brancos(106, 106)
        .a(107, 108, especie)
        .a(109, 109, CodigoAceite(titulo))
        .c(110, 117, formatarData(titulo.DataDocumento, ddmmyyyy))
        .a(118, 118, codigoMora)
        .a(119, 126, dataMora)
        .n(127, 141, QStringLiteral("ValorMoraJuros"),
           codigoMora == u"2" ? FormatarValorMoraJuros(15, titulo)
                              : QString::number(centavos(titulo.ValorMoraJuros)))
        .a(142, 142, TextoCodigoDesconto(titulo))
        .a(143, 150, DefineDataDesconto(titulo, ddmmyyyy))
        .n(151, 165, QStringLiteral("ValorDesconto"), centavos(titulo.ValorDesconto))
        .n(166, 180, QStringLiteral("ValorIOF"), centavos(titulo.ValorIOF))
        .n(181, 195, QStringLiteral("ValorAbatimento"), centavos(titulo.ValorAbatimento))
        .a(196, 220, titulo.SeuNumero)
        .a(221, 224, bloco)
        .c(225, 225, QStringLiteral("0"))
        .n(226, 227, QStringLiteral("dias de baixa"),
           titulo.DataBaixa.isValid() ? diasEntre(titulo.Vencimento(), titulo.DataBaixa) : 0)
        .c(228, 229, QStringLiteral("00"))
        .brancos(230, 240);
    QString texto = p.texto();

    // Every P goes with its Q, a write-off or any other movement as well as a new title.
    {
        const TFisSacadoAvalista &avalista = s.SacadoAvalista;
        const QString cep = somenteDigitos(s.CEP);
        Registro q = inicio(QStringLiteral("Q"));
        // The payer's type has one column here, so the second character of the two-character code
        // is used; the CNAB 400 record writes both. The postal code is split 5 + 3, so "12345678"
        // goes out as "12345" and "678".
        q.a(18, 18, CodigoTipoSacado(titulo).mid(1, 1))
            .n(19, 33, QStringLiteral("Sacado.CNPJCPF"), somenteDigitos(s.CNPJCPF))
            .a(34, 73, s.NomeSacado.trimmed())
            .a(74, 113, s.Logradouro + u' ' + s.Numero + u' ' + s.Complemento)
            .a(114, 128, s.Bairro.trimmed())
            .n(129, 133, QStringLiteral("CEP"), cep.left(5))
            .n(134, 136, QStringLiteral("CEP"), cep.mid(5, 3))
            .a(137, 151, s.Cidade.trimmed())
            .a(152, 153, s.UF)
            .a(154, 154, CodigoTipoAvalista(titulo))
            // As digits: "11.222.333/0001-81" cut to 15 would name another guarantor.
            .n(155, 169, QStringLiteral("Avalista.CNPJCPF"), somenteDigitos(avalista.CNPJCPF))
            .a(170, 209, avalista.NomeAvalista)
            .c(210, 221, QStringLiteral("000000000000"))
            .brancos(222, 240);
        texto += kSantanderCrLf + q.texto();
    }

    if (registrar) {
        // R also carries message lines 1 and 2, so it goes out for them even without a fine.
        if (multa || !titulo.Mensagem.isEmpty()) {
            Registro r = inicio(QStringLiteral("R"));
            // When just the messages bring this segment out, the fine's code, date and value are
            // sent empty or zero together. A missing second message is no error, as QList::value
            // returns an empty string past the end.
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
                .c(67, 74, formatarData(multa ? titulo.DataMulta : QDate(), ddmmyyyy))
                .n(75, 89, QStringLiteral("PercentualMulta"),
                   multa ? arredondarMeioPar(titulo.PercentualMulta, 2) : 0)
                .brancos(90, 99)
                .a(100, 139, titulo.Mensagem.value(0))
                .a(140, 179, titulo.Mensagem.value(1))
                .brancos(180, 240);
            texto += kSantanderCrLf + r.texto();
        }

        // Goes out for each registration, even with no message lines left to print.
        Registro s3 = inicio(QStringLiteral("S"));
        s3.c(18, 18, QStringLiteral("2"));
        for (int i = 0; i < 5; ++i)
            s3.a(19 + 40 * i, 58 + 40 * i, titulo.Mensagem.value(2 + i));
        s3.brancos(219, 240);
        texto += kSantanderCrLf + s3.texto();
    }
    // Makes the title's numbers final; the next title continues from here and the trailer takes
    // its counts from this value.
    QtdRegsLote = numero;
    ++QtdRegsCobranca;
    VlrRegsCobranca += titulo.ValorDocumento();
    return texto;
}

QString TFisBancoSantander::GerarRegistroTrailler240(QStringList &)
{
    // Counted from the segments written, whatever mix of titles the batch holds.
    const int segmentos = QtdRegsLote;
    QtdRegsLote = 0;
    QtdRegsCobranca = 0;
    VlrRegsCobranca = Valor();
    Registro l(240, QStringLiteral("SANTANDER trailer de lote 240"));
    // Adds the batch header and this trailer to the segments: 4 segments give 6 records.
    l.c(1, 3, QStringLiteral("033"))
        .c(4, 7, QStringLiteral("0001"))
        .c(8, 8, QStringLiteral("5"))
        .brancos(9, 17)
        .n(18, 23, QStringLiteral("registros do lote"), segmentos + 2)
        .brancos(24, 240);
    Registro a(240, QStringLiteral("SANTANDER trailer de arquivo 240"));
    // Adds the file header and file trailer as well, so the same 4 segments give 8. The fixed
    // 000001 is the number of batches, as the header opens just one.
    a.c(1, 3, QStringLiteral("033"))
        .c(4, 7, QStringLiteral("9999"))
        .c(8, 8, QStringLiteral("9"))
        .brancos(9, 17)
        .c(18, 23, QStringLiteral("000001"))
        .n(24, 29, QStringLiteral("registros do arquivo"), segmentos + 4)
        .brancos(30, 240);
    return l.texto() + kSantanderCrLf + a.texto();
}

} // namespace kd::boleto
