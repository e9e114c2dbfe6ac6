// The signature's plain reader against libxml2, on any bytes: what the plain reader takes,
// libxml2 reads too; each element's canonical form is libxml2's own; and the text the signer
// gives back is what libxml2's writer gives. Any difference aborts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include "nfe/services/ssl/documentosimples.h"

using kd::nfe::ssl::DocumentoSimples;

namespace {

void calar(void *, const char *, ...) {}

struct Subarvore
{
    xmlNodePtr raiz;
};

// Visibility callback for the canonicaliser: answers 1 when climbing the parents from `node`
// reaches `raiz`, and 0 when the climb runs out of parents. The root itself counts as inside, so
// the subtree is written with its own tags.
int dentro(void *dados, xmlNodePtr node, xmlNodePtr pai)
{
    const xmlNodePtr raiz = static_cast<Subarvore *>(dados)->raiz;
    // A namespace node is really an xmlNs, which has no parent field, so the climb starts at the
    // element handed over in `pai`; an attribute starts at its owner element.
    for (xmlNodePtr n = (node->type == XML_NAMESPACE_DECL || node->type == XML_ATTRIBUTE_NODE)
                            ? (node->type == XML_ATTRIBUTE_NODE ? node->parent : pai)
                            : node;
         n; n = n->parent)
        if (n == raiz)
            return 1;
    return 0;
}

std::string canonicoLibXml2(xmlDocPtr doc, xmlNodePtr e)
{
    Subarvore s{e};
    xmlOutputBufferPtr out = xmlAllocOutputBuffer(nullptr);
    // Inclusive Canonical XML 1.0 without comments. A failure gives "(falhou)", which can't equal
    // the canonical text of an element, since that begins with '<', so the comparison aborts.
    const int ok = xmlC14NExecute(doc, dentro, &s, XML_C14N_1_0, nullptr, 0, out);
    std::string texto = ok < 0 ? std::string("(falhou)")
                               : std::string(
                                   reinterpret_cast<const char *>(xmlOutputBufferGetContent(out)),
                                   xmlOutputBufferGetSize(out));
    // Closing frees the buffer, so the text has to be copied out before.
    xmlOutputBufferClose(out);
    return texto;
}

// Collects elements in document order, parent before children, because the caller pairs them by
// index with the plain reader's list.
void elementos(xmlNodePtr n, std::vector<xmlNodePtr> &out)
{
    for (; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        out.push_back(n);
        elementos(n->children, out);
    }
}

void falha(const char *o_que)
{
    std::fprintf(stderr, "plain reader and libxml2 differ: %s\n", o_que);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool inicio = [] {
        xmlInitParser();
        xmlSetGenericErrorFunc(nullptr, calar);
        return true;
    }();
    (void)inicio;
    const std::string_view xml(reinterpret_cast<const char *>(data), size);
    for (const auto modo : {DocumentoSimples::Modo::Verificar, DocumentoSimples::Modo::Assinar}) {
        DocumentoSimples d;
        // A refusal by the plain reader is no difference: the check runs one way, from what it
        // accepts to what libxml2 makes of it.
        if (!d.ler(xml, modo))
            continue;
        xmlDocPtr doc = xmlReadMemory(xml.data(), int(size), nullptr, "UTF-8",
                                      XML_PARSE_NONET | XML_PARSE_NOCDATA);
        if (!doc)
            falha("libxml2 refuses what the plain reader took");
        std::vector<xmlNodePtr> nos;
        elementos(xmlDocGetRootElement(doc), nos);
        if (nos.size() != d.elementos().size())
            falha("the elements");
        // Canonicalising one element walks the whole document, so the cap of 64 bounds the cost of
        // an input with many elements.
        for (std::size_t i = 0; i < nos.size() && i < 64; ++i) {
            const std::string_view nome = d.elementos()[i].nome;
            if (nome != reinterpret_cast<const char *>(nos[i]->name))
                falha("an element's name");
            std::string nosso;
            d.canonico(i, -1, nosso);
            if (nosso != canonicoLibXml2(doc, nos[i]))
                falha("a canonical form");
        }
        if (modo == DocumentoSimples::Modo::Assinar) {
            xmlBufferPtr buffer = xmlBufferCreate();
            xmlSaveCtxtPtr save = xmlSaveToBuffer(buffer, "UTF-8",
                                                  XML_SAVE_NO_EMPTY | XML_SAVE_NO_DECL);
            xmlSaveDoc(save, doc);
            // The close flushes the writer; reading the buffer earlier could miss the end of the
            // text.
            xmlSaveClose(save);
            std::string libxml2(reinterpret_cast<const char *>(xmlBufferContent(buffer)),
                                std::size_t(xmlBufferLength(buffer)));
            xmlBufferFree(buffer);
            // libxml2 ends a saved document with a line break that the rewritten text doesn't
            // have.
            if (!libxml2.empty() && libxml2.back() == '\n')
                libxml2.pop_back();
            std::string nosso;
            std::size_t k = 0;
            d.reescrever(k, d.inicioRaiz(), xml.size(), nosso);
            if (nosso != libxml2)
                falha("the text written back");
        }
        xmlFreeDoc(doc);
    }
    return 0;
}
