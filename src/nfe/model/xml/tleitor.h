#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "nfe/model/codes/documentcodes.h"
#include "nfe/model/document/datetime.h"
#include "nfe/model/document/decimal4.h"

// The XML field reader: values found by literal tag texts, not by parsing. One document is
// held in Arquivo; groups are cut out of it level by level (rExtrai) and the fields of the
// current group (Grupo) are read by tag, without regard to letter case, converted by their
// field type. An absent group or field reads as empty text, 0 or no date. Raises kd::Error
// for the unreadable field types ("Tag <T> com conteúdo inválido. ..."), for date and time
// parts that are no numbers or no valid date, and when a file cannot be read.
namespace kd::nfe::xml {

using codes::TnfeTipoCampo;
using document::DateTime;
using document::Decimal4;

// A field as read: a text, an integer, a decimal or a date-time, by the field type.
class TLeitorValor
{
public:
    TLeitorValor() = default;
    explicit TLeitorValor(std::string texto)
        : m_valor(std::move(texto))
    {
    }
    explicit TLeitorValor(std::int64_t valor)
        : m_valor(valor)
    {
    }
    // The decimal with the text it was read from, so a fixed-point value takes its four
    // decimals from the text itself, rounded, never through a double's error.
    TLeitorValor(double valor, std::string texto)
        : m_valor(valor)
        , m_textoDecimal(std::move(texto))
    {
    }
    explicit TLeitorValor(DateTime valor)
        : m_valor(valor)
    {
    }

    // A number gives its decimal form (an absent integer gives "0"), a date its
    // "DD/MM/YYYY hh:nn:ss" form ("" for no date).
    std::string AsString() const;
    int AsInteger() const;
    std::int64_t AsInt64() const;
    double AsFloat() const;
    // Rounded half away from zero to four decimals.
    Decimal4 AsDecimal() const;
    DateTime AsDateTime() const;

private:
    std::variant<std::string, std::int64_t, double, DateTime> m_valor;
    std::string m_textoDecimal;
};

// Offset of the first procurado in texto at or after de, npos when none: a search made for
// tags, which start with the '<' that is everywhere in XML.
std::size_t AcharTexto(std::string_view texto, std::string_view procurado, std::size_t de = 0);

class TLeitor
{
public:
    TLeitor();

    std::string Arquivo;
    std::string Grupo;
    // Decimal fields hold digit strings with implied decimals.
    bool FloatIsIntString = false;
    // Entry n is the group last cut at level n; level 0 is Arquivo itself (entry 0 unused).
    std::array<std::string, 11> FNivel;
    std::vector<std::string> FGroup;

    // The file's lines, each followed by CR LF, decoded by their byte-order mark, else as
    // UTF-8 when they are that, else as Windows-1252; held as UTF-8.
    bool CarregarArquivo(const std::string &CaminhoArquivo);
    bool CarregarArquivo(std::istream &Stream);

    // The item-th group TagInicio of level nivel - 1, start tag to the first end tag of
    // TagFim (or TagInicio); kept as level nivel and as Grupo. Empty when absent, which empties
    // Grupo and leaves level nivel as it was. nivel is 1 to 10.
    // The text returned is level nivel itself (or an empty text), valid until the next cut.
    const std::string &rExtrai(int nivel, const std::string &TagInicio,
                               const std::string &TagFim = "", int item = 1);
    // The first field TAG of Grupo, also inside a nested group.
    TLeitorValor rCampo(TnfeTipoCampo Tipo, const std::string &TAG,
                        const std::string &TAGparada = "") const;
    // A field's text (already cut and trimmed) converted as rCampo converts it; TAG names it
    // in the error.
    static TLeitorValor Converter(TnfeTipoCampo Tipo, const std::string &conteudo,
                                  const std::string &TAG, bool FloatIsIntString = false);
    std::string rCampoCNPJCPF(const std::string &TAGparada = "") const;
    // An attribute of Grupo; the first occurrence at or after the text Tag wins over an
    // earlier one.
    std::string rAtributo(const std::string &Atributo, const std::string &Tag = "") const;
    // 1-based position of the last occurrence, 0 when none.
    static int PosLast(const std::string &SubStr, const std::string &S);
    void GroupStore();
    void GroupRestore(bool ARemoveLast = true);

private:
    // A "<...>" of the group last searched (without '<' inside): its 1-based position, where
    // its text starts and ends, and a hash of that text in capitals. The fields of one group
    // are read one after another: they are looked up here instead of searching the group
    // once or twice per field.
    struct Marca
    {
        std::uint32_t hash;
        int posicao;
        std::uint32_t inicio;
        std::uint32_t tamanho;
    };
    // Indexes Grupo when it changed since the last field read.
    void indexarGrupo() const;
    // The capitals of the group, made only for a name no single mark can be and for a group
    // too large to index.
    const std::string &grupoMaiusculo() const;
    // 1-based positions in the group of the first "<nome>" and the first "</nome>" (0 when
    // none); nome in capitals. fecha may be null when only the start tag is wanted.
    void marcas(std::string_view nome, int &abre, int *fecha) const;
    mutable std::string m_grupoDoCache;
    mutable std::string m_grupoMaiusculo;
    mutable bool m_temMaiusculo = false;
    mutable std::vector<Marca> m_marcas;
    mutable std::vector<int> m_tabela;
    mutable bool m_comMarcas = false;
};

} // namespace kd::nfe::xml
