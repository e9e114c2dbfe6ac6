#pragma once

#include <string>

// The one-shot CNPJ and state-registration checks as they stood before their one-pass
// rewrite, kept frozen so that bench_validators can measure today's against them in one run.
namespace kd::bench::today {

std::string ValidarCNPJ(const std::string &documento);
std::string ValidarIE(const std::string &documento, const std::string &uf);

} // namespace kd::bench::today
