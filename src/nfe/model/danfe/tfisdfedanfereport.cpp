/*
 * Turns the note's fields into the text a DANFE prints and gives the print operations defaults
 * that raise an exception, save the cancelled one, which sets a flag and delegates to
 * ImprimirDANFE. The text rules are virtual and read the public option fields, so options must be
 * set before printing, and a derived class can replace one rule while the others go on calling it.
 * ManterXProd joins a product's description to the result of ManterinfAdProd. The rules for the
 * additional-data block leave their semicolons in place for a later step to turn into line breaks.
 */
#include "nfe/model/danfe/tfisdfedanfereport.h"

#include "nfe/model/document/tnfe.h"
#include "nfe/model/notes/fisnfehost.h"
#include "nfe/model/notes/notafiscal.h"
#include "nfe/model/xml/fisexception.h"
#include "validators/formatting.h"

#include <QDateTime>

namespace kd::nfe::danfe {

namespace {

// The item number is an index from 0, not the number printed on the note. A negative one is
// refused before the cast, which would make it a huge unsigned value.
bool itemExiste(const document::TNFe &nfe, int inItem)
{
    return inItem >= 0 && std::size_t(inItem) < nfe.Det.Count();
}

std::string substituir(std::string texto, char de, const std::string &por)
{
    // One pass into a new string, so a replacement that itself held the searched character would
    // not be replaced again.
    std::string resultado;
    for (char c : texto) {
        if (c == de)
            resultado += por;
        else
            resultado += c;
    }
    return resultado;
}

QDateTime paraQDateTime(const document::DateTime &d)
{
    // A note without an issue date counts as issued now, so the folder rule still gets a valid
    // date.
    if (d.isNull())
        return QDateTime::currentDateTime();
    return QDateTime(QDate(d.year(), d.month(), d.day()), QTime(d.hour(), d.minute(), d.second()));
}

} // namespace

std::string ListarComPontoEVirgula(const std::vector<std::string> &entradas)
{
    // Two entries "a" and "b" give "a;b; ", a single one gives "a; ", and an empty list gives an
    // empty text with no stray separator.
    std::string texto;
    for (std::size_t i = 0; i < entradas.size(); ++i) {
        texto += entradas[i];
        texto += i + 1 < entradas.size() ? ";" : "; ";
    }
    return texto;
}

TFisDFeDANFeReport::TFisDFeDANFeReport(QObject *parent)
    : notes::TFisDFeDANFeReport(parent)
{
}

TFisDFeDANFeReport::~TFisDFeDANFeReport() = default;

void TFisDFeDANFeReport::RecusarFisNFe()
{
    throw EFisNFeException("FisDANFE.NFE deve ser do tipo TFisNFe");
}

void TFisDFeDANFeReport::NaoImplementado(const char *operacao) const
{
    // metaObject() is virtual, so the message names the concrete printer. The namespace is cut off
    // after the last ':'; without one, lastIndexOf gives -1 and the whole name stays.
    QString classe = QString::fromLatin1(metaObject()->className());
    classe = classe.mid(classe.lastIndexOf(QLatin1Char(':')) + 1);
    throw EFisNFeException(std::string(operacao)
                           + " não implementado em: " + classe.toStdString());
}

void TFisDFeDANFeReport::ImprimirDANFE(const document::TNFe *)
{
    NaoImplementado("ImprimirDANFE");
}

void TFisDFeDANFeReport::ImprimirDANFECancelado(const document::TNFe *nfe)
{
    // The destructor clears the flag even when ImprimirDANFE throws, as this base's own version
    // does. It sets false rather than the earlier value, so a flag set by the caller is also gone
    // afterwards.
    struct Limpa
    {
        bool &valor;
        ~Limpa() { valor = false; }
    } limpa{Cancelada};
    Cancelada = true;
    ImprimirDANFE(nfe);
}

void TFisDFeDANFeReport::ImprimirDANFEResumido(const document::TNFe *)
{
    NaoImplementado("ImprimirDANFEResumido");
}

void TFisDFeDANFeReport::ImprimirDANFEPDF(const document::TNFe *)
{
    NaoImplementado("ImprimirDANFEPDF");
}

void TFisDFeDANFeReport::ImprimirDANFEPDF(QIODevice &, const document::TNFe *)
{
    NaoImplementado("ImprimirDANFEPDF");
}

void TFisDFeDANFeReport::ImprimirDANFEResumidoPDF(const document::TNFe *)
{
    NaoImplementado("ImprimirDANFEResumidoPDF");
}

void TFisDFeDANFeReport::ImprimirDANFEResumidoPDF(QIODevice &, const document::TNFe *)
{
    NaoImplementado("ImprimirDANFEResumidoPDF");
}

void TFisDFeDANFeReport::ImprimirEVENTO()
{
    NaoImplementado("ImprimirEVENTO");
}

void TFisDFeDANFeReport::ImprimirEVENTOPDF()
{
    NaoImplementado("ImprimirEVENTOPDF");
}

void TFisDFeDANFeReport::ImprimirEVENTOPDF(QIODevice &)
{
    NaoImplementado("ImprimirEVENTOPDF");
}

void TFisDFeDANFeReport::ImprimirINUTILIZACAO()
{
    NaoImplementado("ImprimirINUTILIZACAO");
}

void TFisDFeDANFeReport::ImprimirINUTILIZACAOPDF()
{
    NaoImplementado("ImprimirINUTILIZACAOPDF");
}

void TFisDFeDANFeReport::ImprimirINUTILIZACAOPDF(QIODevice &)
{
    NaoImplementado("ImprimirINUTILIZACAOPDF");
}

QString TFisDFeDANFeReport::AplicarSeparadorPathPDF(const QString &aPath)
{
    // With no component linked, or one that holds no notes, there is nothing to derive a folder
    // from and the path comes back unchanged. Only the first note counts, even when several are
    // printed together.
    notes::FisNFeHost *host = FisNFe();
    if (!host || host->NotasFiscais().Count() == 0)
        return aPath;
    const document::TNFe &nfe = host->NotasFiscais()[0].NFe();
    const notes::TConfiguracoesNotas cfg = host->ConfiguracoesNotas();
    const QDateTime data = cfg.EmissaoPathNFe ? paraQDateTime(nfe.Ide.dEmi)
                                              : QDateTime::currentDateTime();
    QString literal;
    // The literal stays empty when the option is off or the model is none of those listed. A model
    // of 0, as in a note not yet filled in, takes the component's own document name.
    if (cfg.AdicionarLiteral) {
        switch (nfe.Ide.modelo) {
        case 0:
            literal = host->GetNomeModeloDFe();
            break;
        case 55:
            literal = QStringLiteral("NFe");
            break;
        case 65:
            literal = QStringLiteral("NFCe");
            break;
        default:
            break;
        }
    }
    return host->GetPath(aPath, literal, QString::fromStdString(nfe.Emit.CNPJCPF),
                         QString::fromStdString(nfe.Emit.IE), data, literal);
}

std::string TFisDFeDANFeReport::SeparadorDetalhamentos() const
{
    return QuebraLinhaEmDetalhamentos ? "\r\n" : " - ";
}

std::string TFisDFeDANFeReport::ManterCodigo(const std::string &scEAN,
                                             const std::string &scProd) const
{
    // The barcode is used only when it says something: blank and "SEM GTIN" both fall back to the
    // product's own code, so the column is not left empty for want of a barcode.
    const std::string ean = Aparar(scEAN);
    if (ImprimeCodigoEan && !ean.empty() && ean != "SEM GTIN")
        return ean;
    return Aparar(scProd);
}

std::string TFisDFeDANFeReport::ManterNomeImpresso(const std::string &sXNome,
                                                   const std::string &sXFant) const
{
    if (ImprimeNomeFantasia && !sXFant.empty())
        return sXFant;
    return sXNome;
}

std::string TFisDFeDANFeReport::ManterUnidades(const std::string &sUCom,
                                               const std::string &sUTrib) const
{
    // The commercial unit stands above the taxable one. The break is a fixed CRLF, not
    // SeparadorDetalhamentos, so that the lines match those of ManterQuantidades and
    // ManterValoresUnitarios in the neighbouring columns.
    std::string texto = Aparar(sUCom);
    const std::string tributavel = Aparar(sUTrib);
    if (!tributavel.empty())
        texto += "\r\n" + tributavel;
    return texto;
}

std::string TFisDFeDANFeReport::ManterQuantidades(double dQCom, double dQTrib)
{
    // With the default two decimals, 2 and 24 give "2,00" above "24,00". A taxable quantity of
    // zero adds no second line.
    std::string texto = FormatarQuantidade(dQCom, true);
    if (dQTrib > 0)
        texto += "\r\n" + FormatarQuantidade(dQTrib, true);
    return texto;
}

std::string TFisDFeDANFeReport::ManterValoresUnitarios(double dVCom, double dVTrib)
{
    std::string texto = FormatarValorUnitario(dVCom);
    if (dVTrib > 0)
        texto += "\r\n" + FormatarValorUnitario(dVTrib);
    return texto;
}

std::string TFisDFeDANFeReport::ManterInfAdFisco(const document::TNFe &aNFE) const
{
    const std::string &fisco = aNFE.InfAdic.infAdFisco;
    if (fisco.empty())
        return {};
    // A separator is added only if complementary text exists to follow it and the text does not
    // already end in ';', which would otherwise give an empty line.
    if (aNFE.InfAdic.infCpl.empty() || fisco.back() == ';')
        return fisco;
    return fisco + "; ";
}

std::string TFisDFeDANFeReport::TrataDocumento(const std::string &sCNPJCPF) const
{
    if (sCNPJCPF.empty())
        return {};
    // The length alone decides the label, so the number must come without punctuation: 14
    // characters are a CNPJ, any other length is labelled CPF. The leading space lets callers
    // append the result directly to a name.
    return (sCNPJCPF.size() == 14 ? " CNPJ: " : " CPF: ")
           + validators::FormatarCNPJouCPF(sCNPJCPF);
}

std::string TFisDFeDANFeReport::ManterinfAdProd(const document::TNFe &aNFE, int inItem) const
{
    if (ExibeInforAdicProduto != TinfAdcProd::infDescricao || !itemExiste(aNFE, inItem))
        return {};
    // With line breaks on, "A;B" becomes a break, "A", a break and "B". The leading separator
    // parts the text from the description before it, and is left out when there is no text.
    std::string texto = substituir(Aparar(aNFE.Det[std::size_t(inItem)].infAdProd), ';',
                                   SeparadorDetalhamentos());
    if (!texto.empty())
        texto = SeparadorDetalhamentos() + texto;
    return texto;
}

std::string TFisDFeDANFeReport::ManterInfCompl(const document::TNFe &aNFE) const
{
    return aNFE.InfAdic.infCpl;
}

std::string TFisDFeDANFeReport::ManterInfContr(const document::TNFe &aNFE) const
{
    if (!ImprimeInfContr)
        return {};
    std::vector<std::string> entradas;
    for (const auto &obs : aNFE.InfAdic.obsCont)
        entradas.push_back(obs.xCampo + ": " + obs.xTexto);
    return ListarComPontoEVirgula(entradas);
}

std::string TFisDFeDANFeReport::ManterObsFisco(const document::TNFe &aNFE) const
{
    // Unlike the taxpayer's notes in ManterInfContr, these have no option that hides them.
    std::vector<std::string> entradas;
    for (const auto &obs : aNFE.InfAdic.obsFisco)
        entradas.push_back(obs.xCampo + ": " + obs.xTexto);
    return ListarComPontoEVirgula(entradas);
}

std::string TFisDFeDANFeReport::ManterProcreferenciado(const document::TNFe &aNFE) const
{
    std::vector<std::string> entradas;
    for (const auto &proc : aNFE.InfAdic.procRef)
        entradas.push_back("PROCESSO OU ATO CONCESSÓRIO Nº: " + proc.nProc
                           + " - ORIGEM: " + codes::IndicadorProcessoToDescricao(proc.indProc));
    return ListarComPontoEVirgula(entradas);
}

std::string TFisDFeDANFeReport::ManterVprod(double dVProd, double dvDesc) const
{
    // A product value of 100 with a discount of 10 prints "90,00" when net totals are on, else
    // "100,00".
    return FormatarDecimais(ImprimeTotalLiquido ? dVProd - dvDesc : dVProd, 2);
}

std::string TFisDFeDANFeReport::ManterCst(codes::TnfeCRT dCRT, codes::TnfeCSOSNIcms dCSOSN,
                                          codes::TnfeCSTIcms dCST) const
{
    // Only this regime prints the CSOSN; every other value of the regime code prints the CST.
    if (dCRT == codes::TnfeCRT::crtSimplesNacional)
        return codes::CSOSNIcmsToStr(dCSOSN);
    return codes::CSTIcmsToStr(dCST);
}

std::string TFisDFeDANFeReport::ManterdvTotTrib(double dvTotTrib) const
{
    return ExibeTotalTributosItem ? FormatarDecimais(dvTotTrib, 2) : "0,00";
}

std::string TFisDFeDANFeReport::ManterXProd(const document::TNFe &aNFE, int inItem) const
{
    if (!itemExiste(aNFE, inItem))
        return {};
    // The virtual call brings in whatever details a derived class adds, so this method need not be
    // overridden for them.
    return aNFE.Det[std::size_t(inItem)].Prod.xProd + ManterinfAdProd(aNFE, inItem);
}

} // namespace kd::nfe::danfe
