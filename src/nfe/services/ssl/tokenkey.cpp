/*
 * An OpenSSL provider built into the process, whose RSA keys carry a public modulus and exponent
 * plus a shared token session. chaveDoToken loads the provider once, copies the certificate's
 * public numbers into parameters and has OpenSSL build a key from them, which lands in
 * chaveImporta. Signing then runs through an Assinatura context: an init call binds the key and
 * checks that it has a session, parameters choose digest, padding and salt, and assinarResumo
 * turns the finished digest into a block that the session signs. The dispatch tables near the end
 * tie these functions to the operations OpenSSL asks for.
 */
#include "nfe/services/ssl/tokenkey.h"

#include "nfe/services/ssl/tokenpkcs11.h"

#include <openssl/core.h>
#include <openssl/core_dispatch.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/params.h>
#include <openssl/provider.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <QByteArray>

#include <cstring>
#include <mutex>

namespace kd::nfe::ssl::pkcs11 {

namespace {

constexpr const char *nomeProvedor = "kardomir-token";
constexpr const char *propriedades = "provider=kardomir-token";
// The session travels into the key as the address of the caller's shared pointer; only
// chaveDoToken builds such a key, and the key keeps its own copy.
constexpr const char *paramSessao = "kardomir-token-session";

// The key data behind an EVP_PKEY of this provider. It owns both numbers and shares the session,
// so the session lives at least as long as any key that refers to it. Without a session it is just
// a public key. Copying is deleted because two owners would free the same BIGNUMs; chaveCopia
// duplicates them instead.
struct DadosChave
{
    BIGNUM *n = nullptr;
    BIGNUM *e = nullptr;
    std::shared_ptr<Sessao> sessao;

    DadosChave() = default;
    DadosChave(const DadosChave &) = delete;
    DadosChave &operator=(const DadosChave &) = delete;
    ~DadosChave()
    {
        BN_free(n);
        BN_free(e);
    }
    // Modulus length in whole bytes, which is also the signature length: 2048 bits give 256. A key
    // not yet filled by chaveImporta gives 0.
    int bytes() const { return n ? BN_num_bytes(n) : 0; }
};

// ---- key management -------------------------------------------------------------------

void *chaveNova(void *)
{
    return new DadosChave;
}

void chaveLibera(void *dados)
{
    delete static_cast<DadosChave *>(dados);
}

// Answers whether each requested half is present: the public half needs both numbers, the private
// half needs a session, since no private number is ever stored here. Selection bits other than
// these two do not change the answer.
int chaveTem(const void *dados, int selecao)
{
    const auto *d = static_cast<const DadosChave *>(dados);
    if (!d)
        return 0;
    int ok = 1;
    if (selecao & OSSL_KEYMGMT_SELECT_PUBLIC_KEY)
        ok = ok && d->n && d->e;
    if (selecao & OSSL_KEYMGMT_SELECT_PRIVATE_KEY)
        ok = ok && d->sessao;
    return ok;
}

// A public key may come in too: comparing the certificate's key with ours brings it here.
int chaveImporta(void *dados, int selecao, const OSSL_PARAM params[])
{
    auto *d = static_cast<DadosChave *>(dados);
    if (!d || !(selecao & OSSL_KEYMGMT_SELECT_PUBLIC_KEY))
        return 0;
    const OSSL_PARAM *n = OSSL_PARAM_locate_const(params, OSSL_PKEY_PARAM_RSA_N);
    const OSSL_PARAM *e = OSSL_PARAM_locate_const(params, OSSL_PKEY_PARAM_RSA_E);
    // OSSL_PARAM_get_BN allocates the number when the target pointer is null, as it is in a fresh
    // DadosChave, and the key then owns it. On failure whatever was already read stays in the key
    // and goes when the key is freed.
    if (!n || !e || !OSSL_PARAM_get_BN(n, &d->n) || !OSSL_PARAM_get_BN(e, &d->e))
        return 0;
    if (selecao & OSSL_KEYMGMT_SELECT_PRIVATE_KEY) {
        const OSSL_PARAM *s = OSSL_PARAM_locate_const(params, paramSessao);
        const void *valor = nullptr;
        size_t tamanho = 0;
        // The octet string holds a pointer, not the session itself, so its length must be exactly
        // that of a pointer, 8 bytes on a 64-bit platform. If it is absent or of another length
        // the public half is still imported, chaveTem then reports no private key, and
        // assinaturaInicia refuses to sign with it.
        if (s && OSSL_PARAM_get_octet_string_ptr(s, &valor, &tamanho)
            && tamanho == sizeof(const std::shared_ptr<Sessao> *)) {
            const std::shared_ptr<Sessao> *origem = nullptr;
            // The parameter's bytes need not be aligned for a pointer, so they are copied out
            // rather than read through a cast. The assignment that follows takes a share of the
            // session, after which the caller's own shared pointer may go away.
            std::memcpy(&origem, valor, sizeof origem);
            d->sessao = *origem;
        }
    }
    return 1;
}

const OSSL_PARAM *chaveTiposImportados(int)
{
    static const OSSL_PARAM tipos[] = {OSSL_PARAM_BN(OSSL_PKEY_PARAM_RSA_N, nullptr, 0),
                                       OSSL_PARAM_BN(OSSL_PKEY_PARAM_RSA_E, nullptr, 0),
                                       OSSL_PARAM_octet_string(paramSessao, nullptr, 0),
                                       OSSL_PARAM_END};
    return tipos;
}

const OSSL_PARAM *chaveTiposExportados(int)
{
    static const OSSL_PARAM tipos[] = {OSSL_PARAM_BN(OSSL_PKEY_PARAM_RSA_N, nullptr, 0),
                                       OSSL_PARAM_BN(OSSL_PKEY_PARAM_RSA_E, nullptr, 0),
                                       OSSL_PARAM_END};
    return tipos;
}

// Only the public half leaves: asked for the private one too, the export fails, so no
// other provider takes the key for one whose private half it could use.
int chaveExporta(void *dados, int selecao, OSSL_CALLBACK *retorno, void *argumento)
{
    const auto *d = static_cast<const DadosChave *>(dados);
    if (!d || !d->n || (selecao & OSSL_KEYMGMT_SELECT_PRIVATE_KEY)
        || !(selecao & OSSL_KEYMGMT_SELECT_PUBLIC_KEY))
        return 0;
    OSSL_PARAM_BLD *bld = OSSL_PARAM_BLD_new();
    OSSL_PARAM *params = nullptr;
    if (bld && OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_N, d->n)
        && OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_E, d->e))
        params = OSSL_PARAM_BLD_to_param(bld);
    // The parameters exist just for the duration of the callback, so the receiver has to copy what
    // it wants to keep. Both the array and the builder are released whether or not building
    // succeeded.
    const int ok = params ? retorno(params, argumento) : 0;
    OSSL_PARAM_free(params);
    OSSL_PARAM_BLD_free(bld);
    return ok;
}

