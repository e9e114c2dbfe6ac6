#pragma once

// The one writer of safe movements (c000138) for every subsystem: one signed row of a kind,
// in the caller's unit of work. The safe's balance is the sum of VALOR; nothing else keeps it.

#include <QDate>
#include <QDateTime>
#include <QString>

#include <array>
#include <functional>

namespace kd::db {
class Connection;
class Transaction;
} // namespace kd::db

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::bank {

// TIPO of c000138 and the group of the safe window that sums it.
enum class SafeKind {
    Vendas = 1,           // entry: cash conference
    Recebimentos = 2,     // entry: receivables received into the safe
    Pagamentos = 3,       // exit: payables paid from the safe
    EntradasDiversas = 4, // entry: transfer from a bank account
    SaidasDiversas = 5,   // exit: transfer to a bank account
};

bool isEntry(SafeKind kind);

struct SafeMovement
{
    QDateTime date; // DATA
    SafeKind kind = SafeKind::Vendas;
    double amount = 0.0;     // positive; stored negated for the exit kinds 3 and 5
    QString producer;        // CODCAIXA: the register, "CR", "CP", "Trasnferencia" (13)
    QString operation;       // CODOPERACAO (20)
    QString description;     // TIPO_MOVIMENTACAO (40)
    bool counterRow = false; // cancels an earlier row of the kind: stored with the other sign
};

struct WrittenSafeMovement
{
    QString code;
    double valor = 0.0; // signed
};

class SafeWriter
{
public:
    using CodeSource = std::function<QString(const QString &counter)>;

    explicit SafeWriter(frame::Tfrmmodulo &modulo);
    SafeWriter(db::Connection &connection, CodeSource codes);

    // Inserts the row with a new code of "000138"; a negative amount throws
    // kd::Error, database failures kd::db::Error.
    WrittenSafeMovement write(db::Transaction &unitOfWork, const SafeMovement &movement);

    static constexpr int kProducerLength = 13;
    static constexpr int kOperationLength = 20;
    static constexpr int kDescriptionLength = 40;

private:
    db::Connection &m_connection;
    CodeSource m_codes;
};

// What the safe window shows for a period: the sum per kind (index kind - 1), entries (1, 2,
// 4), exits (3, 5, negative) and their balance. The period runs from the start of its first
// day to the end of its last, so rows with a time of day count.
struct SafePeriod
{
    std::array<double, 5> byKind{};
    std::array<bool, 5> hasRows{};
    double entradas = 0.0;
    double saidas = 0.0;
    double saldo = 0.0;
};

SafePeriod safePeriod(db::Connection &connection, const QDate &first, const QDate &last);
// The safe's balance: the sum of every row.
double safeBalance(db::Connection &connection);

} // namespace kd::bank
