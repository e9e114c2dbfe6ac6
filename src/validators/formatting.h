#pragma once

#include <string>

// Punctuation of Brazilian document and phone numbers. None of these validates: each
// takes text and gives text. In a mask each "*" is a place for one character of the
// value; every other character is copied.
namespace kd::validators {

// Fills the mask's places from the right with the trimmed value's characters from the
// right; places left over become "0", value characters left over are dropped.
std::string FormatarMascaraNumerica(const std::string &valor, const std::string &mascara);

std::string FormatarCPF(const std::string &documento);
std::string FormatarCNPJ(const std::string &documento);
std::string FormatarCAEPF(const std::string &documento);
// Empty for no digits, the CNPJ form for exactly 14 digits, else the CPF form.
std::string FormatarCNPJouCPF(const std::string &documento);
std::string FormatarCheque(const std::string &documento);
std::string FormatarPIS(const std::string &documento);
// 99999-999; a five-digit code is a city prefix and gets "000" after it.
std::string FormatarCEP(const std::string &cep);
std::string FormatarCEP(long long cep);
std::string FormatarSUFRAMA(const std::string &documento);
std::string FormatarPlaca(const std::string &placa);

// The state registration mask of the UF for a number of that length.
std::string MascaraIE(const std::string &numero, const std::string &uf);
std::string FormatarIE(const std::string &numero, const std::string &uf);

// Area code, toll-free, mobile and international forms, chosen by the count of digits.
std::string FormatarFone(const std::string &fone, const std::string &ddd = std::string());

} // namespace kd::validators