// Fills in just the parameters the caller put in the array: each one is looked up, skipped when
// absent, and ends the call with 0 when it is present but cannot be written.
int chaveParametros(void *dados, OSSL_PARAM params[])
{
    const auto *d = static_cast<const DadosChave *>(dados);
    if (!d || !d->n)
        return 0;
    const int bits = BN_num_bits(d->n);
    OSSL_PARAM *p = nullptr;
    if ((p = OSSL_PARAM_locate(params, OSSL_PKEY_PARAM_BITS)) && !OSSL_PARAM_set_int(p, bits))
        return 0;
    // The strength is derived from the modulus length alone; -1 says that there is no separate
    // subgroup size, as for RSA. A 2048-bit modulus gives 112.
    if ((p = OSSL_PARAM_locate(params, OSSL_PKEY_PARAM_SECURITY_BITS))
        && !OSSL_PARAM_set_int(p, BN_security_bits(bits, -1)))
        return 0;
    // OpenSSL uses this size for the output buffers of its callers, so it has to agree with the
    // length assinarResumo writes.
    if ((p = OSSL_PARAM_locate(params, OSSL_PKEY_PARAM_MAX_SIZE))
        && !OSSL_PARAM_set_int(p, d->bytes()))
        return 0;
    if ((p = OSSL_PARAM_locate(params, OSSL_PKEY_PARAM_DEFAULT_DIGEST))
        && !OSSL_PARAM_set_utf8_string(p, "SHA256"))
        return 0;
    if ((p = OSSL_PARAM_locate(params, OSSL_PKEY_PARAM_RSA_N)) && !OSSL_PARAM_set_BN(p, d->n))
        return 0;
    if ((p = OSSL_PARAM_locate(params, OSSL_PKEY_PARAM_RSA_E)) && !OSSL_PARAM_set_BN(p, d->e))
        return 0;
    return 1;
}

const OSSL_PARAM *chaveParametrosLidos(void *)
{
    static const OSSL_PARAM tipos[] = {
        OSSL_PARAM_int(OSSL_PKEY_PARAM_BITS, nullptr),
        OSSL_PARAM_int(OSSL_PKEY_PARAM_SECURITY_BITS, nullptr),
        OSSL_PARAM_int(OSSL_PKEY_PARAM_MAX_SIZE, nullptr),
        OSSL_PARAM_utf8_string(OSSL_PKEY_PARAM_DEFAULT_DIGEST, nullptr, 0),
        OSSL_PARAM_BN(OSSL_PKEY_PARAM_RSA_N, nullptr, 0),
        OSSL_PARAM_BN(OSSL_PKEY_PARAM_RSA_E, nullptr, 0),
        OSSL_PARAM_END};
    return tipos;
}

