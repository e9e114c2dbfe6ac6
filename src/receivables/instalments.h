#pragma once

// Instalments a customer owes (c000049) and the receipts against them (c000050): the codes
// that tie an instalment to its origin, and the one repository through which every closing
// writes and deletes them.
//
// An instalment is always found by CODIGO and CODVENDA together: sale and invoice numbers
// share six digits, so a code alone may name rows of two origins.

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

class QSqlQuery;
class QSqlRecord;

namespace kd::db {
class Connection;
class Transaction;
} // namespace kd::db

namespace kd::receivables {

// States of c000049.SITUACAO.
enum InstalmentState { Aberta = 1, Recebida = 2 };

// Codes by origin; n is the instalment number, zero-filled to two digits.
QString saleInstalmentCode(const QString &saleCode, int n);
QString serviceOrderInstalmentCode(const QString &orderCode, int n);
QString serviceOrderOrigin(const QString &orderCode);
QString invoiceInstalmentCode(const QString &invoiceNumber, int n);
QString invoiceOrigin(const QString &invoiceCode);
QString manualInstalmentCode(const QString &number);
// Receipts are stored under the first 9 characters of their instalment's code.
QString receiptAccountCode(const QString &instalmentCode);

// One row of c000049, as its writers fill it (columns no writer fills are left out).
struct Instalment
{
    QString codigo;
    QString codvenda;
    QString codvendedor;
    QString codcaixa;
    QString codcliente;
    QString codregiao;
    QDate dataEmissao;
    QDate dataVencimento;
    QDate dataPagamento;
    double valorOriginal = 0;
    double valorPago = 0;
    double valorAtual = 0;
    QString documento;
    QString tipo;
    int situacao = Aberta;
    QString nossonumero;
    QString codcedente;
    QString numeroCupom;
    std::optional<double> p3, p5;
    std::optional<int> operacao;
    std::optional<int> emailEnviado;
};

// The row of a "SELECT *" of c000049.
Instalment instalmentFromRecord(const QSqlRecord &record);

// For long lists: the columns instalmentFromRecord reads, named for a statement (dates
// as DATE), prefixed with `alias` + "." when one is given; instalmentAt reads them by
// position from `first` on. A record's by-name look-ups and the driver's local date-times
// cost more than the rest of a row.
QString instalmentColumns(const QString &alias = {});
inline constexpr int kInstalmentColumnCount = 18;
Instalment instalmentAt(const QSqlQuery &query, int first = 0);

// One row of c000050.
struct Receipt
{
    QString instalmentCode; // stored as its first 9 characters
    QString codcliente;
    QDate data;
    double valorParcela = 0;
    double valorJuros = 0;
    double valorDesconto = 0;
    double valorPago = 0;
    int caixaBanco = 1; // 1 "Caixa", 2 "Banco"
};

// One row of a payment plan (the instalment grid's cl00002 row).
struct PlanRow
{
    int prestacao = 0; // 0: the down payment of the condition
    QDate vencimento;
    double valor = 0;
    QString documento;
    QString tipo;
};

// What a sale closing (and the pre-sale closings) turns into instalments.
struct SaleReceivables
{
    QString saleCode;
    QString customer;
    QString region;
    QString seller;
    QString cashRegister;
    QDate saleDate;
    QString couponNumber;
    // Paid at once: a received row "/00" of that amount, with the down-payment kind.
    double downPayment = 0;
    QString downPaymentKind;
    // The exchange credit (a positive amount), stored as a negative open row "/01".
    double exchangeCredit = 0;
    QList<PlanRow> plan;
    std::optional<double> p3, p5;
};

// The writes of every closing. Amounts are rounded to cents before they are stored. All
// writes join the caller's unit of work; failures are kd::db::Error.
class InstalmentRepository
{
public:
    explicit InstalmentRepository(db::Connection &connection);

    void insert(db::Transaction &unitOfWork, const Instalment &row);
    // The down payment, the plan's rows and the exchange credit of a sale.
    void writeSale(db::Transaction &unitOfWork, const SaleReceivables &sale);
    // The row of that code and origin; nothing when there is none.
    std::optional<Instalment> find(const QString &codigo, const QString &codvenda) const;
    // The amounts, dates and state of a row; answers whether it was there.
    bool updatePayment(db::Transaction &unitOfWork, const Instalment &row);
    bool remove(db::Transaction &unitOfWork, const QString &codigo, const QString &codvenda);
    // Every row of an origin (the sale's cancellation); answers how many went.
    int removeOrigin(db::Transaction &unitOfWork, const QString &codvenda);

    void insertReceipt(db::Transaction &unitOfWork, const Receipt &receipt);

private:
    db::Connection &m_connection;
};

} // namespace kd::receivables
