#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "nfe/model/document/datetime.h"

// Fiscal-document utilities of the NF-e component and its signer: the access key and its
// random numeric code, display forms, checks of foreign-trade numbers, pieces cut out of XML
// text, the technical responsible's hash and the municipality look-ups.
namespace kd::nfe::xml {

using document::DateTime;

// The 44-digit key: UF, YYMM, CNPJ/CPF, model, series, number, form of issue, numeric code
// and check digit. A numeric code of 0 or -1 is drawn (see GerarCodigoNumerico), one of -2 or
// less becomes 0; the code used is read back with CodigoNumericoDaChave.
std::string GerarChaveAcesso(int codigoUF, DateTime emissao, const std::string &cnpjcpf, int serie,
                             int numero, int tipoEmissao, int codigoNumerico, int modelo);
// A random code from 0 to 99 999 998 that differs from the number and from the forbidden
// codes. One generator for the process, seeded once; safe from any thread.
int GerarCodigoNumerico(int numero);
// The digits in groups of four separated by single blanks.
std::string FormatarChaveAcesso(const std::string &chave);
// "000.001.234".
std::string FormatarNumeroDocumentoFiscal(const std::string &numero);

// The year checks compare with the current year, or with the year of `hoje` when given.
bool ValidarNumeroRE(const std::string &numero);
bool ValidarNumeroRE(const std::string &numero, std::chrono::year_month_day hoje);
bool ValidarNumeroDrawback(const std::string &numero);
bool ValidarNumeroDrawback(const std::string &numero, std::chrono::year_month_day hoje);
bool ValidarNumeroRECOPI(const std::string &numero);
bool ValidarNVE(const std::string &codigo);

// The value of the first attribute (by default Id) after the start of the element (or of
// the text). Throws EFisDFeException when the value's quotes are missing.
std::string ObterURIReferencia(const std::string &xml, const std::string &elemento = "",
                               const std::string &atributo = "Id");
// The element as a standalone text, keeping its namespace or given the one passed, with the
// input's XML declaration in front; "" when the element is absent.
std::string ExtrairGrupoXML(const std::string &xml, const std::string &elemento,
                            const std::string &nameSpace);
// Base64 of SHA-1 over the Windows-1252 bytes of the CSRT followed by the key.
std::string CalcularHashCSRT(const std::string &csrt, const std::string &chave);

// The municipality list behind the look-ups (locked: one is shared by the process), read from a "code;UF;name" file (UTF-8, one
// municipality a line) when first searched after its path changes.
class TFisIBGE
{
public:
    struct Municipio
    {
        int codigo = 0;
        std::string uf;
        std::string nome;
    };

    std::string CacheArquivo() const;
    void setCacheArquivo(const std::string &caminho);

    // The first municipality of the code; false when none.
    bool BuscarPorCodigo(int codigo, Municipio &achado);
    // Names compared without regard to case, accents and repeated blanks: a whole name first,
    // else the first name that begins with it. An empty UF matches any.
    bool BuscarPorNome(const std::string &nome, const std::string &uf, Municipio &achado);

private:
    void carregar();

    mutable std::mutex m_mutex;
    std::string m_cacheArquivo;
    std::string m_carregado;
    bool m_lido = false;
    std::vector<Municipio> m_municipios;
};

// The process-wide list, its file pointed at the folder (the program folder when empty).
TFisIBGE &InstanciaIBGE(const std::string &pasta);
std::string ObterNomeMunicipio(const std::string &uf, int codigo, const std::string &pasta);
int ObterCodigoMunicipio(const std::string &nome, const std::string &uf, const std::string &pasta);

} // namespace kd::nfe::xml