// Compares the public numbers even when the private half is selected, because a session says
// nothing about which key it is. That lets a token key match the public key taken from its
// certificate, which has no session.
int chaveIgual(const void *dados1, const void *dados2, int selecao)
{
    const auto *a = static_cast<const DadosChave *>(dados1);
    const auto *b = static_cast<const DadosChave *>(dados2);
    if (!a || !b)
        return 0;
    if (!(selecao & OSSL_KEYMGMT_SELECT_KEYPAIR))
        return 1; // RSA has no domain parameters
    return a->n && b->n && BN_cmp(a->n, b->n) == 0 && a->e && b->e && BN_cmp(a->e, b->e) == 0;
}

// Names the signature algorithm that goes with these keys; it has to be one of the names listed in
// algoritmosAssinatura. For other operations null is returned, as the provider offers none.
const char *chaveOperacao(int operacao)
{
    return operacao == OSSL_OP_SIGNATURE ? "RSA" : nullptr;
}

// The numbers are duplicated while the session is shared, so both keys sign through the same token
// session and its lock. Halves that were not selected stay null in the copy.
void *chaveCopia(const void *origem, int selecao)
{
    const auto *d = static_cast<const DadosChave *>(origem);
    auto *copia = new DadosChave;
    if (selecao & OSSL_KEYMGMT_SELECT_PUBLIC_KEY) {
        copia->n = d->n ? BN_dup(d->n) : nullptr;
        copia->e = d->e ? BN_dup(d->e) : nullptr;
    }
    if (selecao & OSSL_KEYMGMT_SELECT_PRIVATE_KEY)
        copia->sessao = d->sessao;
    return copia;
}

// ---- signature ------------------------------------------------------------------------

struct Assinatura
{
    DadosChave *chave = nullptr; // held by the EVP_PKEY the operation was started with
    EVP_MD *md = nullptr;
    EVP_MD *mgf1 = nullptr;
    EVP_MD_CTX *resumo = nullptr; // for a DigestSign
    int preenchimento = RSA_PKCS1_PADDING;
    int sal = RSA_PSS_SALTLEN_AUTO;

    Assinatura() = default;
    Assinatura(const Assinatura &) = delete;
    Assinatura &operator=(const Assinatura &) = delete;
    ~Assinatura()
    {
        EVP_MD_free(md);
        EVP_MD_free(mgf1);
        EVP_MD_CTX_free(resumo);
    }
};

void *assinaturaNova(void *, const char *)
{
    return new Assinatura;
}

void assinaturaLibera(void *ctx)
{
    delete static_cast<Assinatura *>(ctx);
}

void *assinaturaCopia(void *ctx)
{
    const auto *a = static_cast<const Assinatura *>(ctx);
    auto *c = new Assinatura;
    c->chave = a->chave;
    c->preenchimento = a->preenchimento;
    c->sal = a->sal;
    // The references are counted before the pointers are stored in the copy. On failure its
    // destructor therefore finds null pointers and does not release digests that still belong to
    // the source.
    if ((a->md && !EVP_MD_up_ref(a->md)) || (a->mgf1 && !EVP_MD_up_ref(a->mgf1))) {
        delete c;
        return nullptr;
    }
    c->md = a->md;
    c->mgf1 = a->mgf1;
    // The running hash is copied with its state, so source and copy can each go on from the data
    // hashed so far.
    if (a->resumo) {
        c->resumo = EVP_MD_CTX_new();
        if (!c->resumo || !EVP_MD_CTX_copy_ex(c->resumo, a->resumo)) {
            delete c;
            return nullptr;
        }
    }
    return c;
}

// Replaces a digest by name. The new one is fetched before the old one is released, so an unknown
// name returns false and leaves the earlier digest in use.
bool trocarMd(EVP_MD *&destino, const char *nome)
{
    EVP_MD *md = EVP_MD_fetch(nullptr, nome, nullptr);
    if (!md)
        return false;
    EVP_MD_free(destino);
    destino = md;
    return true;
}

