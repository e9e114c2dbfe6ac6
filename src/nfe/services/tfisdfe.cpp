/*
 * Base of the component that owns the settings, the HTTPS and signing facade and the table of
 * service addresses, and that services call for logging, errors, saving files and finding
 * addresses. iniciar must supply the settings before anything that reads them. An address lookup
 * goes from LerServicoDeParams through the lazily loaded table, follows redirections between
 * sections, and then lets the schema files on disk settle the version. Versions travel as double
 * references, in as the one wanted and out as the one found, with 0 meaning none. Failures either
 * throw at once through falhar or pass through GerarException, where the log hook may mark them
 * handled.
 */
#include "nfe/services/tfisdfe.h"

#include "nfe/model/xml/fisexception.h"
#include "platform/error/error.h"
#include "platform/text/codepage.h"

#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QRegularExpression>
#include <QSaveFile>
#include <QThread>

#include <algorithm>

namespace kd::nfe::services {

namespace {

// Throws without consulting the log hook. Inside Gravar the exception is caught and goes through
// GerarException after all.
[[noreturn]] void falhar(const QString &msg)
{
    throw EFisDFeException(msg.toStdString());
}

QString entreAspas(const QString &texto)
{
    return QLatin1Char('"') + texto + QLatin1Char('"');
}

// A file-system failure carried into the component's error rule as its cause.
class FalhaAoGravar : public kd::Error
{
public:
    using kd::Error::Error;
};

} // namespace

// The facade exists from construction, but the settings arrive only with iniciar. The default wait
// clamps negative times to 0, because converted to an unsigned type they would become enormous
// sleeps.
TFisDFe::TFisDFe()
    : Aguardar([](int ms) { QThread::msleep(ulong(std::max(0, ms))); })
    , m_ssl(std::make_unique<ssl::TDFeSSL>())
{
}

// Claims the component for one thread without waiting: another thread gets false at once, while
// the owner may nest calls. Two successful calls from the same thread bring the depth to 2 and
// need two calls of encerrarOperacao.
bool TFisDFe::iniciarOperacao(std::thread::id dono)
{
    std::lock_guard lock(m_operacaoMutex);
    if (m_profundidade > 0 && m_operando != dono)
        return false;
    m_operando = dono;
    ++m_profundidade;
    return true;
}

// Call once for each iniciarOperacao that answered true, and not after a false: the caller's
// thread is not checked, so a stray call would take a level from the real owner. At depth 0 it
// does nothing.
void TFisDFe::encerrarOperacao()
{
    std::lock_guard lock(m_operacaoMutex);
    if (m_profundidade > 0 && --m_profundidade == 0)
        m_operando = std::thread::id();
}

// True for the owning thread too, and only a snapshot: to claim the component, use the answer of
// iniciarOperacao.
bool TFisDFe::ocupado() const
{
    std::lock_guard lock(m_operacaoMutex);
    return m_profundidade > 0;
}

TFisDFe::~TFisDFe() = default;

// Takes ownership of the settings, which must not be null because they are read immediately.
void TFisDFe::iniciar(std::unique_ptr<TConfiguracoes> configuracoes)
{
    m_configuracoes = std::move(configuracoes);
    // What the facade needs is copied once; later the settings' setters keep it current.
    const TCertificadosConf &cert = m_configuracoes->Certificados();
    m_ssl->setURLPFX(cert.URLPFX());
    m_ssl->setArquivoPFX(cert.ArquivoPFX());
    m_ssl->setDadosPFX(cert.DadosPFX());
    m_ssl->setNumeroSerie(cert.NumeroSerie());
    m_ssl->setSenha(cert.Senha());
    m_ssl->CAFileHTTPS = m_configuracoes->WebServices().ArquivoCA();
    m_ssl->setSSLCryptLib(m_configuracoes->Geral().SSLCryptLib());
    m_ssl->setSSLXmlSignLib(m_configuracoes->Geral().SSLXmlSignLib());
}

void TFisDFe::FazerLog(const QString &msg, bool &tratado)
{
    // Reset first, so a missing hook, an empty message or a hook that leaves the flag alone all
    // count as not handled.
    tratado = false;
    if (!msg.isEmpty() && OnGerarLog)
        OnGerarLog(msg, tratado);
}

// Can return normally: when the hook sets tratado nothing is thrown, so callers need a failure
// path after this call, as Gravar has with its return false. The cause goes on its own line after
// the message.
void TFisDFe::GerarException(const QString &msg, const std::exception *e)
{
    QString texto = msg;
    if (e)
        texto += QLatin1Char('\n') + QString::fromUtf8(e->what());
    bool tratado = false;
    FazerLog(QStringLiteral("ERRO: ") + texto, tratado);
    if (!tratado)
        falhar(texto);
}

// Writes the content as UTF-8 under a matching declaration, replacing an existing file only once
// the new one is complete. Answers true when saved, and false only when the failure was marked
// handled by the log hook; otherwise it throws.
bool TFisDFe::Gravar(const QString &nomeArquivo, const QByteArray &conteudoXML,
                     const QString &aPath, bool conteudoEhUTF8)
{
    try {
        QString nome = nomeArquivo.trimmed();
        nome.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QFileInfo info(nome);
        if (info.fileName().isEmpty())
            falhar(QStringLiteral("Nome de arquivo não informado"));
        // The folder inside the name wins, then aPath, then PathSalvar. For example
        // "C:\docs\a.xml" is saved in "C:/docs/" and aPath is ignored, while a bare "a.xml" goes
        // to aPath.
        QString pasta = nome.contains(QLatin1Char('/')) ? nome.left(nome.lastIndexOf('/'))
                                                        : QString();
        if (pasta.isEmpty())
            pasta = aPath.trimmed();
        if (pasta.isEmpty())
            pasta = Configuracoes().Arquivos().PathSalvar();
        pasta.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (!pasta.endsWith(QLatin1Char('/')))
            pasta += QLatin1Char('/');

        QByteArray conteudo = conteudoXML;
        conteudo.replace("<-><->", "");
        static const QByteArray declaracaoUtf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
        QByteArray declaracao;
        const bool declaraUtf8 = ssl::xmlDeclaradoUtf8(conteudo, &declaracao);
        // Content already declared as UTF-8 is written with its bytes untouched. Anything else is
        // converted from Windows-1252, unless the caller vouches that it is UTF-8, and then gets
        // the UTF-8 declaration.
        if (!declaraUtf8) {
            if (!conteudoEhUTF8)
                conteudo = text::fromWindows1252(conteudo).toUtf8();
            // A declaration of another encoding would contradict the bytes written.
            if (conteudo.trimmed().startsWith("<?xml")) {
                const qsizetype fim = conteudo.indexOf("?>");
                // Cutting from position 0 also removes blanks before the old declaration. So a
                // text declared ISO-8859-1 with body <a/> leaves only <a/>, ready for the new
                // declaration.
                if (fim >= 0)
                    conteudo.remove(0, fim + 2);
            }
            conteudo.prepend(declaracaoUtf8);
        }

        // mkpath creates missing parents too and succeeds when the folder already exists.
        if (!QDir().mkpath(pasta))
            throw FalhaAoGravar(
                QStringLiteral("Não foi possível criar a pasta %1").arg(pasta).toStdString());
        // QSaveFile writes to a temporary file beside the target; the target keeps its old content
        // until commit.
        QSaveFile arquivo(pasta + info.fileName());
        // A short write (disk full, size limit) must not replace the old file: the size on
        // disk is checked before the rename.
        const bool gravado = arquivo.open(QIODevice::WriteOnly)
                             && arquivo.write(conteudo) == conteudo.size() && arquivo.flush()
                             && arquivo.size() == conteudo.size();
        if (!gravado) {
            // When only the size comparison failed, the file reports no error of its own, so a
            // text is supplied.
            const QString causa = arquivo.error() != QFileDevice::NoError
                                      ? arquivo.errorString()
                                      : QStringLiteral("gravação incompleta");
            arquivo.cancelWriting();
            throw FalhaAoGravar(
                QStringLiteral("%1: %2").arg(arquivo.fileName(), causa).toStdString());
        }
        // The rename happens here and can still fail, so success is reported only after it.
        if (!arquivo.commit())
            throw FalhaAoGravar(QStringLiteral("%1: %2")
                                    .arg(arquivo.fileName(), arquivo.errorString())
                                    .toStdString());
        return true;
    } catch (const std::exception &e) {
        GerarException(QStringLiteral("Erro ao salvar."), &e);
        return false;
    }
}

// Fills the associated mail component from scratch and sends it. The stream stays the caller's: it
// is read here, neither closed nor deleted.
void TFisDFe::EnviarEmail(const QString &sPara, const QString &sAssunto,
                          const QStringList &sMensagem, const QStringList &sCC,
                          const QStringList &anexos, QIODevice *streamNFe, const QString &nomeArq,
                          const QStringList &sReplyTo)
{
    TFisMail *mail = MAIL();
    if (!mail)
        falhar(QStringLiteral("Componente FisMail não associado"));
    mail->Clear();
    mail->AddAddress(sPara);
    mail->setSubject(sAssunto);
    if (!sMensagem.isEmpty()) {
        const QString corpo = sMensagem.join(QLatin1Char('\n'));
        mail->setBody(corpo);
        // The plain-text alternative is the body without its tags: "<p>Total</p>" becomes "Total".
        // The pattern removes everything between a "<" and the next ">", markup or not.
        mail->AltBody = QString(corpo).remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    }
    mail->ClearAttachments();
    if (streamNFe) {
        // Rewound so that the whole document is attached even if the caller has just written or
        // read it.
        streamNFe->seek(0);
        mail->AddAttachment(streamNFe->readAll(), nomeArq);
    }
    for (const QString &anexo : anexos)
        mail->AddAttachment(anexo);
    for (const QString &cc : sCC)
        mail->AddCC(cc);
    for (const QString &resposta : sReplyTo)
        mail->AddReplyTo(resposta);
    mail->Enviar();
}

// --- the services table

void TFisDFe::CarregarTabelaServicos(bool soUmaVez)
{
    // Later changes to Params stay unseen until a call with false. Even that call reads the source
    // again only if Params is empty; a filled list is used as it stands.
    if (soUmaVez && m_servicosCarregados)
        return;
    TWebServicesConf &ws = Configuracoes().WebServices();
    if (ws.Params.isEmpty())
        ws.LerParams();
    m_servicos.setText(ws.Params.join(QLatin1Char('\n')));
    m_servicosCarregados = true;
}

// Finds a service's value in one section, by version. Asked for 4.00 with only keys ending in
// _3.10 and _2.00, it takes 3.10 and sets versao to 3.10. With no versioned key that fits, it
// reads the plain service name and sets versao to 0. A missing section leaves versao untouched and
// url empty.
void TFisDFe::LerServicoChaveDeParams(const QString &nomeSessao, const QString &nomeServico,
                                      double &versao, QString &url)
{
    url.clear();
    CarregarTabelaServicos(true);
    if (!m_servicos.hasSection(nomeSessao))
        return;
    const double pedida = versao;
    double v = versao;
    const QString prefixo = nomeServico.toUpper() + QLatin1Char('_');
    // Two decimals are part of the key, so 4 is looked up as "_4.00".
    QString chave = prefixo + QString::number(v, 'f', 2);
    if (!m_servicos.contains(nomeSessao, chave) || m_servicos.value(nomeSessao, chave).isEmpty())
        v = 0;
    if (v == 0) {
        // The newest version not above the one asked; the first of equal ones wins.
        chave.clear();
        for (const QString &k : m_servicos.keys(nomeSessao)) {
            const QString maiuscula = k.toUpper();
            if (!maiuscula.startsWith(prefixo))
                continue;
            const double numero = TextoParaVersao(maiuscula.mid(prefixo.size()));
            // v starts at 0, so suffixes that are not numbers, which read as 0, can't be chosen.
            if (numero > v && numero <= pedida) {
                v = numero;
                chave = k;
            }
        }
    }
    versao = v;
    url = v > 0 ? m_servicos.value(nomeSessao, chave) : m_servicos.value(nomeSessao, nomeServico);
}

void TFisDFe::LerDeParams(const QString &nomeSessao, const QString &nomeServico, double &versao,
                          QString &servico)
{
    LerServicoChaveDeParams(nomeSessao, nomeServico, versao, servico);
}

// Resolves address, service and action for a model, state and environment, and leaves in versao
// the version to use. It throws when the address can't be found. versao is assigned only at the
// very end, because until then it serves as the version asked for at each redirection and in the
// schema search.
void TFisDFe::LerServicoDeParams(const QString &modeloDFe, const QString &uf,
                                 codes::TnfeTipoAmbiente tipoAmbiente, const QString &nomeServico,
                                 double &versao, QString &url, QString &servico,
                                 QString &soapAction)
{
    if (modeloDFe.isEmpty())
        falhar(QStringLiteral("ModeloDFe não pode ser vazio"));
    if (uf.isEmpty())
        falhar(QStringLiteral("UF não pode ser vazia"));
    CarregarTabelaServicos(true);
    const QString recurso = Configuracoes().WebServices().ResourceName;
    // Model "NFe", state "SP" and production give "NFe_SP_P"; any other environment ends in H.
    QString sessao = modeloDFe + QLatin1Char('_') + uf + QLatin1Char('_')
                     + (tipoAmbiente == codes::TnfeTipoAmbiente::taProducao ? QStringLiteral("P")
                                                                            : QStringLiteral("H"));
    double encontrada = versao;
    // The WSDL and SoapAction keys hold names of other sections, where the same service is looked
    // up. The three lookups share encontrada, so an address found at 3.10 makes the next section
    // be searched from 3.10 down, not from 4.00.
    auto procurar = [&] {
        LerServicoChaveDeParams(sessao, nomeServico, encontrada, url);
        LerDeParams(m_servicos.value(sessao, QStringLiteral("WSDL")), nomeServico, encontrada,
                    servico);
        LerDeParams(m_servicos.value(sessao, QStringLiteral("SoapAction")), nomeServico,
                    encontrada, soapAction);
    };
    procurar();

    QStringList visitadas;
    // Only a missing address leads on to the section named by Usar. Section names are remembered,
    // so A pointing to B and B back to A stops at the second visit to A instead of looping
    // forever.
    while (url.isEmpty()) {
        if (visitadas.contains(sessao, Qt::CaseInsensitive))
            falhar(QStringLiteral("Redirecionamento circular detectado: Sessão %1 no arquivo %2")
                       .arg(entreAspas(sessao), entreAspas(recurso)));
        visitadas.append(sessao);
        if (!m_servicos.hasSection(sessao))
            falhar(QStringLiteral("Sessão %1, não encontrada no arquivo %2")
                       .arg(entreAspas(sessao), entreAspas(recurso)));
        const QString usar = m_servicos.value(sessao, QStringLiteral("Usar"));
        if (usar.isEmpty())
            falhar(
                QStringLiteral("URL para o serviço %1 não encontrada na sessão %2 no arquivo %3")
                    .arg(entreAspas(nomeServico), entreAspas(sessao), entreAspas(recurso)));
        sessao = usar;
        // The failed lookup may have lowered this to 0; the next section must be asked for the
        // original version.
        encontrada = versao;
        procurar();
    }

    const QString schema = NomeSchemaDoServico(nomeServico);
    if (!schema.isEmpty()) {
        // The search starts from the version asked for, not the one found in the table, so the
        // schema can move the result either way. Asked for 4.00, with an address under 3.10 and a
        // 4.00 schema file, the result is 4.00 with a warning; with 3.10 as the newest schema, an
        // address under 4.00 gives 3.10. The address itself does not change.
        double versaoSchema = versao;
        const QString arquivo = LocalizarArquivoSchema(schema, versaoSchema);
        if (!arquivo.isEmpty() && versaoSchema > 0) {
            if (versaoSchema > encontrada) {
                bool tratado = false;
                FazerLog(QStringLiteral("AVISO: serviço %1 da sessão %2: versão %3 elevada para "
                                        "%4, a do arquivo de Schema %5")
                             .arg(nomeServico, sessao, VersaoParaTexto(encontrada),
                                  VersaoParaTexto(versaoSchema), arquivo),
                         tratado);
            }
            encontrada = versaoSchema;
        }
    }
    // If neither the table nor a schema gave a version, the caller keeps the one it asked for.
    if (encontrada > 0)
        versao = encontrada;
}

void TFisDFe::LerServicoDeParams(const QString &modeloDFe, const QString &uf,
                                 codes::TnfeTipoAmbiente tipoAmbiente, const QString &nomeServico,
                                 double &versao, QString &url)
{
    QString servico, soapAction;
    LerServicoDeParams(modeloDFe, uf, tipoAmbiente, nomeServico, versao, url, servico, soapAction);
}

// Runs the full lookup, so it throws when the service has no address even though only the version
// is wanted.
double TFisDFe::LerVersaoDeParams(const QString &modeloDFe, const QString &uf,
                                  codes::TnfeTipoAmbiente tipoAmbiente, const QString &nomeServico,
                                  double versaoBase)
{
    QString url;
    double versao = versaoBase;
    LerServicoDeParams(modeloDFe, uf, tipoAmbiente, nomeServico, versao, url);
    return versao;
}

// Drops the version found; a caller that needs both must use LerServicoDeParams, since the address
// may belong to an older version than versaoBase.
QString TFisDFe::LerURLDeParams(const QString &modeloDFe, const QString &uf,
                                codes::TnfeTipoAmbiente tipoAmbiente, const QString &nomeServico,
                                double versaoBase)
{
    QString url;
    double versao = versaoBase;
    LerServicoDeParams(modeloDFe, uf, tipoAmbiente, nomeServico, versao, url);
    return url;
}

// --- schema files

QString TFisDFe::LocalizarArquivoSchema(const QString &nomeSchema, double &versao)
{
    // An empty name has no schema to look for, and returning here keeps versao as given.
    if (nomeSchema.isEmpty())
        return {};
    const QString pasta = Configuracoes().Arquivos().PathSchemas();
    // The listing is kept for as long as the folder setting stays the same, so files added to that
    // folder later are not noticed.
    if (pasta != m_pastaSchemas) {
        m_schemas.clear();
        m_pastaSchemas = pasta;
    }
    if (m_schemas.isEmpty()) {
        const QDir dir(pasta);
        for (const QString &nome : dir.entryList(QDir::Files)) {
            if (nome.endsWith(QStringLiteral(".xsd"), Qt::CaseInsensitive))
                m_schemas.append(nome);
        }
        if (m_schemas.isEmpty())
            falhar(QStringLiteral("Nenhum arquivo de Schema encontrado na pasta: \n") + pasta);
        // Sorting makes the choice between files of equal version independent of the order in
        // which the directory lists them.
        std::sort(m_schemas.begin(), m_schemas.end(), [](const QString &a, const QString &b) {
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        });
    }

    // Version 4 of "consSitNFe" is sought as "consSitNFe_v4.00.xsd"; version 0 asks for the name
    // without a suffix.
    const QString procurado = versao != 0 ? nomeSchema + QStringLiteral("_v")
                                                + VersaoParaTexto(versao) + QStringLiteral(".xsd")
                                          : nomeSchema + QStringLiteral(".xsd");
    for (const QString &nome : m_schemas) {
        // The name is appended directly, so PathSchemas has to end with a separator. An exact
        // match leaves versao as it was.
        if (nome.compare(procurado, Qt::CaseInsensitive) == 0)
            return pasta + nome;
    }
    if (versao <= 0)
        return {};
    const QString prefixo = nomeSchema + QStringLiteral("_v");
    double melhor = 0;
    QString achado;
    for (const QString &nome : m_schemas) {
        if (!nome.startsWith(prefixo))
            continue;
        const double v = TextoParaVersao(VersaoDoArquivoSchema(nome));
        // The newest file not above the version asked for: with 2.00 and 3.10 on disk, a request
        // for 4.00 gets 3.10.
        if (v > 0 && v > melhor && v <= versao) {
            melhor = v;
            achado = nome;
        }
    }
    // Also assigned when nothing fits, so the caller sees 0 together with an empty path.
    versao = melhor;
    return achado.isEmpty() ? QString() : pasta + achado;
}

// Takes the text between the first "_v" and the ".xsd" after it: "consSitNFe_v4.00.xsd" gives
// "4.00". Without either mark the result is empty, which TextoParaVersao reads as 0.
QString TFisDFe::VersaoDoArquivoSchema(const QString &nomeArquivo) const
{
    const qsizetype inicio = nomeArquivo.indexOf(QStringLiteral("_v"));
    if (inicio < 0)
        return {};
    const qsizetype fim = nomeArquivo.indexOf(QStringLiteral(".xsd"), inicio + 2,
                                              Qt::CaseInsensitive);
    if (fim < 0)
        return {};
    return nomeArquivo.mid(inicio + 2, fim - inicio - 2);
}

// This is the form used in schema file names. QString::number ignores the user's locale, so the
// separator is a dot everywhere.
QString TFisDFe::VersaoParaTexto(double versao) const
{
    return versao <= 0 ? QString() : QString::number(versao, 'f', 2);
}

// Accepts a comma or a dot, so "3,10" and "3.10" are equal. Text that is not a number gives 0,
// which the lookups treat as no version.
double TFisDFe::TextoParaVersao(const QString &texto) const
{
    bool ok = false;
    const double v
        = QString(texto.trimmed()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? v : 0;
}

} // namespace kd::nfe::services
