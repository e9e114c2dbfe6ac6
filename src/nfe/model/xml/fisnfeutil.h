#pragma once

#include <string>
#include <string_view>

#include "nfe/model/codes/documentcodes.h"
#include "nfe/model/document/datetime.h"

// Free helpers of the NF-e writers and readers: UF codes, the checks of codes the layout
// uses, the parts of a 44-digit access key, fixed-width texts and the text filter applied to
// every text field (with its reverse). Texts are UTF-8; where the layout's 8-bit code page
// matters it is Windows-1252. None of these raises: bad input gives "", 0, -1 or false.
namespace kd::nfe::xml {

using document::DateTime;

// UF codes. 90 and 91 read back as "DF"; "DF" gives 53; "EX" (abroad) is a UF without code.
std::string CodigoParaUF(int codigo);
// Case-sensitive: "sp" gives 0, as do "EX" and unknown texts.
int UFParaCodigo(const std::string &uf);
bool ValidarCodigoUF(int codigo);
// The 27 UFs and "EX".
bool ValidarUF(const std::string &uf);

// Codes the XML writer checks for its alerts.
bool ValidarCodigoMunicipio(int codigo);
// 1 for a code of the country table; else 0 when its check digit is right, -1 when not.
// Callers take anything but 1 as invalid.
int ValidarCodigoPais(int codigo);
bool ValidarItemListaServico(int codigo);
// A referenced paper note is of model 1, or also 2 from layout 4.00 on.
bool ValidarModeloReferenciado(int modelo, double versao);
// "YYMM": four digits, month 01 to 12.
bool ValidarAnoMes(const std::string &texto);
// Not empty and digits 0-9 only.
bool TextoNumerico(std::string_view texto);
bool InscricaoSUFRAMAValida(const std::string &texto);
bool CNPJValido(const std::string &texto);
bool CPFValido(const std::string &texto);
bool CNPJouCPFValido(const std::string &texto);
bool GTINValido(const std::string &texto);
bool PrefixoGTINValido(const std::string &texto);
bool InscricaoEstadualValida(const std::string &ie, const std::string &uf);

// Access key. The part readers take the digits of the text (other characters dropped) and
// give 0 for a part that is not a number.
struct DigitoChave
{
    bool ok = false; // false unless the text held exactly 43 digits
    int digito = 0;
};
DigitoChave CalcularDigitoChave(const std::string &chave);
bool ValidarChaveAcesso(const std::string &chave);
std::string ModeloDaChave(const std::string &chave);
int UFDaChave(const std::string &chave);
int SerieDaChave(const std::string &chave);
int CodigoNumericoDaChave(const std::string &chave);
int TipoEmissaoDaChave(const std::string &chave);
int DigitoDaChave(const std::string &chave);
// The issuer's CPF (11 digits) for the series the layout keeps for individuals, else the
// CNPJ (14 digits).
std::string CNPJCPFDaChave(const std::string &chave);
// The numeric code of a new key differs from the document number and from the 20 codes
// the layout forbids.
bool CodigoNumericoPermitido(long long codigo, long long numero);

// Texts.
// Zero-filled on the left to the width; a longer text keeps its rightmost characters.
std::string ZerosAEsquerda(long long valor, int largura);
// 2019-02-17T08:05:09: no fraction, no offset.
std::string DataHoraParaXML(DateTime momento);
// The filter of every text field before it is written: accents removed (optional), the five
// XML characters escaped, double blanks collapsed (optional), line breaks replaced by the
// separator (optional), ends trimmed. Characters outside Windows-1252 become '?'.
std::string FiltrarTextoXML(bool retirarEspacos, const std::string &texto,
                            bool retirarAcentos = true, bool substituirQuebrasLinha = true,
                            const std::string &quebraDeLinha = ";");
// The reverse, applied by the reader: entities decoded once, "&#x...;" as one Unicode
// character, a CDATA section unwrapped, the result trimmed.
std::string DecodificarTextoXML(const std::string &texto);
// Whether the tag begins with an item of a list in which every item is framed by bars
// ("|NFe|infNFe|"); empty items are skipped.
bool TagNaLista(std::string_view tag, std::string_view lista);
// 1-based position of the first occurrence at or after inicio; 0 when none.
int PosicaoAPartirDe(std::string_view procurado, std::string_view texto, int inicio = 1);

template<typename T>
T EscolherValor(bool condicao, const T &a, const T &b)
{
    return condicao ? a : b;
}

// Helpers shared by the XML code of this folder.
namespace detail {
// The decimals of the tcDe2 ... tcDe10 field types; -1 for the other types.
int decimaisDoTipo(codes::TnfeTipoCampo tipo);
std::string somenteNumeros(std::string_view texto);
std::string trim(std::string_view texto);
// The same cut as trim, as a view of the text.
std::string_view aparado(std::string_view texto);
std::string upper(std::string_view texto);
// Number of Unicode characters of a UTF-8 text.
int tamanhoUtf8(std::string_view texto);
void substituirTodos(std::string &texto, std::string_view de, std::string_view para);
std::string paraWindows1252(const std::string &utf8);
std::string deWindows1252(const std::string &bytes);
} // namespace detail

} // namespace kd::nfe::xml
