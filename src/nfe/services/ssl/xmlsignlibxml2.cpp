#include "nfe/model/xml/fisexception.h"
#include "nfe/services/ssl/backends.h"

#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>
#include <libxml/xmlschemas.h>
#include <xmlsec/base64.h>
#include <xmlsec/crypto.h>
#include <xmlsec/openssl/evp.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

#include <openssl/evp.h>

#include <QDateTime>
#include <QFileInfo>

#include <map>
#include <memory>
#include <mutex>

namespace kd::nfe::ssl {

namespace {

constexpr const char *dsigNs = "http://www.w3.org/2000/09/xmldsig#";

[[noreturn]] void raiseXmlSign(const QString &msg)
{
    throw EFisDFeException(msg.toStdString());
}

// Outside XML never reaches the network, a DTD or an entity's file.
constexpr int parseOptions = XML_PARSE_NONET | XML_PARSE_NOCDATA;

void initOnce()
{
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] {
        xmlInitParser();
        xmlSubstituteEntitiesDefault(0);
        xmlLoadExtDtdDefaultValue = 0;
        ok = xmlSecInit() >= 0 && xmlSecCryptoAppInit(nullptr) >= 0 && xmlSecCryptoInit() >= 0;
        xmlSecBase64SetDefaultLineSize(0);
    });
    if (!ok)
        raiseXmlSign(QStringLiteral("Erro ao inicializar a Biblioteca LibXML2"));
}

struct Doc
{
    xmlDocPtr doc = nullptr;
    ~Doc() { xmlFreeDoc(doc); }
};

struct DSigCtx
{
    xmlSecDSigCtxPtr ctx = xmlSecDSigCtxCreate(nullptr);
    ~DSigCtx() { xmlSecDSigCtxDestroy(ctx); }
};

QByteArray localName(const QString &name)
{
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    return (colon < 0 ? name : name.mid(colon + 1)).toUtf8();
}

xmlNodePtr find(xmlNodePtr node, const QByteArray &name, const char *ns = nullptr)
{
    for (; node; node = node->next) {
        if (node->type == XML_ELEMENT_NODE && name == reinterpret_cast<const char *>(node->name)
            && (!ns || (node->ns && xmlStrEqual(node->ns->href, BAD_CAST ns))))
            return node;
        if (xmlNodePtr hit = find(node->children, name, ns))
            return hit;
    }
    return nullptr;
}

xmlNodePtr findFrom(xmlNodePtr start, const QByteArray &name, const char *ns = nullptr)
{
    if (!start)
        return nullptr;
    if (start->type == XML_ELEMENT_NODE && name == reinterpret_cast<const char *>(start->name)
        && (!ns || (start->ns && xmlStrEqual(start->ns->href, BAD_CAST ns))))
        return start;
    return find(start->children, name, ns);
}

bool isSignature(xmlNodePtr node)
{
    return node && node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, BAD_CAST "Signature")
           && node->ns && xmlStrEqual(node->ns->href, BAD_CAST dsigNs);
}

xmlNodePtr localizarAssinatura(xmlDocPtr doc, const QByteArray &infElement)
{
    xmlNodePtr root = xmlDocGetRootElement(doc);
    xmlNodePtr inf = infElement.isEmpty() ? nullptr : findFrom(root, infElement);
    if (inf) {
        if (inf->parent && inf->parent->type == XML_ELEMENT_NODE)
            for (xmlNodePtr n = xmlGetLastChild(inf->parent); n && n != inf; n = n->prev)
                if (isSignature(n))
                    return n;
        for (xmlNodePtr n = inf->next; n; n = n->next)
            if (isSignature(n))
                return n;
        return nullptr;
    }
    if (root && isSignature(xmlGetLastChild(root)))
        return xmlGetLastChild(root);
    for (xmlNodePtr n = root ? root->next : nullptr; n; n = n->next)
        if (isSignature(n))
            return n;
    return nullptr;
}

} // namespace

QByteArray uriReferencia(const QByteArray &xml, const QByteArray &docElement,
                         const QString &idAttr)
{
    const QByteArray attr = idAttr.isEmpty() ? QByteArray("Id") : idAttr.toUtf8();
    qsizetype pos = xml.indexOf("<" + docElement);
    if (pos < 0)
        return {};
    pos = xml.indexOf(" " + attr + "=", pos);
    if (pos < 0)
        return {};
    pos += attr.size() + 2;
    const char quote = xml.at(pos);
    const qsizetype end = xml.indexOf(quote, pos + 1);
    return end < 0 ? QByteArray() : xml.mid(pos + 1, end - pos - 1);
}