// Applies the parameters one after another, so those handled before a failing one keep their new
// value. A null array means that there is nothing to change and counts as success.
int assinaturaDefine(void *ctx, const OSSL_PARAM params[])
{
    auto *a = static_cast<Assinatura *>(ctx);
    if (!params)
        return 1;
    const OSSL_PARAM *p = nullptr;
    const char *texto = nullptr;
    if ((p = OSSL_PARAM_locate_const(params, OSSL_SIGNATURE_PARAM_DIGEST))
        && (!OSSL_PARAM_get_utf8_string_ptr(p, &texto) || !trocarMd(a->md, texto)))
        return 0;
    if ((p = OSSL_PARAM_locate_const(params, OSSL_SIGNATURE_PARAM_MGF1_DIGEST))
        && (!OSSL_PARAM_get_utf8_string_ptr(p, &texto) || !trocarMd(a->mgf1, texto)))
        return 0;
    if ((p = OSSL_PARAM_locate_const(params, OSSL_SIGNATURE_PARAM_PAD_MODE))) {
        int modo = 0;
        // Padding may arrive as a name or as OpenSSL's integer constant, depending on which
        // interface the caller used; both forms end up as the integer.
        if (p->data_type == OSSL_PARAM_UTF8_STRING) {
            if (!OSSL_PARAM_get_utf8_string_ptr(p, &texto))
                return 0;
            if (std::strcmp(texto, OSSL_PKEY_RSA_PAD_MODE_PKCSV15) == 0)
                modo = RSA_PKCS1_PADDING;
            else if (std::strcmp(texto, OSSL_PKEY_RSA_PAD_MODE_PSS) == 0)
                modo = RSA_PKCS1_PSS_PADDING;
            else
                return 0;
        } else if (!OSSL_PARAM_get_int(p, &modo)) {
            return 0;
        }
        // Integers have not been checked yet at this point. Paddings other than the two signature
        // schemes built below, such as the encryption padding OAEP, are refused here.
        if (modo != RSA_PKCS1_PADDING && modo != RSA_PKCS1_PSS_PADDING)
            return 0;
        a->preenchimento = modo;
    }
    if ((p = OSSL_PARAM_locate_const(params, OSSL_SIGNATURE_PARAM_PSS_SALTLEN))) {
        int sal = 0;
        // The salt length too comes as text or integer. The words digest, max and auto become
        // OpenSSL's negative markers, while other text is read as a decimal number, so \"32\"
        // means 32 bytes.
        if (p->data_type == OSSL_PARAM_UTF8_STRING) {
            if (!OSSL_PARAM_get_utf8_string_ptr(p, &texto))
                return 0;
            if (std::strcmp(texto, OSSL_PKEY_RSA_PSS_SALT_LEN_DIGEST) == 0)
                sal = RSA_PSS_SALTLEN_DIGEST;
            else if (std::strcmp(texto, OSSL_PKEY_RSA_PSS_SALT_LEN_MAX) == 0)
                sal = RSA_PSS_SALTLEN_MAX;
            else if (std::strcmp(texto, OSSL_PKEY_RSA_PSS_SALT_LEN_AUTO) == 0)
                sal = RSA_PSS_SALTLEN_AUTO;
            else
                sal = std::atoi(texto);
        } else if (!OSSL_PARAM_get_int(p, &sal)) {
            return 0;
        }
        // A marker is stored as it is and resolved in blocoPss, since the length it stands for
        // depends on the digest and the modulus in use when signing.
        a->sal = sal;
    }
    return 1;
}

const OSSL_PARAM *assinaturaDefiniveis(void *, void *)
{
    static const OSSL_PARAM tipos[] = {
        OSSL_PARAM_utf8_string(OSSL_SIGNATURE_PARAM_DIGEST, nullptr, 0),
        OSSL_PARAM_utf8_string(OSSL_SIGNATURE_PARAM_PAD_MODE, nullptr, 0),
        OSSL_PARAM_utf8_string(OSSL_SIGNATURE_PARAM_PSS_SALTLEN, nullptr, 0),
        OSSL_PARAM_utf8_string(OSSL_SIGNATURE_PARAM_MGF1_DIGEST, nullptr, 0), OSSL_PARAM_END};
    return tipos;
}

// Reports the settings as they are stored: with no digest chosen the name is empty text, and a
// salt marker comes back as its negative value rather than as a number of bytes.
int assinaturaLe(void *ctx, OSSL_PARAM params[])
{
    const auto *a = static_cast<const Assinatura *>(ctx);
    OSSL_PARAM *p = nullptr;
    if ((p = OSSL_PARAM_locate(params, OSSL_SIGNATURE_PARAM_DIGEST))
        && !OSSL_PARAM_set_utf8_string(p, a->md ? EVP_MD_get0_name(a->md) : ""))
        return 0;
    if ((p = OSSL_PARAM_locate(params, OSSL_SIGNATURE_PARAM_PAD_MODE))) {
        const bool pss = a->preenchimento == RSA_PKCS1_PSS_PADDING;
        if (p->data_type == OSSL_PARAM_UTF8_STRING ? !OSSL_PARAM_set_utf8_string(
                p, pss ? OSSL_PKEY_RSA_PAD_MODE_PSS : OSSL_PKEY_RSA_PAD_MODE_PKCSV15)
                                                   : !OSSL_PARAM_set_int(p, a->preenchimento))
            return 0;
    }
    if ((p = OSSL_PARAM_locate(params, OSSL_SIGNATURE_PARAM_PSS_SALTLEN))
        && p->data_type != OSSL_PARAM_UTF8_STRING && !OSSL_PARAM_set_int(p, a->sal))
        return 0;
    return 1;
}

