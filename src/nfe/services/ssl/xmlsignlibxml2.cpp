/*
 * Signs fiscal XML with an enveloped XML-DSig signature, checks such signatures and validates
 * documents against a schema. Signing and checking first try a quick path that works on the
 * document's text, and turn to a libxml2 tree when that path declines; both have to yield the same
 * canonical bytes, because digests are taken over them. When signing, the reference is
 * canonicalised and digested, its digest goes into SignedInfo, and only then is SignedInfo
 * canonicalised and signed. Parser contexts, the parsed template and signing contexts belong to a
 * thread, while parsed schemas and public keys sit in caches shared between threads under a mutex.
 * The public operations call initOnce before they touch libxml2.
 */
#include "nfe/model/xml/fisexception.h"
#include "nfe/services/ssl/backends.h"
#include "nfe/services/ssl/documentosimples.h"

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
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace kd::nfe::ssl {

namespace {

// Signature elements are matched in the tree by this URI and their local name, so a document that
// writes them with a prefix is recognised as well.
constexpr const char *dsigNs = "http://www.w3.org/2000/09/xmldsig#";

// Being noreturn, it can stand as a guard: code after the check may rely on the tested pointer
// without a return of its own.
[[noreturn]] void raiseXmlSign(const QString &msg)
{
    throw EFisDFeException(msg.toStdString());
}

// Outside XML never reaches the network, a DTD or an entity's file.
constexpr int parseOptions = XML_PARSE_NONET | XML_PARSE_NOCDATA;

// The result is kept in a static, so after a failed start each later call raises again instead of
// retrying. call_once makes the write of ok visible to the threads that waited, which is why it is
// read without a lock.
void initOnce()
{
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] {
        xmlInitParser();
        // Entity references stay as nodes of their own in the tree. EscritorCanonico relies on
        // seeing them there, and gives up when it does.
        xmlSubstituteEntitiesDefault(0);
        xmlLoadExtDtdDefaultValue = 0;
        // Each step builds on the one before, and the && chain stops at the first that fails.
        ok = xmlSecInit() >= 0 && xmlSecCryptoAppInit(nullptr) >= 0 && xmlSecCryptoInit() >= 0;
        xmlSecBase64SetDefaultLineSize(0);
    });
    if (!ok)
        raiseXmlSign(QStringLiteral("Erro ao inicializar a Biblioteca LibXML2"));
}

// Frees the tree on every way out, a raise included. xmlFreeDoc accepts null, so a failed parse
// needs no special case.
struct Doc
{
    xmlDocPtr doc = nullptr;
    ~Doc() { xmlFreeDoc(doc); }
};

// Drops a prefix up to the first colon, because libxml2 keeps the prefix apart from node->name:
// "nfe:infNFe" gives "infNFe", and a name without a colon comes back whole.
QByteArray localName(const QString &name)
{
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    return (colon < 0 ? name : name.mid(colon + 1)).toUtf8();
}

// Depth-first search in document order over node, its following siblings and all their subtrees.
// Callers pass an element's children to search below it; passing the element itself would also
// search the siblings after it. A null ns accepts any namespace, and a null node finds nothing.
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

// Keeps the search within start and its subtree, where find alone would run on into the siblings
// of start.
xmlNodePtr findFrom(xmlNodePtr start, const QByteArray &name, const char *ns = nullptr)
{
    if (!start)
        return nullptr;
    if (start->type == XML_ELEMENT_NODE && name == reinterpret_cast<const char *>(start->name)
        && (!ns || (start->ns && xmlStrEqual(start->ns->href, BAD_CAST ns))))
        return start;
    return find(start->children, name, ns);
}

// A Signature in another namespace, or in none, does not count.
bool isSignature(xmlNodePtr node)
{
    return node && node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, BAD_CAST "Signature")
           && node->ns && xmlStrEqual(node->ns->href, BAD_CAST dsigNs);
}

