#pragma once

// What "NOTAS FISCAIS DE ENTRADA | Relação" lists: the notes entered within a date range
// (optionally of one supplier), or every note of a number; their count and total.

#include <QDate>
#include <QList>
#include <QString>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::purchasing {

struct NoteListRow
{
    QString codigo, obs7, numero, fornecedor, nomeFornecedor, modelo, especie, serie, cfop;
    QString empresa; // the company's FILIAL
    QDate emissao, lancamento;
    double total = 0, baseIcms = 0, valorIcms = 0, isento = 0, outras = 0, ipi = 0;
    int situacao = 0;
};

struct NoteListFilter
{
    QDate from, to;
    QString supplier; // the box's text: its first six characters are the code
    QString number;   // "000000" or empty: no number condition
};

// The columns a title click may order by (the supplier title orders by supplier, then date).
enum class NoteOrder {
    Lancamento,
    Numero,
    Emissao,
    Sequencia,
    Modelo,
    Especie,
    Serie,
    Cfop,
    Total,
    BaseIcms,
    ValorIcms,
    Ipi,
    Fornecedor
};

struct NoteListSummary
{
    int count = 0;
    double total = 0;
};

class NoteList
{
public:
    explicit NoteList(db::Connection &connection);

    // With a number: every note of it, whatever its dates and supplier; else the range and
    // the supplier.
    QList<NoteListRow> read(const NoteListFilter &filter,
                            NoteOrder order = NoteOrder::Lancamento) const;
    static NoteListSummary summary(const QList<NoteListRow> &rows);
    // The first and last day of the month of a date.
    static NoteListFilter monthOf(const QDate &day);

private:
    db::Connection &m_connection;
};

} // namespace kd::purchasing
