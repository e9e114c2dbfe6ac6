/*
 * Describes fixed-width exchange files as data: each layout names a file, its table, its line
 * length and its columns in line order. The builders in the unnamed namespace assemble the layouts
 * from small field helpers that fix a column's kind and its usual width and alignment. The
 * constructor turns the widths into start positions and refuses a layout whose widths do not add
 * up to the declared length. Callers get the finished layouts through layout(), which builds them
 * together on its first call and hands out references to them afterwards.
 */
#include "exchange/catalogue/exchangelayout.h"

#include <stdexcept>

namespace kd::exchange::catalogue {

// The length is given separately from the fields on purpose: it is the independent figure the sum
// of the widths is checked against. A column added, removed or resized therefore needs the length
// changed too. The check sees only the sum, so swapping two columns or moving width from one to
// another still passes.
ExchangeLayout::ExchangeLayout(QString fileName, QString table, int length,
                               QList<ExchangeField> fields)
    : m_fileName(std::move(fileName))
    , m_table(std::move(table))
    , m_length(length)
    , m_fields(std::move(fields))
{
    // The position is stored before the width is added, so m_offsets runs parallel to m_fields and
    // holds where each column starts, counted from 0. For codbarra the widths 6, 6 and 13 give
    // offsets 0, 6 and 12, and the running total ends at 25.
    int at = 0;
    for (const ExchangeField &f : m_fields) {
        m_offsets << at;
        at += f.width;
    }
    // The message reads m_fileName because the fileName parameter has already been moved from.
    if (at != m_length)
        throw std::logic_error("exchange layout " + m_fileName.toStdString() + ": widths give "
                               + std::to_string(at));
}

// Linear search with an exact, case-sensitive comparison; the first match wins. The result indexes
// m_fields and m_offsets alike, and -1 means the layout has no such column, so check it before
// indexing.
int ExchangeLayout::indexOf(const QString &column) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).column == column)
            return i;
    return -1;
}

// Names come out in field order, so values listed beside them must follow the same order. A layout
// without fields gives an empty string.
QString ExchangeLayout::columnList() const
{
    QStringList names;
    for (const ExchangeField &f : m_fields)
        names << f.column;
    return names.join(QStringLiteral(", "));
}

