#pragma once

#include "stock/ledger/ledger.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <array>
#include <functional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::stock {

// The product code of a line that names no registered product: it is printed and moves no
// stock.
inline const QString kFreeLineProduct = QStringLiteral("999999");

// One line of a write-off (c000097).
struct WriteOffLine
{
    QString codproduto;
    QString produto;
    QString unidade;
    double qtde = 0.0;
    double unitario = 0.0;
    double desconto = 0.0;
    double acrescimo = 0.0;
    // QTDE x UNITARIO - DESCONTO + ACRESCIMO, to three decimals.
    double total() const;
    bool movesStock() const { return !codproduto.isEmpty() && codproduto != kFreeLineProduct; }
};

// A write-off document (c000096 with its lines), edited in memory until it is saved.
struct WriteOff
{
    // The kinds of TIPO, in the order of the kind list.
    enum Kind { Instalacao = 0, Garantia = 1, Oficina = 2, Doacao = 3, TransferenciaFilial = 4 };
    enum Finalizado { Saved = 1, Finalised = 2 };

    QString codigo;
    QDateTime data;
    // For a branch transfer, the receiving branch's code (the same as codfilial).
    QString codcliente;
    QString codvendedor;
    QString codfilial;
    double desconto = 0.0;
    double acrescimo = 0.0;
    std::array<QString, 4> obs;
    int tipo = Instalacao;
    int finalizado = 0;
    bool usaPrecoVenda = false;
    QList<WriteOffLine> lines;

    double subtotal() const;
    double total() const { return subtotal() + acrescimo - desconto; }
    // CODNOTA of the write-off's movement rows.
    QString documentCode() const { return codigo + QStringLiteral("BE"); }
};

// The movement code a kind records with: 17 for installations and branch transfers, 18
// service warranty, 19 workshop, 20 donation.
int writeOffMovement(int tipo);
// The kind list's texts, in TIPO order.
QStringList writeOffKinds();

// The movement rows a finalised write-off holds: one per line that names a product, SERIAL
// counting every line from "001".
QList<MovementRow> writeOffMovements(const WriteOff &doc);

// The printout: the branch template for a transfer, and LINHA8 "1" below 29 lines, else "2".
QString writeOffTemplate(int tipo);
QString writeOffLinha8(int lineCount);

// Reads and writes the write-offs on the main connection. A save or a deletion is one unit
// of work (retried on a lost race on a balance row); every failure throws kd::db::Error with
// nothing written.
class WriteOffStore
{
public:
    // The user log of the frame, joining the open unit of work (kind 1, 2 or 3).
    using UserLog = std::function<void(const QString &text, int kind)>;

    WriteOffStore(db::Connection &connection, Ledger::CodeSource codes, UserLog userLog);

    // Nothing when the write-off does not exist (codigo stays empty).
    WriteOff load(const QString &codigo) const;

    // Header, lines, user log and the ledger rows. The ledger always matches the answer:
    // the document's rows are removed first; finalising writes one row per line that moves
    // stock (FINALIZADO 2), not finalising writes none (FINALIZADO 1). Answers the document
    // as stored.
    WriteOff save(WriteOff doc, bool inserting, bool finalise);

    // The movement rows, the lines, the user log and the header.
    void remove(const QString &codigo);

    // The write-off numbers whose number equals the typed one zero-filled to 6, or of one
    // customer; ordered by number.
    QStringList findByNumber(const QString &typed) const;
    QStringList findByCustomer(const QString &codcliente) const;
    // Of the customers whose name begins with the typed text (upper-cased).
    QStringList findByCustomerName(const QString &typed) const;

    // Runs after each ledger row of a finalising is written, inside its unit of work.
    void setAfterMovementHook(std::function<void(int row)> hook) { m_afterRow = std::move(hook); }

private:
    db::Connection &m_connection;
    Ledger::CodeSource m_codes;
    UserLog m_userLog;
    std::function<void(int)> m_afterRow;
};

// Logs/TRANSFERENCIA_PRODUTOS<n>.txt under the program folder: "description,quantity" per
// line, the quantity with a decimal point; the folder is created, the file written whole.
// Throws kd::text::LineFileError.
QString writeOffLogPath(const QString &programFolder, const QString &codigo);
void writeWriteOffLog(const QString &programFolder, const WriteOff &doc);

} // namespace kd::stock