// Picks the signature that belongs to infElement: the last one among the siblings after it. With
// no name given, or none found by that name, the root's last child is taken if it is a signature.
// verificarSimples makes the same choice over its own index, so a change here has to be made there
// too.
xmlNodePtr localizarAssinatura(xmlDocPtr doc, const QByteArray &infElement)
{
    xmlNodePtr root = xmlDocGetRootElement(doc);
    xmlNodePtr inf = infElement.isEmpty() ? nullptr : findFrom(root, infElement);
    if (inf) {
        // Walks back from the parent's last child and stops at inf, so a signature standing before
        // the signed element is not taken.
        if (inf->parent && inf->parent->type == XML_ELEMENT_NODE)
            for (xmlNodePtr n = xmlGetLastChild(inf->parent); n && n != inf; n = n->prev)
                if (isSignature(n))
                    return n;
        for (xmlNodePtr n = inf->next; n; n = n->next)
            if (isSignature(n))
                return n;
        // An element that was found but has no signature after it ends the search; a signature
        // elsewhere in the document is not borrowed for it.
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

// Reads the Id by scanning the text, before any parse. With docElement "NFe", the text
// <NFe><infNFe Id="NFe35"> is entered at "<NFe" and the first " Id=" after it gives "NFe35", so
// the attribute may sit on a descendant. Empty when the element, the attribute or the closing
// quote is missing; the signature then refers to the whole document.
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
    // Skips the blank, the name and the equals sign: for "Id" that is 2 + 2 = 4 characters, which
    // lands on the opening quote. Whichever quote character stands there is the one searched for
    // as the end.
    pos += attr.size() + 2;
    const char quote = xml.at(pos);
    const qsizetype end = xml.indexOf(quote, pos + 1);
    return end < 0 ? QByteArray() : xml.mid(pos + 1, end - pos - 1);
}

// idSignature is pasted straight after the xmlns attribute, so it has to bring its own leading
// blank and be a whole attribute, such as one blank followed by Id="x". The uri comes without its
// "#", which is added here; an empty one leaves URI="".
QByteArray montarElementoAssinatura(const QByteArray &uri, const QString &idSignature,
                                    TSSLDgst digest)
{
    // SHA-1 is what remains when digest is neither SHA-256 nor SHA-512. resumoDe falls back in the
    // same way, and the two must agree, or the document would name a digest other than the one
    // computed.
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
    // DigestValue, SignatureValue and X509Certificate are written as open and close pairs because
    // assinarSimples inserts their values at the start of the closing tags and refuses a template
    // without them.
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

// A document read by the parser of this thread, kept from one document to the next with its
// dictionary of names.
xmlDocPtr lerDocumento(const char *xml, qsizetype size, int opcoes = parseOptions)
{
    // One context per thread needs no lock, and is freed when the thread ends.
    struct Leitor
    {
        xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
        ~Leitor() { xmlFreeParserCtxt(ctxt); }
    };
    thread_local Leitor leitor;
    // Without a context of its own the thread still reads, through a parser made for this one
    // document.
    if (!leitor.ctxt)
        return xmlReadMemory(xml, int(size), nullptr, "UTF-8", opcoes);
    // The call resets the context first, so nothing of the previous document but the dictionary
    // carries over. The tree returned belongs to the caller. Naming "UTF-8" here overrides
    // whatever encoding the XML declaration states.
    return xmlCtxtReadMemory(leitor.ctxt, xml, int(size), nullptr, "UTF-8", opcoes);
}

// Appends the template as the last child of docElement, or of the root when no name is given, and
// returns the inserted Signature so that the caller can fill it in.
xmlNodePtr inserirNoDocumento(xmlDocPtr doc, const QByteArray &templ, const QByteArray &docElement)
{
    // The last template of this thread is kept parsed: the notes of a run share one but
    // for their Id.
    struct Modelo
    {
        QByteArray texto;
        Doc fragment;
    };
    thread_local Modelo modelo;
    // A template that failed to parse leaves a null document, so the next call tries it again even
    // when its text is the same.
    if (modelo.texto != templ || !modelo.fragment.doc) {
        const QByteArray wrapped = "<a>" + templ + "</a>";
        // Freed before the new parse replaces the pointer; on the first call it is null, which
        // xmlFreeDoc accepts.
        xmlFreeDoc(modelo.fragment.doc);
        modelo.fragment.doc = lerDocumento(wrapped.constData(), wrapped.size());
        modelo.texto = templ;
    }
    const Doc &fragment = modelo.fragment;
    xmlNodePtr root = xmlDocGetRootElement(doc);
    xmlNodePtr target = docElement.isEmpty() ? root : findFrom(root, docElement);
    if (!target)
        raiseXmlSign(QStringLiteral("Nenhum elemento encontrado"));
    if (!fragment.doc)
        raiseXmlSign(QStringLiteral("Erro ao selecionar os elementos do XML."));
    // The template is the first child of the <a> wrapper. It is copied with its whole subtree into
    // doc, because the parsed fragment has to stay intact for the next document and the copy will
    // be freed along with doc.
    xmlNodePtr copy = xmlDocCopyNode(xmlDocGetRootElement(fragment.doc)->children, doc, 1);
    return xmlAddChild(target, copy);
}

// Lets "#Id" references find the signed element without a DTD.
void registrarId(xmlDocPtr doc, const QByteArray &infElement, const QString &idAttr)
{
    xmlNodePtr root = xmlDocGetRootElement(doc);
    // With no element named, the Id is looked for on the root.
    xmlNodePtr inf = infElement.isEmpty() ? root : findFrom(root, infElement);
    const QByteArray attr = idAttr.isEmpty() ? QByteArray("Id") : idAttr.toUtf8();
    // Without the attribute nothing is registered, and a "#Id" reference later resolves to no
    // element, which the callers treat as an error.
    xmlAttrPtr a = inf ? xmlHasProp(inf, BAD_CAST attr.constData()) : nullptr;
    if (!a)
        return;
    // The attribute's text comes as a fresh string to be freed here; xmlAddID keeps a copy of its
    // own.
    xmlChar *value = xmlNodeListGetString(doc, a->children, 1);
    // The first element registered under a value keeps it. The check avoids asking xmlAddID for a
    // duplicate, which it would refuse.
    if (value && !xmlGetID(doc, value))
        xmlAddID(nullptr, doc, value, a);
    xmlFree(value);
}

// The reason when the Reference names no element of the document; empty when it does.
QString referenciaSemElemento(xmlDocPtr doc, xmlNodePtr signature)
{
    // Looks only inside this signature, so another signature's Reference cannot be picked up.
    xmlNodePtr reference = find(signature->children, "Reference", dsigNs);
    xmlChar *uri = reference ? xmlGetProp(reference, BAD_CAST "URI") : nullptr;
    const QByteArray texto = uri ? QByteArray(reinterpret_cast<const char *>(uri)) : QByteArray();
    xmlFree(uri);
    if (!reference)
        return QStringLiteral("Assinatura sem o elemento Reference");
    // Only "#Id" references are looked up, with the "#" cut off. An empty URI means the whole
    // document, and any other form is left for conferir to refuse.
    if (texto.startsWith('#') && !xmlGetID(doc, BAD_CAST texto.mid(1).constData()))
        return QStringLiteral("A referência da assinatura (URI=\"%1\") não aponta para nenhum "
                              "elemento do documento")
            .arg(QString::fromUtf8(texto));
    return {};
}

// Empty elements are written as <a></a> rather than <a/>, the form canonical XML also uses, and
// the XML declaration is left out.
QByteArray serializar(xmlDocPtr doc)
{
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlSaveCtxtPtr save = xmlSaveToBuffer(buffer, "UTF-8", XML_SAVE_NO_EMPTY | XML_SAVE_NO_DECL);
    xmlSaveDoc(save, doc);
    // Closing the save context flushes it, so the buffer holds the whole text only after this
    // line.
    xmlSaveClose(save);
    QByteArray out(reinterpret_cast<const char *>(xmlBufferContent(buffer)),
                   xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    return out;
}

// Squeezes out line feeds and carriage returns in place, inside text content as well as between
// tags. "a\nb\r\nc" has its first break at index 1, writing goes on from there, and the 6
// characters shrink to "abc".
QByteArray removerQuebras(QByteArray text)
{
    const char *inicio = text.constData();
    const char *fim = inicio + text.size();
    const char *primeira = std::find_if(inicio, fim,
                                        [](char c) { return c == '\n' || c == '\r'; });
    // Text without breaks is handed back as it is, without detaching the shared buffer.
    if (primeira == fim)
        return text;
    // data() may move the text to a buffer of its own, so the write position is rebuilt from the
    // offset, and the end is taken again below.
    char *escrita = text.data() + (primeira - inicio);
    const char *leitura = escrita;
    const char *ate = text.constData() + text.size();
    for (; leitura != ate; ++leitura)
        if (*leitura != '\n' && *leitura != '\r')
            *escrita++ = *leitura;
    text.truncate(escrita - text.constData());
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
    // The lock is held through the parse too, so two threads asking for the same schema do not
    // both parse it.
    static std::mutex mutex;
    static std::map<QString, Entry> cache;
    // Read before the parse: a file replaced while it is being read will show another time at the
    // next call and be parsed again.
    const QDateTime modified = QFileInfo(path).lastModified();
    std::lock_guard lock(mutex);
    Entry &entry = cache[path];
    if (entry.schema && entry.modified == modified)
        return entry.schema;
    // Clears the outdated schema before parsing, so a failure leaves an empty entry. The next call
    // then tries again instead of finding the old schema.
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
    // The entry and its users share ownership. A validation still running on a schema that has
    // since been replaced keeps it alive until it ends.
    entry = Entry{modified, std::shared_ptr<xmlSchema>(schema, xmlSchemaFree)};
    return entry.schema;
}

// Whether `node` lies in the subtree of `raiz`.
bool dentroDe(xmlNodePtr node, xmlNodePtr raiz)
{
    // The node itself counts as lying in its own subtree, and a null node lies in none.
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
    // Null when nothing is to be left out, as for SignedInfo.
    xmlNodePtr fora;
};

// The callback xmlC14NExecute asks about each node, answering 1 to write it and 0 to skip it.
// Every answer climbs the ancestors, up to twice, which makes it costly on deep or large
// documents.
int visivel(void *dados, xmlNodePtr node, xmlNodePtr pai)
{
    const auto *s = static_cast<const Selecao *>(dados);
    xmlNodePtr elemento = node;
    // A namespace record is not a full node and has no parent field to read, so the element handed
    // in as pai decides for it. An attribute is judged by the element that carries it.
    if (!node || node->type == XML_NAMESPACE_DECL || node->type == XML_ATTRIBUTE_NODE)
        elemento = node && node->type == XML_ATTRIBUTE_NODE ? node->parent : pai;
    return dentroDe(elemento, s->raiz) && !(s->fora && dentroDe(elemento, s->fora)) ? 1 : 0;
}

// The subtree of raiz less that of fora, canonicalised as method says.
struct Canonicalizacao
{
    // -1 marks a method that is not accepted; libxml2's own modes start at 0, so callers test for
    // modo < 0.
    int modo = -1;
    bool comentarios = false;
};

// Inclusive Canonical XML 1.0 without comments of an element's subtree less that of fora,
// written straight from the tree: libxml2's own walks the whole document and asks for each
// node whether it is in. False when the subtree holds what this writer leaves to libxml2
// (an entity not substituted, a DTD node).
class EscritorCanonico
{
public:
    // A null fora leaves nothing out. The omitted element is matched by its address among the
    // children, so it must be a node of the same tree as the apex.
    explicit EscritorCanonico(xmlNodePtr fora)
        : m_fora(fora)
    {
    }

    // The apex must be an element. On false, out may already hold part of the text, and the caller
    // has to throw it away.
    bool escrever(xmlNodePtr apice, QByteArray &out)
    {
        m_out = &out;
        out.reserve(4096);
        // The apex carries every namespace in scope and the xml: attributes it inherits.
        std::vector<Ns> escopo;
        // Climbs from the apex outwards and keeps the first declaration met for each prefix, which
        // is the innermost one. If the apex says xmlns="a" and the root xmlns="b", only "a" enters
        // the scope.
        for (xmlNodePtr n = apice; n && n->type == XML_ELEMENT_NODE; n = n->parent) {
            for (xmlNsPtr ns = n->nsDef; ns; ns = ns->next) {
                const std::string_view prefixo = texto(ns->prefix);
                if (std::none_of(escopo.begin(), escopo.end(),
                                 [&](const Ns &e) { return e.prefixo == prefixo; }))
                    escopo.push_back({prefixo, texto(ns->href)});
            }
        }
        std::vector<xmlAttrPtr> herdados;
        for (xmlNodePtr n = apice->parent; n && n->type == XML_ELEMENT_NODE; n = n->parent) {
            for (xmlAttrPtr a = n->properties; a; a = a->next) {
                // Only attributes such as xml:lang pass down to the apex. One the apex carries
                // itself wins over an ancestor's, and among ancestors the nearest wins.
                if (!a->ns || !xmlStrEqual(a->ns->prefix, BAD_CAST "xml")
                    || xmlHasNsProp(apice, a->name, XML_XML_NAMESPACE))
                    continue;
                if (std::none_of(herdados.begin(), herdados.end(),
                                 [&](xmlAttrPtr h) { return xmlStrEqual(h->name, a->name); }))
                    herdados.push_back(a);
            }
        }
        // Nothing is in scope on the output yet, so the apex writes out its whole scope, apart
        // from an empty default.
        std::vector<Ns> vazio;
        return elemento(apice, vazio, &escopo, herdados);
    }

private:
    // Both members are views into the tree's strings, so the tree must not change while the writer
    // runs.
    struct Ns
    {
        std::string_view prefixo;
        std::string_view uri;
    };

    static std::string_view texto(const xmlChar *t)
    {
        // The default namespace has a null prefix in libxml2; as an empty view it can be compared
        // and sorts ahead of the named ones.
        return t ? std::string_view(reinterpret_cast<const char *>(t)) : std::string_view();
    }

    // Copies the stretches between special characters whole and puts the replacement in between:
    // "a<b" in text goes out as "a", "&lt;" and "b". Multi-byte UTF-8 passes unchanged, since none
    // of its bytes equals one of these ASCII characters.
    void escapar(std::string_view t, bool atributo)
    {
        std::size_t inicio = 0;
        for (std::size_t i = 0; i < t.size(); ++i) {
            const char *troca = nullptr;
            switch (t[i]) {
            case '&':
                troca = "&amp;";
                break;
            case '<':
                troca = "&lt;";
                break;
            // Canonical XML tells the two contexts apart: ">" is escaped only in text, while
            // quotes, tabs and line feeds are escaped only in attribute values. A carriage return
            // is escaped in both.
            case '>':
                troca = atributo ? nullptr : "&gt;";
                break;
            case '"':
                troca = atributo ? "&quot;" : nullptr;
                break;
            case '\t':
                troca = atributo ? "&#x9;" : nullptr;
                break;
            case '\n':
                troca = atributo ? "&#xA;" : nullptr;
                break;
            case '\r':
                troca = "&#xD;";
                break;
            default:
                break;
            }
            if (!troca)
                continue;
            m_out->append(t.data() + inicio, qsizetype(i - inicio));
            m_out->append(troca);
            inicio = i + 1;
        }
        m_out->append(t.data() + inicio, qsizetype(t.size() - inicio));
    }

    // Writes the prefix the document itself uses, since canonical form does not rename prefixes.
    void nome(xmlNsPtr ns, const xmlChar *local)
    {
        if (ns && ns->prefix) {
            m_out->append(reinterpret_cast<const char *>(ns->prefix));
            m_out->append(':');
        }
        m_out->append(reinterpret_cast<const char *>(local));
    }

    // renderizados: the namespaces the nearest written ancestor put in scope. todos: the
    // apex's whole scope, or null for an element below it, which declares only its own.
    bool elemento(xmlNodePtr e, const std::vector<Ns> &renderizados, const std::vector<Ns> *todos,
                  const std::vector<xmlAttrPtr> &herdados)
    {
        // Written are those whose value differs from the one in scope on the output; an
        // empty default is written only to undo a default in scope. Most elements declare
        // nothing: they copy no scope.
        std::vector<Ns> escritos;
        if (todos || e->nsDef) {
            std::vector<Ns> proprios;
            if (todos) {
                proprios = *todos;
            } else {
                for (xmlNsPtr ns = e->nsDef; ns; ns = ns->next)
                    proprios.push_back({texto(ns->prefix), texto(ns->href)});
            }
            for (const Ns &ns : proprios) {
                const auto antes = std::find_if(
                    renderizados.begin(), renderizados.end(),
                    [&](const Ns &r) { return r.prefixo == ns.prefixo; });
                // A prefix not yet in scope counts as bound to the empty URI. So xmlns="" is
                // skipped when no default is in scope but written under a default "a". With a
                // default "u" in scope, an element declaring xmlns="u" and xmlns:x="v" writes only
                // the second.
                const std::string_view valorAntes = antes == renderizados.end()
                                                        ? std::string_view()
                                                        : antes->uri;
                if (ns.uri != valorAntes)
                    escritos.push_back(ns);
            }
            // Canonical order is by prefix, the default first.
            std::sort(escritos.begin(), escritos.end(),
                      [](const Ns &a, const Ns &b) { return a.prefixo < b.prefixo; });
        }
        // The attributes in their order; an element has few, kept on the stack.
        constexpr std::size_t kPoucos = 8;
        xmlAttrPtr poucos[kPoucos];
        std::vector<xmlAttrPtr> muitos;
        std::size_t quantos = herdados.size();
        for (xmlAttrPtr a = e->properties; a; a = a->next)
            ++quantos;
        xmlAttrPtr *atributos = poucos;
        // Inherited attributes count as well, so only an element with more than 8 in all pays for
        // a heap allocation.
        if (quantos > kPoucos) {
            muitos.resize(quantos);
            atributos = muitos.data();
        }
        std::size_t k = 0;
        for (xmlAttrPtr a : herdados)
            atributos[k++] = a;
        for (xmlAttrPtr a = e->properties; a; a = a->next)
            atributos[k++] = a;
        if (quantos > 1) {
            // Sorted by namespace URI first and local name second. Attributes without a namespace
            // have an empty URI and so come first; among them "Id" precedes "versao", because
            // capitals sort before small letters in byte order.
            std::sort(atributos, atributos + quantos, [](xmlAttrPtr a, xmlAttrPtr b) {
                const std::string_view ua = a->ns ? texto(a->ns->href) : std::string_view();
                const std::string_view ub = b->ns ? texto(b->ns->href) : std::string_view();
                return ua != ub ? ua < ub : texto(a->name) < texto(b->name);
            });
        }

        m_out->append('<');
        nome(e->ns, e->name);
        // Namespace declarations come before all attributes, whatever order the source had.
        for (const Ns &ns : escritos) {
            m_out->append(" xmlns");
            if (!ns.prefixo.empty()) {
                m_out->append(':');
                m_out->append(ns.prefixo.data(), qsizetype(ns.prefixo.size()));
            }
            m_out->append("=\"");
            escapar(ns.uri, true);
            m_out->append('"');
        }
        for (std::size_t i = 0; i < quantos; ++i) {
            const xmlAttrPtr a = atributos[i];
            m_out->append(' ');
            nome(a->ns, a->name);
            m_out->append("=\"");
            for (xmlNodePtr v = a->children; v; v = v->next) {
                // An entity reference in the value is a node of another type. It cannot be written
                // here, so the whole attempt is given up.
                if (v->type != XML_TEXT_NODE)
                    return false;
                escapar(texto(v->content), true);
            }
            m_out->append('"');
        }
        m_out->append('>');

        std::vector<Ns> novoEscopo;
        const std::vector<Ns> *escopo = &renderizados;
        // Children see the parent's scope itself unless this element wrote a declaration; only
        // then is the scope copied and extended. A prefix already there takes the new URI, so the
        // list holds each prefix once.
        if (!escritos.empty()) {
            novoEscopo = renderizados;
            for (const Ns &ns : escritos) {
                const auto antes = std::find_if(
                    novoEscopo.begin(), novoEscopo.end(),
                    [&](const Ns &r) { return r.prefixo == ns.prefixo; });
                if (antes == novoEscopo.end())
                    novoEscopo.push_back(ns);
                else
                    antes->uri = ns.uri;
            }
            escopo = &novoEscopo;
        }
        // Elements below the apex inherit nothing explicitly: the xml: attributes were already
        // written on the apex above them.
        static const std::vector<xmlAttrPtr> nenhum;
        for (xmlNodePtr c = e->children; c; c = c->next) {
            // Skipping the element here drops its whole subtree, which is what the
            // enveloped-signature transform asks for.
            if (c == m_fora)
                continue;
            switch (c->type) {
            case XML_ELEMENT_NODE:
                if (!elemento(c, *escopo, nullptr, nenhum))
                    return false;
                break;
            case XML_TEXT_NODE:
            // Canonical form has no CDATA sections, so their content goes out as ordinary escaped
            // text.
            case XML_CDATA_SECTION_NODE:
                escapar(texto(c->content), false);
                break;
            // Dropped, as this form is the one without comments. The text on both sides simply
            // joins up.
            case XML_COMMENT_NODE:
                break;
            case XML_PI_NODE:
                // The content of a processing instruction is written without escaping, after a
                // single blank, and the blank is left out when there is no content.
                m_out->append("<?");
                m_out->append(reinterpret_cast<const char *>(c->name));
                if (c->content && *c->content) {
                    m_out->append(' ');
                    m_out->append(reinterpret_cast<const char *>(c->content));
                }
                m_out->append("?>");
                break;
            default:
                return false;
            }
        }
        m_out->append("</");
        nome(e->ns, e->name);
        m_out->append('>');
        return true;
    }

    xmlNodePtr m_fora;
    // Points at the caller's buffer once escrever has started; elemento, nome and escapar all
    // append to it.
    QByteArray *m_out = nullptr;
};

// Gives the canonical bytes of raiz without fora. An empty result means failure, and callers must
// treat it so rather than digest it. The default method is the one montarElementoAssinatura names
// in the template.
QByteArray canonico(xmlDocPtr doc, xmlNodePtr raiz, xmlNodePtr fora,
                    const Canonicalizacao &metodo = {XML_C14N_1_0, false})
{
    // The writer covers only inclusive 1.0 without comments, for an element below the root. The
    // root itself and the other methods go to libxml2.
    if (metodo.modo == XML_C14N_1_0 && !metodo.comentarios && raiz
        && raiz->type == XML_ELEMENT_NODE && raiz != xmlDocGetRootElement(doc)) {
        // Local to this block, so the partial text of a writer that gave up is dropped before
        // libxml2 starts over.
        QByteArray out;
        if (EscritorCanonico(fora).escrever(raiz, out))
            return out;
    }
    Selecao selecao{raiz, fora};
    xmlOutputBufferPtr saida = xmlAllocOutputBuffer(nullptr);
    if (!saida)
        return {};
    const int ok = xmlC14NExecute(doc, visivel, &selecao, metodo.modo, nullptr,
                                  metodo.comentarios ? 1 : 0, saida);
    QByteArray out;
    // The bytes are copied out here because closing the buffer frees them.
    if (ok >= 0)
        out = QByteArray(reinterpret_cast<const char *>(xmlOutputBufferGetContent(saida)),
                         qsizetype(xmlOutputBufferGetSize(saida)));
    xmlOutputBufferClose(saida);
    return ok < 0 ? QByteArray() : out;
}

// The handles are OpenSSL constants, so the contexts kept per digest can be found again by
// comparing pointers.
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

// A file's key signs the digest through a context of this thread kept for it (the key held
// with it, so that its address names no other): the same work as a bare RSA signature. False
// when the key does not take it; the caller signs the whole text then.
bool assinarResumo(EVP_PKEY *chave, const EVP_MD *md, const QByteArray &info, QByteArray &valor)
{
    struct Contexto
    {
        EVP_PKEY *chave = nullptr;
        const EVP_MD *md = nullptr;
        EVP_PKEY_CTX *ctx = nullptr;
        // Releases the old key and context, then takes a reference of its own on the new key.
        // Called with nulls it only releases, which is how the destructor uses it.
        void trocar(EVP_PKEY *nova, const EVP_MD *novoMd)
        {
            EVP_PKEY_CTX_free(ctx);
            EVP_PKEY_free(chave);
            chave = nova;
            md = novoMd;
            ctx = nullptr;
            if (!chave)
                return;
            EVP_PKEY_up_ref(chave);
            ctx = EVP_PKEY_CTX_new(chave, nullptr);
            // A key that refuses these settings, such as one that is not RSA, leaves ctx null
            // while chave and md are still recorded. Further calls with the same pair then fail at
            // once instead of setting up again.
            if (ctx
                && (EVP_PKEY_sign_init(ctx) != 1
                    || EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) != 1
                    || EVP_PKEY_CTX_set_signature_md(ctx, md) != 1)) {
                EVP_PKEY_CTX_free(ctx);
                ctx = nullptr;
            }
        }
        ~Contexto() { trocar(nullptr, nullptr); }
    };
    thread_local Contexto contexto;
    if (contexto.chave != chave || contexto.md != md)
        contexto.trocar(chave, md);
    unsigned char resumo[EVP_MAX_MD_SIZE];
    unsigned int tamanho = 0;
    size_t tamAssinatura = 0;
    // The first EVP_PKEY_sign has no output buffer and only reports the size needed: 256 bytes for
    // a 2048-bit RSA key.
    if (!contexto.ctx
        || EVP_Digest(info.constData(), size_t(info.size()), resumo, &tamanho, md, nullptr) != 1
        || EVP_PKEY_sign(contexto.ctx, nullptr, &tamAssinatura, resumo, tamanho) != 1)
        return false;
    valor.resize(qsizetype(tamAssinatura));
    if (EVP_PKEY_sign(contexto.ctx, reinterpret_cast<unsigned char *>(valor.data()),
                      &tamAssinatura, resumo, tamanho)
        != 1)
        return false;
    // Trims the buffer to the length actually written, which may be below the size first reported.
    valor.resize(qsizetype(tamAssinatura));
    return true;
}

QByteArray assinarInfo(EVP_PKEY *chave, const EVP_MD *md, const QByteArray &info,
                       bool reutilizavel);

// The signer digests the reference and signs SignedInfo itself, with the company's key handle
// as it is held (a file's key with its precomputed values, a token's through its C_Sign):
// the reference is canonicalised once from the parsed tree, and no copy of the key is made.
void assinarComChave(xmlDocPtr doc, xmlNodePtr assinatura, const QByteArray &uri, EVP_PKEY *chave,
                     TSSLDgst digest, bool reutilizavel)
{
    // An empty uri signs the whole document from its root. Otherwise the Id must have been
    // registered beforehand by registrarId, or no element is found and the signing raises.
    xmlNodePtr referido = xmlDocGetRootElement(doc);
    if (!uri.isEmpty()) {
        xmlAttrPtr id = xmlGetID(doc, BAD_CAST uri.constData());
        referido = id ? id->parent : nullptr;
    }
    xmlNodePtr signedInfo = find(assinatura->children, "SignedInfo", dsigNs);
    xmlNodePtr digestValue = signedInfo ? find(signedInfo->children, "DigestValue", dsigNs)
                                        : nullptr;
    xmlNodePtr signatureValue = find(assinatura->children, "SignatureValue", dsigNs);
    // Everything to be read or filled is checked before the tree is changed.
    if (!referido || !digestValue || !signatureValue)
        raiseXmlSign(QStringLiteral("Erro ao assinar o documento"));
    const EVP_MD *md = resumoDe(digest);
    // The new signature is left out of its own digest, as the enveloped-signature transform in the
    // template tells a checker to do.
    const QByteArray referencia = canonico(doc, referido, assinatura);
    unsigned char resumo[EVP_MAX_MD_SIZE];
    unsigned int tamanho = 0;
    if (referencia.isEmpty()
        || EVP_Digest(referencia.constData(), size_t(referencia.size()), resumo, &tamanho, md,
                      nullptr)
               != 1)
        raiseXmlSign(QStringLiteral("Erro ao assinar o documento"));
    // Base64 holds no character that needs escaping in XML, so it can be set as raw content. A
    // SHA-1 digest of 20 bytes becomes 28 characters, a SHA-256 one of 32 bytes becomes 44.
    xmlNodeSetContent(digestValue,
                      BAD_CAST QByteArray(reinterpret_cast<const char *>(resumo), int(tamanho))
                          .toBase64()
                          .constData());
    // SignedInfo is canonicalised only now, with its digest in.
    const QByteArray info = canonico(doc, signedInfo, nullptr);
    // Filling SignatureValue cannot disturb what was signed, because it stands beside SignedInfo
    // and not inside it.
    xmlNodeSetContent(signatureValue,
                      BAD_CAST assinarInfo(chave, md, info, reutilizavel).toBase64().constData());
}

// The value of SignedInfo's canonical form signed with the key handle as it is held.
QByteArray assinarInfo(EVP_PKEY *chave, const EVP_MD *md, const QByteArray &info,
                       bool reutilizavel)
{
    QByteArray valor;
    // The per-thread context is tried only for a key that may be held past this call. An empty
    // info is a failed canonicalisation: neither way signs it, and the function raises.
    bool ok = !info.isEmpty() && reutilizavel && assinarResumo(chave, md, info, valor);
    if (!ok && !info.isEmpty()) {
        EVP_MD_CTX *ctx = EVP_MD_CTX_new();
        size_t tamAssinatura = 0;
        // This way takes the whole text and lets OpenSSL digest it. The first EVP_DigestSign only
        // asks for the size; the second writes the signature.
        ok = ctx && EVP_DigestSignInit(ctx, nullptr, md, nullptr, chave) == 1
             && EVP_DigestSign(ctx, nullptr, &tamAssinatura,
                               reinterpret_cast<const unsigned char *>(info.constData()),
                               size_t(info.size()))
                    == 1;
        if (ok) {
            valor.resize(qsizetype(tamAssinatura));
            ok = EVP_DigestSign(ctx, reinterpret_cast<unsigned char *>(valor.data()),
                                &tamAssinatura,
                                reinterpret_cast<const unsigned char *>(info.constData()),
                                size_t(info.size()))
                 == 1;
            valor.resize(qsizetype(tamAssinatura));
        }
        // Reached on success and failure alike; it accepts null, so a context that could not be
        // made is covered too.
        EVP_MD_CTX_free(ctx);
    }
    if (!ok)
        raiseXmlSign(QStringLiteral("Erro ao assinar o documento"));
    return valor;
}

// What is accepted of an outside signature: references inside this document, and only the
// transforms, digests and signature methods a fiscal document uses (no XSLT, no XPath).
// The digest a method's URI names, among the three a fiscal document may use; null for any
// other.
const EVP_MD *resumoDaUri(const xmlChar *algoritmo, const char *const (&uris)[3])
{
    // Entry i here belongs to entry i of uris, so both URI lists must keep the order SHA-1,
    // SHA-256, SHA-512. A missing attribute arrives as null, matches nothing and gives null.
    const EVP_MD *const resumos[3] = {EVP_sha1(), EVP_sha256(), EVP_sha512()};
    for (int i = 0; i < 3; ++i) {
        if (xmlStrEqual(algoritmo, BAD_CAST uris[i]))
            return resumos[i];
    }
    return nullptr;
}

// For DigestMethod, which names the digest over the referenced content.
const EVP_MD *resumoDoAlgoritmo(const xmlChar *algoritmo)
{
    static const char *const kUris[3] = {"http://www.w3.org/2000/09/xmldsig#sha1",
                                         "http://www.w3.org/2001/04/xmlenc#sha256",
                                         "http://www.w3.org/2001/04/xmlenc#sha512"};
    return resumoDaUri(algoritmo, kUris);
}

// For SignatureMethod, which names the digest inside the RSA signature over SignedInfo. It is read
// independently of DigestMethod.
const EVP_MD *resumoDaAssinatura(const xmlChar *algoritmo)
{
    static const char *const kUris[3] = {"http://www.w3.org/2000/09/xmldsig#rsa-sha1",
                                         "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256",
                                         "http://www.w3.org/2001/04/xmldsig-more#rsa-sha512"};
    return resumoDaUri(algoritmo, kUris);
}

// A canonicalisation method by its name.
Canonicalizacao canonicalizacaoDe(const xmlChar *algoritmo)
{
    // A name outside these four, or no name, gives the default modo of -1, which the callers
    // refuse.
    const auto is = [algoritmo](const char *uri) { return xmlStrEqual(algoritmo, BAD_CAST uri); };
    if (is("http://www.w3.org/TR/2001/REC-xml-c14n-20010315"))
        return {XML_C14N_1_0, false};
    if (is("http://www.w3.org/TR/2001/REC-xml-c14n-20010315#WithComments"))
        return {XML_C14N_1_0, true};
    if (is("http://www.w3.org/2001/10/xml-exc-c14n#"))
        return {XML_C14N_EXCLUSIVE_1_0, false};
    if (is("http://www.w3.org/2001/10/xml-exc-c14n#WithComments"))
        return {XML_C14N_EXCLUSIVE_1_0, true};
    return {};
}

// Owns a string libxml2 allocated. data() gives an empty string in place of null, while text
// itself still tells an absent attribute from an empty one.
struct XmlText
{
    xmlChar *text = nullptr;
    ~XmlText() { xmlFree(text); }
    const char *data() const { return text ? reinterpret_cast<const char *>(text) : ""; }
};

// A certificate's public key with its checking contexts, one per digest, made once: a check
// does no more than the bare RSA operation and its digest.
struct ChavePublica
{
    EVP_PKEY *chave = nullptr;
    // Guards the map and also the check itself, since a context cannot serve two operations at
    // once and the object is shared through the cache.
    std::mutex mutex;
    std::map<const EVP_MD *, EVP_PKEY_CTX *> contextos;

    // Takes over the caller's reference to the key; the destructor releases it.
    explicit ChavePublica(EVP_PKEY *k)
        : chave(k)
    {
    }
    ~ChavePublica()
    {
        for (auto &[md, ctx] : contextos)
            EVP_PKEY_CTX_free(ctx);
        EVP_PKEY_free(chave);
    }
    ChavePublica(const ChavePublica &) = delete;
    ChavePublica &operator=(const ChavePublica &) = delete;

    // PKCS#1 v1.5 of the digest of info under md.
    bool confere(const EVP_MD *md, const QByteArray &info, const QByteArray &assinado)
    {
        // The digest is computed before the lock is taken, so threads checking against the same
        // key wait only for the RSA step.
        unsigned char resumo[EVP_MAX_MD_SIZE];
        unsigned int tamanho = 0;
        if (EVP_Digest(info.constData(), size_t(info.size()), resumo, &tamanho, md, nullptr) != 1)
            return false;
        std::lock_guard lock(mutex);
        // Creates a null entry on first use. If the set-up fails it goes back to null, so the next
        // check tries again.
        EVP_PKEY_CTX *&ctx = contextos[md];
        if (!ctx) {
            ctx = EVP_PKEY_CTX_new(chave, nullptr);
            if (!ctx || EVP_PKEY_verify_init(ctx) != 1
                || EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) != 1
                || EVP_PKEY_CTX_set_signature_md(ctx, md) != 1) {
                EVP_PKEY_CTX_free(ctx);
                ctx = nullptr;
                return false;
            }
        }
        // OpenSSL answers 0 for a signature that does not match and a negative value for an error;
        // both count as not verified.
        return EVP_PKEY_verify(ctx, reinterpret_cast<const unsigned char *>(assinado.constData()),
                               size_t(assinado.size()), resumo, tamanho)
               == 1;
    }
};

std::shared_ptr<ChavePublica> chaveDoTexto(std::string_view bruto);

// The public keys of the certificates signatures carry, kept parsed by their text: a shop
// checks the same few issuers' notes over and over.
std::shared_ptr<ChavePublica> chaveDoCertificado(xmlNodePtr assinatura)
{
    xmlNodePtr keyInfo = find(assinatura->children, "KeyInfo", dsigNs);
    xmlNodePtr certNode = keyInfo ? find(keyInfo->children, "X509Certificate", dsigNs) : nullptr;
    // The text as it stands in the tree when it is one piece, else gathered.
    const bool umTexto = certNode && certNode->children && !certNode->children->next
                         && certNode->children->type == XML_TEXT_NODE;
    // Holds the gathered text until the function returns, since bruto may point into it.
    const XmlText reunido{certNode && !umTexto ? xmlNodeGetContent(certNode) : nullptr};
    const char *bruto = umTexto ? reinterpret_cast<const char *>(certNode->children->content)
                                : reunido.data();
    // Without a certificate the text is empty, no key can be read from it, and the caller gets
    // null.
    return chaveDoTexto(std::string_view(bruto));
}

std::shared_ptr<ChavePublica> chaveDoTexto(std::string_view bruto)
{
    // Borrows the text without copying, so a certificate already known costs only the lookup. Only
    // text with breaks or blanks is copied and cleaned, which lets the same certificate match
    // however it was wrapped.
    QByteArray texto = QByteArray::fromRawData(bruto.data(), qsizetype(bruto.size()));
    if (texto.contains('\n') || texto.contains('\r') || texto.contains(' '))
        texto = QByteArray(bruto.data(), qsizetype(bruto.size()))
                    .replace('\n', "")
                    .replace('\r', "")
                    .replace(' ', "");
    static std::mutex mutex;
    static std::map<QByteArray, std::shared_ptr<ChavePublica>> cache;
    // Held through the parse as well, so a certificate arriving on two threads is read once.
    std::lock_guard lock(mutex);
    if (auto hit = cache.find(texto); hit != cache.end())
        return hit->second;
    texto.detach(); // kept as the key: a copy of its own
    const QByteArray der = QByteArray::fromBase64(texto);
    const auto *p = reinterpret_cast<const unsigned char *>(der.constData());
    X509 *certificado = d2i_X509(nullptr, &p, long(der.size()));
    // This is a reference of its own, so the certificate can be freed right after.
    EVP_PKEY *chave = certificado ? X509_get_pubkey(certificado) : nullptr;
    X509_free(certificado);
    // A text that yields no key is not remembered, and will be parsed again if it returns.
    if (!chave)
        return nullptr;
    // A handful of issuers at a time; an odd run of many is not kept without bound.
    if (cache.size() >= 64)
        cache.clear();
    // Callers share ownership with the cache, so clearing it above does not take a key away from a
    // check in progress.
    auto kept = std::make_shared<ChavePublica>(chave);
    cache.emplace(texto, kept);
    return kept;
}

// AssinaturaDiverge is reported only once the digest has matched, so it tells the caller that the
// referenced content is intact.
enum class Conferencia { Confere, ResumoDiverge, AssinaturaDiverge };

// The reference's digest, then the signature over SignedInfo, each canonicalised once from
// the parsed tree. A reference or method not accepted counts as a changed digest, as a
// document that cannot be checked must not pass.
Conferencia conferir(xmlDocPtr doc, xmlNodePtr assinatura, ChavePublica &chave)
{
    xmlNodePtr signedInfo = find(assinatura->children, "SignedInfo", dsigNs);
    xmlNodePtr signatureValue = find(assinatura->children, "SignatureValue", dsigNs);
    if (!signedInfo || !signatureValue)
        return Conferencia::ResumoDiverge;
    xmlNodePtr metodoC14n = nullptr;
    xmlNodePtr metodoAssinatura = nullptr;
    xmlNodePtr referencia = nullptr;
    int referencias = 0;
    // Only direct children of SignedInfo count. References are all counted but only the first is
    // kept, so a second one makes the document refused below instead of being passed over.
    for (xmlNodePtr n = signedInfo->children; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        if (xmlStrEqual(n->name, BAD_CAST "CanonicalizationMethod"))
            metodoC14n = n;
        else if (xmlStrEqual(n->name, BAD_CAST "SignatureMethod"))
            metodoAssinatura = n;
        else if (xmlStrEqual(n->name, BAD_CAST "Reference") && ++referencias == 1)
            referencia = n;
    }
    if (!metodoC14n || !metodoAssinatura || referencias != 1)
        return Conferencia::ResumoDiverge;

    // The reference: the whole document or an element by its Id, inside this document only.
    const XmlText uri{xmlGetProp(referencia, BAD_CAST "URI")};
    xmlNodePtr referido = nullptr;
    // An absent URI and an empty one both mean the whole document.
    if (!uri.text || uri.data()[0] == '\0') {
        referido = xmlDocGetRootElement(doc);
    } else if (uri.data()[0] == '#') {
        // Finds only Ids that were registered, so registrarId has to run before this function.
        xmlAttrPtr id = xmlGetID(doc, BAD_CAST(uri.data() + 1));
        referido = id ? id->parent : nullptr;
    }
    if (!referido)
        return Conferencia::ResumoDiverge;
    // Without transforms a node set is canonicalised inclusively; a same-document reference
    // drops the comments whatever the method.
    Canonicalizacao metodoReferencia{XML_C14N_1_0, false};
    xmlNodePtr fora = nullptr;
    const EVP_MD *resumo = nullptr;
    QByteArray resumoEsperado;
    for (xmlNodePtr n = referencia->children; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        if (xmlStrEqual(n->name, BAD_CAST "Transforms")) {
            for (xmlNodePtr t = n->children; t; t = t->next) {
                if (t->type != XML_ELEMENT_NODE)
                    continue;
                const XmlText algoritmo{xmlGetProp(t, BAD_CAST "Algorithm")};
                // Being enveloped means leaving out this very signature. The transform only sets
                // fora, so it may stand before or after the canonicalisation.
                if (xmlStrEqual(algoritmo.text, BAD_CAST
                                "http://www.w3.org/2000/09/xmldsig#enveloped-signature")) {
                    fora = assinatura;
                    continue;
                }
                const Canonicalizacao c = canonicalizacaoDe(algoritmo.text);
                // A transform with content, such as a prefix list for exclusive canonicalisation,
                // is refused, because its parameters would not be applied here.
                if (c.modo < 0 || t->children)
                    return Conferencia::ResumoDiverge;
                metodoReferencia = {c.modo, false};
            }
        } else if (xmlStrEqual(n->name, BAD_CAST "DigestMethod")) {
            const XmlText algoritmo{xmlGetProp(n, BAD_CAST "Algorithm")};
            resumo = resumoDoAlgoritmo(algoritmo.text);
        } else if (xmlStrEqual(n->name, BAD_CAST "DigestValue")) {
            const XmlText valor{xmlNodeGetContent(n)};
            resumoEsperado = QByteArray::fromBase64(QByteArray(valor.data()));
        }
    }
    // Reached with null when DigestMethod is missing or names a digest outside the accepted ones.
    if (!resumo)
        return Conferencia::ResumoDiverge;
    const QByteArray referenciado = canonico(doc, referido, fora, metodoReferencia);
    unsigned char calculado[EVP_MAX_MD_SIZE];
    unsigned int tamanho = 0;
    // Compares the decoded bytes rather than the base64 text, so line breaks inside DigestValue
    // make no difference.
    if (referenciado.isEmpty()
        || EVP_Digest(referenciado.constData(), size_t(referenciado.size()), calculado, &tamanho,
                      resumo, nullptr)
               != 1
        || resumoEsperado
               != QByteArray::fromRawData(reinterpret_cast<const char *>(calculado),
                                          qsizetype(tamanho)))
        return Conferencia::ResumoDiverge;

    const XmlText algoritmoC14n{xmlGetProp(metodoC14n, BAD_CAST "Algorithm")};
    const XmlText algoritmoAssinatura{xmlGetProp(metodoAssinatura, BAD_CAST "Algorithm")};
    // Unlike the reference, SignedInfo keeps its comments when the method's name asks for them.
    const Canonicalizacao metodoInfo = canonicalizacaoDe(algoritmoC14n.text);
    const EVP_MD *md = resumoDaAssinatura(algoritmoAssinatura.text);
    if (metodoInfo.modo < 0 || !md || metodoC14n->children)
        return Conferencia::ResumoDiverge;
    const QByteArray info = canonico(doc, signedInfo, nullptr, metodoInfo);
    const XmlText valor{xmlNodeGetContent(signatureValue)};
    const QByteArray assinado = QByteArray::fromBase64(QByteArray(valor.data()));
    const bool ok = !info.isEmpty() && chave.confere(md, info, assinado);
    return ok ? Conferencia::Confere : Conferencia::AssinaturaDiverge;
}

// Per thread: switching the quick path off in one thread leaves the others as they were.
thread_local bool soLibXml2 = false;
// In the tree path it is set before parsing, so it holds even when that path then fails or raises.
thread_local LeitorAssinatura ultimoLeitor = LeitorAssinatura::LibXml2;

std::string_view vista(const QByteArray &b)
{
    return {b.constData(), std::size_t(b.size())};
}

// An Id as notes write it: nothing in it is escaped in an attribute.
bool idSimples(std::string_view t)
{
    // Because such an Id reads the same raw and decoded, assinarSimples can compare it with the
    // attribute's text as it stands: "NFe35-1" passes, "a&b" and an empty one do not.
    return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
               || c == '_' || c == '-' || c == '.';
    });
}

