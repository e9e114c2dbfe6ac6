#pragma once

#include <QString>

#include <optional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::partners {

// A partner row found by a check: its code, name and address.
struct PartnerRecord
{
    QString codigo;
    QString nome;
    QString endereco;
};

// A CPF or CNPJ checked and put into its stored form (empty for an empty text); nothing
// when the number is invalid.
struct PartnerDocument
{
    bool valido = false;
    QString texto;
};

// The registers whose rows the checks look at; each stands for one fixed table.
enum class PartnerTable { Customers, Suppliers, Carriers, Employees };

// The checks every partner register makes when a field is left: another partner with the
// same name, the CPF or CNPJ, a date field's text. They write nothing; the look-ups bind
// every value as a parameter and throw kd::db::Error when the database fails.
class PartnerChecks
{
public:
    PartnerChecks(db::Connection &conexao, PartnerTable table);

    // Another partner (code other than own) whose upper-cased name equals nome's.
    std::optional<PartnerRecord> namesake(const QString &nome, const QString &own) const;
    // "Existe um <noun> cadastrado com este nome!" with the other's code, name and address,
    // asking whether to go on.
    static QString namesakeQuestion(const QString &noun, const PartnerRecord &other);

    // How a valid number that lacks its punctuation is stored.
    enum class Masking {
        // A CPF without "-" and a CNPJ without "/" are masked.
        BySeparator,
        // Either is masked only while it has no "-".
        ByDash,
    };
    // juridica: a CNPJ (its check digits), else a CPF (the validator, "." "/" "-" ignored).
    static PartnerDocument document(const QString &texto, bool juridica,
                                    Masking masking = Masking::BySeparator);

    // A date field's text: empty, the empty mask, or a day as dd/mm/yyyy.
    static bool validDate(const QString &texto);

private:
    db::Connection &m_conexao;
    PartnerTable m_table;
};

} // namespace kd::partners