QByteArray montarElementoAssinatura(const QByteArray &uri, const QString &idSignature,
                                    TSSLDgst digest)
{
    QByteArray method = "http://www.w3.org/2000/09/xmldsig#rsa-sha1";
    QByteArray digestMethod = "http://www.w3.org/2000/09/xmldsig#sha1";
    if (digest == dgstSHA256) {
        method = "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256";
        digestMethod = "http://www.w3.org/2001/04/xmlenc#sha256";
    } else if (digest == dgstSHA512) {
        method = "http://www.w3.org/2001/04/xmldsig-more#rsa-sha512";
        digestMethod = "http://www.w3.org/2001/04/xmlenc#sha512";
    }
    const QByteArray c14n = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";
    return "<Signature xmlns=\"" + QByteArray(dsigNs) + "\"" + idSignature.toUtf8()
           + "><SignedInfo><CanonicalizationMethod Algorithm=\"" + c14n
           + "\" /><SignatureMethod Algorithm=\"" + method + "\" /><Reference URI=\""
           + (uri.isEmpty() ? QByteArray() : "#" + uri)
           + "\"><Transforms><Transform "
             "Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\" />"
             "<Transform Algorithm=\""
           + c14n + "\" /></Transforms><DigestMethod Algorithm=\"" + digestMethod
           + "\" /><DigestValue></DigestValue></Reference></SignedInfo>"
             "<SignatureValue></SignatureValue><KeyInfo><X509Data><X509Certificate>"
             "</X509Certificate></X509Data></KeyInfo></Signature>";
}