// A leaf's text with its references read; false for an element with children.
bool textoDaFolha(const DocumentoSimples &d, int e, std::string &out)
{
    // Elements are indexed in document order and fimSubarvore is one past the last descendant, so
    // a leaf is an element whose subtree ends at its own index plus one.
    const DocumentoSimples::Elemento &el = d.elementos()[std::size_t(e)];
    return el.fimSubarvore == std::uint32_t(e) + 1 && DocumentoSimples::decodificar(el.texto, out);
}

// An attribute's value read; absent gives an empty one and `tem` false.
bool valorDe(const DocumentoSimples &d, int e, std::string_view nome, std::string &out,
             bool *tem = nullptr)
{
    // False means only that the value could not be decoded. A caller that needs the attribute
    // present has to look at tem as well.
    const DocumentoSimples::Atributo *a = d.atributo(std::size_t(e), nome);
    if (tem)
        *tem = a;
    if (!a) {
        out.clear();
        return true;
    }
    return DocumentoSimples::decodificar(a->valor, out);
}

// Calls f with the index of each direct child, jumping over the child's descendants. If element 2
// has fimSubarvore 7, child 3 ends at 5 and child 5 ends at 7, f gets 3 and then 5.
template<typename F>
void paraCadaFilho(const DocumentoSimples &d, int e, F f)
{
    const auto &els = d.elementos();
    for (std::size_t c = std::size_t(e) + 1; c < els[std::size_t(e)].fimSubarvore;
         c = els[c].fimSubarvore)
        f(int(c));
}

