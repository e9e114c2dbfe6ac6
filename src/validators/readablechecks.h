#pragma once

#include <string>

// The one-shot CNPJ and state-registration checks as they stood before their one-pass
// rewrite: the readable rule the fast checks are held to, answer for answer and in time.
namespace kd::validators::readable {

std::string ValidarCNPJ(const std::string &documento);
std::string ValidarIE(const std::string &documento, const std::string &uf);

} // namespace kd::validators::readable
