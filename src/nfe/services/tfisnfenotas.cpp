// What the note collection asks of the component.
#include "nfe/services/tfisnfe.h"

namespace kd::nfe::services {

// Gathers the settings the note collection works with from several configuration groups into one
// value. It is built anew on every call, so a setting changed later reaches the notes only through
// another call, and a field added to TConfiguracoesNotas stays at its default until it is filled
// here too.
notes::TConfiguracoesNotas TFisNFe::ConfiguracoesNotas() const
{
    const TConfiguracoesNFe &c = Configuracoes();
    const TGeralConfNFe &geral = c.Geral();
    const TArquivosConfNFe &arquivos = c.Arquivos();
    notes::TConfiguracoesNotas n;
    n.ModeloDF = geral.ModeloDFCodigo();
    n.VersaoDF = geral.VersaoDF;
    n.FormaEmissao = geral.FormaEmissao;
    n.Ambiente = c.WebServices().Ambiente;
    n.FormatoAlerta = geral.FormatoAlerta().toStdString();
    n.RetirarAcentos = geral.RetirarAcentos;
    n.RetirarEspacos = geral.RetirarEspacos;
    n.IdentarXML = geral.IdentarXML;
    n.ExibirErroSchema = geral.ExibirErroSchema;
    n.CamposFatObrigatorios = geral.CamposFatObrigatorios;
    n.ForcarGerarTagRejeicao938 = geral.ForcarGerarTagRejeicao938;
    n.NormatizarMunicipios = arquivos.NormatizarMunicipios;
    n.PathArquivoMunicipios = arquivos.PathArquivoMunicipios.toStdString();
    n.Salvar = arquivos.Salvar;
    n.SalvarApenasNFeProcessadas = arquivos.SalvarApenasNFeProcessadas;
    n.EmissaoPathNFe = arquivos.EmissaoPathNFe;
    n.AdicionarLiteral = arquivos.AdicionarLiteral;
    n.PathSalvar = arquivos.PathSalvar();
    n.TimeZoneConf = c.WebServices().TimeZoneConf;
    n.IdCSRT = c.RespTec().IdCSRT;
    n.CSRT = c.RespTec().CSRT.toStdString();
    return n;
}

// Lets the collection ask whether a handler is set to run before signing, without knowing the SSL
// object.
bool TFisNFe::TemAntesDeAssinar()
{
    return static_cast<bool>(SSL().AntesDeAssinar);
}

void TFisNFe::ValidarCNPJCertificado(const QString &cnpjDocumento)
{
    SSL().ValidarCNPJCertificado(cnpjDocumento);
}

// Signing, like the checks below, is handed straight to the SSL object: its result, and an
// exception it throws, reach the caller unchanged.
QByteArray TFisNFe::AssinarXML(const QByteArray &xml, const QString &docElement,
                               const QString &infElement)
{
    return SSL().Assinar(xml, docElement, infElement);
}

// Returns the verdict, while msg is passed through for SSL to fill.
bool TFisNFe::ValidarXML(const QByteArray &xml, const QString &arqSchema, QString &msg)
{
    return SSL().Validar(xml, arqSchema, msg);
}

bool TFisNFe::VerificarAssinaturaXML(const QByteArray &xml, QString &msg,
                                     const QString &infElement)
{
    return SSL().VerificarAssinatura(xml, msg, infElement);
}

} // namespace kd::nfe::services