const OSSL_PARAM *assinaturaLegiveis(void *, void *)
{
    static const OSSL_PARAM tipos[] = {
        OSSL_PARAM_utf8_string(OSSL_SIGNATURE_PARAM_DIGEST, nullptr, 0),
        OSSL_PARAM_int(OSSL_SIGNATURE_PARAM_PAD_MODE, nullptr),
        OSSL_PARAM_int(OSSL_SIGNATURE_PARAM_PSS_SALTLEN, nullptr), OSSL_PARAM_END};
    return tipos;
}

// Shared by plain signing and, through resumoInicia, by hashing with a signature. A key without a
// session, such as an imported public key, is turned away here, so the later steps can use the
// session and the modulus without checking again.
int assinaturaInicia(void *ctx, void *chave, const OSSL_PARAM params[])
{
    auto *a = static_cast<Assinatura *>(ctx);
    a->chave = static_cast<DadosChave *>(chave);
    if (!a->chave || !a->chave->sessao || !a->chave->n)
        return 0;
    return assinaturaDefine(ctx, params);
}

// MGF1 of RFC 8017 over `semente`, xored into `alvo`.
bool mascarar(const EVP_MD *md, const unsigned char *semente, size_t tamSemente,
              unsigned char *alvo, size_t tamAlvo)
{
    const int tamResumo = EVP_MD_get_size(md);
    if (tamResumo <= 0)
        return false;
    EVP_MD_CTX *c = EVP_MD_CTX_new();
    bool ok = c != nullptr;
    unsigned char bloco[EVP_MAX_MD_SIZE];
    // Each round hashes the seed followed by a counter and consumes up to one digest of output.
    // With SHA-256 and a 223-byte target there are seven rounds: six use 32 bytes each, and the
    // last uses the remaining 31.
    for (std::uint32_t contador = 0; ok && tamAlvo > 0; ++contador) {
        // The counter goes in as four bytes with the most significant first, whatever the
        // machine's byte order: 1 becomes 00 00 00 01.
        const unsigned char cont[4] = {
            static_cast<unsigned char>(contador >> 24), static_cast<unsigned char>(contador >> 16),
            static_cast<unsigned char>(contador >> 8), static_cast<unsigned char>(contador)};
        ok = EVP_DigestInit_ex(c, md, nullptr) && EVP_DigestUpdate(c, semente, tamSemente)
             && EVP_DigestUpdate(c, cont, 4) && EVP_DigestFinal_ex(c, bloco, nullptr);
        const size_t n = std::min(tamAlvo, size_t(tamResumo));
        for (size_t i = 0; ok && i < n; ++i)
            *alvo++ ^= bloco[i];
        tamAlvo -= n;
    }
    EVP_MD_CTX_free(c);
    return ok;
}

// EMSA-PSS of RFC 8017, left-padded with zeros to the modulus' size for the token's raw RSA.
QByteArray blocoPss(const Assinatura &a, const unsigned char *resumo, size_t tamResumo)
{
    // Without a separate MGF1 digest the mask uses the message digest. assinarResumo has already
    // refused PSS without a digest, so this is not null.
    const EVP_MD *mgf1 = a.mgf1 ? a.mgf1 : a.md;
    const int bitsMod = BN_num_bits(a.chave->n);
    // The encoded block has one bit less than the modulus, which keeps its value below it. For
    // 2048 bits that is 2047 bits and still 256 bytes; for 1025 bits it is 1024 bits and 128
    // bytes, one less than the modulus takes.
    const int bitsEm = bitsMod - 1;
    const int tamEm = (bitsEm + 7) / 8;
    const int h = int(tamResumo);
    int sal = a.sal;
    if (sal == RSA_PSS_SALTLEN_DIGEST)
        sal = h;
    else if (sal == RSA_PSS_SALTLEN_MAX || sal == RSA_PSS_SALTLEN_AUTO)
        sal = tamEm - h - 2;
    // Catches a block too short for the digest and salt, and also negative values that are none of
    // the markers handled above. The empty result makes assinarResumo fail.
    if (sal < 0 || tamEm < h + sal + 2)
        return {};
    QByteArray salt(sal, '\0');
    if (sal > 0 && RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), sal) != 1)
        return {};
    unsigned char hash[EVP_MAX_MD_SIZE];
    static const unsigned char zeros[8] = {};
    EVP_MD_CTX *c = EVP_MD_CTX_new();
    // The hash that goes into the block covers eight zero bytes, the message digest and the salt,
    // in that order; a verifier rebuilds the same sequence, so it cannot be changed.
    const bool ok = c && EVP_DigestInit_ex(c, a.md, nullptr) && EVP_DigestUpdate(c, zeros, 8)
                    && EVP_DigestUpdate(c, resumo, tamResumo)
                    && EVP_DigestUpdate(c, salt.constData(), size_t(sal))
                    && EVP_DigestFinal_ex(c, hash, nullptr);
    EVP_MD_CTX_free(c);
    if (!ok)
        return {};
    // The block is the masked part, the hash and a final byte. For 256 bytes, SHA-256 and a
    // 32-byte salt, the masked part is 223 bytes long: zeros up to 189, 0x01 at 190, the salt from
    // 191 to 222. The hash follows from 223 to 254 and 0xBC sits at 255.
    const int tamDb = tamEm - h - 1;
    QByteArray em(tamEm, '\0');
    auto *p = reinterpret_cast<unsigned char *>(em.data());
    p[tamDb - sal - 1] = 0x01;
    std::memcpy(p + tamDb - sal, salt.constData(), size_t(sal));
    // The mask is xored over the zeros, the 0x01 and the salt, so these have to be in place first.
    // The hash is its seed and is stored unmasked after that part.
    if (!mascarar(mgf1, hash, size_t(h), p, size_t(tamDb)))
        return {};
    // Clears the bits above the encoded length, which the mask may have set. With 256 bytes and
    // 2047 bits the shift is 1 and the byte is masked with 0x7F.
    p[0] &= static_cast<unsigned char>(0xFF >> (8 * tamEm - bitsEm));
    std::memcpy(p + tamDb, hash, size_t(h));
    p[tamEm - 1] = 0xBC;
    // Zero bytes are added just when the encoded block is shorter than the modulus: none for 2048
    // bits, one for 1025 bits, where 129 - 128 = 1.
    return QByteArray(a.chave->bytes() - tamEm, '\0') + em;
}

