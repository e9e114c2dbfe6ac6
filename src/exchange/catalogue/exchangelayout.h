#pragma once

#include <QList>
#include <QString>

// The catalogue exchange files: one fixed-width layout per file, shared by the export and the
// import so that both read the same positions. A field is one column of its table; a line is
// the fields joined with no separator.
namespace kd::exchange::catalogue {

enum class Align {
    RightZeros,  // fill "0" in front of the value
    RightSpaces, // fill " " in front
    LeftSpaces,  // fill " " after the value
    LeftZeros,   // fill "0" after
};

// How the column's value becomes text and back.
enum class Kind {
    Text,
    Integer,
    Number, // general form, decimal comma
    Date,   // dd/mm/yyyy
};

struct ExchangeField
{
    QString column;
    int width = 0;
    Align align = Align::LeftSpaces;
    Kind kind = Kind::Text;
};

enum class ExchangeFile {
    Produto,
    Cliente,
    Mensagem,
    Serial,
    ProdGrade,
    Grupo,
    Subgrupo,
    GradesGrupo,
    CodBarra,
    Marca,
    Fornecedor,
};

class ExchangeLayout
{
public:
    // Throws std::logic_error when the widths do not add up to `length`.
    ExchangeLayout(QString fileName, QString table, int length, QList<ExchangeField> fields);

    const QString &fileName() const { return m_fileName; } // "qv_produto.txt"
    const QString &table() const { return m_table; }       // "c000025"
    int length() const { return m_length; }
    const QList<ExchangeField> &fields() const { return m_fields; }
    int offset(int field) const { return m_offsets.at(field); } // 0-based
    // The field of a column; -1 when the layout has none.
    int indexOf(const QString &column) const;
    // "CODIGO, CODBARRA, ..." in field order, for the reading statement.
    QString columnList() const;

private:
    QString m_fileName;
    QString m_table;
    int m_length = 0;
    QList<ExchangeField> m_fields;
    QList<int> m_offsets;
};

const ExchangeLayout &layout(ExchangeFile file);

} // namespace kd::exchange::catalogue
