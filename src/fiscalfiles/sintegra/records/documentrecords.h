#pragma once

#include "fiscalfiles/sintegra/sintegrarun.h"

#include <QHash>
#include <QString>

namespace kd::fiscalfiles::sintegra::records {

// A participant of a document as its register holds it.
struct Participant
{
    QString NOME;
    QString DOCUMENTO; // the customer's CPF or the supplier's CNPJ
    QString IE;
    QString UF;
};

// Customers (c000007) and suppliers (c000009) looked up once per run by code.
class ParticipantCache
{
public:
    explicit ParticipantCache(db::Connection &connection)
        : m_connection(connection)
    {
    }
    const Participant &customer(const QString &code);
    const Participant &supplier(const QString &code);

private:
    db::Connection &m_connection;
    QHash<QString, Participant> m_customers;
    QHash<QString, Participant> m_suppliers;
};

// Record 50: the ICMS totals of every invoice, in three passes (outgoing, own entry,
// received).
class Registro50Builder : public SintegraRecordBuilder
{
public:
    bool build(SintegraRun &run, QString &Err_Msg, int &qnt_ok, int &qnt_erro) override;
};

// Record 51: the IPI totals, for a company that pays IPI.
class Registro51Builder : public SintegraRecordBuilder
{
public:
    bool build(SintegraRun &run, QString &Err_Msg, int &qnt_ok, int &qnt_erro) override;
};

// Record 53: tax substitution, for a company that is a substitute.
class Registro53Builder : public SintegraRecordBuilder
{
public:
    bool build(SintegraRun &run, QString &Err_Msg, int &qnt_ok, int &qnt_erro) override;
};

// zerarcodigo: the code left-padded with "0" to `length`.
QString zerarcodigo(const QString &code, int length);
// sonumeros: the text without "/", "-" and ".".
QString sonumeros(const QString &text);

} // namespace kd::fiscalfiles::sintegra::records
