#pragma once

// What the purchase note reads of the registers (companies, suppliers, fiscal models,
// CFOPs, the chart of accounts, the carriers) and of earlier notes.

#include <QString>
#include <QStringList>

#include <optional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::purchasing {

struct SupplierInfo
{
    QString codigo, nome, uf, cnpj, ie;
    // CNPJ, state and state registration all filled.
    bool complete() const;
};

struct CarrierInfo
{
    QString placa, ufplaca, cpf, rg, endereco, cidade, uf;
};

class NoteRegisters
{
public:
    explicit NoteRegisters(db::Connection &connection);

    std::optional<SupplierInfo> supplier(const QString &codigo) const;
    // The company's state; nullopt when there is no such company.
    std::optional<QString> companyState(const QString &codigo) const;
    QString firstCompany() const;
    // The model's SIGLA for its two-digit SINTEGRA code.
    std::optional<QString> modelSigla(const QString &sintegra) const;
    bool entryCfop(const QString &cfop) const;
    std::optional<QString> accountName(const QString &codigo) const;
    QStringList carrierNames() const;
    std::optional<CarrierInfo> carrier(const QString &nome) const;
    // The note of that number when exactly one exists: its supplier and products total.
    std::optional<std::pair<QString, double>> onlyNoteNumbered(const QString &numero) const;

private:
    db::Connection &m_connection;
};

} // namespace kd::purchasing
