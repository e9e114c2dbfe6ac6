#pragma once

// The code lists a fresh shop needs before its first product and its first sale: the ICMS
// situation codes (origin digit + tax situation, as c000083 keeps them), the Simples
// Nacional codes (CSOSN), the common CFOPs of a shop, the payment forms and the fiscal
// document models. The tax codes are those the NF-e schema package enumerates, with their
// official names.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace kd::schema {

struct ReferenceList
{
    QString table;
    QStringList columns;
    QList<QVariantList> rows;
    // The c000000 counter the codes of the rows were taken from ("000014"), so that the next
    // code handed out follows them; empty when the codes are not counted.
    QString counter;
    QString counterName;
};

// A list is written only into an empty table, all its rows at once, so that a user's own
// rows are never joined by the list and a run that stopped half-way leaves none.
QList<ReferenceList> referenceLists();

} // namespace kd::schema