// The DigestInfo that PKCS #1 v1.5 signs; MD5+SHA-1 (TLS before 1.2) goes bare.
QByteArray digestInfo(const EVP_MD *md, const unsigned char *resumo, size_t tamResumo)
{
    // With no digest set the input is taken as already prepared by the caller and passed on
    // unchanged.
    if (!md || EVP_MD_is_a(md, "MD5-SHA1"))
        return QByteArray(reinterpret_cast<const char *>(resumo), qsizetype(tamResumo));
    X509_SIG *sig = X509_SIG_new();
    X509_ALGOR *alg = nullptr;
    ASN1_OCTET_STRING *valor = nullptr;
    QByteArray out;
    if (sig) {
        X509_SIG_getm(sig, &alg, &valor);
        // A null pointer makes i2d_X509_SIG allocate the buffer itself, which is why it is freed
        // here after its bytes have been copied. If a step fails the result stays empty, and
        // assinarResumo takes that as an error.
        unsigned char *der = nullptr;
        int tamanho = 0;
        if (X509_ALGOR_set0(alg, OBJ_nid2obj(EVP_MD_get_type(md)), V_ASN1_NULL, nullptr)
            && ASN1_OCTET_STRING_set(valor, resumo, int(tamResumo))
            && (tamanho = i2d_X509_SIG(sig, &der)) > 0)
            out = QByteArray(reinterpret_cast<const char *>(der), tamanho);
        OPENSSL_free(der);
        X509_SIG_free(sig);
    }
    return out;
}

// The common end of both ways of signing. It checks the sizes, builds the block for the chosen
// padding, has the token sign it and writes exactly as many bytes as the modulus has. Failures
// return 0 with the output untouched.
int assinarResumo(Assinatura &a, unsigned char *saida, size_t *tamSaida, size_t capacidade,
                  const unsigned char *resumo, size_t tamResumo)
{
    const size_t k = size_t(a.chave->bytes());
    // A null output asks for the size alone. It is answered before the digest is looked at, so
    // resumoFinaliza may pass a null digest here, and the token is not used.
    if (!saida) {
        *tamSaida = k;
        return 1;
    }
    // A digest of the wrong length would be wrapped under a name that does not fit it. Without a
    // chosen digest there is no length to compare with.
    if (capacidade < k || (a.md && tamResumo != size_t(EVP_MD_get_size(a.md))))
        return 0;
    const bool pss = a.preenchimento == RSA_PKCS1_PSS_PADDING;
    if (pss && !a.md)
        return 0;
    const QByteArray bloco = pss ? blocoPss(a, resumo, tamResumo)
                                 : digestInfo(a.md, resumo, tamResumo);
    if (bloco.isEmpty())
        return 0;
    unsigned long codigo = 0;
    // The PSS flag selects the token's raw RSA, since that block is already complete. For PKCS #1
    // v1.5 the token adds the padding itself, so it receives the bare DigestInfo.
    const QByteArray assinado = a.chave->sessao->assinar(bloco, pss, codigo);
    if (assinado.isEmpty() || size_t(assinado.size()) > k)
        return 0;
    // A token may drop leading zeros; the signature keeps the modulus' size.
    const size_t zeros = k - size_t(assinado.size());
    // If the modulus has 256 bytes and the token returns 255, one zero goes in front and the
    // signature still has 256.
    std::memset(saida, 0, zeros);
    std::memcpy(saida + zeros, assinado.constData(), size_t(assinado.size()));
    *tamSaida = k;
    return 1;
}

int assinaturaAssina(void *ctx, unsigned char *saida, size_t *tamSaida, size_t capacidade,
                     const unsigned char *resumo, size_t tamResumo)
{
    return assinarResumo(*static_cast<Assinatura *>(ctx), saida, tamSaida, capacidade, resumo,
                         tamResumo);
}

