/*
 * Turns the current note into the named datasets that the report templates read: identification,
 * parties, items, taxes, freight, invoice, payments and additional text. CarregaDadosNFe runs the
 * loaders in a fixed order; a loader starts its dataset anew with CreateDataSet and then adds
 * records through Append, SetValor and Post. Texts and options come from m_owner at load time, so
 * a changed option shows up after the next load. SetDataSetsToFrxReport registers the datasets
 * under their names, and those names together with the field names are the contract with the
 * templates.
 */
#include "nfe/model/danfe/tfisnfefrclass.h"

#include "nfe/model/codes/itemcodes.h"
#include "nfe/model/codes/nfecodes.h"
#include "nfe/model/codes/paymentcodes.h"
#include "nfe/model/danfe/tfisnfedanfeclass.h"
#include "nfe/model/document/tnfe.h"
#include "nfe/model/xml/fisdfeutil.h"
#include "nfe/model/xml/fisexception.h"
#include "platform/report/report.h"
#include "validators/formatting.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace kd::nfe::danfe {

using codes::TnfeTipoEmissao;
using document::Decimal4;
using T = TTipoCampo;

namespace {

// The three line breaks are not interchangeable here: CR separates lines inside a field such as
// the address, CRLF ends the lines of the additional data and the fiscal message, and LFCR joins
// the parts of the status mark.
const QString CR = QStringLiteral("\r");
const QString CRLF = QStringLiteral("\r\n");
const QString LFCR = QStringLiteral("\n\r");

// Describes a text field; tamanho is its length in characters, so it has to cover the formatted
// value. A CNPJ of 14 digits needs 18 places once its four punctuation marks are in.
TDefCampo txt(const char *nome, int tamanho)
{
    return {QString::fromLatin1(nome), T::Texto, tamanho};
}
// Describes a field of a type other than text. A graphic field gets the size 1000 and the rest get
// 0, so a text field should come from txt, which carries a real length.
TDefCampo campo(const char *nome, T tipo)
{
    return {QString::fromLatin1(nome), tipo, tipo == T::Grafico ? 1000 : 0};
}

// The pickup and delivery places share one layout, because carregaLocal fills both with the same
// code; a field added for one has to exist in the other.
std::vector<TDefCampo> camposLocal()
{
    return {txt("CNPJ", 18),    txt("XLgr", 60), txt("Nro", 60),  txt("XCpl", 60),
            txt("XBairro", 60), txt("CMun", 7),  txt("XMun", 60), txt("UF", 2),
            txt("XNome", 60),   txt("CEP", 9),   txt("CPais", 4), txt("XPais", 60),
            txt("Fone", 17),    txt("IE", 15)};
}

QString q(const std::string &texto)
{
    return QString::fromStdString(texto);
}

// Formats with two decimals. The item loader uses it for percentages such as pICMS as well as for
// amounts, so no currency sign may be added here.
QString dinheiro(double valor)
{
    return QString::fromStdString(FormatarDecimais(valor, 2));
}
QString dinheiro(Decimal4 valor)
{
    return dinheiro(valor.toDouble());
}

QString dataTexto(const document::DateTime &d)
{
    return q(TextoData(d));
}
QString dataHoraTexto(const document::DateTime &d)
{
    return q(TextoDataHora(d));
}

// Gives an empty QVariant for the zero date, so the field stays without a value instead of holding
// an invalid date. Otherwise date and time are carried over down to the milliseconds.
QVariant dataHora(const document::DateTime &d)
{
    if (d.isNull())
        return QVariant();
    return QDateTime(QDate(d.year(), d.month(), d.day()),
                     QTime(d.hour(), d.minute(), d.second(), d.msec()));
}

// Trimmed: leading and trailing blanks and control characters removed.
QString aparado(const QVariant &v)
{
    return q(Aparar(v.toString().toStdString()));
}

// The protocol status codes for which the status mark calls the note cancelled. Both the
// homologation and the production texts of CarregaParametros ask this function.
bool cancelamento(int cStat)
{
    return cStat == 101 || cStat == 135 || cStat == 151 || cStat == 155;
}
// The status codes treated as a refusal of use. They select the status mark and also the caption
// above the protocol, so both change together when a code is added.
bool denegacao(int cStat)
{
    return cStat == 110 || cStat == 301 || cStat == 302 || cStat == 303;
}

QString fone(const std::string &texto)
{
    return q(validators::FormatarFone(texto, std::string()));
}

// Protocol number, one blank, then the date and time of receipt. There is no dash between them,
// unlike the form that CarregaParametros splits when the Protocolo option is set.
QString linhaProtocolo(const document::TProcNFe &p)
{
    return q(p.nProt) + QLatin1Char(' ') + dataHoraTexto(p.dhRecbto);
}

// The address fields that the issuer, the recipient and the two places share.
void carregaEndereco(TDataSetDANFE &ds, const document::TEndereco &end, bool comPais)
{
    ds.SetValor(QStringLiteral("XLgr"), q(end.xLgr));
    ds.SetValor(QStringLiteral("Nro"), q(end.nro));
    ds.SetValor(QStringLiteral("XCpl"), q(end.xCpl));
    ds.SetValor(QStringLiteral("XBairro"), q(end.xBairro));
    ds.SetValor(QStringLiteral("CMun"), QString::number(end.cMun));
    // City names are stored in capitals without accents, so the address text that CarregaEmitente
    // later builds from this field is in that form too.
    ds.SetValor(QStringLiteral("XMun"), TratarNomeMunicipio(q(end.xMun)));
    ds.SetValor(QStringLiteral("UF"), q(end.UF));
    ds.SetValor(QStringLiteral("CEP"),
                q(validators::FormatarCEP(static_cast<long long>(end.CEP))));
    // The pickup and delivery places pass false, which leaves their CPais field without a value;
    // the issuer and the recipient pass true.
    if (comPais)
        ds.SetValor(QStringLiteral("CPais"), QString::number(end.cPais));
    ds.SetValor(QStringLiteral("XPais"), q(end.xPais));
    ds.SetValor(QStringLiteral("Fone"), fone(end.fone));
}

// Loads a pickup or delivery place. Local must itself be usable as a TEndereco, because it is
// handed straight to carregaEndereco, and must also have CNPJCPF, xNome and IE.
template<typename Local>
void carregaLocal(TDataSetDANFE &ds, const Local &local)
{
    ds.CreateDataSet();
    // The street decides whether the place exists. Without it the dataset is created but stays at
    // zero records, so a template can tell that there is nothing to print.
    if (local.xLgr.empty())
        return;
    ds.Append();
    ds.SetValor(QStringLiteral("CNPJ"), q(validators::FormatarCNPJouCPF(local.CNPJCPF)));
    carregaEndereco(ds, local, false);
    ds.SetValor(QStringLiteral("XNome"), q(local.xNome));
    ds.SetValor(QStringLiteral("IE"), q(local.IE));
    ds.Post();
}

} // namespace

// Reduces a city name to capitals, digits, blanks, apostrophes and hyphens. "São João d'Oeste"
// becomes "SAO JOAO D'OESTE". Other ASCII signs, such as a full stop, are dropped, while other
// characters from 128 up become a blank.
QString TratarNomeMunicipio(const QString &nome)
{
    static const QString a = QStringLiteral("ÀÁÂÃÄÅàáâãäå");
    static const QString e = QStringLiteral("ÈÉÊËèéêë");
    static const QString i = QStringLiteral("ÌÍÎÏìíîï");
    static const QString o = QStringLiteral("ÒÓÔÕÖòóôõö");
    static const QString u = QStringLiteral("ÙÚÛÜùúûü");
    static const QString y = QStringLiteral("YÝýÿ");
    QString resultado;
    // Works on one UTF-16 unit at a time and expects accented letters in their composed form. An
    // "a" followed by a separate combining tilde would give "A" and then a blank, since the tilde
    // is outside the lists.
    for (const QChar c : nome) {
        if (y.contains(c))
            resultado += QLatin1Char('Y');
        else if (a.contains(c))
            resultado += QLatin1Char('A');
        else if (c == QChar(0xC7) || c == QChar(0xE7))
            resultado += QLatin1Char('C');
        else if (e.contains(c))
            resultado += QLatin1Char('E');
        else if (i.contains(c))
            resultado += QLatin1Char('I');
        else if (c == QChar(0xD1) || c == QChar(0xF1))
            resultado += QLatin1Char('N');
        else if (o.contains(c))
            resultado += QLatin1Char('O');
        else if (u.contains(c))
            resultado += QLatin1Char('U');
        else if (c == QLatin1Char(' ') || c == QLatin1Char('\'') || c == QLatin1Char('-')
                 || (c.unicode() < 128 && c.isLetterOrNumber()))
            resultado += c.toUpper();
        else if (c.unicode() >= 128)
            resultado += QLatin1Char(' ');
    }
    return resultado;
}