// The check of a plain document read straight from its text, making the same choices as the
// check over libxml2's tree. True only when the signature holds: any other answer, and the
// reason for it, come from libxml2's path.
bool verificarSimples(const QByteArray &xml, const QByteArray &inf, const QString &idAttr)
{
    // Kept per thread so that their storage is reused from one document to the next; canonica must
    // therefore be cleared before each use.
    thread_local DocumentoSimples doc;
    thread_local std::string canonica;
    if (!doc.ler(vista(xml), DocumentoSimples::Modo::Verificar))
        return false;
    const auto &els = doc.elementos();
    const std::size_t n = els.size();
    const std::string_view dsig(dsigNs);
    const auto ehAssinatura = [&](int i) {
        return els[std::size_t(i)].nome == "Signature" && els[std::size_t(i)].ns == dsig;
    };
    const auto fimDe = [&](int i) { return std::size_t(els[std::size_t(i)].fimSubarvore); };

    // The signature: the last of the signed element's following siblings, or the root's
    // last child.
    const int infIdx = inf.isEmpty() ? -1 : doc.procurar(vista(inf), 0, n);
    int assinatura = -1;
    if (infIdx >= 0) {
        // A signed element that is the root has no siblings here, so the case is left to the tree.
        if (els[std::size_t(infIdx)].pai < 0)
            return false;
        paraCadaFilho(doc, els[std::size_t(infIdx)].pai, [&](int c) {
            // Later matches overwrite earlier ones, which leaves the last signature after the
            // signed element.
            if (c > infIdx && ehAssinatura(c))
                assinatura = c;
        });
    } else {
        int ultimo = -1;
        paraCadaFilho(doc, 0, [&](int c) { ultimo = c; });
        // In the tree, text of the root could be its last child instead of the signature, so a
        // root with text of its own is not decided here.
        if (ultimo >= 0 && els[0].texto.empty() && ehAssinatura(ultimo))
            assinatura = ultimo;
    }
    if (assinatura < 0)
        return false;

    // The Id the reference may name: the signed element's (the root's without one named).
    const int comId = inf.isEmpty() ? 0 : infIdx;
    const QByteArray nomeId = idAttr.isEmpty() ? QByteArray("Id") : idAttr.toUtf8();
    std::string id;
    if (comId >= 0 && !valorDe(doc, comId, vista(nomeId), id))
        return false;
    // True only for "#" followed by exactly the Id. A bare "#" or an empty Id names nothing.
    const auto nomeia = [&](const std::string &uri) {
        return comId >= 0 && !id.empty() && uri.size() > 1 && uri[0] == '#'
               && std::string_view(uri).substr(1) == id;
    };

    std::string texto;
    // The search range starts after the signature and ends with its subtree, so only its own
    // descendants are seen.
    const int reference = doc.procurar("Reference", std::size_t(assinatura) + 1, fimDe(assinatura),
                                       dsig, true);
    if (reference < 0 || !valorDe(doc, reference, "URI", texto)
        || (!texto.empty() && texto[0] == '#' && !nomeia(texto)))
        return false;

    const int keyInfo = doc.procurar("KeyInfo", std::size_t(assinatura) + 1, fimDe(assinatura),
                                     dsig, true);
    const int certificado = keyInfo < 0 ? -1
                                        : doc.procurar("X509Certificate", std::size_t(keyInfo) + 1,
                                                       fimDe(keyInfo), dsig, true);
    // The certificate's text as it stands: base64 holds no reference.
    const DocumentoSimples::Elemento *x509 = certificado < 0 ? nullptr
                                                             : &els[std::size_t(certificado)];
    // The certificate must be a leaf whose text holds no reference, because it goes to the decoder
    // without being read as XML first.
    if (!x509 || x509->fimSubarvore != std::uint32_t(certificado) + 1
        || x509->texto.find('&') != std::string_view::npos)
        return false;
    const std::shared_ptr<ChavePublica> chave = chaveDoTexto(x509->texto);
    if (!chave)
        return false;

    const int signedInfo = doc.procurar("SignedInfo", std::size_t(assinatura) + 1,
                                        fimDe(assinatura), dsig, true);
    const int signatureValue = doc.procurar("SignatureValue", std::size_t(assinatura) + 1,
                                            fimDe(assinatura), dsig, true);
    if (signedInfo < 0 || signatureValue < 0)
        return false;
    int metodoC14n = -1;
    int metodoAssinatura = -1;
    int referencia = -1;
    int referencias = 0;
    paraCadaFilho(doc, signedInfo, [&](int c) {
        const std::string_view nome = els[std::size_t(c)].nome;
        if (nome == "CanonicalizationMethod")
            metodoC14n = c;
        else if (nome == "SignatureMethod")
            metodoAssinatura = c;
        else if (nome == "Reference" && ++referencias == 1)
            referencia = c;
    });
    if (metodoC14n < 0 || metodoAssinatura < 0 || referencias != 1)
        return false;
    // The reference by its Id, never the whole document (libxml2's canonicaliser writes that).
    if (!valorDe(doc, referencia, "URI", texto) || !nomeia(texto) || comId <= 0)
        return false;
    const int referido = comId;

    int fora = -1;
    // The lambdas cannot return from the function itself, so they record a refusal here and it is
    // acted on after the walk.
    bool aceito = true;
    const EVP_MD *resumo = nullptr;
    QByteArray resumoEsperado;
    std::string algoritmo;
    bool temAlgoritmo = false;
    paraCadaFilho(doc, referencia, [&](int c) {
        const std::string_view nome = els[std::size_t(c)].nome;
        if (nome == "Transforms") {
            paraCadaFilho(doc, c, [&](int t) {
                if (!valorDe(doc, t, "Algorithm", algoritmo, &temAlgoritmo) || !temAlgoritmo) {
                    aceito = false;
                    return;
                }
                if (algoritmo == "http://www.w3.org/2000/09/xmldsig#enveloped-signature") {
                    fora = assinatura;
                    return;
                }
                const Canonicalizacao metodo = canonicalizacaoDe(BAD_CAST algoritmo.c_str());
                const DocumentoSimples::Elemento &el = els[std::size_t(t)];
                // Exclusive canonicalisation and transforms with content are left to the tree. The
                // comments variant is let through, since a same-document reference drops comments
                // anyway.
                if (metodo.modo != XML_C14N_1_0 || el.fimSubarvore != std::uint32_t(t) + 1
                    || !el.texto.empty())
                    aceito = false;
            });
        } else if (nome == "DigestMethod") {
            if (!valorDe(doc, c, "Algorithm", algoritmo, &temAlgoritmo) || !temAlgoritmo)
                aceito = false;
            else
                resumo = resumoDoAlgoritmo(BAD_CAST algoritmo.c_str());
        } else if (nome == "DigestValue") {
            std::string valor;
            if (!textoDaFolha(doc, c, valor))
                aceito = false;
            else
                resumoEsperado = QByteArray::fromBase64(
                    QByteArray(valor.data(), qsizetype(valor.size())));
        }
    });
    if (!aceito || !resumo)
        return false;
    canonica.clear();
    // With fora at -1 nothing is left out; otherwise it is the index of the signature to skip.
    doc.canonico(std::size_t(referido), fora, canonica);
    unsigned char calculado[EVP_MAX_MD_SIZE];
    unsigned int tamanho = 0;
    if (EVP_Digest(canonica.data(), canonica.size(), calculado, &tamanho, resumo, nullptr) != 1
        || resumoEsperado
               != QByteArray::fromRawData(reinterpret_cast<const char *>(calculado),
                                          qsizetype(tamanho)))
        return false;

    bool temC14n = false;
    bool temMetodo = false;
    std::string algoritmoAssinatura;
    if (!valorDe(doc, metodoC14n, "Algorithm", algoritmo, &temC14n)
        || !valorDe(doc, metodoAssinatura, "Algorithm", algoritmoAssinatura, &temMetodo)
        || !temC14n || !temMetodo)
        return false;
    const Canonicalizacao metodoInfo = canonicalizacaoDe(BAD_CAST algoritmo.c_str());
    const EVP_MD *md = resumoDaAssinatura(BAD_CAST algoritmoAssinatura.c_str());
    const DocumentoSimples::Elemento &c14n = els[std::size_t(metodoC14n)];
    // Here the comments variant is declined, because in SignedInfo comments would count towards
    // the signed bytes.
    if (metodoInfo.modo != XML_C14N_1_0 || metodoInfo.comentarios || !md
        || c14n.fimSubarvore != std::uint32_t(metodoC14n) + 1 || !c14n.texto.empty())
        return false;
    canonica.clear();
    doc.canonico(std::size_t(signedInfo), -1, canonica);
    if (!textoDaFolha(doc, signatureValue, texto))
        return false;
    const QByteArray assinado = QByteArray::fromBase64(
        QByteArray::fromRawData(texto.data(), qsizetype(texto.size())));
    // Both arguments are passed without the key object keeping them: info only borrows canonica
    // for the length of the call.
    return chave->confere(md, QByteArray::fromRawData(canonica.data(), qsizetype(canonica.size())),
                          assinado);
}