namespace {

using enum Align;
using enum Kind;

// Codes share their alignment with numbers but keep the kind Text, which sets them apart from
// integer() columns.
ExchangeField code(const char *column, int width = 6)
{
    return {QString::fromLatin1(column), width, RightZeros, Text};
}
ExchangeField text(const char *column, int width, Align align = LeftSpaces)
{
    return {QString::fromLatin1(column), width, align, Text};
}
// The width is fixed at 18, so decimal columns cannot be narrowed one by one without a new
// parameter here.
ExchangeField number(const char *column)
{
    return {QString::fromLatin1(column), 18, RightZeros, Number};
}
// The alignment can be overridden because DATAVENDA in the serial layout uses LeftSpaces, unlike
// the other dates.
ExchangeField date(const char *column, Align align = RightZeros)
{
    return {QString::fromLatin1(column), 10, align, Date};
}
// Has no default width, since integer columns range from 1 to 18 positions.
ExchangeField integer(const char *column, int width, Align align = RightZeros)
{
    return {QString::fromLatin1(column), width, align, Integer};
}

// Column names go unchanged into columnList() and indexOf(), so a spelling such as LOCALICAZAO is
// part of the contract and must not be tidied here alone. Offsets follow from the order: PRODUTO
// starts at 19, after 6 for CODIGO and 13 for CODBARRA.
ExchangeLayout produto()
{
    return {QStringLiteral("qv_produto.txt"),
            QStringLiteral("c000025"),
            601,
            {code("CODIGO"),
             text("CODBARRA", 13),
             text("PRODUTO", 60),
             text("UNIDADE", 2),
             date("DATA_CADASTRO"),
             code("CODGRUPO"),
             code("CODSUBGRUPO"),
             code("CODFORNECEDOR"),
             code("CODMARCA"),
             date("DATA_ULTIMACOMPRA"),
             text("NOTAFISCAL", 6),
             number("PRECOCUSTO"),
             number("PRECOVENDA"),
             date("DATA_ULTIMAVENDA"),
             number("ESTOQUE"),
             number("ESTOQUEMINIMO"),
             text("CODALIQUOTA", 3),
             text("LOCALICAZAO", 50),
             number("PESO"),
             text("VALIDADE", 20),
             number("COMISSAO"),
             integer("USA_BALANCA", 1, LeftZeros),
             integer("USA_SERIAL", 1, LeftZeros),
             integer("USA_GRADE", 1, LeftZeros),
             code("CODRECEITA"),
             date("DATA_ULTIMACOMPRA_ANTERIOR"),
             text("NOTAFISCAL_ANTERIOR", 6),
             number("PRECOCUSTO_ANTERIOR"),
             number("PRECOVENDA_ANTERIOR"),
             number("CUSTOMEDIO"),
             text("AUTO_APLICACAO", 60),
             text("AUTO_COMPLEMENTO", 60),
             date("DATA_REMARCACAO_CUSTO"),
             date("DATA_REMARCACAO_VENDA"),
             integer("SITUACAO", 1),
             number("ALIQUOTA"),
             text("CST", 3, RightZeros),
             number("PRECO_PROMOCAO"),
             date("DATA_PROMOCAO"),
             date("FIM_PROMOCAO")}};
}

// NASCIMENTO has the width and alignment of a date() column but the kind Text, so it is not
// handled as a Date. CODCONVENIO is likewise a plain text column of 10, not a six-wide code().
ExchangeLayout cliente()
{
    return {QStringLiteral("qv_cliente.txt"),
            QStringLiteral("c000007"),
            950,
            {code("CODIGO"),
             text("NOME", 80),
             text("APELIDO", 50),
             text("ENDERECO", 80),
             text("BAIRRO", 30),
             text("CIDADE", 40),
             text("UF", 2),
             text("CEP", 10),
             text("COMPLEMENTO", 40),
             integer("MORADIA", 10, LeftSpaces),
             integer("TIPO", 18),
             integer("SITUACAO", 18),
             text("TELEFONE1", 20),
             text("TELEFONE2", 20),
             text("TELEFONE3", 20),
             text("CELULAR", 20),
             text("EMAIL", 50),
             text("RG", 25),
             text("CPF", 18),
             text("FILIACAO", 50),
             text("ESTADOCIVIL", 15),
             text("CONJUGE", 60),
             text("PROFISSAO", 30),
             text("EMPRESA", 40),
             number("RENDA"),
             number("LIMITE"),
             text("REF1", 50),
             text("REF2", 50),
             code("CODVENDEDOR"),
             date("DATA_CADASTRO"),
             date("DATA_ULTIMACOMPRA"),
             text("NASCIMENTO", 10, RightZeros),
             code("CODREGIAO"),
             text("CODCONVENIO", 10),
             text("COD_MUNICIPIO_IBGE", 10)}};
}

// Targets the same table as cliente(), c000007, but carries only the code and six note columns: 6
// + 6 * 80 = 486.
ExchangeLayout mensagem()
{
    return {QStringLiteral("qv_mensagem.txt"),
            QStringLiteral("c000007"),
            486,
            {code("CODIGO"), text("OBS1", 80), text("OBS2", 80), text("OBS3", 80),
             text("OBS4", 80), text("OBS5", 80), text("OBS6", 80)}};
}

ExchangeLayout serial()
{
    return {QStringLiteral("qv_serial.txt"),
            QStringLiteral("c000022"),
            240,
            {code("CODIGO"), code("CODPRODUTO"), text("SERIAL", 30), number("ESTOQUE"),
             code("CODCLIENTE"), number("PRECOCUSTO"), number("PRECOVENDA"),
             date("DATAVENDA", LeftSpaces), integer("SITUACAO", 1), text("CLIENTE", 80),
             code("CODNOTA"), code("CODITEM"), date("DATACOMPRA"), code("NUMERONOTA"),
             code("CODFORNECEDOR"), code("CODVENDA_ITEM"), integer("FILTRO", 1),
             code("CODVENDA")}};
}

// NUMERACAO takes 6 positions here but 30 in gradesgrupo(), so the two widths must not be swapped.
ExchangeLayout prodgrade()
{
    return {QStringLiteral("qv_prodgrade.txt"),
            QStringLiteral("c000021"),
            64,
            {code("CODIGO"), code("CODPRODUTO"), text("NUMERACAO", 6), text("CODBARRA", 13),
             number("ESTOQUE"), text("COR", 15)}};
}

ExchangeLayout grupo()
{
    return {QStringLiteral("qv_grupo.txt"),
            QStringLiteral("c000017"),
            37,
            {code("CODIGO"), text("GRUPO", 30), text("ALTERA_PRECO_ABCFARMA", 1)}};
}

ExchangeLayout subgrupo()
{
    return {QStringLiteral("qv_subgrupo.txt"),
            QStringLiteral("c000018"),
            43,
            {code("CODIGO"), code("CODGRUPO"), text("SUBGRUPO", 30),
             text("ALTERA_PRECO_ABCFARMA", 1)}};
}

ExchangeLayout gradesgrupo()
{
    return {QStringLiteral("qv_gradesgrupo.txt"),
            QStringLiteral("c000020"),
            47,
            {code("CODIGO"), code("CODSUBGRUPO"), text("NUMERACAO", 30), integer("ORDEM", 5)}};
}

ExchangeLayout codbarra()
{
    return {QStringLiteral("qv_codbarra.txt"),
            QStringLiteral("c000055"),
            25,
            {code("CODIGO"), code("CODPRODUTO"), text("CODBARRA", 13)}};
}

// The phone columns override the default of text() with RightSpaces, as the phone, contact and fax
// columns of fornecedor() do.
ExchangeLayout marca()
{
    return {QStringLiteral("qv_marca.txt"),
            QStringLiteral("c000019"),
            542,
            {code("CODIGO"), text("NOME", 80), text("ENDERECO", 80), text("BAIRRO", 30),
             text("CIDADE", 40), text("UF", 2), text("CEP", 10),
             text("TELEFONE1", 20, RightSpaces), text("TELEFONE2", 20, RightSpaces),
             text("CELULAR1", 20, RightSpaces), text("CELULAR2", 20, RightSpaces),
             text("EMAIL", 80), text("HOMEPAGE", 80), text("CNPJ", 24), text("IE", 20),
             date("DATA")}};
}

ExchangeLayout fornecedor()
{
    return {QStringLiteral("qv_fornecedor.txt"),
            QStringLiteral("c000009"),
            1089,
            {code("CODIGO"),
             text("NOME", 80),
             text("FANTASIA", 50),
             text("ENDERECO", 80),
             text("BAIRRO", 30),
             text("CIDADE", 40),
             text("UF", 2),
             text("CEP", 10),
             text("TELEFONE1", 20, RightSpaces),
             text("TELEFONE2", 20, RightSpaces),
             text("CONTATO1", 40, RightSpaces),
             text("CONTATO2", 40, RightSpaces),
             text("FAX", 20, RightSpaces),
             text("CELULAR1", 20, RightSpaces),
             text("CELULAR2", 20, RightSpaces),
             text("EMAIL", 80),
             text("HOMEPAGE", 80),
             text("CNPJ", 24),
             text("IE", 20),
             text("BANCO", 30),
             text("AGENCIA", 15),
             text("CONTA", 20),
             text("OBS1", 80),
             text("OBS2", 80),
             text("OBS3", 80),
             date("DATA"),
             integer("TIPO", 1, LeftZeros),
             text("IM", 25),
             text("CNAE", 10),
             text("COD_MUNICIPIO_IBGE", 10),
             text("IBGE", 5),
             integer("ASSISTENCIA_TECNICA", 1, LeftZeros),
             text("COMPLEMENTO", 40)}};
}

} // namespace

// The enumerator's value is used directly as the array index without a range check, so the array
// must keep the order of ExchangeFile, and a new enumerator needs its layout at the matching
// position.
const ExchangeLayout &layout(ExchangeFile file)
{
    // Built once, on the first call, and kept until the program ends, so the returned references
    // stay valid. One layout with a wrong length makes that call throw whichever file was asked
    // for, and the next call tries the whole array again.
    static const ExchangeLayout layouts[] = {produto(),   cliente(), mensagem(),  serial(),
                                             prodgrade(), grupo(),   subgrupo(),  gradesgrupo(),
                                             codbarra(),  marca(),   fornecedor()};
    return layouts[int(file)];
}

} // namespace kd::exchange::catalogue