// Splits text at semicolons that stand outside double quotes and drops the quotes themselves. The
// text a;"b;c";d gives the three parts a, b;c and d. A quote that is not closed keeps the rest of
// the text in one part.
QStringList DividirInformacoes(const QString &texto)
{
    QStringList partes;
    QString atual;
    bool entreAspas = false;
    for (const QChar c : texto) {
        if (c == QLatin1Char('"'))
            entreAspas = !entreAspas;
        else if (c == QLatin1Char(';') && !entreAspas) {
            partes << atual;
            atual.clear();
        } else
            atual += c;
    }
    // The last part is added even when it is empty, so the result has at least one element: an
    // empty text gives one empty part, and "a;" gives "a" and an empty part.
    partes << atual;
    return partes;
}

// Declares the fields of the datasets before anything is loaded. The names are looked up by
// templates and by the loaders below, and the text lengths must hold the formatted value, for
// instance 19 for an issue date with its time. Eventos and Inutilizacao start without fields and
// receive them from their own methods.
TFisNFeFRClass::TFisNFeFRClass(TFisNFeDANFEClass *AOwner)
    : cdsIdentificacao(QStringLiteral("Identificacao"), {txt("Id", 44),
                                                         campo("Versao", T::Float),
                                                         txt("Chave", 60),
                                                         txt("cUF", 2),
                                                         txt("cNF", 9),
                                                         txt("NatOp", 60),
                                                         txt("IndPag", 1),
                                                         txt("Mod_", 2),
                                                         txt("Serie", 3),
                                                         txt("NNF", 11),
                                                         txt("DEmi", 19),
                                                         txt("DSaiEnt", 10),
                                                         txt("TpNF", 1),
                                                         txt("CMunFG", 7),
                                                         txt("TpImp", 1),
                                                         txt("TpEmis", 1),
                                                         txt("CDV", 1),
                                                         txt("TpAmb", 1),
                                                         txt("FinNFe", 1),
                                                         txt("ProcEmi", 1),
                                                         txt("VerProc", 6),
                                                         txt("HoraSaida", 10),
                                                         txt("MensagemFiscal", 200),
                                                         txt("URL", 1000)})
    , cdsEmitente(
          QStringLiteral("Emitente"),
          {txt("CNPJ", 18),  txt("XNome", 60), txt("XFant", 60),     txt("XLgr", 60),
           txt("Nro", 60),   txt("XCpl", 60),  txt("XBairro", 60),   txt("CMun", 7),
           txt("XMun", 60),  txt("UF", 2),     txt("CEP", 9),        txt("CPais", 4),
           txt("XPais", 60), txt("Fone", 17),  txt("IE", 15),        txt("IM", 15),
           txt("IEST", 15),  txt("CRT", 1),    txt("DESCR_CST", 30), txt("DADOS_ENDERECO", 1000)})
    , cdsDestinatario(QStringLiteral("Destinatario"),
                      {txt("CNPJCPF", 20), txt("XNome", 60), txt("XLgr", 60), txt("Nro", 60),
                       txt("XCpl", 60), txt("XBairro", 60), txt("CMun", 7), txt("XMun", 60),
                       txt("UF", 2), txt("CEP", 9), txt("CPais", 4), txt("XPais", 60),
                       txt("Fone", 17), txt("IE", 18), txt("Consumidor", 400)})
    , cdsDadosProdutos(QStringLiteral("DadosProdutos"), {txt("CProd", 60),
                                                         txt("cEAN", 60),
                                                         txt("XProd", 120),
                                                         txt("infAdProd", 1000),
                                                         txt("NCM", 9),
                                                         txt("EXTIPI", 8),
                                                         txt("genero", 8),
                                                         txt("CFOP", 4),
                                                         txt("UCom", 6),
                                                         campo("QCom", T::Float),
                                                         campo("VUnCom", T::Float),
                                                         txt("VProd", 18),
                                                         txt("cEANTrib", 60),
                                                         txt("UTrib", 6),
                                                         campo("QTrib", T::Float),
                                                         campo("vUnTrib", T::Float),
                                                         txt("vFrete", 18),
                                                         txt("vOutro", 18),
                                                         txt("vSeg", 18),
                                                         txt("vDesc", 18),
                                                         txt("ORIGEM", 1),
                                                         txt("CST", 3),
                                                         txt("vBC", 18),
                                                         txt("pICMS", 18),
                                                         txt("vICMS", 18),
                                                         txt("vIPI", 18),
                                                         txt("vIPIDevol", 18),
                                                         txt("pIPI", 18),
                                                         txt("VTotTrib", 18),
                                                         txt("ChaveNFe", 50),
                                                         txt("vISSQN", 18),
                                                         txt("vBcISSQN", 18),
                                                         txt("vBcST", 18),
                                                         txt("pMVAST", 18),
                                                         txt("pICMSST", 18),
                                                         txt("vICMSST", 18),
                                                         txt("DescricaoProduto", 2000),
                                                         txt("Unidade", 14),
                                                         txt("Quantidade", 50),
                                                         txt("ValorUnitario", 50),
                                                         txt("ValorLiquido", 18),
                                                         txt("ValorAcrescimos", 18),
                                                         txt("ValorDescontos", 18)})
    // "Mensagem0" holds 300 characters: the whole status mark of a cancelled note in
    // homologation contingency, with its watermark, must reach the template.
    , cdsParametros(QStringLiteral("Parametros"),
                    {txt("poscanhoto", 1),
                     txt("ResumoCanhoto", 200),
                     txt("Mensagem0", 300),
                     txt("Imagem", 256),
                     txt("Sistema", 300),
                     txt("Usuario", 60),
                     txt("Fax", 60),
                     txt("Site", 60),
                     txt("Email", 60),
                     txt("Desconto", 60),
                     txt("TotalLiquido", 60),
                     txt("ChaveAcesso_Descricao", 90),
                     txt("Contingencia_ID", 36),
                     txt("Contingencia_Descricao", 60),
                     txt("Contingencia_Valor", 60),
                     campo("LinhasPorPagina", T::Inteiro),
                     txt("LogoExpandido", 1),
                     txt("DESCR_CST", 30),
                     txt("ConsultaAutenticidade", 300),
                     txt("sDisplayFormat", 25),
                     campo("iFormato", T::Inteiro),
                     campo("Casas_qCom", T::Inteiro),
                     campo("Casas_vUnCom", T::Inteiro),
                     txt("Mask_qCom", 30),
                     txt("Mask_vUnCom", 30),
                     campo("LogoCarregado", T::Blob),
                     campo("QrCodeCarregado", T::Grafico),
                     txt("QrCodeLateral", 1),
                     txt("ImprimeEm1Linha", 1),
                     txt("ImprimeEmDuasLinhas", 1),
                     txt("DescricaoViaEstabelec", 30),
                     campo("QtdeItens", T::Inteiro),
                     txt("ExpandirDadosAdicionaisAuto", 1),
                     campo("ImprimeDescAcrescItem", T::Inteiro),
                     txt("nProt", 30),
                     campo("dhRecbto", T::DataHora),
                     txt("poscanhotolayout", 1),
                     campo("ExibeICMSDesoneradoComoDesconto", T::Booleano)})
    , cdsDuplicatas(QStringLiteral("Duplicatas"), {txt("NDup", 60), txt("DVenc", 10),
                                                   campo("VDup", T::Float), txt("ChaveNFe", 50)})
    , cdsCalculoImposto(QStringLiteral("CalculoImposto"),
                        {campo("VBC", T::Float),         campo("VICMS", T::Float),
                         campo("VBCST", T::Float),       campo("VST", T::Float),
                         campo("VProd", T::Float),       campo("VFrete", T::Float),
                         campo("VSeg", T::Float),        campo("VDesc", T::Float),
                         campo("vICMSDeson", T::Float),  campo("VII", T::Float),
                         campo("VIPI", T::Float),        campo("VPIS", T::Float),
                         campo("VCOFINS", T::Float),     campo("VOutro", T::Float),
                         campo("VNF", T::Float),         campo("VTotTrib", T::Float),
                         campo("VTribPerc", T::Float),   txt("VTribFonte", 100),
                         campo("vTotPago", T::Float),    campo("vTroco", T::Float),
                         campo("ValorApagar", T::Float), campo("VFCP", T::Float),
                         campo("VFCPST", T::Float),      campo("VFCPSTRet", T::Float),
                         campo("VIPIDevol", T::Float)})
    , cdsTransportador(QStringLiteral("Transportador"),
                       {txt("ModFrete", 20), txt("CNPJCPF", 18), txt("XNome", 60), txt("IE", 15),
                        txt("XEnder", 60), txt("XMun", 60), txt("UF", 2)})
    , cdsVeiculo(QStringLiteral("Veiculo"), {txt("PLACA", 8), txt("UF", 2), txt("RNTC", 20)})
    , cdsVolumes(QStringLiteral("Volumes"),
                 {campo("QVol", T::Float), txt("Esp", 60), txt("Marca", 60), txt("NVol", 60),
                  campo("PesoL", T::Float), campo("PesoB", T::Float)})
    , cdsEventos(QStringLiteral("Eventos"), {})
    , cdsISSQN(QStringLiteral("ISSQN"),
               {campo("vSERV", T::Float), campo("vBC", T::Float), campo("vISS", T::Float),
                campo("vDescIncond", T::Float), campo("vISSRet", T::Float)})
    , cdsFatura(QStringLiteral("Fatura"),
                {campo("iForma", T::Inteiro), txt("Pagamento", 20), txt("nFat", 60),
                 campo("vOrig", T::Float), campo("vDesc", T::Float), campo("vLiq", T::Float)})
    , cdsLocalRetirada(QStringLiteral("LocalRetirada"), camposLocal())
    , cdsLocalEntrega(QStringLiteral("LocalEntrega"), camposLocal())
    , cdsInformacoesAdicionais(
          QStringLiteral("InformacoesAdicionais"),
          {txt("OBS", 6900), campo("LinhasOBS", T::Inteiro), txt("MensagemSEFAZ", 200)})
    , cdsPagamento(QStringLiteral("Pagamento"),
                   {txt("tPag", 50), campo("vPag", T::Float), campo("vTroco", T::Float),
                    txt("CNPJ", 50), txt("tBand", 50), txt("cAut", 20)})
    , cdsInutilizacao(QStringLiteral("Inutilizacao"), {})
    , m_owner(AOwner)
{
    // The loaders dereference m_owner without a check, so a null owner is refused here, before the
    // report is created.
    if (!AOwner)
        throw EFisNFeException("AOwner deve ser do tipo TFisDFeDANFeReport");
    m_report = std::make_unique<report::Report>();
    // The callback captures this, so the object must stay at the same address for as long as the
    // report can call back.
    m_report->setBeforePrint(
        [this](report::PrintObject &objeto) { frxReportBeforePrint(objeto); });
    // Datasets with declared fields are created at once, empty, so they can be registered and read
    // before the first note is loaded. The two without fields are skipped, as there is nothing to
    // create yet.
    for (TDataSetDANFE *ds : DataSetsDoRelatorio())
        if (!ds->Campos().empty())
            ds->CreateDataSet();
}

