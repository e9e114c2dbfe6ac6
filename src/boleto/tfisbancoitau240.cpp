// The CNAB 240 records of TFisBancoItau: its values for the generic headers, segments P, Q
// and R, and the counts of the generic trailers.
#include "boleto/cedente.h"
#include "boleto/registro.h"
#include "boleto/tfisbancoitau.h"
#include "boleto/tfisboleto.h"
#include "boleto/titulo.h"

namespace kd::boleto {

// Blank at whatever width is asked for: agency and account identify the beneficiary, and no
// agreement number is filled in for this bank.
QString TFisBancoItau::CampoConvenio(int largura) const
{
    return QString(largura, u' ');
}

QString TFisBancoItau::CampoDigitoAgencia() const
{
    return QStringLiteral(" ");
}

QString TFisBancoItau::CampoDigitoConta() const
{
    return QStringLiteral(" ");
}

// Carries the account's check digit, since CampoDigitoConta leaves its own place blank. Only the
// first character is kept, and an account without a digit gives "0" so that the column is never
// empty.
QString TFisBancoItau::CampoDigitoAgenciaConta() const
{
    const QString d = Cedente().ContaDigito.left(1);
    return d.isEmpty() ? QStringLiteral("0") : d;
}

QString TFisBancoItau::CampoReservadoHeader240() const
{
    // The widths add up to 54 + 3 + 12 = 69 characters; a change to one part has to be made up in
    // another, or what follows in the header shifts.
    return QString(54, u' ') + QStringLiteral("000") + QString(12, u' ');
}

// Must run before the first title of a file. The counters are cleared ahead of the base call, so
// anything the base class adds to them while writing the header is kept.
QString TFisBancoItau::GerarRegistroHeader240(int numeroRemessa)
{
    // A run stopped before its trailer must not carry its counts into the next file.
    QtdRegsLote = 0;
    QtdRegsCobranca = 0;
    VlrRegsCobranca = Valor();
    m_titulosLote = 0;
    return TFisBancoClass::GerarRegistroHeader240(numeroRemessa);
}

// Returns segments P and Q, and R where it applies, as one text joined by CR LF with no break
// after the last. From a count of 0, a title with all three takes numbers 1 to 3 and a following
// one without R takes 4 and 5, leaving QtdRegsLote at 5.
QString TFisBancoItau::GerarRegistroTransacao240(TFisTitulo &titulo)
{
    const TFisCedente &c = Cedente();
    const TFisSacado &s = titulo.Sacado;
    const TFisSacadoAvalista &av = s.SacadoAvalista;
    const QString ddmmyyyy = QStringLiteral("ddmmyyyy");
    // Kept in a member and set before any segment is begun, because each segment repeats it in
    // columns 16 and 17 and the choice of segment R depends on it.
    fTipoOcorrenciaRemessa = TipoOcorrenciaToCodRemessa(titulo.OcorrenciaOriginal.Tipo);
    const QString especie = CodigoEspecieDoc(titulo);
    const QString protesto = TextoCodigoNegativacao(titulo);
    // Has to come before diasProtestoNegativacao fills columns 222 and 223. It works from the same
    // code as column 221, so the code and the days speak of the same instruction.
    DefinirProtestoNegativacao(titulo);
    const QString dataJuros = TextoDataMoraJuros(titulo, ddmmyyyy);
    const QString dataDesconto = DefineDataDesconto(titulo, ddmmyyyy);
    // A write-off on the due date itself does not count: the flag is then "0" and the days 0. A
    // later one sends "1" and the days between the two dates, in a field of two columns.
    const bool baixa = titulo.DataBaixa.isValid() && titulo.Vencimento().isValid()
                       && titulo.DataBaixa > titulo.Vencimento();
    // Occurrences that fall back to "01" in this layout get segment R as well; a code such as "02"
    // goes out with P and Q alone.
    const bool comR = fTipoOcorrenciaRemessa == u"01" || fTipoOcorrenciaRemessa == u"49"
                      || fTipoOcorrenciaRemessa == u"31";

    // Numbered as written, so the sequence runs 1, 2, 3 ... across the batch whatever
    // segments each title has.
    int sequencia = QtdRegsLote;
    // Writes the 17 columns the segments share and advances the sequence, so it must be called
    // once per segment and in the order the segments are joined.
    auto inicio = [&](Registro &r, const QString &segmento) {
        r.c(1, 3, QStringLiteral("341"))
            .c(4, 7, QStringLiteral("0001"))
            .c(8, 8, QStringLiteral("3"))
            .n(9, 13, QStringLiteral("sequencial"), ++sequencia)
            .c(14, 14, segmento)
            .brancos(15, 15)
            .c(16, 17, fTipoOcorrenciaRemessa);
    };

    Registro p(240, QStringLiteral("BANCO ITAU SA segmento P"), titulo.NumeroDocumento);
    inicio(p, QStringLiteral("P"));
    p.c(18, 18, QStringLiteral("0"))
        .n(19, 22, QStringLiteral("Agencia"), somenteDigitos(c.Agencia()))
        .brancos(23, 23)
        .zeros(24, 30)
        .n(31, 35, QStringLiteral("Conta"), somenteDigitos(c.Conta()))
        .brancos(36, 36)
        .a(37, 37, c.ContaDigito)
        .ad(38, 40, titulo.Carteira())
        .n(41, 48, QStringLiteral("NossoNumero"), titulo.NossoNumero())
        .a(49, 49, CalcularDigitoVerificador(titulo))
        .brancos(50, 57)
        .zeros(58, 62)
        .a(63, 72, titulo.NumeroDocumento)
        .brancos(73, 77)
        .c(78, 85, dataDdMmAaaa(titulo.Vencimento()))
        .n(86, 100, QStringLiteral("ValorDocumento"), centavos(titulo.ValorDocumento()))
        .zeros(101, 105)
        .c(106, 106, QStringLiteral("0"))
        .n(107, 108, QStringLiteral("EspecieDoc"), especie)
        .c(109, 109, CodigoAceite(titulo))
        .c(110, 117, dataDdMmAaaa(titulo.DataDocumento))
        .c(118, 118, QStringLiteral("0"))
        .c(119, 126, dataJuros)
        .n(127, 141, QStringLiteral("ValorMoraJuros"),
           titulo.ValorMoraJuros > Valor() ? centavos(titulo.ValorMoraJuros) : 0)
        .c(142, 142, QStringLiteral("0"))
        .c(143, 150, dataDesconto)
        .n(151, 165, QStringLiteral("ValorDesconto"),
           titulo.ValorDesconto > Valor() ? centavos(titulo.ValorDesconto) : 0)
        .n(166, 180, QStringLiteral("ValorIOF"), centavos(titulo.ValorIOF))
        .n(181, 195, QStringLiteral("ValorAbatimento"), centavos(titulo.ValorAbatimento))
        .a(196, 220, titulo.SeuNumero)
        .c(221, 221, protesto)
        .c(222, 223, diasProtestoNegativacao(titulo))
        .c(224, 224, baixa ? QStringLiteral("1") : QStringLiteral("0"))
        .n(225, 226, QStringLiteral("dias de baixa"),
           baixa ? diasEntre(titulo.Vencimento(), titulo.DataBaixa) : 0)
        .c(227, 240, QStringLiteral("0000000000000 "));

    // Holds payer and guarantor together, where CNAB 400 puts the guarantor's document and address
    // in a "5" record. The street is joined as enderecoItau does it for CNAB 400; that helper is
    // local to its own source, so the two have to be kept in step.
    Registro q(240, QStringLiteral("BANCO ITAU SA segmento Q"), titulo.NumeroDocumento);
    inicio(q, QStringLiteral("Q"));
    q.c(18, 18, CodigoTipoSacado(titulo))
        .n(19, 33, QStringLiteral("Sacado.CNPJCPF"), somenteDigitos(s.CNPJCPF))
        .a(34, 63, s.NomeSacado)
        .brancos(64, 73)
        .a(74, 113, s.Logradouro + u' ' + s.Numero + u' ' + s.Complemento)
        .a(114, 128, s.Bairro)
        // Digits only: "01310-100" does not fit eight positions and cut would be another CEP.
        .n(129, 136, QStringLiteral("CEP"), somenteDigitos(s.CEP))
        .a(137, 151, s.Cidade)
        .a(152, 153, s.UF)
        .c(154, 154, CodigoTipoAvalista(titulo))
        .n(155, 169, QStringLiteral("Avalista.CNPJCPF"), somenteDigitos(av.CNPJCPF))
        .a(170, 199, av.NomeAvalista)
        .brancos(200, 209)
        .c(210, 212, QStringLiteral("000"))
        .brancos(213, 240);

    QString texto = p.texto() + QStringLiteral("\r\n") + q.texto();
    if (comR) {
        // Without a fine the segment is still written, with code "0", eight zeros for the date and
        // a zero value, unlike CNAB 400, which leaves its fine record out.
        const bool multa = titulo.PercentualMulta > 0;
        Registro r(240, QStringLiteral("BANCO ITAU SA segmento R"), titulo.NumeroDocumento);
        inicio(r, QStringLiteral("R"));
        r.c(18, 18, QStringLiteral("0"))
            .zeros(19, 26)
            .zeros(27, 41)
            .c(42, 42, QStringLiteral("0"))
            .zeros(43, 50)
            .zeros(51, 65)
            .c(66, 66,
               multa ? (titulo.MultaValorFixo ? QStringLiteral("1") : QStringLiteral("2"))
                     : QStringLiteral("0"))
            .c(67, 74, multa ? dataDdMmAaaa(titulo.DataMulta) : QString(8, u'0'))
            .n(75, 89, QStringLiteral("PercentualMulta"),
               multa ? arredondarMeioPar(titulo.PercentualMulta, 2) : 0)
            .brancos(90, 199)
            .zeros(200, 207)
            .zeros(208, 215)
            .brancos(216, 216)
            .zeros(217, 228)
            .brancos(229, 230)
            .c(231, 231, QStringLiteral("0"))
            .brancos(232, 240);
        texto += QStringLiteral("\r\n") + r.texto();
    }
    // Counted only once the title's segments are all built.
    QtdRegsLote = sequencia;
    VlrRegsCobranca += titulo.ValorDocumento();
    ++m_titulosLote;
    return texto;
}

// Hands the title count to the base class just before it writes the trailers: two titles of three
// and two segments give QtdRegsCobranca 2 beside QtdRegsLote 5. The base class has no access to
// m_titulosLote, so it is cleared here.
QString TFisBancoItau::GerarRegistroTrailler240(QStringList &remessa)
{
    // The segments actually written, not the last title's shape times the titles; the
    // titles field carries the titles, as the batch trailer's layout has it.
    QtdRegsCobranca = m_titulosLote;
    m_titulosLote = 0;
    return TFisBancoClass::GerarRegistroTrailler240(remessa);
}

} // namespace kd::boleto