int resumoInicia(void *ctx, const char *nomeMd, void *chave, const OSSL_PARAM params[])
{
    auto *a = static_cast<Assinatura *>(ctx);
    if (!assinaturaInicia(ctx, chave, params))
        return 0;
    // The digest is set after the parameters, so the name given here, or SHA256 when there is
    // none, replaces one that came among them. The hash started below has to use the same digest
    // that assinarResumo later checks.
    if (!trocarMd(a->md, nomeMd ? nomeMd : "SHA256"))
        return 0;
    // A context used before is kept and started afresh, so the same operation can be initialised
    // again.
    if (!a->resumo)
        a->resumo = EVP_MD_CTX_new();
    return a->resumo && EVP_DigestInit_ex(a->resumo, a->md, nullptr);
}

int resumoAcrescenta(void *ctx, const unsigned char *dados, size_t tamanho)
{
    auto *a = static_cast<Assinatura *>(ctx);
    return a->resumo && EVP_DigestUpdate(a->resumo, dados, tamanho);
}

int resumoFinaliza(void *ctx, unsigned char *saida, size_t *tamSaida, size_t capacidade)
{
    auto *a = static_cast<Assinatura *>(ctx);
    if (!a->resumo)
        return 0;
    // The size query must not finish the hash: callers ask for the length first and call again
    // with a buffer, and the second call still needs the running state.
    if (!saida)
        return assinarResumo(*a, nullptr, tamSaida, capacidade, nullptr, 0);
    unsigned char resumo[EVP_MAX_MD_SIZE];
    unsigned int tamanho = 0;
    if (!EVP_DigestFinal_ex(a->resumo, resumo, &tamanho))
        return 0;
    return assinarResumo(*a, saida, tamSaida, capacidade, resumo, tamanho);
}

// ---- the provider ---------------------------------------------------------------------

template<typename F>
void (*funcao(F f))(void)
{
    // Dispatch tables hold each function under one generic pointer type, and OpenSSL casts it back
    // according to the number beside it. The compiler therefore does not check the match: a
    // function's signature has to be the one its number prescribes.
    return reinterpret_cast<void (*)(void)>(f);
}

const OSSL_DISPATCH funcoesChave[] = {
    {OSSL_FUNC_KEYMGMT_NEW, funcao(chaveNova)},
    {OSSL_FUNC_KEYMGMT_FREE, funcao(chaveLibera)},
    {OSSL_FUNC_KEYMGMT_HAS, funcao(chaveTem)},
    {OSSL_FUNC_KEYMGMT_IMPORT, funcao(chaveImporta)},
    {OSSL_FUNC_KEYMGMT_IMPORT_TYPES, funcao(chaveTiposImportados)},
    {OSSL_FUNC_KEYMGMT_EXPORT, funcao(chaveExporta)},
    {OSSL_FUNC_KEYMGMT_EXPORT_TYPES, funcao(chaveTiposExportados)},
    {OSSL_FUNC_KEYMGMT_GET_PARAMS, funcao(chaveParametros)},
    {OSSL_FUNC_KEYMGMT_GETTABLE_PARAMS, funcao(chaveParametrosLidos)},
    {OSSL_FUNC_KEYMGMT_MATCH, funcao(chaveIgual)},
    {OSSL_FUNC_KEYMGMT_QUERY_OPERATION_NAME, funcao(chaveOperacao)},
    {OSSL_FUNC_KEYMGMT_DUP, funcao(chaveCopia)},
    {0, nullptr}};

// There are no verify functions, so these keys are for signing. Entries that list the parameters
// stand beside those that get and set them, and the zero entry ends the table.
const OSSL_DISPATCH funcoesAssinatura[] = {
    {OSSL_FUNC_SIGNATURE_NEWCTX, funcao(assinaturaNova)},
    {OSSL_FUNC_SIGNATURE_FREECTX, funcao(assinaturaLibera)},
    {OSSL_FUNC_SIGNATURE_DUPCTX, funcao(assinaturaCopia)},
    {OSSL_FUNC_SIGNATURE_SIGN_INIT, funcao(assinaturaInicia)},
    {OSSL_FUNC_SIGNATURE_SIGN, funcao(assinaturaAssina)},
    {OSSL_FUNC_SIGNATURE_DIGEST_SIGN_INIT, funcao(resumoInicia)},
    {OSSL_FUNC_SIGNATURE_DIGEST_SIGN_UPDATE, funcao(resumoAcrescenta)},
    {OSSL_FUNC_SIGNATURE_DIGEST_SIGN_FINAL, funcao(resumoFinaliza)},
    {OSSL_FUNC_SIGNATURE_GET_CTX_PARAMS, funcao(assinaturaLe)},
    {OSSL_FUNC_SIGNATURE_GETTABLE_CTX_PARAMS, funcao(assinaturaLegiveis)},
    {OSSL_FUNC_SIGNATURE_SET_CTX_PARAMS, funcao(assinaturaDefine)},
    {OSSL_FUNC_SIGNATURE_SETTABLE_CTX_PARAMS, funcao(assinaturaDefiniveis)},
    {0, nullptr}};