// Defined in this file, where report.h is included, because destroying the owned report needs its
// complete type.
TFisNFeFRClass::~TFisNFeFRClass() = default;

// The list used both to create the datasets in the constructor and to register them with a report.
// A new dataset must be added here, or templates will not find it. The pointers refer to members
// and are valid as long as this object.
std::vector<TDataSetDANFE *> TFisNFeFRClass::DataSetsDoRelatorio()
{
    return {&cdsIdentificacao,  &cdsEmitente,
            &cdsDestinatario,   &cdsDadosProdutos,
            &cdsCalculoImposto, &cdsTransportador,
            &cdsVeiculo,        &cdsVolumes,
            &cdsEventos,        &cdsISSQN,
            &cdsFatura,         &cdsLocalRetirada,
            &cdsLocalEntrega,   &cdsInformacoesAdicionais,
            &cdsPagamento,      &cdsParametros,
            &cdsDuplicatas,     &cdsInutilizacao};
}

// The old registrations are cleared first, so the report ends up with exactly the datasets of this
// object. It receives pointers to members and therefore must not use them after this object is
// gone.
void TFisNFeFRClass::SetDataSetsToFrxReport(report::Report &relatorio)
{
    relatorio.clearDatasets();
    for (TDataSetDANFE *ds : DataSetsDoRelatorio())
        relatorio.setDataset(ds->Nome(), ds);
}

// Gives Eventos the fields that the constructor left out. It has to run before the dataset is
// created or filled for an event printout. The justification, conditions of use and correction are
// blobs, so no text length is declared for them.
void TFisNFeFRClass::DefinirCamposEventos()
{
    cdsEventos.DefinirCampos({txt("DescricaoTipoEvento", 150),
                              txt("Modelo", 2),
                              txt("Serie", 3),
                              txt("Numero", 9),
                              txt("MesAno", 5),
                              txt("Barras", 44),
                              txt("ChaveAcesso", 60),
                              campo("cOrgao", T::Inteiro),
                              txt("tpAmb", 100),
                              campo("dhEvento", T::DataHora),
                              txt("TipoEvento", 6),
                              txt("DescEvento", 100),
                              campo("nSeqEvento", T::Inteiro),
                              txt("versaoEvento", 10),
                              campo("cStat", T::Inteiro),
                              txt("xMotivo", 100),
                              txt("nProt", 20),
                              campo("dhRegEvento", T::DataHora),
                              campo("xJust", T::Blob),
                              campo("xCondUso", T::Blob),
                              campo("xCorrecao", T::Blob)});
}

// The counterpart for a number voiding: until it has run, Inutilizacao has no fields and nothing
// can be stored in it. Both ends of the number range are integers, while the identifiers and
// descriptions are texts.
void TFisNFeFRClass::DefinirCamposInutilizacao()
{
    cdsInutilizacao.DefinirCampos(
        {txt("ID", 44), txt("CNPJ", 20), txt("nProt", 20), campo("Modelo", T::Inteiro),
         campo("Serie", T::Inteiro), campo("Ano", T::Inteiro), campo("nNFIni", T::Inteiro),
         campo("nNFFin", T::Inteiro), txt("xJust", 50), txt("versao", 20), txt("TpAmb", 32),
         txt("verAplic", 20), campo("cStat", T::Inteiro), txt("xMotivo", 50), txt("cUF", 2),
         campo("dhRecbto", T::DataHora)});
}

// Loads all datasets of one note. The order matters in two places: CarregaDestinatario reads the
// document model from Identificacao, and CarregaDadosProdutos expects Parametros and would
// otherwise load it itself. With no current note the other loaders leave empty datasets, while
// Parametros still gets its record.
void TFisNFeFRClass::CarregaDadosNFe()
{
    CarregaParametros();
    CarregaIdentificacao();
    CarregaEmitente();
    CarregaDestinatario();
    CarregaDadosProdutos();
    CarregaCalculoImposto();
    CarregaTransportador();
    CarregaVeiculo();
    CarregaVolumes();
    CarregaDuplicatas();
    CarregaISSQN();
    CarregaLocalRetirada();
    CarregaLocalEntrega();
    CarregaFatura();
    CarregaPagamento();
    CarregaInformacoesAdicionais();
}

