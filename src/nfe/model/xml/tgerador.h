#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "nfe/model/codes/documentcodes.h"
#include "nfe/model/document/datetime.h"
#include "nfe/model/document/decimal4.h"

// The XML field writer: group tags, typed fields and raw text appended to one growing text,
// optionally mirrored into a fixed-record TXT. Nothing is raised for content: every empty
// required field, size broken or failed check becomes a line of ListaDeAlertas and the field
// is written all the same, so the caller gets the whole text and the list of its problems.
namespace kd::nfe::xml {

using codes::TnfeFormatoGravacao;
using codes::TnfeTipoCampo;
using document::DateTime;
using document::Decimal4;

// The value of a field as the caller has it.
class TGeradorValor
{
public:
    TGeradorValor() = default;
    TGeradorValor(const char *texto)
        : m_valor(std::string(texto ? texto : ""))
    {
    }
    TGeradorValor(std::string texto)
        : m_valor(std::move(texto))
    {
    }
    template<std::integral I>
    requires(!std::same_as<I, bool>) TGeradorValor(I valor)
        : m_valor(static_cast<std::int64_t>(valor))
    {
    }
    TGeradorValor(Decimal4 valor)
        : m_valor(valor)
    {
    }
    TGeradorValor(double valor)
        : m_valor(valor)
    {
    }
    TGeradorValor(DateTime valor)
        : m_valor(valor)
    {
    }
    TGeradorValor(bool valor)
        : m_valor(valor)
    {
    }

    // The value as text: numbers in their shortest decimal form with a point, a date-time
    // "DD/MM/YYYY hh:nn:ss" ("" for the zero date), booleans "True"/"False".
    std::string texto() const;
    bool paraInteiro(std::int64_t &valor) const;
    DateTime paraDataHora() const;
    bool paraBooleano() const;

    using Valor = std::variant<std::monostate, std::string, std::int64_t, Decimal4, double,
                               DateTime, bool>;
    const Valor &valor() const { return m_valor; }

private:
    Valor m_valor;
};

// Decimal text with exactly `decimais` decimals and the separator, halves away from zero.
// A Decimal4 is formatted by integer arithmetic; a double from its shortest round-trip text,
// so 2.675 gives "2.68". "0" with the decimals when the value is not a number.
std::string FormatarDecimal(const TGeradorValor &valor, int decimais, char separador = '.');

class TGeradorOpcoes
{
public:
    char DecimalChar = '.';
    bool SomenteValidar = false;
    bool IdentarXML = false;
    bool RetirarEspacos = true;
    bool RetirarAcentos = true;
    int NivelIdentacao = 0;
    int TamanhoIdentacao = 3;
    bool SuprimirDecimais = false;
    bool TagVaziaNoFormatoResumido = true;
    std::string FormatoAlerta = "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.";
    std::string QuebraLinha;
};

class TGerador
{
public:
    // A maximum size that no value reaches.
    static constexpr int SemLimite = std::numeric_limits<int>::max() / 2;

    std::string ArquivoFormatoXML;
    std::string ArquivoFormatoTXT;
    std::vector<std::string> LayoutArquivoTXT;
    std::vector<std::string> ListaDeAlertas;
    TGeradorOpcoes Opcoes;
    std::string Prefixo;
    std::string IDNivel;
    std::string TagNivel;
    std::string IgnorarTagNivel;
    std::string IgnorarTagIdentacao;

    // A start tag, or an end tag when TAG begins with "/". TAG may carry attributes; a tag
    // ending in "/" is an empty element and opens no group in TagNivel.
    void wGrupo(const std::string &TAG, const std::string &ID = "", bool Identar = true);
    // ocorrencias: 1 required, 0 optional, negative skips the field.
    void wCampo(TnfeTipoCampo Tipo, const std::string &ID, const std::string &TAG, int min,
                int max, int ocorrencias, const TGeradorValor &valor,
                const std::string &Descricao = "", bool ParseTextoXML = true,
                const std::string &Atributo = "");
    void wCampoCNPJCPF(const std::string &ID1, const std::string &ID2, const std::string &CNPJCPF,
                       bool obrigatorio = true, bool PreencheZeros = true);
    void wCampoCNPJ(const std::string &ID, const std::string &CNPJ, int cPais, bool obrigatorio);
    void wCampoCPF(const std::string &ID, const std::string &CPF, int cPais, bool obrigatorio);
    // Records one alert; a blank message records nothing.
    void wAlerta(const std::string &ID, const std::string &TAG, const std::string &Descricao,
                 const std::string &Alerta);
    void wTexto(const std::string &Texto) { ArquivoFormatoXML += Texto; }

    void gtNivel(const std::string &ID);
    void gtCampo(const std::string &Tag, const std::string &ConteudoProcessado);
    void gtAjustarRegistros(const std::string &ID);

    // The TXT in Windows-1252 or the XML in UTF-8, followed by a line break. False when the
    // file cannot be written.
    bool SalvarArquivo(const std::string &CaminhoArquivo,
                       TnfeFormatoGravacao FormatoGravacao = TnfeFormatoGravacao::fgXML) const;

private:
    void identar();
};

} // namespace kd::nfe::xml
