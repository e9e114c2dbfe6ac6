// The generic CNAB 400 and CNAB 240 headers, trailers and message record of TFisBancoClass.
#include "boleto/cedente.h"
#include "boleto/registro.h"
#include "boleto/textoremessa.h"
#include "boleto/tfisbancoclass.h"
#include "boleto/tfisboleto.h"
#include "boleto/titulo.h"

namespace kd::boleto {

namespace {

// The integer of a text's digits, 0 when it has none (leading zeros go).
QString inteiroDosDigitos(const QString &texto)
{
    // Qualquer separador is dropped before the zeros are looked at, so "0012-3" is read as 00123
    // and gives "123".
    const QString d = somenteDigitos(texto);
    qsizetype i = 0;
    // Stops before the last digit, so "000" gives "0" and not an empty text. With no digits at all
    // the signed bound is -1 and the loop does not run.
    while (i < d.size() - 1 && d[i] == u'0')
        ++i;
    return d.isEmpty() ? QStringLiteral("0") : d.mid(i);
}

} // namespace

// The sequence number is the fixed 000001, so this must be the first entry of `remessa`; the
// trailer takes its own number from the size of the list.
void TFisBancoClass::GerarRegistroHeader400(int numeroRemessa, QStringList &remessa)
{
    const TFisCedente &c = Cedente();
    Registro r(400, Nome + QStringLiteral(" header 400"));
    r.c(1, 11, QStringLiteral("01REMESSA01"))
        .a(12, 26, QStringLiteral("COBRANCA"))
        .n(27, 46, QStringLiteral("CodigoCedente"), c.CodigoCedente)
        .a(47, 76, c.Nome)
        .n(77, 79, QStringLiteral("Numero"), Numero)
        .a(80, 94, Nome)
        .c(95, 100, formatarData(FisBoleto().Agora().date(), QStringLiteral("ddmmyy")))
        .brancos(101, 107)
        .ad(108, 110, CodParametroMovimento)
        .n(111, 117, QStringLiteral("NumeroRemessa"), numeroRemessa)
        .brancos(118, 394)
        .c(395, 400, QStringLiteral("000001"));
    remessa.append(maiusculasAscii(r.texto()));
}

// Must run last. Its number is the list's size plus one: after a header and three more entries it
// is 000005. This holds as long as each entry of a 400 run is a single record.
void TFisBancoClass::GerarRegistroTrailler400(QStringList &remessa)
{
    Registro r(400, Nome + QStringLiteral(" trailer 400"));
    r.c(1, 1, QStringLiteral("9"))
        .brancos(2, 394)
        .n(395, 400, QStringLiteral("sequencial"), remessa.size() + 1);
    remessa.append(maiusculasAscii(r.texto()));
}

QString TFisBancoClass::MontaInstrucoesCNAB400(const TFisTitulo &titulo, int registros)
{
    if (titulo.Mensagem.size() < 2)
        return QString();
    const TFisCedente &c = Cedente();
    // A line the title does not have becomes an empty text, which a() pads to 80 blanks. Lines
    // after index 4 are not written.
    auto linha = [&](int i) {
        return i < titulo.Mensagem.size() ? semAcentosAscii(titulo.Mensagem.at(i)) : QString();
    };
    const std::int64_t carteira = inteiroPositivo(titulo.Carteira());
    const auto [nossoNumero, digito] = MontarNossoNumeroEDV(titulo);
    // Agencia and Conta lose their leading zeros first because n() refuses a value longer than its
    // field: an account kept as 0001234567 has ten characters, but its 1234567 fits 375-381.
    Registro r(400, Nome + QStringLiteral(" mensagem 400"), titulo.NumeroDocumento);
    r.c(1, 1, QStringLiteral("2"))
        .a(2, 81, linha(1))
        .a(82, 161, linha(2))
        .a(162, 241, linha(3))
        .a(242, 321, linha(4))
        .zeros(322, 327)
        .zeros(328, 340)
        .zeros(341, 346)
        .zeros(347, 359)
        .brancos(360, 366)
        .n(367, 369, QStringLiteral("Carteira"), carteira < 0 ? 0 : carteira)
        .n(370, 374, QStringLiteral("Agencia"), inteiroDosDigitos(c.Agencia()))
        .n(375, 381, QStringLiteral("Conta"), inteiroDosDigitos(c.Conta()))
        .a(382, 382, c.ContaDigito)
        .a(383, 393, nossoNumero)
        .a(394, 394, digito)
        .n(395, 400, QStringLiteral("sequencial"), registros + 1);
    return r.texto();
}

// Returns the file header and the batch header as one text with a CR LF between them, so they take
// one entry of the run. The trailer's count of records relies on that.
QString TFisBancoClass::GerarRegistroHeader240(int numeroRemessa)
{
    TFisCedente &c = Cedente();
    // This changes the Cedente itself, and the value stays after the call. With a ContaDigito of
    // "12" and no digit of its own for agency and account, that digit becomes "2".
    if (c.ContaDigito.size() > 1 && c.DigitoVerificadorAgenciaConta.trimmed().isEmpty())
        c.DigitoVerificadorAgenciaConta = c.ContaDigito.right(1);
    // A layout may supply the whole account block as one number; otherwise it is 12 digits of
    // account and two check characters. Both ways fill 14 columns, so the company name follows at
    // 73 in the file header and at 74 in the batch header.
    const QString contaBloco = CampoContaHeader240().trimmed();
    auto conta = [&](Registro &r, int de) {
        if (!contaBloco.isEmpty())
            r.n(de, de + 13, QStringLiteral("conta"), contaBloco);
        else
            r.n(de, de + 11, QStringLiteral("Conta"), c.Conta())
                .a(de + 12, de + 12, CampoDigitoConta())
                .a(de + 13, de + 13, CampoDigitoAgenciaConta());
    };
    // A bank whose layout leaves the agreement out (Itau) gives spaces: the field stays blank.
    const QString campoConvenio = CampoConvenio(20);
    // n() takes digits only, so a blank agreement has to go through brancos(). Both branches fill
    // 20 columns and leave the next field at the same position.
    auto convenio = [&](Registro &r, int de) {
        if (campoConvenio.trimmed().isEmpty())
            r.brancos(de, de + 19);
        else
            r.n(de, de + 19, QStringLiteral("Convenio"), campoConvenio);
    };
    // The clock is read once, so the two headers carry the same date even when the run crosses
    // midnight.
    const QDateTime agora = FisBoleto().Agora();
    const QString cnpj = somenteDigitos(c.CNPJCPF());

    Registro arquivo(240, Nome + QStringLiteral(" header de arquivo 240"));
    arquivo.n(1, 3, QStringLiteral("Numero"), Numero)
        .c(4, 7, QStringLiteral("0000"))
        .c(8, 8, QStringLiteral("0"))
        .brancos(9, 17)
        .a(18, 18, CodigoTipoInscricao())
        .n(19, 32, QStringLiteral("CNPJCPF"), cnpj);
    convenio(arquivo, 33);
    arquivo.n(53, 57, QStringLiteral("Agencia"), somenteDigitos(c.Agencia()))
        .a(58, 58, CampoDigitoAgencia());
    conta(arquivo, 59);
    arquivo.a(73, 102, c.Nome)
        .a(103, 132, Nome)
        .brancos(133, 142)
        .c(143, 143, QStringLiteral("1"))
        .c(144, 151, formatarData(agora.date(), QStringLiteral("ddmmyyyy")))
        .c(152, 157, agora.time().toString(QStringLiteral("HHmmss")))
        .n(158, 163, QStringLiteral("NumeroRemessa"), numeroRemessa)
        .n(164, 166, QStringLiteral("LayoutVersaoArquivo"), LayoutVersaoArquivo)
        .n(167, 171, QStringLiteral("DensidadeGravacao"), DensidadeGravacao)
        .a(172, 240, CampoReservadoHeader240());

    // The CNPJCPF field is 15 wide here against 14 in the file header, which moves the agreement,
    // agency, account and name one column to the right.
    Registro lote(240, Nome + QStringLiteral(" header de lote 240"));
    lote.n(1, 3, QStringLiteral("Numero"), Numero)
        .c(4, 7, QStringLiteral("0001"))
        .c(8, 8, QStringLiteral("1"))
        .c(9, 9, QStringLiteral("R"))
        .c(10, 11, QStringLiteral("01"))
        .brancos(12, 13)
        .n(14, 16, QStringLiteral("LayoutVersaoLote"), LayoutVersaoLote)
        .brancos(17, 17)
        .a(18, 18, CodigoTipoInscricao())
        .n(19, 33, QStringLiteral("CNPJCPF"), cnpj);
    convenio(lote, 34);
    lote.n(54, 58, QStringLiteral("Agencia"), c.Agencia()).a(59, 59, CampoDigitoAgencia());
    conta(lote, 60);
    lote.a(74, 103, c.Nome)
        .brancos(104, 143)
        .brancos(144, 183)
        .n(184, 191, QStringLiteral("NumeroRemessa"), numeroRemessa)
        .c(192, 199, formatarData(agora.date(), QStringLiteral("ddmmyyyy")))
        .c(200, 207, QStringLiteral("00000000"))
        .brancos(208, 240);
    return arquivo.texto() + QStringLiteral("\r\n") + lote.texto();
}

// Expects `remessa` to hold the header entry and the entries of the titles already, and returns
// the batch and file trailers as one text.
QString TFisBancoClass::GerarRegistroTrailler240(QStringList &remessa)
{
    // The counters serve one file: back to 0 however the trailer ends.
    struct Zerar
    {
        TFisBancoClass &b;
        // n() and texto() can throw on a refused record. A QtdRegsLote left over from that file
        // would stop the next one from working out its own count.
        ~Zerar()
        {
            b.QtdRegsLote = 0;
            b.QtdRegsCobranca = 0;
            b.VlrRegsCobranca = Valor();
        }
    } zerar{*this};
    // A layout that kept its own count is respected. Otherwise the first entry is taken as the
    // headers and each other one as a title of three segments: three entries give 3 * 2 = 6
    // records.
    if (QtdRegsLote == 0)
        QtdRegsLote = 3 * (static_cast<int>(remessa.size()) - 1);

    Registro lote(240, Nome + QStringLiteral(" trailer de lote 240"));
    // The batch total adds the batch's own header and trailer: 6 segments are written as 000008.
    lote.n(1, 3, QStringLiteral("Numero"), Numero)
        .c(4, 7, QStringLiteral("0001"))
        .c(8, 8, QStringLiteral("5"))
        .brancos(9, 17)
        .n(18, 23, QStringLiteral("QtdRegsLote"), QtdRegsLote + 2)
        .n(24, 29, QStringLiteral("QtdRegsCobranca"), QtdRegsCobranca)
        .n(30, 46, QStringLiteral("VlrRegsCobranca"), centavos(VlrRegsCobranca))
        .zeros(47, 52)
        .zeros(53, 69)
        .zeros(70, 75)
        .zeros(76, 92)
        .zeros(93, 98)
        .zeros(99, 115)
        .brancos(116, 240);

    Registro arquivo(240, Nome + QStringLiteral(" trailer de arquivo 240"));
    // The file total also adds the file header and file trailer, so the same 6 segments are
    // written as 000010.
    arquivo.n(1, 3, QStringLiteral("Numero"), Numero)
        .c(4, 7, QStringLiteral("9999"))
        .c(8, 8, QStringLiteral("9"))
        .brancos(9, 17)
        .c(18, 23, QStringLiteral("000001"))
        .n(24, 29, QStringLiteral("QtdRegsLote"), QtdRegsLote + 4)
        .zeros(30, 35)
        .brancos(36, 240);
    return lote.texto() + QStringLiteral("\r\n") + arquivo.texto();
}

} // namespace kd::boleto