// Signing raises when it cannot go on. Validar and VerificarAssinatura mostly report through
// msgErro and return false, but a failed library start, or a signature whose certificate yields no
// key, raises there too.
class TDFeSSLXmlSignLibXml2 : public TDFeSSLXmlSignClass
{
public:
    using TDFeSSLXmlSignClass::TDFeSSLXmlSignClass;
    QString className() const override { return QStringLiteral("TDFeSSLXmlSignLibXml2"); }

    // Returns the document without line breaks and with a new signature as the last child of
    // docElement. infElement names the element whose Id is registered for the reference and beside
    // which an earlier signature is sought; prefixes in both names are ignored.
    QByteArray Assinar(const QByteArray &conteudoXML, const QString &docElement,
                       const QString &infElement, const QString &idSignature,
                       const QString &idAttr) override
    {
        initOnce();
        // Line breaks go before the digest, so that a pretty-printed file signs as sent.
        QByteArray xml = removerQuebras(conteudoXML);
        // An opening declaration that does not pass as UTF-8 is cut off, since the bytes are read
        // as UTF-8 in any case. The + 2 steps over the closing "?>".
        if (!xmlDeclaradoUtf8(xml) && xml.startsWith("<?")) {
            const qsizetype end = xml.indexOf("?>");
            xml = xml.mid(end + 2);
        }
        const QByteArray doc_ = localName(docElement);
        const QByteArray inf = localName(infElement);
        // Taken once from the cleaned text, so both paths refer to the same Id.
        const QByteArray uri = uriReferencia(xml, doc_, idAttr);
        if (!soLibXml2) {
            QByteArray saida;
            // False is no error: it only means that the tree has to do the work, starting again
            // from the same text.
            if (assinarSimples(xml, doc_, inf, uri, idSignature, idAttr, saida)) {
                ultimoLeitor = LeitorAssinatura::Simples;
                return saida;
            }
        }
        ultimoLeitor = LeitorAssinatura::LibXml2;
        Doc doc{lerDocumento(xml.constData(), xml.size())};
        if (!doc.doc)
            raiseXmlSign(QStringLiteral("Erro: Falha ao interpretar o XML \"xmlParseDoc\""));
        xmlNodePtr root = xmlDocGetRootElement(doc.doc);
        if (!root)
            raiseXmlSign(QStringLiteral("Erro: Falha ao localizar o nó Raiz"));
        if (!inf.isEmpty() && !findFrom(root, inf))
            raiseXmlSign(QStringLiteral("Erro: Falha ao localizar o nó de Assinatura"));
        // An earlier signature is removed first, so signing a document again replaces it instead
        // of adding a second one. xmlFreeNode does not detach a node, hence the unlink before it.
        if (xmlNodePtr old = localizarAssinatura(doc.doc, inf)) {
            xmlUnlinkNode(old);
            xmlFreeNode(old);
        }
        // Has to come before assinarComChave, which looks the element up by this Id.
        if (!uri.isEmpty())
            registrarId(doc.doc, inf, idAttr);
        xmlNodePtr signature = inserirNoDocumento(
            doc.doc, montarElementoAssinatura(uri, idSignature, m_owner.SSLDgst), doc_);

        // The certificate must be loaded before its key is asked for.
        m_owner.CarregarCertificadoSeNecessario();
        // The key handle itself: a token's key never leaves it.
        EVP_PKEY *chave = m_owner.SSLCryptClass().chavePrivada();
        if (!chave)
            throw EFisDFeExceptionNoPrivateKey("Certificado sem chave privada");
        // A token's key is not held past its use: its session goes with the certificate.
        assinarComChave(doc.doc, signature, uri, chave, m_owner.SSLDgst,
                        m_owner.DadosCertificado().Tipo != tpcA3);
        return concluir(doc.doc, signature);
    }