// The names make the key an RSA key to whoever asks (the XML signer, TLS); the property
// keeps every other fetch on the default provider, which is found first.
const OSSL_ALGORITHM algoritmosChave[] = {
    {"RSA:rsaEncryption:1.2.840.113549.1.1.1", propriedades, funcoesChave, nullptr},
    {nullptr, nullptr, nullptr, nullptr}};

const OSSL_ALGORITHM algoritmosAssinatura[] = {
    {"RSA:rsaEncryption:1.2.840.113549.1.1.1", propriedades, funcoesAssinatura, nullptr},
    {nullptr, nullptr, nullptr, nullptr}};

const OSSL_ALGORITHM *consultar(void *, int operacao, int *semCache)
{
    *semCache = 0;
    // Only key management and signatures are offered. Null for the other operations tells OpenSSL
    // to look for them in another provider.
    switch (operacao) {
    case OSSL_OP_KEYMGMT:
        return algoritmosChave;
    case OSSL_OP_SIGNATURE:
        return algoritmosAssinatura;
    default:
        return nullptr;
    }
}

int iniciarProvedor(const OSSL_CORE_HANDLE *, const OSSL_DISPATCH *, const OSSL_DISPATCH **saida,
                    void **contexto)
{
    // OpenSSL keeps using this table and the context after the function returns, hence the static
    // storage. The context carries no data, and the functions that receive it ignore it.
    static const OSSL_DISPATCH funcoes[] = {
        {OSSL_FUNC_PROVIDER_QUERY_OPERATION, funcao(consultar)}, {0, nullptr}};
    static int marca = 0;
    *saida = funcoes;
    *contexto = &marca;
    return 1;
}

bool carregarProvedor()
{
    // The outcome is kept for the life of the process: later calls return the first result, and a
    // failed load is not tried again. Concurrent first calls wait until the loading is over.
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] {
        // Loading one provider by hand turns off the implicit default: load it first.
        ok = OSSL_PROVIDER_load(nullptr, "default")
             && OSSL_PROVIDER_add_builtin(nullptr, nomeProvedor, iniciarProvedor) == 1
             && OSSL_PROVIDER_load(nullptr, nomeProvedor);
    });
    return ok;
}

} // namespace

EVP_PKEY *chaveDoToken(X509 *cert, const std::shared_ptr<Sessao> &sessao)
{
    // This pointer is borrowed from the certificate and must not be freed. Its numbers are copied
    // below, so the new key does not depend on the certificate afterwards.
    EVP_PKEY *publica = X509_get0_pubkey(cert);
    if (!publica || !EVP_PKEY_is_a(publica, "RSA") || !sessao || !carregarProvedor())
        return nullptr; // only RSA company certificates are signed with
    BIGNUM *n = nullptr;
    BIGNUM *e = nullptr;
    OSSL_PARAM_BLD *bld = OSSL_PARAM_BLD_new();
    OSSL_PARAM *params = nullptr;
    // The address of the caller's pointer is what travels in the parameter. It need only stay
    // valid during this call, because chaveImporta runs inside EVP_PKEY_fromdata and takes its own
    // share there.
    const std::shared_ptr<Sessao> *endereco = &sessao;
    if (bld && EVP_PKEY_get_bn_param(publica, OSSL_PKEY_PARAM_RSA_N, &n)
        && EVP_PKEY_get_bn_param(publica, OSSL_PKEY_PARAM_RSA_E, &e)
        && OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_N, n)
        && OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_E, e)
        && OSSL_PARAM_BLD_push_octet_string(bld, paramSessao, &endereco, sizeof endereco))
        params = OSSL_PARAM_BLD_to_param(bld);
    EVP_PKEY *chave = nullptr;
    // The property query makes OpenSSL pick this provider's RSA; without it the default one could
    // be chosen, which knows nothing of the session parameter.
    EVP_PKEY_CTX *ctx = params ? EVP_PKEY_CTX_new_from_name(nullptr, "RSA", propriedades)
                               : nullptr;
    if (ctx && EVP_PKEY_fromdata_init(ctx) == 1)
        EVP_PKEY_fromdata(ctx, &chave, EVP_PKEY_KEYPAIR, params);
    // Reached on success and failure alike: the free functions accept null, so steps that never
    // ran need no special case. If building the key failed, the result is still null.
    EVP_PKEY_CTX_free(ctx);
    OSSL_PARAM_free(params);
    OSSL_PARAM_BLD_free(bld);
    BN_free(n);
    BN_free(e);
    return chave;
}

} // namespace kd::nfe::ssl::pkcs11
