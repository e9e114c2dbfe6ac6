#pragma once

// The cheque portfolio (c000040): reading, the checks and writes of the entry and capture
// forms, deletion, the customer's earlier accounts, the filter of the portfolio window and
// the state change with its columns. Writes run on the caller's unit of work.

#include "platform/error/error.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace kd::db {
class Connection;
class Transaction;
} // namespace kd::db

namespace kd::bank {

struct Cheque
{
    QString code;
    QString customer;      // CODCLIENTE, required
    QString holder;        // TITULAR
    QString bank;          // CODBANCO
    QString agency;        // AGENCIA
    QString account;       // CONTA of the customer
    QDate accountDate;     // DATA_CONTA
    QString number;        // NUMERO
    QDate issue;           // EMISSAO
    QDate due;             // VENCIMENTO, required
    double value = 0.0;    // VALOR, not 0
    double discount = 0.0; // DESCONTO
    double net = 0.0;      // LIQUIDO
    QString document;      // CODVENDA
    QString obs1, obs2;
    int state = 1;                                       // SITUACAO
    QDate deposit1, deposit2, return1, return2, settled; // the DATA_ columns, DATA_BAIXA
    QString destino;
    QString ownAccount;       // CODCONTA_CORRENTE (c000041.CODIGO)
    QString ownAccountNumber; // CODCONTA (c000041.CONTA)
};

// A cheque refused by a check; field names the control to focus ("VALOR", "VENCIMENTO",
// "CODCLIENTE"; empty for others).
class ChequeRefused : public kd::Error
{
public:
    ChequeRefused(const QString &text, QString field = {})
        : kd::Error(text)
        , m_field(std::move(field))
    {
    }
    const QString &field() const { return m_field; }

private:
    QString m_field;
};

// What the state-change form hands over.
struct StateChange
{
    int option = -1;
    QDate date;
    QString destino, obs1, obs2;
    double discount = 0.0;
    QString ownAccount;       // c000041.CODIGO
    QString ownAccountNumber; // c000041.CONTA
};

// The filter of the portfolio window; situation is the index of "Ativos" ... "Todos".
struct ChequeFilter
{
    QString customer;
    QString number;
    QDate from = QDate(1900, 1, 1);
    QDate to = QDate(2100, 12, 31);
    int situation = 0;
};

// An account the customer used on earlier cheques.
struct CustomerAccount
{
    QString account, bank, agency;
    QDate accountDate;
    int cheques = 0;
};

class ChequePortfolio
{
public:
    using CodeSource = std::function<QString(const QString &counter)>;

    ChequePortfolio(db::Connection &connection, CodeSource codes);

    std::optional<Cheque> load(const QString &code);
    // A new code of "000040".
    QString newCode();
    // The checks of the forms, before any write: value, due date, customer (ChequeRefused
    // with the form's messages).
    static void check(const Cheque &cheque);
    // check(), then
    // inserts the cheque (when its code is not stored yet) or updates it.
    void save(db::Transaction &unitOfWork, const Cheque &cheque);
    // Only a cheque in state 1 is deleted: a settled one keeps its bank movements, so its
    // state change is undone (option 0) first. ChequeRefused otherwise.
    void remove(db::Transaction &unitOfWork, const QString &code);
    QList<Cheque> list(const ChequeFilter &filter);
    QList<CustomerAccount> customerAccounts(const QString &customer);

    // The cheque after the state change (columns of the state table); no write.
    static Cheque applied(const Cheque &cheque, const StateChange &change);
    // Writes the columns the state change sets.
    void writeState(db::Transaction &unitOfWork, const Cheque &cheque);

private:
    db::Connection &m_connection;
    CodeSource m_codes;
};

} // namespace kd::bank
