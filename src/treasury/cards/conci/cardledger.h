#pragma once

// The card receivables (c000124) as the reconciliation works on them: the movement list,
// the hand entry of a card sale, its change and deletion, the settlement with its bank
// credit and the reversal. Every write joins the caller's kd::db::Transaction; the
// settlement and its bank credit are one unit, and the receivable keeps the code of the
// bank row (COD_LANCAMENTO) so that a reversal can book it back.

#include "platform/error/error.h"
#include "platform/text/money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kd::db {
class Connection;
class Transaction;
} // namespace kd::db

namespace kd::bank {
class BankMovementWriter;
} // namespace kd::bank

namespace kd::cards {

struct CardRow
{
    QString code;
    QString saleCode;
    QString banco;    // c000013.NUMERO
    QString bandeira; // the administrator's name as listed
    QString customer;
    QString customerName;
    QDate saleDate;
    double valor = 0;
    double comissao = 0;
    double liquido = 0;
    QDate receiptDate;
    QDate settledOn;
    QString situacao;
    QString tipo;
    QString parcela;
    double valorTotal = 0;
    QString bankMovement; // c000042.CODIGO of the settlement's credit
};

struct CardFilter
{
    enum class Period { Recebto, Venda, Baixa };
    enum class Situation { Todas, Aberto, Baixada };
    QString admin; // empty: every administrator
    Period period = Period::Recebto;
    QDate first{1900, 1, 1};
    QDate last{2100, 12, 31};
    Situation situation = Situation::Aberto;
};

// A card sale typed by hand: the net amount is split into `parts` receivables.
struct CardEntry
{
    QString admin;     // c000013.NUMERO
    QString adminName; // shown in the form, stored in BANDEIRA
    QDate firstReceipt;
    QDate saleDate;
    QString customer;
    double valor = 0;
    double fee = 0;
    double liquido = 0;
    QString saleCode;
    QString tipo = QStringLiteral("CREDITO");
    int parts = 1;
};

// What the change form may change of an open receivable.
struct CardChange
{
    text::Money valor;
    text::Money comissao;
    text::Money liquido;
    QDate receiptDate;
    QString tipo;
    int parcela = 1;
};

// A card administrator of c000013 (ADMIN_CARTAO = 1).
struct CardAdministrator
{
    QString numero;
    QString name;
    double feeCredit = 0;
    double feeDebit = 0;
    int daysCredit = 0;
    int daysDebit = 0;
    double anticipation = 0;
};

// A refusal the user reads; nothing was written.
class CardRefusal : public kd::Error
{
public:
    using kd::Error::Error;
};

class CardLedger
{
public:
    using CodeSource = std::function<QString(const QString &counter)>;

    CardLedger(db::Connection &connection, CodeSource codes);

    QList<CardRow> list(const CardFilter &filter) const;
    std::optional<CardRow> find(const QString &code) const;
    std::optional<CardAdministrator> administrator(const QString &numero) const;

    // The net split into cents, the remainder on the last part; PARCELA 1 falls due first,
    // each further part 30 days later. Answers the codes written.
    QStringList writeEntry(db::Transaction &unitOfWork, const CardEntry &entry);
    // Refuses a receivable that is no longer open.
    void change(db::Transaction &unitOfWork, const QString &code, const CardChange &values);
    void remove(db::Transaction &unitOfWork, const QString &code);
    // Marks the open receivable settled with the amount received, keeping the bank row.
    void settle(db::Transaction &unitOfWork, const QString &code, const QDate &date,
                double received, const QString &bankMovement);
    // Opens the receivable again; its bank credit, if any, is booked back on the same
    // account. LIQUIDO and DATA_BAIXA stay as the settlement wrote them.
    void reverse(db::Transaction &unitOfWork, const QString &code, bank::BankMovementWriter &bank);

    // The received value with the anticipation fee taken once.
    static double anticipated(double value, double fee);

private:
    db::Connection &m_connection;
    CodeSource m_codes;
};

} // namespace kd::cards
