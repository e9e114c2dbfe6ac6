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
#include <QVariantMap>

#include <optional>

class QDateTime;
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

// The key of one instalment, as the list shows it. Every write finds the row by all three.
struct InstalmentKey
{
    QString codigo;
    QString codcliente;
    QString codvenda;
};

// What the instalment form lets a user change on an open instalment.
struct OpenInstalmentChange
{
    QDate emissao;
    QDate vencimento;
    QString documento;
    QString tipo;
    double valor = 0; // original and current amount, rounded by the caller
    QString nossonumero;
    // The billing configuration (c000064.CODIGO) of the instalment's slips; empty: none.
    QString codcedente;
};

// The down payment ("/00") a legacy invoice's payment split leaves, received at once.
struct InvoiceDownPayment
{
    QString codigo;
    QString codvenda;
    QString codcliente;
    QString codregiao;
    QVariant date; // issue, due and payment date alike
    double amount = 0;
    QString tipo;
    QString numeroCupom;
};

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

// Every write of c000049 in the program, named for what its caller does. Each joins the
// caller's unit of work, which commits; failures are kd::db::Error. The closings' amounts
// (insert, writeSale, updatePayment) are rounded to cents before they are stored.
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
    // Every row of an origin (a sale cancelled; an invoice reversed, deleted or paid anew);
    // answers how many went.
    int removeOrigin(db::Transaction &unitOfWork, const QString &codvenda);

    // The receivables list and its instalment form. An empty number clears it.
    void setSlipNumber(db::Transaction &unitOfWork, const InstalmentKey &key,
                       const QString &nossonumero);
    // Only while the instalment is open and received nothing; false when that no longer holds.
    bool reviseOpen(db::Transaction &unitOfWork, const InstalmentKey &key,
                    const OpenInstalmentChange &change);
    // Received in full, only while still open with the balance the list showed; false when
    // another workstation got there first.
    bool settle(db::Transaction &unitOfWork, const InstalmentKey &key, const QDateTime &paidOn,
                double collected, double listedBalance);
    // An agreement's member instalment received: its balance adds to what was paid.
    bool settleForAgreement(db::Transaction &unitOfWork, const InstalmentKey &key,
                            const QDate &businessDate, double listedBalance);
    // Its receipts reversed: open again with `restored` back on its balance; false when gone.
    bool reopen(db::Transaction &unitOfWork, const InstalmentKey &key, double restored);
    void removeListed(db::Transaction &unitOfWork, const InstalmentKey &key);

    // A row taken into a renegotiation, only while still open with the balance listed;
    // false when it was received or changed meanwhile.
    bool takeIntoRenegotiation(db::Transaction &unitOfWork, const Instalment &listed);
    // The sale the renegotiated plan comes from, on each row of the plan.
    void markRenegotiatedFrom(db::Transaction &unitOfWork, const QString &codvenda,
                              const QString &origin);
    // The billing configuration of every row of an origin (its slips are printed next).
    void assignBillingAccount(db::Transaction &unitOfWork, const QString &codvenda,
                              const QString &codcedente);
    // The own number a slip run gave an instalment: the model run names the bank, the
    // bank's component run the payment kind.
    void numberModelSlip(db::Transaction &unitOfWork, const QString &codigo,
                         const QString &nossonumero, const QString &banco,
                         const QString &codcedente);
    void numberBankSlip(db::Transaction &unitOfWork, const QString &codigo,
                        const QString &nossonumero, const QString &codcedente,
                        const QString &tipo);

    // The commission shares taken off a sale's down payment row.
    void clearCommission(db::Transaction &unitOfWork, const QString &codigo);

    // A legacy invoice's down payment, by its code alone, and written anew.
    void removeInvoiceDownPayment(db::Transaction &unitOfWork, const QString &codigo);
    void insertInvoiceDownPayment(db::Transaction &unitOfWork, const InvoiceDownPayment &row);
    // An invoice's rows but the one kept (its down payment).
    void removeInvoiceInstalments(db::Transaction &unitOfWork, const QString &codvenda,
                                  const QString &keptCodigo);
    // A row an invoice writer fills by column name.
    void insertInvoiceRow(db::Transaction &unitOfWork, const QVariantMap &columns);

    void insertReceipt(db::Transaction &unitOfWork, const Receipt &receipt);

private:
    db::Connection &m_connection;
};

} // namespace kd::receivables
