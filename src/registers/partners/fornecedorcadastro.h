#pragma once

#include "registers/partners/partnerchecks.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::partners {

// Another supplier found by the duplicate checks of the register.
using FornecedorExistente = PartnerRecord;

// What keeps a supplier from being deleted: the rows that name it.
enum class UsoFornecedor { Nenhum, Parcelas, Compras };

// The document typed into the supplier's CPF/CNPJ field, checked and in its stored form.
using DocumentoFornecedor = PartnerDocument;

// juridica: a CNPJ (check digits), else a CPF. A valid text still lacking its "-" comes
// out masked; a valid text already punctuated is kept as typed.
DocumentoFornecedor conferirDocumentoFornecedor(const QString &texto, bool juridica);

// The state registration of a supplier of state uf: empty when it is valid (or "ISENTO"),
// else the validator's message.
QString conferirIeFornecedor(const QString &ie, const QString &uf);

// The statements of the supplier register beyond the supplier row: duplicates, uses that
// block a deletion, and the sums of its pages. Every value is a bound parameter; database
// failures throw kd::db::Error.
class FornecedorCadastro
{
public:
    explicit FornecedorCadastro(db::Connection &conexao);

    // Another supplier (code other than own) whose upper-cased name equals nome's.
    std::optional<FornecedorExistente> homonimo(const QString &nome, const QString &own) const;
    // The first supplier whose CNPJ is exactly documento (as stored).
    std::optional<FornecedorExistente> porDocumento(const QString &documento) const;
    // Payables first, then purchase invoices, then the old invoice headers.
    UsoFornecedor uso(const QString &codigo) const;

    // "Total:" of the entries: old invoice headers plus purchase invoices.
    double totalEntradas(const QString &codigo) const;
    // Twelve monthly purchase sums (stock movements of code 1), the oldest month first and
    // the month of hoje last.
    QList<double> comprasMensais(const QString &codigo, const QDate &hoje) const;
    // The first day of each of those months, in the same order.
    static QList<QDate> meses(const QDate &hoje);

private:
    std::optional<FornecedorExistente> first(const QString &sql, const QVariantList &params) const;

    db::Connection &m_conexao;
};

} // namespace kd::partners
