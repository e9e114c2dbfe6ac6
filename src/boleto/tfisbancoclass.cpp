/*
 * Gives the default rules by which a bank turns a title into barcode, typed line, check digits and
 * remittance field codes. MontarCodigoBarras joins the bank number, due factor, amount and free
 * field, adds a check digit, and its 44 digits are what MontarLinhaDigitavel regroups for typing.
 * Both of these, and the check digit of the title number, run on the one shared calculator
 * m_modulo, so each calculation sets it up before use. Several methods return empty or fixed
 * values that a concrete bank is expected to replace, above all the free field and the transaction
 * records. Cedente and boleto settings are read through m_banco at the time of each call.
 */
#include "boleto/tfisbancoclass.h"

#include "boleto/cedente.h"
#include "boleto/textoremessa.h"
#include "boleto/tfisbanco.h"
#include "boleto/tfisboleto.h"
#include "boleto/titulo.h"
#include "platform/error/error.h"

#include <QDir>
#include <QFileInfo>

namespace kd::boleto {

namespace {

using validators::TFisCalcDigFormula;

// Compares with the characters 0 to 9 themselves, so digits of other scripts, which QChar::isDigit
// would accept, are refused, as are signs and blanks. The exact length matters because callers
// then cut the text at fixed positions.
bool soDigitos(const QString &texto, qsizetype tamanho)
{
    if (texto.size() != tamanho)
        return false;
    for (QChar c : texto)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// Marked noreturn because callers carry on after a failed check without a return of their own; the
// exception is what stops them.
[[noreturn]] void codigoBarrasInvalido()
{
    throw kd::Error(QStringLiteral("Código de barras inválido"));
}

} // namespace

TFisBancoClass::TFisBancoClass(TFisBanco &banco)
    : m_banco(banco)
{
}

TFisBoleto &TFisBancoClass::FisBoleto() const
{
    return m_banco.FisBoleto();
}

TFisCedente &TFisBancoClass::Cedente() const
{
    return m_banco.FisBoleto().Cedente();
}

// Trims before padding, so the result has exactly two characters: "5" gives "05", an empty text
// gives "00", and "123" is cut to "12".
QString TFisBancoClass::doisDigitos(const QString &texto)
{
    return texto.trimmed().rightJustified(2, u'0').left(2);
}

QString TFisBancoClass::TextoLocalPagamento() const
{
    return QStringLiteral("Pagar preferencialmente nas agencias do %1").arg(Nome);
}

// Four-digit due date factor that runs from 1000 to 9999 and then starts again. 2000-07-03 gives
// 1000, 2025-02-21 is 8999 days later and gives 9999, and 2025-02-22 is back at 1000. A title
// without a due date gets 0000.
QString TFisBancoClass::TextoFatorVencimento(const QDate &data) const
{
    if (!data.isValid())
        return QStringLiteral("0000");
    const qint64 d = QDate(2000, 7, 3).daysTo(data);
    // The remainder of a negative day count is negative in C++, so the day before the base date
    // gives 999. Earlier dates could fall below zero, and the lower bound keeps a minus sign out
    // of the field.
    const qint64 fator = std::max<qint64>(d % 9000 + 1000, 0);
    return QStringLiteral("%1").arg(fator, 4, 10, QLatin1Char('0'));
}

QString TFisBancoClass::CalcularDVCodigoBarras(const QString &codigo)
{
    // The calculator may still hold the multipliers and formula of an earlier calculation, such as
    // those MontarLinhaDigitavel sets, so the standard setup is asked for before the document is
    // loaded.
    m_modulo.CalculoPadrao();
    m_modulo.setDocumento(codigo.toStdString());
    m_modulo.Calcular();
    const int resto = m_modulo.ModuloFinal();
    // Remainders 0 and 1 would give 11 and 10, which do not fit one digit, so both become 1. A
    // remainder of 2 gives 9 and one of 10 gives 1, so the digit is never 0.
    return resto <= 1 ? QStringLiteral("1") : QString::number(11 - resto);
}

// Writes the amount as an integer with the decimal point implied. An interest of 1.2345 is held as
// 12345 units: with two places it becomes 123, with six 1234500. Zeros fill up to largura, but a
// longer number is not cut. A CasasDecimaisMoraJuros outside 0 to 9 counts as 2.
QString TFisBancoClass::FormatarValorMoraJuros(int largura, const TFisTitulo &titulo) const
{
    // Four decimals are held; more places only add zeros, fewer round half to even.
    const int casas = CasasDecimaisMoraJuros >= 0 && CasasDecimaisMoraJuros <= 9
                          ? CasasDecimaisMoraJuros
                          : 2;
    const std::int64_t units = titulo.ValorMoraJuros.units();
    std::int64_t valor = units;
    if (casas >= 4) {
        for (int i = 4; i < casas; ++i)
            valor *= 10;
    } else {
        std::int64_t divisor = 1;
        for (int i = casas; i < 4; ++i)
            divisor *= 10;
        valor = dividirMeioPar(units, divisor);
    }
    return QString::number(valor).rightJustified(largura, u'0');
}

QString TFisBancoClass::DocumentoDVNossoNumero(const TFisTitulo &titulo) const
{
    return titulo.Carteira() + titulo.NossoNumero();
}

QString TFisBancoClass::TextoDVNossoNumero()
{
    return QString::number(m_modulo.DigitoFinal());
}

QString TFisBancoClass::MontarCampoLivre(const TFisTitulo &)
{
    return QString();
}

// Returns the title number and its check digit as a pair. When the bank issues the slip, the
// number is not yet known here, so zeros fill its full width and the digit is 0. A title with no
// number also gets digit 0, without running the calculator.
std::pair<QString, QString> TFisBancoClass::MontarNossoNumeroEDV(const TFisTitulo &titulo)
{
    if (Cedente().ResponEmissao == TFisResponEmissao::tbBancoEmite) {
        const int tamanho = CalcularTamMaximoNossoNumero(titulo.Carteira(), titulo.NossoNumero(),
                                                         QString());
        // A negative size would be no valid width, so it is raised to zero and yields an empty
        // number.
        return {QString(std::max(tamanho, 0), u'0'), QStringLiteral("0")};
    }
    if (titulo.NossoNumero().isEmpty())
        return {QString(), QStringLiteral("0")};
    return {titulo.NossoNumero(), CalcularDigitoVerificador(titulo)};
}

QString TFisBancoClass::CodigoEspecieDoc(const TFisTitulo &titulo) const
{
    const QString especie = titulo.EspecieDoc.trimmed().toUpper();
    if (FisBoleto().LayoutRemessa == TFisLayoutRemessa::c240) {
        // The code is the position in this list plus one, so CH is 01, DM is 02 and CPR is 25.
        // Inserting, removing or reordering an entry changes the code of those after it. A kind
        // not found gives 99.
        static const QStringList codigos240 = {
            QStringLiteral("CH"),  QStringLiteral("DM"),  QStringLiteral("DMI"),
            QStringLiteral("DS"),  QStringLiteral("DSI"), QStringLiteral("DR"),
            QStringLiteral("LC"),  QStringLiteral("NCC"), QStringLiteral("NCE"),
            QStringLiteral("NCI"), QStringLiteral("NCR"), QStringLiteral("NP"),
            QStringLiteral("NPR"), QStringLiteral("TM"),  QStringLiteral("TS"),
            QStringLiteral("NS"),  QStringLiteral("RC"),  QStringLiteral("FAT"),
            QStringLiteral("ND"),  QStringLiteral("AP"),  QStringLiteral("ME"),
            QStringLiteral("PC"),  QStringLiteral("NF"),  QStringLiteral("DD"),
            QStringLiteral("CPR")};
        const qsizetype i = codigos240.indexOf(especie);
        return i < 0 ? QStringLiteral("99")
                     : QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
    }
    static const QList<std::pair<QString, QString>> codigos400 = {
        {QStringLiteral("DM"), QStringLiteral("01")},
        {QStringLiteral("NP"), QStringLiteral("02")},
        {QStringLiteral("NS"), QStringLiteral("03")},
        {QStringLiteral("CS"), QStringLiteral("04")},
        {QStringLiteral("REC"), QStringLiteral("05")},
        {QStringLiteral("LC"), QStringLiteral("10")},
        {QStringLiteral("ND"), QStringLiteral("11")},
        {QStringLiteral("DS"), QStringLiteral("12")},
        {QStringLiteral("OU"), QStringLiteral("99")}};
    for (const auto &[sigla, codigo] : codigos400)
        if (sigla == especie)
            return codigo;
    // An unknown kind goes out exactly as entered, neither trimmed nor in capitals, so a title
    // that already carries a bank code keeps it.
    return titulo.EspecieDoc;
}

// The kind of person comes from pessoaEfetiva, which is given the document number as well as the
// declared kind. Codes have two digits here, while CodigoTipoAvalista uses one.
QString TFisBancoClass::CodigoTipoSacado(const TFisTitulo &titulo) const
{
    switch (pessoaEfetiva(titulo.Sacado.Pessoa, titulo.Sacado.CNPJCPF)) {
    case TFisPessoa::pFisica:
        return QStringLiteral("01");
    case TFisPessoa::pJuridica:
        return QStringLiteral("02");
    default:
        return QStringLiteral("99");
    }
}

QString TFisBancoClass::CodigoTipoAvalista(const TFisTitulo &titulo) const
{
    const TFisSacadoAvalista &avalista = titulo.Sacado.SacadoAvalista;
    // A title without a guarantor has none, whatever kind its empty record defaults to.
    if (somenteDigitos(avalista.CNPJCPF).isEmpty())
        return QStringLiteral("0");
    switch (pessoaEfetiva(avalista.Pessoa, avalista.CNPJCPF)) {
    case TFisPessoa::pFisica:
        return QStringLiteral("1");
    case TFisPessoa::pJuridica:
        return QStringLiteral("2");
    case TFisPessoa::pOutras:
        return QStringLiteral("9");
    default:
        return QStringLiteral("0");
    }
}

QString TFisBancoClass::CodigoCarteiraEnvio(const TFisTitulo &titulo) const
{
    return titulo.CarteiraEnvio == TFisCarteiraEnvio::tceCedente ? QStringLiteral("2")
                                                                 : QStringLiteral("1");
}

// Builds the four characters of the two instructions. The first case that applies wins: protest
// after the due date, occurrence 31, write-off after the due date, and last the two instructions
// as entered.
QString TFisBancoClass::MontarInstrucoes400(const TFisTitulo &titulo) const
{
    const QDate &vencimento = titulo.Vencimento();
    auto dias = [&](const QDate &ate, const QString &campo) {
        const int n = diasEntre(vencimento, ate);
        // The day count has only two positions, so 100 days or more stops the generation with the
        // title's number in the message rather than shifting the fields that follow.
        if (n > 99)
            throw kd::Error(
                QStringLiteral("Campo %1 (posições 159-160) não comporta %2 no título %3")
                    .arg(campo)
                    .arg(n)
                    .arg(titulo.NumeroDocumento));
        return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
    };
    if (titulo.DataProtesto.isValid() && vencimento.isValid()
        && titulo.DataProtesto > vencimento) {
        QString primeira = doisDigitos(titulo.Instrucao1);
        // A protest date with no first instruction uses 06. With a count of 5 days the result is
        // 0605; had Instrucao1 been 9, it would be 0905.
        if (primeira == u"00")
            primeira = QStringLiteral("06");
        return primeira + dias(titulo.DataProtesto, QStringLiteral("dias de protesto"));
    }
    // TipoOcorrenciaToCodRemessa as defined in this class answers 01 for every type, so this case
    // needs a bank that supplies its own codes.
    if (TipoOcorrenciaToCodRemessa(titulo.OcorrenciaOriginal.Tipo) == u"31")
        return QStringLiteral("9999");
    if (titulo.DataBaixa.isValid() && vencimento.isValid() && titulo.DataBaixa > vencimento)
        return doisDigitos(titulo.Instrucao2)
               + dias(titulo.DataBaixa, QStringLiteral("dias de baixa"));
    return doisDigitos(titulo.Instrucao1) + doisDigitos(titulo.Instrucao2);
}

QString TFisBancoClass::CodigoCaracTitulo(const TFisTitulo &titulo) const
{
    switch (titulo.CaracTitulo) {
    case TFisCaracTitulo::tcVinculada:
        return QStringLiteral("2");
    case TFisCaracTitulo::tcCaucionada:
        return QStringLiteral("3");
    case TFisCaracTitulo::tcDescontada:
        return QStringLiteral("4");
    case TFisCaracTitulo::tcVendor:
        return QStringLiteral("5");
    default:
        return QStringLiteral("1");
    }
}

QString TFisBancoClass::TextoCodigoNegativacao(const TFisTitulo &titulo) const
{
    switch (titulo.CodigoNegativacao) {
    case TFisCodigoNegativacao::cnProtestarCorrido:
        return QStringLiteral("1");
    case TFisCodigoNegativacao::cnProtestarUteis:
        return QStringLiteral("2");
    case TFisCodigoNegativacao::cnNaoProtestar:
        return QStringLiteral("3");
    case TFisCodigoNegativacao::cnNegativar:
        return QStringLiteral("7");
    case TFisCodigoNegativacao::cnNaoNegativar:
        return QStringLiteral("8");
    default:
        return QStringLiteral("0");
    }
}

QString TFisBancoClass::CodigoTipoDiasProtesto(const TFisTitulo &titulo) const
{
    return titulo.TipoDiasProtesto == TFisTipoDiasIntrucao::diCorridos ? QStringLiteral("1")
                                                                       : QStringLiteral("2");
}

QString TFisBancoClass::CodigoAceite(const TFisTitulo &titulo) const
{
    return titulo.Aceite == TFisAceiteTitulo::atSim ? QStringLiteral("A") : QStringLiteral("N");
}

// A code set on the title wins over the derived one. Otherwise a positive interest gives 2 for the
// monthly kinds and 1 for the rest, and no interest gives 3.
QString TFisBancoClass::TextoCodigoMora(const TFisTitulo &titulo) const
{
    if (!titulo.CodigoMora().isEmpty())
        return titulo.CodigoMora();
    if (titulo.ValorMoraJuros > Valor())
        return titulo.CodigoMoraJuros == TFisCodigoJuros::cjTaxaMensal
                       || titulo.CodigoMoraJuros == TFisCodigoJuros::cjValorMensal
                   ? QStringLiteral("2")
                   : QStringLiteral("1");
    return QStringLiteral("3");
}

QString TFisBancoClass::TextoDataMoraJuros(const TFisTitulo &titulo, const QString &formato) const
{
    if (titulo.ValorMoraJuros > Valor() && titulo.DataMoraJuros.isValid())
        return formatarData(titulo.DataMoraJuros, formato);
    // One zero per format character keeps the field width, so ddMMyyyy gives eight zeros. This
    // relies on a format whose text is as long as the date it produces.
    return QString(formato.size(), u'0');
}

QString TFisBancoClass::TextoCodigoDesconto(const TFisTitulo &titulo) const
{
    if (titulo.ValorDesconto > Valor())
        return titulo.TipoDesconto == TFisTipoDesconto::tdPercentualAteDataInformada
                   ? QStringLiteral("2")
                   : QStringLiteral("1");
    return QStringLiteral("0");
}

QString TFisBancoClass::DefineDataDesconto(const TFisTitulo &titulo, const QString &formato) const
{
    if (titulo.ValorDesconto > Valor() && titulo.DataDesconto.isValid())
        return formatarData(titulo.DataDesconto, formato);
    return QString(formato.size(), u'0');
}

QString TFisBancoClass::TextoCodigoMulta(const TFisTitulo &titulo) const
{
    return titulo.PercentualMulta <= 0 ? QStringLiteral("0") : QStringLiteral("2");
}

// Without a fine the field is zeros. With a fine but no date of its own, it starts the day after
// the due date: due on 31 January, fined from 1 February.
QString TFisBancoClass::TextoDataMulta(const TFisTitulo &titulo, const QString &formato) const
{
    if (titulo.PercentualMulta <= 0)
        return QString(formato.size(), u'0');
    if (titulo.DataMulta.isValid())
        return formatarData(titulo.DataMulta, formato);
    return formatarData(titulo.Vencimento().isValid() ? titulo.Vencimento().addDays(1) : QDate(),
                        formato);
}

QString TFisBancoClass::CodigoTipoInscricao() const
{
    return Cedente().TipoInscricao == TFisPessoa::pFisica ? QStringLiteral("1")
                                                          : QStringLiteral("2");
}

QString TFisBancoClass::CodigoResponEmissao() const
{
    switch (Cedente().ResponEmissao) {
    case TFisResponEmissao::tbBancoEmite:
        return QStringLiteral("1");
    case TFisResponEmissao::tbBancoReemite:
        return QStringLiteral("4");
    case TFisResponEmissao::tbBancoNaoReemite:
        return QStringLiteral("5");
    default:
        return QStringLiteral("2");
    }
}

// Pads on the left only; an agreement number longer than largura is not shortened and would widen
// the record.
QString TFisBancoClass::CampoConvenio(int largura) const
{
    return Cedente().Convenio.rightJustified(largura, u'0');
}

QString TFisBancoClass::CampoDigitoAgencia() const
{
    const QString d = Cedente().AgenciaDigito.left(1);
    return d.isEmpty() ? QStringLiteral("0") : d;
}

QString TFisBancoClass::CampoDigitoConta() const
{
    const QString d = Cedente().ContaDigito.left(1);
    return d.isEmpty() ? QStringLiteral("0") : d;
}

// Falls back to a blank, unlike the branch and account digits, which fall back to 0.
QString TFisBancoClass::CampoDigitoAgenciaConta() const
{
    const QString d = Cedente().DigitoVerificadorAgenciaConta.left(1);
    return d.isEmpty() ? QStringLiteral(" ") : d;
}

QString TFisBancoClass::CampoReservadoHeader240() const
{
    // The three parts add up to a fixed 69 characters: 20 blanks, 16 of text and 33 blanks.
    return QString(20, u' ') + QStringLiteral("REMESSA-PRODUCAO") + QString(33, u' ');
}

QString TFisBancoClass::CampoContaHeader240() const
{
    return QString();
}

QString TFisBancoClass::CodigoTipoDocumento() const
{
    return Cedente().TipoDocumento == 2 ? QStringLiteral("2") : QStringLiteral("1");
}

// Takes the standard setup and replaces just those multipliers the bank has set above zero; zero
// means keep the standard one. DocumentoDVNossoNumero supplies the digits to be weighed, and
// TextoDVNossoNumero reads the result from m_modulo, so it has to come after Calcular.
QString TFisBancoClass::CalcularDigitoVerificador(const TFisTitulo &titulo)
{
    m_modulo.CalculoPadrao();
    if (ModuloMultiplicadorInicial > 0)
        m_modulo.setMultiplicadorInicial(ModuloMultiplicadorInicial);
    if (ModuloMultiplicadorFinal > 0)
        m_modulo.setMultiplicadorFinal(ModuloMultiplicadorFinal);
    if (ModuloMultiplicadorAtual > 0)
        m_modulo.setMultiplicadorAtual(ModuloMultiplicadorAtual);
    m_modulo.setDocumento(DocumentoDVNossoNumero(titulo).toStdString());
    m_modulo.Calcular();
    return TextoDVNossoNumero();
}

int TFisBancoClass::CalcularTamMaximoNossoNumero(const QString &, const QString &,
                                                 const QString &) const
{
    return TamanhoMaximoNossoNum;
}

QString TFisBancoClass::TipoOcorrenciaToCodRemessa(TFisTipoOcorrencia) const
{
    return QStringLiteral("01");
}

QString TFisBancoClass::MontarCodigoBarras(const TFisTitulo &titulo)
{
    const std::int64_t valor = centavos(titulo.ValorDocumento());
    // The amount has ten positions in cents, so the highest value is 99,999,999.99.
    if (valor < 0 || valor > 9999999999LL)
        codigoBarrasInvalido();
    const QString base = QStringLiteral("%1").arg(Numero, 3, 10, QLatin1Char('0')) + u'9'
                         + TextoFatorVencimento(titulo.Vencimento())
                         + QStringLiteral("%1").arg(valor, 10, 10, QLatin1Char('0'))
                         + MontarCampoLivre(titulo);
    // Bank 3, the fixed 9, factor 4 and amount 10 make 18 digits, so the free field must bring
    // exactly 25. The empty one from this class's MontarCampoLivre therefore ends in the
    // exception.
    if (!soDigitos(base, 43))
        codigoBarrasInvalido();
    // The check digit covers all 43 digits and is then placed as the fifth, pushing the factor to
    // index 5 and the free field to index 19. MontarLinhaDigitavel depends on these positions.
    return base.left(4) + CalcularDVCodigoBarras(base) + base.mid(4);
}

QString TFisBancoClass::MontarCampoNossoNumero(const TFisTitulo &titulo)
{
    return titulo.NossoNumero();
}

QString TFisBancoClass::MontarLinhaDigitavel(const QString &codigoBarras, const TFisTitulo &)
{
    if (!soDigitos(codigoBarras, 44))
        codigoBarrasInvalido();
    // Weights alternate between 2 and 1, starting with 2. These settings stay in m_modulo
    // afterwards, which is why the other calculations set it up again.
    m_modulo.setFormulaDigito(TFisCalcDigFormula::frModulo10);
    m_modulo.setMultiplicadorInicial(1);
    m_modulo.setMultiplicadorFinal(2);
    m_modulo.setMultiplicadorAtual(2);
    auto dv = [this](const QString &campo) {
        m_modulo.setDocumento(campo.toStdString());
        m_modulo.Calcular();
        return QString::number(m_modulo.DigitoFinal());
    };
    // The 25 digits of the free field are split 5, 10 and 10 over three groups, the first led by
    // the bank number and the 9. Each group's digit is taken before the dot is inserted.
    const QString d1 = codigoBarras.left(3) + u'9' + codigoBarras.mid(19, 5);
    const QString d2 = codigoBarras.mid(24, 10);
    const QString d3 = codigoBarras.mid(34, 10);
    const QString campo1 = d1.left(5) + u'.' + d1.mid(5) + dv(d1);
    const QString campo2 = d2.left(5) + u'.' + d2.mid(5) + dv(d2);
    const QString campo3 = d3.left(5) + u'.' + d3.mid(5) + dv(d3);
    // The general check digit stands alone, followed by the 14 digits of factor and amount, giving
    // 47 digits in 54 characters with dots and spaces.
    return campo1 + u' ' + campo2 + u' ' + campo3 + u' ' + codigoBarras.mid(4, 1) + u' '
           + codigoBarras.mid(5, 14);
}

QString TFisBancoClass::MontarCampoCodigoCedente(const TFisTitulo &) const
{
    const TFisCedente &c = Cedente();
    return c.Agencia() + u'-' + c.AgenciaDigito + u'/' + c.Conta() + u'-' + c.ContaDigito;
}

QString TFisBancoClass::MontarCampoCarteira(const TFisTitulo &titulo) const
{
    return titulo.Carteira();
}

// Adds nothing to the list; a bank that supports the 400 layout has to supply its own record, as
// with the empty text returned for 240.
void TFisBancoClass::GerarRegistroTransacao400(TFisTitulo &, QStringList &) {}

QString TFisBancoClass::GerarRegistroTransacao240(TFisTitulo &)
{
    return QString();
}

// A configured file name is used as it is, even if such a file exists. Otherwise the name is cb,
// day, month and a counter: on 5 March the first is cb050301.rem, and cb050302.rem if that one is
// present.
QString TFisBancoClass::CalcularNomeArquivoRemessa() const
{
    const TFisBoleto &boleto = FisBoleto();
    const QString pasta = pastaRemessa(boleto.DirArqRemessa);
    const QString nome = nomeSemSeparadorInicial(boleto.NomeArqRemessa);
    if (!nome.isEmpty())
        return pasta + u'/' + nome;
    const QString raiz = pasta + QStringLiteral("/cb")
                         + boleto.Agora().date().toString(QStringLiteral("ddMM"));
    for (int n = 1; n <= 99; ++n) {
        const QString candidato = raiz + QStringLiteral("%1.rem").arg(n, 2, 10, QLatin1Char('0'));
        // This only looks for a free name and does not create the file, so a second call before
        // the file is written returns the same name. After 99 taken names an exception is thrown
        // instead of reusing one.
        if (!QFileInfo::exists(candidato))
            return candidato;
    }
    throw kd::Error(QStringLiteral("Não há nome livre para a remessa do dia em ")
                    + boleto.DirArqRemessa);
}

} // namespace kd::boleto