namespace {

xmlNodePtr inserirNoDocumento(xmlDocPtr doc, const QByteArray &templ, const QByteArray &docElement)
{
    const QByteArray wrapped = "<a>" + templ + "</a>";
    Doc fragment{
        xmlReadMemory(wrapped.constData(), int(wrapped.size()), nullptr, "UTF-8", parseOptions)};
    xmlNodePtr root = xmlDocGetRootElement(doc);
    xmlNodePtr target = docElement.isEmpty() ? root : findFrom(root, docElement);
    if (!target)
        raiseXmlSign(QStringLiteral("Nenhum elemento encontrado"));
    if (!fragment.doc)
        raiseXmlSign(QStringLiteral("Erro ao selecionar os elementos do XML."));
    xmlNodePtr copy = xmlDocCopyNode(xmlDocGetRootElement(fragment.doc)->children, doc, 1);
    return xmlAddChild(target, copy);
}

// Lets "#Id" references find the signed element without a DTD.
void registrarId(xmlDocPtr doc, const QByteArray &infElement, const QString &idAttr)
{
    xmlNodePtr root = xmlDocGetRootElement(doc);
    xmlNodePtr inf = infElement.isEmpty() ? root : findFrom(root, infElement);
    const QByteArray attr = idAttr.isEmpty() ? QByteArray("Id") : idAttr.toUtf8();
    xmlAttrPtr a = inf ? xmlHasProp(inf, BAD_CAST attr.constData()) : nullptr;
    if (!a)
        return;
    xmlChar *value = xmlNodeListGetString(doc, a->children, 1);
    if (value && !xmlGetID(doc, value))
        xmlAddID(nullptr, doc, value, a);
    xmlFree(value);
}

// The reason when the Reference names no element of the document; empty when it does.
QString referenciaSemElemento(xmlDocPtr doc, xmlNodePtr signature)
{
    xmlNodePtr reference = find(signature->children, "Reference", dsigNs);
    xmlChar *uri = reference ? xmlGetProp(reference, BAD_CAST "URI") : nullptr;
    const QByteArray texto = uri ? QByteArray(reinterpret_cast<const char *>(uri)) : QByteArray();
    xmlFree(uri);
    if (!reference)
        return QStringLiteral("Assinatura sem o elemento Reference");
    if (texto.startsWith('#') && !xmlGetID(doc, BAD_CAST texto.mid(1).constData()))
        return QStringLiteral("A referência da assinatura (URI=\"%1\") não aponta para nenhum "
                              "elemento do documento")
            .arg(QString::fromUtf8(texto));
    return {};
}

QByteArray serializar(xmlDocPtr doc)
{
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlSaveCtxtPtr save = xmlSaveToBuffer(buffer, "UTF-8", XML_SAVE_NO_EMPTY | XML_SAVE_NO_DECL);
    xmlSaveDoc(save, doc);
    xmlSaveClose(save);
    QByteArray out(reinterpret_cast<const char *>(xmlBufferContent(buffer)),
                   xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    return out;
}

QByteArray removerQuebras(QByteArray text)
{
    text.replace('\r', QByteArray());
    text.replace('\n', QByteArray());
    return text;
}

// Parsed schemas kept by path and modification time: a replaced file is parsed again.
std::shared_ptr<xmlSchema> schemaFor(const QString &path, QString &msgErro)
{
    struct Entry
    {
        QDateTime modified;
        std::shared_ptr<xmlSchema> schema;
    };
    static std::mutex mutex;
    static std::map<QString, Entry> cache;
    const QDateTime modified = QFileInfo(path).lastModified();
    std::lock_guard lock(mutex);
    Entry &entry = cache[path];
    if (entry.schema && entry.modified == modified)
        return entry.schema;
    entry = Entry();
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(path.toLocal8Bit().constData());
    if (!parser) {
        msgErro = QStringLiteral(
            "Error: não foi possivel criar um contexto de validação para o Schema");
        return nullptr;
    }
    xmlSchemaPtr schema = xmlSchemaParse(parser);
    xmlSchemaFreeParserCtxt(parser);
    if (!schema) {
        msgErro = QStringLiteral("Erro: Schema inválido");
        return nullptr;
    }
    entry = Entry{modified, std::shared_ptr<xmlSchema>(schema, xmlSchemaFree)};
    return entry.schema;
}

// Whether `node` lies in the subtree of `raiz`.
bool dentroDe(xmlNodePtr node, xmlNodePtr raiz)
{
    for (; node; node = node->parent)
        if (node == raiz)
            return true;
    return false;
}

// The node set of a same-document reference after the enveloped-signature transform: the
// subtree of `raiz` without that of `fora`. Namespace nodes come as the element they are in
// scope on (libxml2 hands them with their element as parent).
struct Selecao
{
    xmlNodePtr raiz;
    xmlNodePtr fora;
};

int visivel(void *dados, xmlNodePtr node, xmlNodePtr pai)
{
    const auto *s = static_cast<const Selecao *>(dados);
    xmlNodePtr elemento = node;
    if (!node || node->type == XML_NAMESPACE_DECL || node->type == XML_ATTRIBUTE_NODE)
        elemento = node && node->type == XML_ATTRIBUTE_NODE ? node->parent : pai;
    return dentroDe(elemento, s->raiz) && !(s->fora && dentroDe(elemento, s->fora)) ? 1 : 0;
}

// Inclusive Canonical XML 1.0 without comments of the subtree of `raiz` less that of `fora`.
QByteArray canonico(xmlDocPtr doc, xmlNodePtr raiz, xmlNodePtr fora)
{
    Selecao selecao{raiz, fora};
    xmlOutputBufferPtr saida = xmlAllocOutputBuffer(nullptr);
    if (!saida)
        return {};
    const int ok = xmlC14NExecute(doc, visivel, &selecao, XML_C14N_1_0, nullptr, 0, saida);
    QByteArray out;
    if (ok >= 0)
        out = QByteArray(reinterpret_cast<const char *>(xmlOutputBufferGetContent(saida)),
                         qsizetype(xmlOutputBufferGetSize(saida)));
    xmlOutputBufferClose(saida);
    return ok < 0 ? QByteArray() : out;
}

const EVP_MD *resumoDe(TSSLDgst digest)
{
    switch (digest) {
    case dgstSHA256:
        return EVP_sha256();
    case dgstSHA512:
        return EVP_sha512();
    default:
        return EVP_sha1();
    }
}

// A key that xmlsec cannot take for private (one on a token, whose private half is not in
// the process): the signer digests the reference and signs SignedInfo itself, through the
// key's own signature (the token's C_Sign).
void assinarComChaveExterna(xmlDocPtr doc, xmlNodePtr assinatura, const QByteArray &uri,
                            EVP_PKEY *chave, TSSLDgst digest)
{
    xmlNodePtr referido = xmlDocGetRootElement(doc);
    if (!uri.isEmpty()) {
        xmlAttrPtr id = xmlGetID(doc, BAD_CAST uri.constData());
        referido = id ? id->parent : nullptr;
    }
    xmlNodePtr signedInfo = find(assinatura->children, "SignedInfo", dsigNs);
    xmlNodePtr digestValue = signedInfo ? find(signedInfo->children, "DigestValue", dsigNs)
                                        : nullptr;
    xmlNodePtr signatureValue = find(assinatura->children, "SignatureValue", dsigNs);
    if (!referido || !digestValue || !signatureValue)
        raiseXmlSign(QStringLiteral("Erro ao assinar o documento"));
    const EVP_MD *md = resumoDe(digest);
    const QByteArray referencia = canonico(doc, referido, assinatura);
    unsigned char resumo[EVP_MAX_MD_SIZE];
    unsigned int tamanho = 0;
    if (referencia.isEmpty()
        || EVP_Digest(referencia.constData(), size_t(referencia.size()), resumo, &tamanho, md,
                      nullptr)
               != 1)
        raiseXmlSign(QStringLiteral("Erro ao assinar o documento"));
    xmlNodeSetContent(digestValue,
                      BAD_CAST QByteArray(reinterpret_cast<const char *>(resumo), int(tamanho))
                          .toBase64()
                          .constData());
    // SignedInfo is canonicalised only now, with its digest in.
    const QByteArray info = canonico(doc, signedInfo, nullptr);
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    size_t tamAssinatura = 0;
    QByteArray valor;
    bool ok = ctx && !info.isEmpty() && EVP_DigestSignInit(ctx, nullptr, md, nullptr, chave) == 1
              && EVP_DigestSign(ctx, nullptr, &tamAssinatura,
                                reinterpret_cast<const unsigned char *>(info.constData()),
                                size_t(info.size()))
                     == 1;
    if (ok) {
        valor.resize(qsizetype(tamAssinatura));
        ok = EVP_DigestSign(ctx, reinterpret_cast<unsigned char *>(valor.data()), &tamAssinatura,
                            reinterpret_cast<const unsigned char *>(info.constData()),
                            size_t(info.size()))
             == 1;
        valor.resize(qsizetype(tamAssinatura));
    }
    EVP_MD_CTX_free(ctx);
    if (!ok)
        raiseXmlSign(QStringLiteral("Erro ao assinar o documento"));
    xmlNodeSetContent(signatureValue, BAD_CAST valor.toBase64().constData());
}

class TDFeSSLXmlSignLibXml2 : public TDFeSSLXmlSignClass
{
public:
    using TDFeSSLXmlSignClass::TDFeSSLXmlSignClass;
    QString className() const override { return QStringLiteral("TDFeSSLXmlSignLibXml2"); }

    QByteArray Assinar(const QByteArray &conteudoXML, const QString &docElement,
                       const QString &infElement, const QString &idSignature,
                       const QString &idAttr) override
    {
        initOnce();
        // Line breaks go before the digest, so that a pretty-printed file signs as sent.
        QByteArray xml = removerQuebras(conteudoXML);
        if (!xmlDeclaradoUtf8(xml) && xml.startsWith("<?")) {
            const qsizetype end = xml.indexOf("?>");
            xml = xml.mid(end + 2);
        }
        const QByteArray doc_ = localName(docElement);
        const QByteArray inf = localName(infElement);
        const QByteArray uri = uriReferencia(xml, doc_, idAttr);
        Doc doc{xmlReadMemory(xml.constData(), int(xml.size()), nullptr, "UTF-8", parseOptions)};
        if (!doc.doc)
            raiseXmlSign(QStringLiteral("Erro: Falha ao interpretar o XML \"xmlParseDoc\""));
        xmlNodePtr root = xmlDocGetRootElement(doc.doc);
        if (!root)
            raiseXmlSign(QStringLiteral("Erro: Falha ao localizar o nó Raiz"));
        if (!inf.isEmpty() && !findFrom(root, inf))
            raiseXmlSign(QStringLiteral("Erro: Falha ao localizar o nó de Assinatura"));
        if (xmlNodePtr old = localizarAssinatura(doc.doc, inf)) {
            xmlUnlinkNode(old);
            xmlFreeNode(old);
        }
        if (!uri.isEmpty())
            registrarId(doc.doc, inf, idAttr);
        xmlNodePtr signature = inserirNoDocumento(
            doc.doc, montarElementoAssinatura(uri, idSignature, m_owner.SSLDgst), doc_);

        m_owner.CarregarCertificadoSeNecessario();
        // The key handle itself: a token's key never leaves it.
        EVP_PKEY *chave = m_owner.SSLCryptClass().chavePrivada();
        if (!chave)
            throw EFisDFeExceptionNoPrivateKey("Certificado sem chave privada");
        if (m_owner.DadosCertificado().Tipo == tpcA3) {
            assinarComChaveExterna(doc.doc, signature, uri, chave, m_owner.SSLDgst);
            return concluir(doc.doc, signature);
        }
        DSigCtx dsig;
        EVP_PKEY_up_ref(chave);
        xmlSecKeyDataPtr dados = xmlSecOpenSSLEvpKeyAdopt(chave);
        if (!dados)
            EVP_PKEY_free(chave);
        dsig.ctx->signKey = dados ? xmlSecKeyCreate() : nullptr;
        if (dsig.ctx->signKey && xmlSecKeySetValue(dsig.ctx->signKey, dados) < 0) {
            xmlSecKeyDataDestroy(dados);
            xmlSecKeyDestroy(dsig.ctx->signKey);
            dsig.ctx->signKey = nullptr;
        } else if (!dsig.ctx->signKey && dados) {
            xmlSecKeyDataDestroy(dados);
        }
        if (!dsig.ctx->signKey || xmlSecDSigCtxSign(dsig.ctx, signature) < 0)
            raiseXmlSign(QStringLiteral("Erro ao assinar o documento"));
        return concluir(doc.doc, signature);
    }

    // The certificate goes in and the document out.
    QByteArray concluir(xmlDocPtr doc, xmlNodePtr signature)
    {
        xmlNodePtr cert = find(signature->children, "X509Certificate", dsigNs);
        if (!cert)
            raiseXmlSign(QStringLiteral("Node X509Certificate não encontrado"));
        xmlNodeSetContent(cert,
                          BAD_CAST m_owner.DadosCertificado().DERBase64.toLatin1().constData());
        return removerQuebras(serializar(doc));
    }

    bool Validar(const QByteArray &conteudoXML, const QString &arqSchema,
                 QString &msgErro) override
    {
        initOnce();
        msgErro.clear();
        Doc doc{xmlReadMemory(conteudoXML.constData(), int(conteudoXML.size()), nullptr, "UTF-8",
                              parseOptions)};
        if (!doc.doc || !xmlDocGetRootElement(doc.doc)) {
            msgErro = QStringLiteral("Erro: Falha ao interpretar o XML \"xmlParseDoc\"");
            return false;
        }
        std::shared_ptr<xmlSchema> schema = schemaFor(arqSchema, msgErro);
        if (!schema)
            return false;
        xmlSchemaValidCtxtPtr valid = xmlSchemaNewValidCtxt(schema.get());
        bool ok = false;
        if (!valid) {
            msgErro = QStringLiteral("Erro: Não foi possivel criar um contexto para o Schema");
        } else {
            xmlResetLastError();
            ok = xmlSchemaValidateDoc(valid, doc.doc) == 0;
            if (!ok) {
                const xmlError *err = xmlGetLastError();
                msgErro = err ? QString::number(err->code) + QStringLiteral(" - ")
                                    + QString::fromUtf8(err->message)
                              : QStringLiteral(
                                  "Erro indefinido, ao validar o Documento com o Schema");
            }
            xmlSchemaFreeValidCtxt(valid);
        }
        return ok;
    }

    bool VerificarAssinatura(const QByteArray &conteudoXML, QString &msgErro,
                             const QString &infElement, const QString &idAttr) override
    {
        initOnce();
        msgErro.clear();
        struct Unload
        {
            TDFeSSL &owner;
            ~Unload() { owner.DescarregarCertificado(); }
        } unload{m_owner};
        const QByteArray inf = localName(infElement);
        Doc doc{xmlReadMemory(conteudoXML.constData(), int(conteudoXML.size()), nullptr, "UTF-8",
                              parseOptions)};
        if (!doc.doc) {
            msgErro = QStringLiteral("Erro: Falha ao interpretar o XML \"xmlParseDoc\"");
            return false;
        }
        if (!xmlDocGetRootElement(doc.doc)) {
            msgErro = QStringLiteral("Erro: Falha ao localizar o nó Raiz");
            return false;
        }
        xmlNodePtr signature = localizarAssinatura(doc.doc, inf);
        if (!signature) {
            msgErro = QStringLiteral("Erro: Falha ao localizar o nó de Assinatura");
            return false;
        }
        registrarId(doc.doc, inf, idAttr);
        msgErro = referenciaSemElemento(doc.doc, signature);
        if (!msgErro.isEmpty())
            return false;
        xmlNodePtr certNode = find(signature->children, "X509Certificate", dsigNs);
        xmlChar *certText = certNode ? xmlNodeGetContent(certNode) : nullptr;
        const QByteArray der = QByteArray::fromBase64(
            certText ? reinterpret_cast<const char *>(certText) : "");
        xmlFree(certText);

        DSigCtx dsig;
        // Only references inside this document are followed.
        dsig.ctx->enabledReferenceUris = xmlSecTransformUriTypeEmpty
                                         | xmlSecTransformUriTypeSameDocument;
        // Nor does an outside signature get to run XSLT or other transforms.
        for (xmlSecTransformId id :
             {xmlSecTransformEnvelopedId, xmlSecTransformInclC14NId,
              xmlSecTransformInclC14NWithCommentsId, xmlSecTransformExclC14NId,
              xmlSecTransformSha1Id, xmlSecTransformSha256Id, xmlSecTransformSha512Id})
            xmlSecDSigCtxEnableReferenceTransform(dsig.ctx, id);
        for (xmlSecTransformId id :
             {xmlSecTransformInclC14NId, xmlSecTransformExclC14NId, xmlSecTransformRsaSha1Id,
              xmlSecTransformRsaSha256Id, xmlSecTransformRsaSha512Id})
            xmlSecDSigCtxEnableSignatureTransform(dsig.ctx, id);
        dsig.ctx->signKey = der.isEmpty()
                                ? nullptr
                                : xmlSecCryptoAppKeyLoadMemory(
                                    reinterpret_cast<const xmlSecByte *>(der.constData()),
                                    static_cast<xmlSecSize>(der.size()),
                                    xmlSecKeyDataFormatCertDer, nullptr, nullptr, nullptr);
        if (!dsig.ctx->signKey)
            raiseXmlSign(QStringLiteral("Erro ao carregar o Certificado da Assinatura"));
        const bool processed = xmlSecDSigCtxVerify(dsig.ctx, signature) >= 0;
        // The digest is checked first: a changed document says which element changed.
        const xmlSecSize refs = xmlSecPtrListGetSize(&dsig.ctx->signedInfoReferences);
        for (xmlSecSize i = 0; i < refs; ++i) {
            auto *ref = static_cast<xmlSecDSigReferenceCtxPtr>(
                xmlSecPtrListGetItem(&dsig.ctx->signedInfoReferences, i));
            if (ref && ref->status != xmlSecDSigStatusSucceeded) {
                msgErro = QStringLiteral(
                              "DigestValue não confere. Conteúdo de \"%1\" foi alterado")
                              .arg(infElement);
                return false;
            }
        }
        if (!processed || refs == 0) {
            msgErro = QStringLiteral("DigestValue não confere. Conteúdo de \"%1\" foi alterado")
                          .arg(infElement);
            return false;
        }
        if (dsig.ctx->status != xmlSecDSigStatusSucceeded) {
            // The content is intact: the value was changed or signed by another key.
            msgErro = QStringLiteral("SignatureValue não confere com o certificado da "
                                     "assinatura (X509Certificate)");
            return false;
        }
        return true;
    }
};

} // namespace

std::unique_ptr<TDFeSSLXmlSignClass> newLibXml2Sign(TDFeSSL &owner)
{
    return std::make_unique<TDFeSSLXmlSignLibXml2>(owner);
}

} // namespace kd::nfe::ssl
