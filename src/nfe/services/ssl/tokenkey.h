#pragma once

#include <memory>

struct evp_pkey_st;
struct x509_st;

// The token's RSA key as an OpenSSL key: a small provider of ours holds the certificate's
// public half and the token session, and its signature hands the padded block to the token
// (PKCS #1 v1.5 through the token's own padding, PSS through its raw RSA). So the XML
// signer, hashing with a signature and TLS client authentication all use it unchanged. The
// key cannot be exported with its private half: there is none outside the token.
namespace kd::nfe::ssl::pkcs11 {

class Sessao;

// The key of `cert` whose private operations `sessao` does, or null when the certificate's
// key is no RSA key. The caller frees it with EVP_PKEY_free; it keeps the session open.
evp_pkey_st *chaveDoToken(x509_st *cert, const std::shared_ptr<Sessao> &sessao);

} // namespace kd::nfe::ssl::pkcs11