    // A plain document signed straight in its text, giving the bytes libxml2's writer gives
    // for it: false, with nothing done, when the document or the request is not plain.
    bool assinarSimples(const QByteArray &xml, const QByteArray &docElement, const QByteArray &inf,
                        const QByteArray &uri, const QString &idSignature, const QString &idAttr,
                        QByteArray &saida)
    {
        thread_local DocumentoSimples doc;
        thread_local DocumentoSimples modelo;
        thread_local std::string canonica;
        // An element to sign must be named and its Id must need no escaping; everything else goes
        // to the tree.
        if (inf.isEmpty() || !idSimples(vista(uri))
            || !doc.ler(vista(xml), DocumentoSimples::Modo::Assinar))
            return false;
        const auto &els = doc.elementos();
        const int infIdx = doc.procurar(vista(inf), 0, els.size());
        const int alvo = docElement.isEmpty() ? 0 : doc.procurar(vista(docElement), 0, els.size());
        // A signature already there is replaced through libxml2.
        if (infIdx <= 0 || alvo < 0 || els[std::size_t(alvo)].vazio
            || doc.procurar("Signature", 0, els.size()) >= 0)
            return false;
        const QByteArray nomeId = idAttr.isEmpty() ? QByteArray("Id") : idAttr.toUtf8();
        const DocumentoSimples::Atributo *id = doc.atributo(std::size_t(infIdx), vista(nomeId));
        // The uri came from a text scan that may have hit another element's attribute. It is
        // accepted only when the signed element itself carries it.
        if (!id || id->valor != vista(uri))
            return false;
        const QByteArray modeloTexto = montarElementoAssinatura(uri, idSignature, m_owner.SSLDgst);
        if (!modelo.ler(vista(modeloTexto), DocumentoSimples::Modo::Assinar))
            return false;
        const auto &partes = modelo.elementos();
        const int signedInfo = modelo.procurar("SignedInfo", 0, partes.size());
        const int digestValue = modelo.procurar("DigestValue", 0, partes.size());
        const int signatureValue = modelo.procurar("SignatureValue", 0, partes.size());
        const int certificado = modelo.procurar("X509Certificate", 0, partes.size());
        if (signedInfo < 0 || digestValue < 0 || signatureValue < 0 || certificado < 0
            || partes[std::size_t(digestValue)].vazio || partes[std::size_t(signatureValue)].vazio
            || partes[std::size_t(certificado)].vazio)
            return false;

        // Every refusal lies above this line, so the certificate is not loaded for a document that
        // will be declined. From here on a failure raises instead of returning false.
        m_owner.CarregarCertificadoSeNecessario();
        EVP_PKEY *chave = m_owner.SSLCryptClass().chavePrivada();
        if (!chave)
            throw EFisDFeExceptionNoPrivateKey("Certificado sem chave privada");
        const EVP_MD *md = resumoDe(m_owner.SSLDgst);
        canonica.clear();
        // Nothing has to be left out, as the document was found to hold no Signature yet.
        doc.canonico(std::size_t(infIdx), -1, canonica);
        unsigned char resumo[EVP_MAX_MD_SIZE];
        unsigned int tamanho = 0;
        if (EVP_Digest(canonica.data(), canonica.size(), resumo, &tamanho, md, nullptr) != 1)
            raiseXmlSign(QStringLiteral("Erro ao assinar o documento"));
        const QByteArray resumo64
            = QByteArray(reinterpret_cast<const char *>(resumo), qsizetype(tamanho)).toBase64();
        // SignedInfo as it will stand, with its digest in.
        canonica.clear();
        modelo.canonico(std::size_t(signedInfo), -1, canonica);
        // The template's DigestValue is empty, so inserting before its closing tag gives the same
        // text as canonicalising the filled element.
        canonica.insert(canonica.find("</DigestValue>"), resumo64.constData(),
                        std::size_t(resumo64.size()));
        // The signed bytes are only borrowed from canonica, which must stay unchanged until the
        // call returns.
        const QByteArray valor = assinarInfo(chave, md,
                                             QByteArray::fromRawData(canonica.data(),
                                                                     qsizetype(canonica.size())),
                                             m_owner.DadosCertificado().Tipo != tpcA3)
                                     .toBase64();
        const QByteArray x509 = m_owner.DadosCertificado().DERBase64.toLatin1();

        // Room for all the parts in one allocation, with 256 bytes to spare for tags that grow
        // when rewritten.
        saida.reserve(xml.size() + modeloTexto.size() + valor.size() + x509.size() + 256);
        // The start of the target's closing tag, which makes the signature its last child, as
        // inserirNoDocumento does.
        const std::size_t insercao = els[std::size_t(alvo)].inicioFechamento;
        // k goes with doc and km with modelo, each carried from one stretch of its text to the
        // next, so the stretches must be written in document order.
        std::size_t k = 0;
        std::size_t km = 0;
        // Output begins at the root, leaving out what stands before it. Then follow the template
        // up to each closing tag with its value put in, the rest of the template, and the document
        // from the insertion point on.
        doc.reescrever(k, doc.inicioRaiz(), insercao, saida);
        modelo.reescrever(km, 0, partes[std::size_t(digestValue)].inicioFechamento, saida);
        saida += resumo64;
        modelo.reescrever(km, partes[std::size_t(digestValue)].inicioFechamento,
                          partes[std::size_t(signatureValue)].inicioFechamento, saida);
        saida += valor;
        modelo.reescrever(km, partes[std::size_t(signatureValue)].inicioFechamento,
                          partes[std::size_t(certificado)].inicioFechamento, saida);
        saida += x509;
        modelo.reescrever(km, partes[std::size_t(certificado)].inicioFechamento,
                          modelo.texto().size(), saida);
        doc.reescrever(k, insercao, doc.texto().size(), saida);
        return true;
    }