// Builds the single record of options, captions and status texts. The part that depends on the
// note is inside one block, and the program's own settings follow it, so the record is useful even
// without a note.
void TFisNFeFRClass::CarregaParametros()
{
    const TFisNFeDANFEClass &d = *m_owner;
    TDataSetDANFE &ds = cdsParametros;
    ds.CreateDataSet();
    ds.Append();
    // These fields start as empty text, not as missing values, because the block for the note may
    // be skipped or may leave some of them alone. The two position fields are overwritten shortly
    // after.
    for (const char *nome :
         {"poscanhoto", "poscanhotolayout", "ResumoCanhoto", "Mensagem0", "Contingencia_ID"})
        ds.SetValor(QString::fromLatin1(nome), QString());
    ds.SetValor(QStringLiteral("ConsultaAutenticidade"),
                QStringLiteral("Consulta de autenticidade no portal nacional da NF-e") + CR
                    + QStringLiteral("www.nfe.fazenda.gov.br/portal ou no site da Sefaz "
                                     "autorizadora"));
    ds.SetValor(QStringLiteral("ExibeICMSDesoneradoComoDesconto"),
                d.ExibeICMSDesoneradoComoDesconto);
    // Stored as the ordinal in digits, so a template compares with "0", "1" and so on.
    ds.SetValor(QStringLiteral("poscanhoto"), QString::number(int(d.PosCanhoto)));
    ds.SetValor(QStringLiteral("poscanhotolayout"), QString::number(int(d.PosCanhotoLayout)));

    // A note without an ID counts as no note: the receipt summary, status mark, protocol data and
    // item count are then not derived from it.
    if (NFe && !NFe->infNFe.ID.empty()) {
        const document::TNFe &nfe = *NFe;
        const document::TProcNFe &prot = nfe.procNFe;
        // A text set by the user wins over the built summary. The built one has the form "Emissão:
        // 05/03/2024  Dest/Reme: name  Valor Total: amount", with two blanks between its parts.
        if (d.ExibeResumoCanhoto) {
            if (!d.TextoResumoCanhoto.isEmpty())
                ds.SetValor(QStringLiteral("ResumoCanhoto"), d.TextoResumoCanhoto);
            else
                ds.SetValor(QStringLiteral("ResumoCanhoto"),
                            QStringLiteral("Emissão: ") + dataTexto(nfe.Ide.dEmi)
                                + QStringLiteral("  Dest/Reme: ") + q(nfe.Dest.xNome)
                                + QStringLiteral("  Valor Total: ")
                                + dinheiro(nfe.Total.ICMSTot.vNF));
        }

        // The status mark is chosen by environment first and emission type second, and stays empty
        // when no case applies, as for a production note of type teFSDA.
        const auto tpEmis = nfe.Ide.tpEmis;
        QString mensagem;
        // In homologation the mark states that the note has no fiscal value, whatever its status.
        // Normal and offline emission get that line alone; the other types add a second line about
        // contingency, which also tells a cancelled note apart.
        if (nfe.Ide.tpAmb == codes::TnfeTipoAmbiente::taHomologacao) {
            if (tpEmis == TnfeTipoEmissao::teNormal || tpEmis == TnfeTipoEmissao::teOffLine)
                mensagem = QStringLiteral("NFe sem Valor Fiscal - HOMOLOGAÇÃO");
            else if (cancelamento(prot.cStat))
                mensagem = QStringLiteral("NFe sem Valor Fiscal - HOMOLOGAÇÃO ") + LFCR
                           + QStringLiteral("NFe em Contingência - CANCELADA");
            else
                mensagem = QStringLiteral("NFe sem Valor Fiscal - HOMOLOGAÇÃO") + LFCR
                           + QStringLiteral("NFe em Contingência");
        } else if (tpEmis == TnfeTipoEmissao::teNormal || tpEmis == TnfeTipoEmissao::teSCAN
                   || tpEmis == TnfeTipoEmissao::teDPEC || tpEmis == TnfeTipoEmissao::teOffLine) {
            // The first match wins, so cancellation outranks denial and denial outranks a missing
            // authorisation. The Cancelada option is enough by itself, whereas a cancelling status
            // code counts only together with a protocol number. The last case merely labels an
            // authorised note in the simplified layout.
            if (d.Cancelada || (!prot.nProt.empty() && cancelamento(prot.cStat)))
                mensagem = QStringLiteral("NFe Cancelada");
            else if (denegacao(prot.cStat))
                mensagem = QStringLiteral("NFe denegada pelo Fisco");
            else if (d.Protocolo.isEmpty() && prot.nProt.empty())
                mensagem = QStringLiteral("NFe sem Autorização de Uso da SEFAZ");
            else if (nfe.Ide.tpImp == codes::TnfeTipoImpressao::tiSimplificado)
                mensagem = QStringLiteral("EMISSÃO NORMAL");
        }
        ds.SetValor(QStringLiteral("Mensagem0"), mensagem);

        // Chooses what stands in the protocol area. Depending on the emission type this is a
        // second key, a protocol line or a registration number, and the caption has to change
        // along with the value.
        switch (tpEmis) {
        case TnfeTipoEmissao::teContingencia:
        case TnfeTipoEmissao::teFSDA: {
            // The contingency key is generated by the host component, so these two emission types
            // cannot be printed without one. The exception is raised while the record is still
            // being filled, before its Post.
            notes::FisNFeHost *host = m_owner->FisNFe();
            if (!host)
                throw EFisNFeException("Propriedade FisNFe não assinalada.");
            const QString contingencia = host->GerarChaveContingencia(nfe);
            ds.SetValor(QStringLiteral("ChaveAcesso_Descricao"),
                        QStringLiteral("CHAVE DE ACESSO"));
            // The raw key is kept for the template, and its formatted form goes to
            // Contingencia_Valor as the text to read.
            ds.SetValor(QStringLiteral("Contingencia_ID"), contingencia);
            ds.SetValor(QStringLiteral("Contingencia_Descricao"), QStringLiteral("DADOS DA NF-E"));
            ds.SetValor(QStringLiteral("Contingencia_Valor"),
                        q(xml::FormatarChaveAcesso(contingencia.toStdString())));
            // Removes the default invitation to check the note on the portal, which was set at the
            // top of this method.
            ds.SetValor(QStringLiteral("ConsultaAutenticidade"), QString());
            break;
        }
        case TnfeTipoEmissao::teDPEC:
            // Once the note has an authorisation protocol, that is shown. Until then the caption
            // speaks of the DPEC registration, whose number has to come from the Protocolo option;
            // without it the value stays unset.
            if (!prot.nProt.empty()) {
                ds.SetValor(QStringLiteral("Contingencia_Descricao"),
                            QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO"));
                ds.SetValor(QStringLiteral("Contingencia_Valor"), linhaProtocolo(prot));
            } else {
                ds.SetValor(QStringLiteral("Contingencia_Descricao"),
                            QStringLiteral("NÚMERO DE REGISTRO DPEC"));
                if (!d.Protocolo.isEmpty())
                    ds.SetValor(QStringLiteral("Contingencia_Valor"), d.Protocolo);
            }
            break;
        // Number and time of receipt are stored separately as well as in one line, so a template
        // can place them on its own. No caption is set for this type.
        case TnfeTipoEmissao::teOffLine:
            ds.SetValor(QStringLiteral("Contingencia_Valor"), linhaProtocolo(prot));
            ds.SetValor(QStringLiteral("nProt"), q(prot.nProt));
            ds.SetValor(QStringLiteral("dhRecbto"), dataHora(prot.dhRecbto));
            break;
        // The remaining emission types, normal emission among them. The caption depends on the
        // status code, while the value comes from the Protocolo option when it is set and from the
        // note's own protocol otherwise.
        default: {
            ds.SetValor(QStringLiteral("ChaveAcesso_Descricao"),
                        QStringLiteral("CHAVE DE ACESSO"));
            ds.SetValor(QStringLiteral("Contingencia_ID"), QString());
            const int cStat = prot.cStat;
            if (d.Cancelada || cStat == 101 || cStat == 151 || cStat == 155)
                ds.SetValor(QStringLiteral("Contingencia_Descricao"),
                            QStringLiteral("PROTOCOLO DE HOMOLOGAÇÃO DO CANCELAMENTO"));
            else if (denegacao(cStat))
                ds.SetValor(QStringLiteral("Contingencia_Descricao"),
                            QStringLiteral("PROTOCOLO DE DENEGAÇÃO DE USO"));
            else
                ds.SetValor(QStringLiteral("Contingencia_Descricao"),
                            QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO"));
            // Without the option, a note that has no protocol number gets a notice in place of the
            // protocol, and nProt and dhRecbto are left unset.
            if (d.Protocolo.isEmpty()) {
                if (prot.nProt.empty()) {
                    ds.SetValor(QStringLiteral("Contingencia_Valor"),
                                QStringLiteral("NFe sem Autorização de Uso da SEFAZ"));
                } else {
                    ds.SetValor(QStringLiteral("Contingencia_Valor"), linhaProtocolo(prot));
                    ds.SetValor(QStringLiteral("nProt"), q(prot.nProt));
                    ds.SetValor(QStringLiteral("dhRecbto"), dataHora(prot.dhRecbto));
                }
            } else {
                ds.SetValor(QStringLiteral("Contingencia_Valor"), d.Protocolo);
                // The option is expected as number, dash, date and time. "123 - 05/03/2024
                // 08:09:10" gives nProt "123" and 5 March 2024, 08:09:10. The cut is at the first
                // dash, so the number itself must not contain one.
                const qsizetype traco = d.Protocolo.indexOf(QLatin1Char('-'));
                if (traco >= 0) {
                    ds.SetValor(QStringLiteral("nProt"), aparado(d.Protocolo.left(traco)));
                    // The pattern is strict: day and month with two digits and a time with
                    // seconds. Text that does not match gives an invalid date, which is stored as
                    // an empty value, while the full option text still prints in
                    // Contingencia_Valor.
                    const QDateTime lida = QDateTime::fromString(
                        aparado(d.Protocolo.mid(traco + 1)),
                        QStringLiteral("dd/MM/yyyy hh:mm:ss"));
                    ds.SetValor(QStringLiteral("dhRecbto"),
                                lida.isValid() ? QVariant(lida) : QVariant());
                } else {
                    // With no dash the whole option is taken as the number, and the time of
                    // receipt is unknown.
                    ds.SetValor(QStringLiteral("nProt"), aparado(d.Protocolo));
                    ds.SetValor(QStringLiteral("dhRecbto"), QVariant());
                }
            }
            break;
        }
        }
        ds.SetValor(QStringLiteral("QtdeItens"), int(nfe.Det.Count()));
    }

    // Read back from the record, since the local text of the note's block is out of scope here.
    // The break is added only after an existing mark, so without one the result is just the
    // watermark, with no blank line above it.
    QString mensagem = ds.Valor(QStringLiteral("Mensagem0")).toString();
    if (!mensagem.isEmpty())
        mensagem += LFCR;
    ds.SetValor(QStringLiteral("Mensagem0"), mensagem + MarcaDaguaMSG);

    ds.SetValor(QStringLiteral("LogoExpandido"),
                d.ExpandeLogoMarca ? QStringLiteral("1") : QStringLiteral("0"));
    ds.SetValor(QStringLiteral("Sistema"),
                d.Sistema.isEmpty() ? QStringLiteral("Kardomir") : d.Sistema);
    // The separator is part of the value, here and for the fax, so a template can join the fields
    // directly and an unset option leaves no stray dash.
    ds.SetValor(QStringLiteral("Usuario"),
                d.Usuario.isEmpty() ? QString() : QStringLiteral(" - ") + d.Usuario);
    ds.SetValor(QStringLiteral("Fax"),
                d.Fax.isEmpty() ? QString() : QStringLiteral(" - FAX ") + d.Fax);
    ds.SetValor(QStringLiteral("Site"), d.Site);
    ds.SetValor(QStringLiteral("Email"), d.Email);
    // A column caption that has to agree with ManterVDesc, which gives the item loader a
    // percentage or an amount under the same option.
    ds.SetValor(QStringLiteral("Desconto"),
                d.ImprimeDescPorPercentual ? QStringLiteral("%") : QStringLiteral("VALOR"));
    ds.SetValor(QStringLiteral("TotalLiquido"),
                d.ImprimeTotalLiquido ? QStringLiteral("LÍQUIDO") : QStringLiteral("TOTAL"));
    ds.SetValor(QStringLiteral("LinhasPorPagina"), 0);
    ds.SetValor(QStringLiteral("ExpandirDadosAdicionaisAuto"),
                d.ExpandirDadosAdicionaisAuto ? QStringLiteral("S") : QStringLiteral("N"));
    ds.SetValor(QStringLiteral("sDisplayFormat"), QStringLiteral(",0.%.*d"));
    // The number format is passed on as raw settings, namely the kind, two masks and two counts of
    // decimals. The item texts are formatted in CarregaDadosProdutos through the owner's own
    // methods.
    ds.SetValor(QStringLiteral("iFormato"), int(d.CasasDecimais.Formato));
    ds.SetValor(QStringLiteral("Mask_qCom"), d.CasasDecimais.MaskqCom);
    ds.SetValor(QStringLiteral("Mask_vUnCom"), d.CasasDecimais.MaskvUnCom);
    ds.SetValor(QStringLiteral("Casas_qCom"), d.CasasDecimais.qCom());
    ds.SetValor(QStringLiteral("Casas_vUnCom"), d.CasasDecimais.vUnCom());
    ds.SetValor(QStringLiteral("ImprimeDescAcrescItem"), int(d.ImprimeDescAcrescItem));
    // Without a logo neither Imagem nor LogoCarregado receives a value.
    if (!d.Logo.isEmpty()) {
        ds.SetValor(QStringLiteral("Imagem"), d.Logo);
        QFile arquivo(d.Logo);
        QByteArray bytes;
        // Logo can be a path or the picture data itself. If it names a readable file the bytes
        // come from there; otherwise each character of the setting becomes one byte, so the data
        // has to be held as Latin-1 characters.
        if (QFileInfo(d.Logo).isFile() && arquivo.open(QIODevice::ReadOnly))
            bytes = arquivo.readAll();
        else
            bytes = d.Logo.toLatin1();
        ds.SetValor(QStringLiteral("LogoCarregado"), bytes);
    }
    ds.Post();
}

// Loads the note's header as one record. Codes are stored as the text used in the XML, numbers as
// plain digits or in printed form. Other loaders depend on it: the recipient's consumer text looks
// at the Mod_ field stored here.
void TFisNFeFRClass::CarregaIdentificacao()
{
    TDataSetDANFE &ds = cdsIdentificacao;
    ds.CreateDataSet();
    if (!NFe)
        return;
    const document::TNFe &nfe = *NFe;
    const document::TIde &ide = nfe.Ide;
    const double versao = nfe.infNFe.Versao();
    ds.Append();
    // Keeps the digits alone, so an ID written as "NFe" followed by the 44 digits of the key fits
    // the 44 characters of the Id field. The printed form with groups goes to Chave.
    QString digitos;
    for (char c : nfe.infNFe.ID)
        if (c >= '0' && c <= '9')
            digitos += QLatin1Char(c);
    ds.SetValor(QStringLiteral("Id"), digitos);
    ds.SetValor(QStringLiteral("Versao"), versao);
    ds.SetValor(QStringLiteral("Chave"), q(xml::FormatarChaveAcesso(nfe.infNFe.ID)));
    ds.SetValor(QStringLiteral("cUF"), QString::number(ide.cUF));
    ds.SetValor(QStringLiteral("cNF"), QString::number(ide.cNF));
    ds.SetValor(QStringLiteral("NatOp"), q(ide.natOp));
    ds.SetValor(QStringLiteral("IndPag"), q(codes::IndicadorPagamentoToStr(ide.indPag)));
    ds.SetValor(QStringLiteral("Mod_"), QString::number(ide.modelo));
    ds.SetValor(QStringLiteral("Serie"), QString::number(ide.serie));
    ds.SetValor(QStringLiteral("NNF"),
                q(xml::FormatarNumeroDocumentoFiscal(std::to_string(ide.nNF))));
    // Model 65, the NFC-e, prints the time along with the date, which takes the field's full 19
    // characters; other models print the 10 characters of the date.
    ds.SetValor(QStringLiteral("DEmi"),
                ide.modelo == 65 ? dataHoraTexto(ide.dEmi) : dataTexto(ide.dEmi));
    ds.SetValor(QStringLiteral("DSaiEnt"), dataTexto(ide.dSaiEnt));
    ds.SetValor(QStringLiteral("TpNF"), q(codes::TipoNFeToStr(ide.tpNF)));
    ds.SetValor(QStringLiteral("CMunFG"), QString::number(ide.cMunFG));
    ds.SetValor(QStringLiteral("TpImp"), q(codes::TipoImpressaoToStr(ide.tpImp)));
    ds.SetValor(QStringLiteral("TpEmis"), q(codes::TipoEmissaoToStr(ide.tpEmis)));
    ds.SetValor(QStringLiteral("TpAmb"), q(codes::TipoAmbienteToStr(ide.tpAmb)));
    ds.SetValor(QStringLiteral("FinNFe"), q(codes::FinalidadeNFeToStr(ide.finNFe)));
    ds.SetValor(QStringLiteral("ProcEmi"), q(codes::ProcessoEmissaoToStr(ide.procEmi)));
    ds.SetValor(QStringLiteral("CDV"), QString::number(ide.cDV));
    ds.SetValor(QStringLiteral("VerProc"), q(ide.verProc));

    // The time of day, "hh:nn:ss"; layout 2.00 keeps it in a field of its own.
    auto hora = [](const document::DateTime &d) {
        return QStringLiteral("%1:%2:%3")
            .arg(d.hour(), 2, 10, QLatin1Char('0'))
            .arg(d.minute(), 2, 10, QLatin1Char('0'))
            .arg(d.second(), 2, 10, QLatin1Char('0'));
    };
    QString horaSaida;
    // Layout 2.00 reads the time from hSaiEnt. The others take it from dSaiEnt and treat 00:00:00
    // as not given, so an exit at exactly midnight prints no time, while 14:05:09 prints as
    // "14:05:09".
    if (versao == 2.00) {
        if (!ide.hSaiEnt.isNull())
            horaSaida = hora(ide.hSaiEnt);
    } else if (!ide.dSaiEnt.isNull()
               && (ide.dSaiEnt.hour() || ide.dSaiEnt.minute() || ide.dSaiEnt.second())) {
        horaSaida = hora(ide.dSaiEnt);
    }
    ds.SetValor(QStringLiteral("HoraSaida"), horaSaida);

    QString mensagemFiscal;
    QString url;
    // The fiscal message and the lookup address belong to the NFC-e. For other models both are
    // stored as empty text, and no host component is needed here.
    if (ide.modelo == 65) {
        // The contingency notice lasts only until the note has a protocol number; after that, an
        // NFC-e issued in contingency prints without it.
        if (ide.tpEmis != TnfeTipoEmissao::teNormal && nfe.procNFe.nProt.empty())
            mensagemFiscal = QStringLiteral("EMITIDA EM CONTINGÊNCIA") + CRLF
                             + QStringLiteral("Pendente de autorização");
        // The two breaks separate this notice from the contingency one. When that one is absent
        // they stand at the start of the text, and the trimming further down removes them.
        if (ide.tpAmb == codes::TnfeTipoAmbiente::taHomologacao)
            mensagemFiscal += CRLF + CRLF
                              + QStringLiteral(
                                  "EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL");
        if (mensagemFiscal.isEmpty())
            mensagemFiscal = QStringLiteral("ÁREA DE MENSAGEM FISCAL");
        // The address carried in the note is preferred. The host is asked only when the note has
        // none, so a missing host is an error in that case alone.
        url = q(nfe.infNFeSupl.urlChave);
        if (url.isEmpty()) {
            notes::FisNFeHost *host = m_owner->FisNFe();
            if (!host)
                throw EFisNFeException("Propriedade FisNFe não assinalada.");
            url = host->GetURLConsultaNFCe(ide.cUF, ide.tpAmb, versao);
        }
        mensagemFiscal = aparado(mensagemFiscal);
    }
    ds.SetValor(QStringLiteral("MensagemFiscal"), mensagemFiscal);
    ds.SetValor(QStringLiteral("URL"), url);
    ds.Post();
}

// Loads the issuer as one record and composes its address block. The block is built from the
// fields just stored, not from the note, so it shows the same formatted postcode, phone and city
// name as the single fields.
void TFisNFeFRClass::CarregaEmitente()
{
    TDataSetDANFE &ds = cdsEmitente;
    ds.CreateDataSet();
    if (!NFe)
        return;
    const TFisNFeDANFEClass &d = *m_owner;
    const document::TEmit &emitente = NFe->Emit;
    const auto &end = emitente.EnderEmit;
    ds.Append();
    ds.SetValor(QStringLiteral("CNPJ"), q(validators::FormatarCNPJouCPF(emitente.CNPJCPF)));
    // The owner's rule picks what to print from the legal and the trade name, so XNome may hold
    // either; XFant keeps the trade name as it is in the note.
    ds.SetValor(QStringLiteral("XNome"), q(d.ManterNomeImpresso(emitente.xNome, emitente.xFant)));
    ds.SetValor(QStringLiteral("XFant"), q(emitente.xFant));
    carregaEndereco(ds, end, true);
    ds.SetValor(QStringLiteral("IE"), q(emitente.IE));
    ds.SetValor(QStringLiteral("IM"), q(emitente.IM));
    ds.SetValor(QStringLiteral("IEST"), q(emitente.IEST));
    ds.SetValor(QStringLiteral("CRT"), q(codes::CRTToStr(emitente.CRT)));
    // The heading of the tax situation column: regime code "1" uses the CSOSN table and the other
    // codes use CST. It reads CRT back from the record, so CRT has to be stored first.
    ds.SetValor(QStringLiteral("DESCR_CST"),
                aparado(ds.Valor(QStringLiteral("CRT"))) == QLatin1String("1")
                    ? QStringLiteral("CSOSN")
                    : QStringLiteral("CST"));

    // Reads a stored field of the current record, trimmed. Inside this method it hides the
    // function of the same name that describes dataset fields.
    auto campo = [&ds](const char *nome) { return aparado(ds.Valor(QString::fromLatin1(nome))); };
    QString endereco = campo("XLgr") + QStringLiteral(", ") + campo("Nro");
    if (!campo("XCpl").isEmpty())
        endereco += QStringLiteral(", ") + campo("XCpl");
    const QString fax = d.Fax.trimmed();
    // First line: street, number, complement if present, district, city, state and postcode.
    // Second line: phone and, if set, fax. The separators are written even when a field between
    // them is empty; the optional site and e-mail each add a line of their own.
    endereco += QStringLiteral(" - ") + campo("XBairro") + QStringLiteral(" - ") + campo("XMun")
                + QStringLiteral(" - ") + campo("UF") + QStringLiteral(" - CEP: ") + campo("CEP")
                + CR + QStringLiteral(" Fone: ") + campo("Fone")
                + (fax.isEmpty() ? QString()
                                 : QStringLiteral(" - FAX: ") + fone(fax.toStdString()));
    if (!d.Site.trimmed().isEmpty())
        endereco += CR + d.Site.trimmed();
    if (!d.Email.trimmed().isEmpty())
        endereco += CR + d.Email.trimmed();
    ds.SetValor(QStringLiteral("DADOS_ENDERECO"), endereco);
    ds.Post();
}

// Loads the recipient as one record and, for an NFC-e, the text block that describes the consumer.
// CarregaIdentificacao must have run for the same note, since the model is taken from its dataset.
void TFisNFeFRClass::CarregaDestinatario()
{
    TDataSetDANFE &ds = cdsDestinatario;
    ds.CreateDataSet();
    if (!NFe)
        return;
    const document::TDest &dest = NFe->Dest;
    const auto &end = dest.EnderDest;
    ds.Append();
    // A foreign identification takes precedence and is stored unformatted, because the CNPJ and
    // CPF pattern does not apply to it. The field has 20 characters where the issuer's has 18.
    ds.SetValor(QStringLiteral("CNPJCPF"), !dest.idEstrangeiro.empty()
                                               ? q(dest.idEstrangeiro)
                                               : q(validators::FormatarCNPJouCPF(dest.CNPJCPF)));
    ds.SetValor(QStringLiteral("IE"), q(dest.IE));
    ds.SetValor(QStringLiteral("XNome"), q(dest.xNome));
    carregaEndereco(ds, end, true);

    QString consumidor;
    // Compared as text, because Mod_ is a text field. If Identificacao still held an earlier note,
    // the consumer block would follow that note's model.
    if (cdsIdentificacao.Valor(0, QStringLiteral("Mod_")).toString() == QLatin1String("65")) {
        auto campo = [&ds](const char *nome) {
            return aparado(ds.Valor(QString::fromLatin1(nome)));
        };
        const QString doc = campo("CNPJCPF");
        // Foreign consumer first, then no document at all, then CPF or CNPJ. The length test uses
        // the raw digits, 11 for a CPF, since the formatted text also contains punctuation.
        if (!dest.idEstrangeiro.empty())
            consumidor = QStringLiteral("ESTRANGEIRO: ") + doc + QLatin1Char(' ') + campo("XNome");
        else if (doc.isEmpty())
            consumidor = QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO");
        else
            consumidor = (dest.CNPJCPF.size() == 11 ? QStringLiteral("CONSUMIDOR CPF: ")
                                                    : QStringLiteral("CONSUMIDOR CNPJ: "))
                         + doc + QLatin1Char(' ') + campo("XNome");
        // The address lines are added independently of how the consumer was identified, and a line
        // whose key field is empty is left out. For "Rua A", "10" the line reads "Rua A, 10".
        if (!campo("XLgr").isEmpty())
            consumidor += CR + campo("XLgr") + QStringLiteral(", ") + campo("Nro");
        if (!campo("XCpl").isEmpty())
            consumidor += CR + campo("XCpl");
        if (!campo("XMun").isEmpty())
            consumidor += CR + campo("XBairro") + QStringLiteral(" - ") + campo("XMun")
                          + QLatin1Char('/') + campo("UF");
    }
    ds.SetValor(QStringLiteral("Consumidor"), consumidor);
    ds.Post();
}

// Adds one record per item, in the order of the note. Raw values are stored next to ready texts,
// so a template can print DescricaoProduto, Unidade, Quantidade and ValorUnitario without knowing
// the options behind them.
void TFisNFeFRClass::CarregaDadosProdutos()
{
    TDataSetDANFE &ds = cdsDadosProdutos;
    ds.CreateDataSet();
    if (!NFe)
        return;
    // Lets this loader be called alone: it makes sure that the parameter record exists. Within
    // CarregaDadosNFe it is already there and is not loaded twice.
    if (!cdsParametros.Active())
        CarregaParametros();
    cdsParametros.first();
    TFisNFeDANFEClass &d = *m_owner;
    const document::TNFe &nfe = *NFe;
    for (std::size_t i = 0; i < nfe.Det.Count(); ++i) {
        const auto &det = nfe.Det[i];
        const auto &prod = det.Prod;
        const auto &icms = det.Imposto.ICMS;
        // The owner's rules take the zero-based position as an int, so the loop index is converted
        // once here.
        const int item = int(i);
        ds.Append();
        ds.SetValor(QStringLiteral("ChaveNFe"), q(nfe.infNFe.ID));
        ds.SetValor(QStringLiteral("CProd"), q(d.ManterCodigo(prod.cEAN, prod.cProd)));
        ds.SetValor(QStringLiteral("cEAN"), q(prod.cEAN));
        // A semicolon in the product name stands for a line break. DescricaoProduto goes through
        // ManterXProd instead and is not altered here.
        ds.SetValor(QStringLiteral("XProd"), q(prod.xProd).replace(QLatin1Char(';'), CR));
        ds.SetValor(QStringLiteral("VProd"),
                    q(d.ManterVprod(prod.vProd.toDouble(), prod.vDesc.toDouble())));
        ds.SetValor(QStringLiteral("VTotTrib"),
                    q(d.ManterdvTotTrib(det.Imposto.vTotTrib.toDouble())));
        ds.SetValor(QStringLiteral("infAdProd"), q(d.ManterinfAdProd(nfe, item)));
        ds.SetValor(QStringLiteral("DescricaoProduto"), q(d.ManterXProd(nfe, item)));
        ds.SetValor(QStringLiteral("NCM"), q(prod.NCM));
        ds.SetValor(QStringLiteral("EXTIPI"), q(prod.EXTIPI));
        ds.SetValor(QStringLiteral("CFOP"), q(prod.CFOP));
        ds.SetValor(QStringLiteral("Ucom"), q(prod.uCom));
        ds.SetValor(QStringLiteral("cEANTrib"), q(prod.cEANTrib));
        ds.SetValor(QStringLiteral("UTrib"), q(prod.uTrib));
        ds.SetValor(QStringLiteral("genero"), QString());
        ds.SetValor(QStringLiteral("QCom"), prod.qCom.toDouble());
        ds.SetValor(QStringLiteral("VUnCom"), prod.vUnCom);
        ds.SetValor(QStringLiteral("QTrib"), prod.qTrib.toDouble());
        ds.SetValor(QStringLiteral("vUnTrib"), prod.vUnTrib);
        ds.SetValor(QStringLiteral("vFrete"), dinheiro(prod.vFrete));
        ds.SetValor(QStringLiteral("vSeg"), dinheiro(prod.vSeg));
        ds.SetValor(QStringLiteral("vOutro"), dinheiro(prod.vOutro));

        // From the values just stored, as the template sees them.
        const QString uCom = ds.Valor(QStringLiteral("UCom")).toString();
        const QString uTrib = ds.Valor(QStringLiteral("UTrib")).toString();
        const double qCom = ds.Valor(QStringLiteral("QCom")).toDouble();
        const double qTrib = ds.Valor(QStringLiteral("QTrib")).toDouble();
        const double vUnCom = ds.Valor(QStringLiteral("VUnCom")).toDouble();
        const double vUnTrib = ds.Valor(QStringLiteral("vUnTrib")).toDouble();
        // Starts from the commercial unit, quantity and price. iuTributavel replaces all three
        // with the taxable ones, and iuComercialETributavel joins both, though only when the unit
        // names differ. Unidade has 14 characters, enough for two units of 6 and two more for what
        // separates them.
        QString unidade = uCom;
        QString quantidade = q(d.FormatarQuantidade(qCom, true));
        QString valorUnitario = q(d.FormatarValorUnitario(vUnCom));
        if (d.ImprimeValor == codes::TImprimirUnidQtdeValor::iuTributavel) {
            unidade = uTrib;
            quantidade = q(d.FormatarQuantidade(qTrib, true));
            valorUnitario = q(d.FormatarValorUnitario(vUnTrib));
        } else if (d.ImprimeValor == codes::TImprimirUnidQtdeValor::iuComercialETributavel
                   && uCom != uTrib) {
            unidade = q(d.ManterUnidades(uCom.toStdString(), uTrib.toStdString()));
            quantidade = q(d.ManterQuantidades(qCom, qTrib));
            valorUnitario = q(d.ManterValoresUnitarios(vUnCom, vUnTrib));
        }
        ds.SetValor(QStringLiteral("Unidade"), unidade);
        ds.SetValor(QStringLiteral("Quantidade"), quantidade);
        ds.SetValor(QStringLiteral("ValorUnitario"), valorUnitario);

        // With ImprimeDescPorPercentual this is a rate, not money: a discount of 10 on 2 units at
        // 50 is 10 percent of 100. The sums below therefore use prod.vDesc and not this field.
        ds.SetValor(QStringLiteral("vDesc"),
                    dinheiro(d.ManterVDesc(prod.vDesc, prod.vUnCom, prod.qCom.toDouble())));
        ds.SetValor(QStringLiteral("ORIGEM"), q(codes::OrigemMercadoriaToStr(icms.orig)));
        // The rule is given both CSOSN and CST together with the issuer's regime, in line with the
        // column heading that CarregaEmitente stores in DESCR_CST.
        ds.SetValor(QStringLiteral("CST"), q(d.ManterCst(nfe.Emit.CRT, icms.CSOSN, icms.CST)));
        ds.SetValor(QStringLiteral("vBC"), dinheiro(icms.vBC));
        ds.SetValor(QStringLiteral("pICMS"), dinheiro(icms.pICMS));
        ds.SetValor(QStringLiteral("vICMS"), dinheiro(icms.vICMS));
        ds.SetValor(QStringLiteral("vBcST"), dinheiro(icms.vBCST));
        ds.SetValor(QStringLiteral("pMVAST"), dinheiro(icms.pMVAST));
        ds.SetValor(QStringLiteral("pICMSST"), dinheiro(icms.pICMSST));
        ds.SetValor(QStringLiteral("vICMSST"), dinheiro(icms.vICMSST));
        ds.SetValor(QStringLiteral("vIPI"), dinheiro(det.Imposto.IPI.vIPI));
        ds.SetValor(QStringLiteral("pIPI"), dinheiro(det.Imposto.IPI.pIPI));
        ds.SetValor(QStringLiteral("vIPIDevol"), dinheiro(det.vIPIDevol));
        ds.SetValor(QStringLiteral("vISSQN"), dinheiro(det.Imposto.ISSQN.vISSQN));
        ds.SetValor(QStringLiteral("vBcISSQN"), dinheiro(det.Imposto.ISSQN.vBC));

        const double vProd = prod.vProd.toDouble();
        const double vDesc = prod.vDesc.toDouble();
        // Other charges, freight and insurance raise the value of the item. With 2, 5 and 1 the
        // additions are 8.
        const double acrescimos = prod.vOutro.toDouble() + prod.vFrete.toDouble()
                                  + prod.vSeg.toDouble();
        // The relieved ICMS counts as a discount only when the option says so; otherwise it is
        // zero in both totals below.
        const double desonerado = d.ExibeICMSDesoneradoComoDesconto ? icms.vICMSDeson.toDouble()
                                                                    : 0.0;
        ds.SetValor(QStringLiteral("ValorDescontos"), dinheiro(vDesc + desonerado));
        // With a product value of 100, a discount of 10, additions of 8 and relieved ICMS of 18,
        // the net value is 100 - 10 + 8 = 98. With the option on, the discounts are 28 and the net
        // value is 80.
        ds.SetValor(QStringLiteral("ValorLiquido"),
                    dinheiro(vProd - vDesc - desonerado + acrescimos));
        ds.SetValor(QStringLiteral("ValorAcrescimos"), dinheiro(acrescimos));
        ds.Post();
    }
}

// Loads the totals of the note as one record of numbers, leaving their formatting to the template.
// Only VTribFonte is a text.
void TFisNFeFRClass::CarregaCalculoImposto()
{
    TDataSetDANFE &ds = cdsCalculoImposto;
    ds.CreateDataSet();
    if (!NFe)
        return;
    const auto &t = NFe->Total.ICMSTot;
    ds.Append();
    // Pairs each dataset field with its total. ValorApagar is the note's total again under a
    // second name. A field added to the pairs must also be declared in the constructor with the
    // same name.
    const std::pair<const char *, Decimal4> valores[] = {
        {"VBC", t.vBC},           {"VICMS", t.vICMS},         {"VBCST", t.vBCST},
        {"VST", t.vST},           {"VProd", t.vProd},         {"VFrete", t.vFrete},
        {"VSeg", t.vSeg},         {"VDesc", t.vDesc},         {"vICMSDeson", t.vICMSDeson},
        {"VII", t.vII},           {"VIPI", t.vIPI},           {"VPIS", t.vPIS},
        {"VCOFINS", t.vCOFINS},   {"VOutro", t.vOutro},       {"VNF", t.vNF},
        {"VTotTrib", t.vTotTrib}, {"ValorApagar", t.vNF},     {"VFCP", t.vFCP},
        {"VFCPST", t.vFCPST},     {"VFCPSTRet", t.vFCPSTRet}, {"VIPIDevol", t.vIPIDevol}};
    for (const auto &[nome, valor] : valores)
        ds.SetValor(QString::fromLatin1(nome), valor.toDouble());
    // The percentage is worked out by the owner, which holds the chosen basis. It receives both
    // the product total and the note total, so the choice can be made there.
    ds.SetValor(
        QStringLiteral("VTribPerc"),
        m_owner->ManterVTribPerc(t.vTotTrib.toDouble(), t.vProd.toDouble(), t.vNF.toDouble()));
    // The source of the tax estimate prints in brackets, and an unset one leaves the field without
    // a value, not with empty brackets.
    if (!m_owner->FonteTributos.isEmpty())
        ds.SetValor(QStringLiteral("VTribFonte"),
                    QStringLiteral("(Fonte: ") + m_owner->FonteTributos + QLatin1Char(')'));
    const double troco = NFe->pag.vTroco.toDouble();
    ds.SetValor(QStringLiteral("vTroco"), troco);
    // The amount handed over is the note's total plus the change: a note of 95 with change of 5
    // gives 100. It is not summed from the single payments.
    ds.SetValor(QStringLiteral("vTotPago"), t.vNF.toDouble() + troco);
    ds.Post();
}

// Posts one record even when the note names no carrier, since the freight mode has to print in any
// case.
void TFisNFeFRClass::CarregaTransportador()
{
    TDataSetDANFE &ds = cdsTransportador;
    ds.CreateDataSet();
    if (!NFe)
        return;
    const auto &transp = NFe->Transp;
    const auto &t = transp.Transporta;
    bool ok = false;
    // The wording of the freight mode depends on the layout version, so the version number is
    // first turned into its enumeration value.
    const codes::TnfeVersaoDF versao = codes::DblToVersaoDF(ok, NFe->infNFe.Versao());
    ds.Append();
    ds.SetValor(QStringLiteral("ModFrete"),
                q(codes::DescricaoModalidadeFrete(transp.modFrete, versao)));
    ds.SetValor(QStringLiteral("CNPJCPF"), q(validators::FormatarCNPJouCPF(t.CNPJCPF)));
    ds.SetValor(QStringLiteral("XNome"), q(t.xNome));
    ds.SetValor(QStringLiteral("IE"), q(t.IE));
    ds.SetValor(QStringLiteral("XEnder"), q(t.xEnder));
    ds.SetValor(QStringLiteral("XMun"), TratarNomeMunicipio(q(t.xMun)));
    ds.SetValor(QStringLiteral("UF"), q(t.UF));
    ds.Post();
}

// One record for the transport vehicle. It is posted even with blank fields, so a template cannot
// use the number of records to see whether a vehicle was given.
void TFisNFeFRClass::CarregaVeiculo()
{
    TDataSetDANFE &ds = cdsVeiculo;
    ds.CreateDataSet();
    if (!NFe)
        return;
    const auto &v = NFe->Transp.veicTransp;
    ds.Append();
    ds.SetValor(QStringLiteral("PLACA"), q(v.placa));
    ds.SetValor(QStringLiteral("UF"), q(v.UF));
    ds.SetValor(QStringLiteral("RNTC"), q(v.RNTC));
    ds.Post();
}

// One record per entry of the volume list; a note without volumes leaves the dataset empty. The
// quantity is converted to double because the field is declared as a floating-point number.
void TFisNFeFRClass::CarregaVolumes()
{
    TDataSetDANFE &ds = cdsVolumes;
    ds.CreateDataSet();
    if (!NFe)
        return;
    for (const auto &vol : NFe->Transp.Vol) {
        ds.Append();
        ds.SetValor(QStringLiteral("QVol"), double(vol.qVol));
        ds.SetValor(QStringLiteral("Esp"), q(vol.esp));
        ds.SetValor(QStringLiteral("Marca"), q(vol.marca));
        ds.SetValor(QStringLiteral("NVol"), q(vol.nVol));
        ds.SetValor(QStringLiteral("PesoL"), vol.pesoL.toDouble());
        ds.SetValor(QStringLiteral("PesoB"), vol.pesoB.toDouble());
        ds.Post();
    }
}

// One record per instalment, in the order of the note. The key is repeated in each record, as it
// is for the items, so the rows can be tied to their note.
void TFisNFeFRClass::CarregaDuplicatas()
{
    TDataSetDANFE &ds = cdsDuplicatas;
    ds.CreateDataSet();
    if (!NFe)
        return;
    // For a cash sale up to layout 3.10 the invoice block already states "PAGAMENTO À VISTA", so
    // the instalments are left out. If that block is switched off, or the layout is 4.00, they are
    // listed.
    if (m_owner->ExibeCampoFatura && NFe->Ide.indPag == codes::TnfeIndicadorPagamento::ipVista
        && NFe->infNFe.Versao() <= 3.10)
        return;
    for (const auto &dup : NFe->Cobr.Dup) {
        ds.Append();
        ds.SetValor(QStringLiteral("ChaveNFe"), q(NFe->infNFe.ID));
        ds.SetValor(QStringLiteral("NDup"), q(dup.nDup));
        ds.SetValor(QStringLiteral("DVenc"), dataTexto(dup.dVenc));
        ds.SetValor(QStringLiteral("VDup"), dup.vDup.toDouble());
        ds.Post();
    }
}

// Loads the service tax totals as one record, including when they are zero. The ExibeDadosISSQN
// option is not consulted here, so the data is present whatever its value.
void TFisNFeFRClass::CarregaISSQN()
{
    TDataSetDANFE &ds = cdsISSQN;
    ds.CreateDataSet();
    if (!NFe)
        return;
    const auto &t = NFe->Total.ISSQNtot;
    ds.Append();
    ds.SetValor(QStringLiteral("vSERV"), t.vServ.toDouble());
    ds.SetValor(QStringLiteral("vBC"), t.vBC.toDouble());
    ds.SetValor(QStringLiteral("vISS"), t.vISS.toDouble());
    ds.SetValor(QStringLiteral("vDescIncond"), t.vDescIncond.toDouble());
    ds.SetValor(QStringLiteral("vISSRet"), t.vISSRet.toDouble());
    ds.Post();
}

void TFisNFeFRClass::CarregaLocalRetirada()
{
    // Even without a note the dataset is created anew, so the place of an earlier note cannot
    // remain in it.
    if (!NFe) {
        cdsLocalRetirada.CreateDataSet();
        return;
    }
    carregaLocal(cdsLocalRetirada, NFe->Retirada);
}

void TFisNFeFRClass::CarregaLocalEntrega()
{
    if (!NFe) {
        cdsLocalEntrega.CreateDataSet();
        return;
    }
    carregaLocal(cdsLocalEntrega, NFe->Entrega);
}

// Prepares at most one record and decides at the end whether to keep it. The heading depends on
// the layout: 4.00 prints a neutral title, and the older ones name the payment terms.
void TFisNFeFRClass::CarregaFatura()
{
    TDataSetDANFE &ds = cdsFatura;
    ds.CreateDataSet();
    if (!NFe || !m_owner->ExibeCampoFatura)
        return;
    using codes::TnfeIndicadorPagamento;
    const auto indPag = NFe->Ide.indPag;
    const bool v400 = NFe->infNFe.Versao() >= 4.00;
    const auto &fat = NFe->Cobr.Fat;
    ds.Append();
    ds.SetValor(QStringLiteral("iForma"), int(indPag));
    QString pagamento;
    if (v400)
        pagamento = QStringLiteral("DADOS DA FATURA");
    else if (indPag == TnfeIndicadorPagamento::ipVista)
        pagamento = QStringLiteral("PAGAMENTO À VISTA");
    else if (indPag == TnfeIndicadorPagamento::ipPrazo)
        pagamento = QStringLiteral("PAGAMENTO A PRAZO");
    else if (indPag == TnfeIndicadorPagamento::ipOutras)
        pagamento = QStringLiteral("OUTROS");
    // An indicator outside the three cases leaves Pagamento without a value; iForma still holds
    // its ordinal.
    if (!pagamento.isEmpty())
        ds.SetValor(QStringLiteral("Pagamento"), pagamento);
    // The invoice number decides whether the amounts are stored. Without it they stay without a
    // value and do not show as zero.
    if (!fat.nFat.empty()) {
        ds.SetValor(QStringLiteral("nFat"), q(fat.nFat));
        ds.SetValor(QStringLiteral("vOrig"), fat.vOrig.toDouble());
        ds.SetValor(QStringLiteral("vDesc"), fat.vDesc.toDouble());
        ds.SetValor(QStringLiteral("vLiq"), fat.vLiq.toDouble());
    }
    // Without an invoice number the record is worthwhile only if its heading says something, as
    // with cash or deferred payment in the older layouts. Under 4.00, or with "OUTROS", it would
    // print an empty block, so the pending record is dropped.
    if (fat.nFat.empty() && (v400 || indPag == TnfeIndicadorPagamento::ipOutras))
        ds.Cancel();
    else
        ds.Post();
}

// Lists the payments, one record each, followed by the change if there is any.
void TFisNFeFRClass::CarregaPagamento()
{
    TDataSetDANFE &ds = cdsPagamento;
    ds.CreateDataSet();
    // The block is filled for eipQuadro alone; with another choice the dataset stays empty. The
    // owner's text rule for payments is called separately in CarregaInformacoesAdicionais.
    if (!NFe || m_owner->ExibeCampoDePagamento != codes::TnfeInformacoesDePagamento::eipQuadro)
        return;
    for (const auto &pag : NFe->pag) {
        ds.Append();
        // The description from the note is passed along with the code, so a payment kind that
        // carries its own text can be named by it.
        ds.SetValor(QStringLiteral("tPag"),
                    q(codes::FormaPagamentoToDescricao(pag.tPag, pag.xPag)));
        ds.SetValor(QStringLiteral("vPag"), pag.vPag.toDouble());
        ds.SetValor(QStringLiteral("CNPJ"), q(validators::FormatarCNPJ(pag.CNPJ)));
        ds.SetValor(QStringLiteral("tBand"), q(codes::BandeiraCartaoToDescricao(pag.tBand)));
        ds.SetValor(QStringLiteral("cAut"), q(pag.cAut));
        ds.Post();
    }
    // The change is added as a row like a payment, with its caption in tPag, so the template needs
    // no extra band. Summing vPag over the rows would therefore count the change as well.
    if (NFe->pag.vTroco > Decimal4()) {
        ds.Append();
        ds.SetValor(QStringLiteral("tPag"), QStringLiteral("Troco R$"));
        ds.SetValor(QStringLiteral("vPag"), NFe->pag.vTroco.toDouble());
        ds.Post();
    }
}

// Composes the additional-data text from the owner's rules and stores it as lines. One record is
// posted even when there is no text, because the message of the authority is kept in it.
void TFisNFeFRClass::CarregaInformacoesAdicionais()
{
    TDataSetDANFE &ds = cdsInformacoesAdicionais;
    ds.CreateDataSet();
    if (!NFe)
        return;
    const TFisNFeDANFEClass &d = *m_owner;
    const document::TNFe &nfe = *NFe;
    // The order of the calls is the order on paper: referenced documents, payments, notes for the
    // tax authority, referenced processes, notes for the taxpayer and finally contingency. The
    // pieces are joined without a separator, so each rule has to end its own text.
    const QString texto = q(d.ManterDocreferenciados(nfe) + d.ManterPagamentos(nfe)
                            + d.ManterInfAdFisco(nfe) + d.ManterObsFisco(nfe)
                            + d.ManterProcreferenciado(nfe) + d.ManterInfContr(nfe)
                            + d.ManterInfCompl(nfe) + d.ManterContingencia(nfe));
    ds.Append();
    // Tested on the trimmed text, so a result made of blanks and line breaks alone counts as
    // empty.
    if (!aparado(texto).isEmpty()) {
        QString obs;
        // Semicolons become line breaks, except within quotes. "a;b" is stored as two lines, each
        // closed by CRLF; a semicolon at the end adds an empty line, because the split also
        // returns the empty last part.
        for (const QString &parte : DividirInformacoes(texto))
            obs += parte + CRLF;
        ds.SetValor(QStringLiteral("OBS"), obs);
        // Works as a flag: 1 when there is text and 0 when there is none, however many lines OBS
        // holds.
        ds.SetValor(QStringLiteral("LinhasOBS"), 1);
    } else {
        ds.SetValor(QStringLiteral("OBS"), QString());
        ds.SetValor(QStringLiteral("LinhasOBS"), 0);
    }
    ds.SetValor(QStringLiteral("MensagemSEFAZ"), q(nfe.procNFe.xMsg));
    ds.Post();
}

} // namespace kd::nfe::danfe
