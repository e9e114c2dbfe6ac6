/*
 * Reaches cryptographic tokens through PKCS #11 modules loaded at run time. carregarModulo loads
 * and initialises a module once per path, and both the certificate listing and the Sessao objects
 * take their function table from it. certificadosDosTokens opens a short session per slot and
 * records the module, slot and identifier of each certificate it can read. A Sessao is later
 * opened from such a record, logs in with a PIN and signs with the private key that has the same
 * identifier, holding its mutex around each use of the token.
 */
#include "nfe/services/ssl/tokenpkcs11.h"

#include "nfe/model/xml/fisexception.h"

#include <p11-kit/pkcs11.h>

#include <dlfcn.h>

#include <map>
#include <vector>

namespace kd::nfe::ssl::pkcs11 {

// A loaded module, initialised once for the process and never unloaded: other parts of
// the process may hold its sessions until exit.
class Modulo
{
public:
    CK_FUNCTION_LIST_PTR f = nullptr;
};

namespace {

[[noreturn]] void raiseToken(const QString &msg)
{
    throw EFisDFeException(msg.toStdString());
}

// Returns the module for a path, or null if it cannot be used. The lock is held during loading
// too, so two threads cannot initialise the same path at once.
std::shared_ptr<Modulo> carregarModulo(const QString &caminho)
{
    static std::mutex mutex;
    static std::map<QString, std::shared_ptr<Modulo>> modulos;
    std::lock_guard lock(mutex);
    auto found = modulos.find(caminho);
    if (found != modulos.end())
        return found->second;
    std::shared_ptr<Modulo> modulo;
    if (void *handle = dlopen(caminho.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL)) {
        auto getList = reinterpret_cast<CK_C_GetFunctionList>(dlsym(handle, "C_GetFunctionList"));
        CK_FUNCTION_LIST_PTR list = nullptr;
        if (getList && getList(&list) == CKR_OK && list) {
            CK_C_INITIALIZE_ARGS args{};
            // Tells the module that several threads may call it and that it may use the operating
            // system's locks.
            args.flags = CKF_OS_LOCKING_OK;
            const CK_RV rv = list->C_Initialize(&args);
            // Already initialised counts as success, because another part of the process may have
            // started the same library through its own handle.
            if (rv == CKR_OK || rv == CKR_CRYPTOKI_ALREADY_INITIALIZED) {
                modulo = std::make_shared<Modulo>();
                modulo->f = list;
            }
        }
        if (!modulo)
            dlclose(handle);
    }
    // A failure is remembered too: a missing module is not tried at every listing.
    modulos[caminho] = modulo;
    return modulo;
}

// Collects the objects that match the template, in batches of 32: 40 matches arrive as 32 and 8,
// and a count of zero ends the loop. A session can run just one search at a time, so it is closed
// before returning. An error gives an empty list or what was found until then.
std::vector<CK_OBJECT_HANDLE> buscar(CK_FUNCTION_LIST_PTR f, CK_SESSION_HANDLE sessao,
                                     CK_ATTRIBUTE *modelo, CK_ULONG n)
{
    std::vector<CK_OBJECT_HANDLE> out;
    if (f->C_FindObjectsInit(sessao, modelo, n) != CKR_OK)
        return out;
    CK_OBJECT_HANDLE lote[32];
    CK_ULONG achados = 0;
    while (f->C_FindObjects(sessao, lote, 32, &achados) == CKR_OK && achados > 0)
        out.insert(out.end(), lote, lote + achados);
    f->C_FindObjectsFinal(sessao);
    return out;
}

QByteArray atributo(CK_FUNCTION_LIST_PTR f, CK_SESSION_HANDLE sessao, CK_OBJECT_HANDLE objeto,
                    CK_ATTRIBUTE_TYPE tipo)
{
    // The first call, with a null buffer, asks for the length alone; the second fills a buffer of
    // that size. An attribute that is missing or withheld gives an empty array, the same as one
    // with an empty value.
    CK_ATTRIBUTE a{tipo, nullptr, 0};
    if (f->C_GetAttributeValue(sessao, objeto, &a, 1) != CKR_OK
        || a.ulValueLen == CK_UNAVAILABLE_INFORMATION)
        return {};
    QByteArray value(qsizetype(a.ulValueLen), '\0');
    a.pValue = value.data();
    if (f->C_GetAttributeValue(sessao, objeto, &a, 1) != CKR_OK)
        return {};
    return value;
}

bool temObjeto(CK_FUNCTION_LIST_PTR f, CK_SESSION_HANDLE sessao, CK_OBJECT_CLASS classe,
               QByteArray &id)
{
    CK_ATTRIBUTE modelo[] = {{CKA_CLASS, &classe, sizeof classe},
                             {CKA_ID, id.data(), CK_ULONG(id.size())}};
    return !buscar(f, sessao, modelo, 2).empty();
}

} // namespace

QList<CertificadoToken> certificadosDosTokens(const QString &caminho)
{
    QList<CertificadoToken> out;
    const std::shared_ptr<Modulo> modulo = caminho.isEmpty() ? nullptr : carregarModulo(caminho);
    if (!modulo)
        return out;
    CK_FUNCTION_LIST_PTR f = modulo->f;
    CK_ULONG quantos = 0;
    // CK_TRUE limits the list to slots with a token in them. This call gets the count, the next
    // one the slots.
    if (f->C_GetSlotList(CK_TRUE, nullptr, &quantos) != CKR_OK || quantos == 0)
        return out;
    std::vector<CK_SLOT_ID> vagas(quantos);
    if (f->C_GetSlotList(CK_TRUE, vagas.data(), &quantos) != CKR_OK)
        return out;
    // A token may have been removed between the two calls, so the list is cut to the number
    // actually returned.
    vagas.resize(quantos);
    for (const CK_SLOT_ID slot : vagas) {
        // A token that wants a login hides its private keys until then: a certificate
        // there is taken to have its key beside it.
        CK_TOKEN_INFO info{};
        const bool pedeLogin = f->C_GetTokenInfo(slot, &info) == CKR_OK
                               && (info.flags & CKF_LOGIN_REQUIRED);
        CK_SESSION_HANDLE sessao = 0;
        // A read-only public session: nothing here asks for the PIN.
        if (f->C_OpenSession(slot, CKF_SERIAL_SESSION, nullptr, nullptr, &sessao) != CKR_OK)
            continue;
        CK_OBJECT_CLASS classe = CKO_CERTIFICATE;
        CK_CERTIFICATE_TYPE tipo = CKC_X_509;
        CK_ATTRIBUTE modelo[] = {{CKA_CLASS, &classe, sizeof classe},
                                 {CKA_CERTIFICATE_TYPE, &tipo, sizeof tipo}};
        for (const CK_OBJECT_HANDLE objeto : buscar(f, sessao, modelo, 2)) {
            CertificadoToken c;
            c.modulo = caminho;
            c.slot = slot;
            c.der = atributo(f, sessao, objeto, CKA_VALUE);
            c.id = atributo(f, sessao, objeto, CKA_ID);
            if (c.der.isEmpty())
                continue;
            // The identifier is what links a certificate to its key, so without one no key can be
            // found. Where no login is needed the private key is looked for directly, and a public
            // key with the same identifier is taken as a sign of it too.
            c.temChave = !c.id.isEmpty()
                         && (pedeLogin || temObjeto(f, sessao, CKO_PRIVATE_KEY, c.id)
                             || temObjeto(f, sessao, CKO_PUBLIC_KEY, c.id));
            out.append(c);
        }
        f->C_CloseSession(sessao);
    }
    return out;
}

// The session is opened here, but nobody is logged in yet. If the module or the session fails, the
// exception leaves no object behind and the destructor does not run, so the other methods can rely
// on both.
Sessao::Sessao(const CertificadoToken &certificado)
    : m_modulo(carregarModulo(certificado.modulo))
    , m_id(certificado.id)
{
    if (!m_modulo
        || m_modulo->f->C_OpenSession(certificado.slot, CKF_SERIAL_SESSION, nullptr, nullptr,
                                      &m_sessao)
               != CKR_OK)
        raiseToken(QStringLiteral(
            "Provedor de Criptografia não encontrado. Verifique a configuração do Certificado"));
}

Sessao::~Sessao()
{
    m_modulo->f->C_CloseSession(m_sessao);
}

ResultadoPIN Sessao::entrar(const QByteArray &pin, unsigned long &codigo)
{
    std::lock_guard lock(m_mutex);
    // PKCS #11 wants a writable pointer, so the PIN goes through a copy. Calling data() detaches
    // it from the caller's array, and the fill below then wipes this copy without touching the
    // caller's.
    QByteArray copia = pin;
    codigo = m_modulo->f->C_Login(m_sessao, CKU_USER,
                                  reinterpret_cast<CK_UTF8CHAR_PTR>(copia.data()),
                                  CK_ULONG(copia.size()));
    copia.fill('\0');
    switch (codigo) {
    case CKR_OK:
    // Login belongs to the application's use of the token, not to one session, so another session
    // may already have logged in; that is as good as a fresh login.
    case CKR_USER_ALREADY_LOGGED_IN:
        return ResultadoPIN::ok;
    case CKR_PIN_INCORRECT:
    case CKR_PIN_INVALID:
    case CKR_PIN_LEN_RANGE:
        return ResultadoPIN::errado;
    case CKR_PIN_LOCKED:
        return ResultadoPIN::bloqueado;
    default:
        return ResultadoPIN::outro;
    }
}

void Sessao::sair()
{
    // Logging out likewise affects the application's other sessions on the same token.
    std::lock_guard lock(m_mutex);
    m_modulo->f->C_Logout(m_sessao);
}

// Looks up the key by class and identifier and returns the first match. It does not lock, so
// callers hold m_mutex, as chaveAcessivel and assinar do. The search is repeated on each use, and
// a token that hides private keys before login yields none until then.
unsigned long Sessao::chavePrivada(unsigned long &codigo)
{
    CK_OBJECT_CLASS classe = CKO_PRIVATE_KEY;
    CK_ATTRIBUTE modelo[] = {{CKA_CLASS, &classe, sizeof classe},
                             {CKA_ID, m_id.data(), CK_ULONG(m_id.size())}};
    const std::vector<CK_OBJECT_HANDLE> chaves = buscar(m_modulo->f, m_sessao, modelo, 2);
    codigo = chaves.empty() ? CKR_KEY_HANDLE_INVALID : CKR_OK;
    return chaves.empty() ? CK_INVALID_HANDLE : chaves.front();
}

bool Sessao::chaveAcessivel()
{
    std::lock_guard lock(m_mutex);
    unsigned long codigo = 0;
    return chavePrivada(codigo) != CK_INVALID_HANDLE;
}

QByteArray Sessao::assinar(const QByteArray &entrada, bool bruto, unsigned long &codigo)
{
    // One lock covers the search, the init and both signing calls, because a session has a single
    // signing operation in progress and another thread must not come in between.
    std::lock_guard lock(m_mutex);
    const CK_OBJECT_HANDLE chave = chavePrivada(codigo);
    if (chave == CK_INVALID_HANDLE)
        return {};
    CK_FUNCTION_LIST_PTR f = m_modulo->f;
    // Raw RSA needs a block as long as the modulus, already padded, as blocoPss makes it. The
    // other mechanism adds the PKCS #1 v1.5 padding in the token and takes the shorter DigestInfo.
    CK_MECHANISM mecanismo{bruto ? CKM_RSA_X_509 : CKM_RSA_PKCS, nullptr, 0};
    codigo = f->C_SignInit(m_sessao, &mecanismo, chave);
    if (codigo != CKR_OK)
        return {};
    QByteArray dados = entrada;
    CK_ULONG tamanho = 0;
    // With a null output the token reports the length needed and keeps the operation open, so the
    // second call can finish it without another init.
    codigo = f->C_Sign(m_sessao, reinterpret_cast<CK_BYTE_PTR>(dados.data()),
                       CK_ULONG(dados.size()), nullptr, &tamanho);
    if (codigo != CKR_OK)
        return {};
    QByteArray out(qsizetype(tamanho), '\0');
    codigo = f->C_Sign(m_sessao, reinterpret_cast<CK_BYTE_PTR>(dados.data()),
                       CK_ULONG(dados.size()), reinterpret_cast<CK_BYTE_PTR>(out.data()),
                       &tamanho);
    if (codigo != CKR_OK)
        return {};
    // The first length may be an upper bound, so the result is cut to what was really written;
    // assinarResumo pads it again if it is shorter than the modulus.
    out.resize(qsizetype(tamanho));
    return out;
}

} // namespace kd::nfe::ssl::pkcs11
