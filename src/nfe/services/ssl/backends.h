#pragma once

#include "nfe/services/ssl/tdfessl.h"

// The back-ends the facade installs; their classes stay in their own files.
namespace kd::nfe::ssl {

std::unique_ptr<TDFeSSLCryptClass> newOpenSSLCrypt(TDFeSSL &owner);
std::unique_ptr<TDFeSSLXmlSignClass> newLibXml2Sign(TDFeSSL &owner);

} // namespace kd::nfe::ssl
