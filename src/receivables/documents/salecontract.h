#pragma once

// The sale contract with retention of title: what it is made of (the sale, its customer and
// her representatives, the goods, the open instalments, the company and its representatives
// from dll/contrato.ini), the one-row record "fscontrato" its templates read, and the choice
// of template by the kind of customer.

#include "platform/report/rowset.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::receivables::documents {

// The state's name for its two-letter code ("RO" "Rondonia"); empty for any other code.
QString stateName(const QString &uf);

// ", quinta-feira, 17 de dezembro de 2026".
QString contractDate(const QDate &date);

// Settings of dll/contrato.ini; a missing file leaves every value empty.
struct ContractSettings
{
    QString produto;                        // "PRODUTO" NOME
    QString nome1, cpf1, nome2, cpf2;       // "TESTEMUNHA"
    QHash<QString, QString> responsavel[2]; // "RESPONSAVEL_1", "RESPONSAVEL_2" by key
};
ContractSettings readContractSettings(const QString &programFolder);

struct ContractInstalment
{
    QDate vencimento;
    double valorAtual = 0;
};

// Everything read of the database for one sale; columns by their upper-case names.
struct ContractSource
{
    bool found = false;
    double total = 0;
    QDate data;
    QHash<QString, QString> cliente; // c000007
    QHash<QString, QString> empresa; // c999999
    QStringList produtos;            // the sale's goods, by name
    QList<ContractInstalment> prestacoes;
};
// Failures are kd::db::Error.
ContractSource readContractSource(db::Connection &connection, const QString &saleCode);

// What the user typed in the window.
struct ContractTyped
{
    QString produtoDescricao;
    QString produtoItens;
    QString test1Nome, test1Cpf, test2Nome, test2Cpf;
    QString numeroFiscal;
    bool cupom = false; // "Cupom" rather than "NF"
};

report::RowSet contractRecord(const ContractSource &source, const ContractSettings &settings,
                              const ContractTyped &typed);

// "rel\contrato_reserva.fr3" for a person (tipo 1), else "_j2" with a second representative
// and "_j1" without.
QString contractTemplate(const ContractSource &source);

} // namespace kd::receivables::documents
