#pragma once

// The customer's debt statement on the roll printer ("EXTRATO DE DEBITO"): 48 columns, the
// company header, the customer, one line per instalment with its days overdue and today's
// balance, and the total. A pure function of its data; printing is the caller's.

#include "platform/textprint/textdocument.h"

#include <QDate>
#include <QList>
#include <QString>

namespace kd::receivables::documents {

struct DebtStatementLine
{
    QDate emissao;
    QDate vencimento;
    int dias = 0;
    double restante = 0;
};

struct DebtStatement
{
    QString fantasia, endereco, cidade, cep, telefone; // the company
    QString codigo, nome, cpf, rg;                     // the customer
    QDate emissao;                                     // today
    int feedLines = 0;                                 // c000001.BOBINA_SUBIRPAPEL
    QList<DebtStatementLine> lines;
};

textprint::TextDocument debtStatementDocument(const DebtStatement &statement);

} // namespace kd::receivables::documents
