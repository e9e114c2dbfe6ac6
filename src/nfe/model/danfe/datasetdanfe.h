#pragma once

#include "platform/report/rowset.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <vector>

// A named in-memory table as the DANFE templates read it: fields of fixed type and size in
// a fixed order, found by name without regard to case; a text longer than its field is cut
// to its first characters. Records are appended, posted or cancelled one at a time.
namespace kd::nfe::danfe {

enum class TTipoCampo { Texto, Float, Inteiro, DataHora, Booleano, Blob, Grafico };

struct TDefCampo
{
    QString Nome;
    TTipoCampo Tipo = TTipoCampo::Texto;
    int Tamanho = 0; // characters of a text field
};

class TDataSetDANFE final : public report::RowSource
{
public:
    TDataSetDANFE(QString nome, std::vector<TDefCampo> campos);

    const QString &Nome() const { return m_nome; }
    const std::vector<TDefCampo> &Campos() const { return m_campos; }
    const TDefCampo *Campo(const QString &nome) const;
    // Closes the table and replaces its field definitions.
    void DefinirCampos(std::vector<TDefCampo> campos);

    void Close();
    // New empty storage; the table is open afterwards.
    void CreateDataSet();
    bool Active() const { return m_ativo; }

    // A new record, filled by SetValor and kept by Post or dropped by Cancel.
    void Append();
    void Post();
    void Cancel();
    bool Editando() const { return m_editando; }
    // Converted to the field's type; null stays null. A field the table lacks is a fault of
    // the caller.
    void SetValor(const QString &campo, const QVariant &valor);
    // Of the record being appended, else of the current record.
    QVariant Valor(const QString &campo) const;
    QVariant Valor(int registro, const QString &campo) const;
    int RecordCount() const { return m_linhas.rowCount(); }

    // "Nome.Campo=valor" for every field of every record, one per line.
    QString Despejo() const;

    void first() override { m_linhas.first(); }
    void next() override { m_linhas.next(); }
    bool eof() const override { return m_linhas.eof(); }
    int fieldCount() const override { return int(m_campos.size()); }
    int fieldIndex(const QString &name) const override;
    QVariant value(int index) const override { return m_linhas.value(index); }
    using RowSource::value;

private:
    QStringList nomesDosCampos() const;

    QString m_nome;
    std::vector<TDefCampo> m_campos;
    QHash<QString, int> m_indice; // lower-case names
    report::RowSet m_linhas;
    QVariantList m_registro;
    bool m_ativo = false;
    bool m_editando = false;
};

} // namespace kd::nfe::danfe