    // The certificate goes in and the document out.
    QByteArray concluir(xmlDocPtr doc, xmlNodePtr signature)
    {
        // The certificate can go in after signing because it lies outside SignedInfo, and the
        // reference leaves out the whole signature.
        xmlNodePtr cert = find(signature->children, "X509Certificate", dsigNs);
        if (!cert)
            raiseXmlSign(QStringLiteral("Node X509Certificate não encontrado"));
        xmlNodeSetContent(cert,
                          BAD_CAST m_owner.DadosCertificado().DERBase64.toLatin1().constData());
        // libxml2 ends the saved document with a line feed of its own, which goes here. The signed
        // content lost its breaks before it was digested.
        return removerQuebras(serializar(doc));
    }

    // Returns false with a reason in msgErro when the XML, the schema or the validation fails. The
    // document is taken as given, line breaks included.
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
        // This reference keeps the schema alive until the validation is over, even if another
        // thread replaces it in the cache meanwhile.
        std::shared_ptr<xmlSchema> schema = schemaFor(arqSchema, msgErro);
        if (!schema)
            return false;
        xmlSchemaValidCtxtPtr valid = xmlSchemaNewValidCtxt(schema.get());
        bool ok = false;
        if (!valid) {
            msgErro = QStringLiteral("Erro: Não foi possivel criar um contexto para o Schema");
        } else {
            // Clears what an earlier call may have left behind, so the message read below comes
            // from this validation.
            xmlResetLastError();
            // 0 means valid; a positive code for a fault in the document and -1 for an internal
            // error both count as failure.
            ok = xmlSchemaValidateDoc(valid, doc.doc) == 0;
            if (!ok) {
                // libxml2 keeps only the latest error, so with several faults in a document the
                // message describes the last one reported.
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

    // True only when both the digest and the signature hold. msgErro is empty then, and otherwise
    // says which step failed.
    bool VerificarAssinatura(const QByteArray &conteudoXML, QString &msgErro,
                             const QString &infElement, const QString &idAttr) override
    {
        initOnce();
        msgErro.clear();
        // Its destructor unloads the owner's certificate on each way out below, whether by return
        // or by raise.
        struct Unload
        {
            TDFeSSL &owner;
            ~Unload() { owner.DescarregarCertificado(); }
        } unload{m_owner};
        const QByteArray inf = localName(infElement);
        // A false here is not a verdict: the tree path decides again from the start and supplies
        // the reason.
        if (!soLibXml2 && verificarSimples(conteudoXML, inf, idAttr)) {
            ultimoLeitor = LeitorAssinatura::Simples;
            return true;
        }
        ultimoLeitor = LeitorAssinatura::LibXml2;
        // Only read: small texts may live in their nodes.
        Doc doc{lerDocumento(conteudoXML.constData(), conteudoXML.size(),
                             parseOptions | XML_PARSE_COMPACT)};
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
        // Comes before the two steps that follow, since both look the reference up among the
        // registered Ids.
        registrarId(doc.doc, inf, idAttr);
        msgErro = referenciaSemElemento(doc.doc, signature);
        if (!msgErro.isEmpty())
            return false;
        std::shared_ptr<ChavePublica> chave = chaveDoCertificado(signature);
        // A signature whose certificate cannot be read raises instead of returning false: there is
        // no key to check against.
        if (!chave)
            raiseXmlSign(QStringLiteral("Erro ao carregar o Certificado da Assinatura"));
        // The digest is checked first: a changed document says which element changed.
        const Conferencia conferencia = conferir(doc.doc, signature, *chave);
        // Also the answer for an unaccepted reference or algorithm, so this message can appear
        // although the content itself was not altered.
        if (conferencia == Conferencia::ResumoDiverge) {
            msgErro = QStringLiteral("DigestValue não confere. Conteúdo de \"%1\" foi alterado")
                          .arg(infElement);
            return false;
        }
        if (conferencia != Conferencia::Confere) {
            // The content is intact: the value was changed or signed by another key.
            msgErro = QStringLiteral("SignatureValue não confere com o certificado da "
                                     "assinatura (X509Certificate)");
            return false;
        }
        return true;
    }
};

} // namespace

LeitorAssinatura ultimoLeitorAssinatura()
{
    // Tells about the calling thread's latest signing or check. Before the first one it answers
    // LibXml2.
    return ultimoLeitor;
}

void usarSoLibXml2(bool so)
{
    // Affects signing and checking on the calling thread only, until it is set again.
    soLibXml2 = so;
}

// The signer takes the digest choice, the certificate and the key from owner at each call, so a
// change there applies from the next signature on.
std::unique_ptr<TDFeSSLXmlSignClass> newLibXml2Sign(TDFeSSL &owner)
{
    return std::make_unique<TDFeSSLXmlSignLibXml2>(owner);
}

} // namespace kd::nfe::ssl
