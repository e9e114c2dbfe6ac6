#pragma once

#include "registers/partners/clientejuros.h"
#include "registers/partners/partnerchecks.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kd::db {
class Dataset;
} // namespace kd::db

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class RegisterServices;
} // namespace kd::ui

namespace kd::partners {

// A person authorised to buy on a customer's account (c000070), in its stored form.
struct CustomerBuyer
{
    QString nome;
    QString parentesco;
    QString telefone;
};

// What the window holds of the record beyond the bound row, as the save's check reads it.
struct CustomerEntry
{
    QString nome;
    QString uf;
    QString cpf;
    bool juridica = false;
    QString nascimento;
};

// Why a record cannot be saved: the message, the column whose field gets the focus, and
// whether it is a missing required field (an error box titled "Atenção") or an invalid
// one (a plain message).
struct CustomerProblem
{
    QString column;
    QString message;
    bool required = false;

    explicit operator bool() const { return !message.isEmpty(); }
};

// The settings of the configuration row that the register reads when shown.
struct CustomerSettings
{
    ClienteJurosConfig juros;
    // CLIENTE_PEDE_CPF is anything but "0" (empty included): an inclusion starts with the
    // CPF/CNPJ step.
    bool pedeCpf = true;
};

// The customer register without its window: the checks, the reads of its pages and the
// unit of work of a save. The window moves the edited values into the shared dataset and
// hands it over; this class checks them, writes and tells.
//
// The customer's authorised buyers and pictures are kept here while the record is edited
// and written only by the save, in the same transaction as the row and its user-log
// entry: a cancelled inclusion, a failed save or a crash leaves nothing of them under a
// code that may be handed out again. The transaction joins one already open on the main
// connection (a customer registered from a sale closing): then the caller commits or
// rolls back the whole. After the save the audit row and, for a new customer, the
// phone-book row are written; they are durable at once on their own connection.
//
// Every value reaches the database as a bound parameter. A failed unit of work throws
// kd::db::Error after undoing all of it.
class CustomerRegister
{
public:
    CustomerRegister(frame::Tfrmmodulo &modulo, ui::RegisterServices &services);

    // --- reading -----------------------------------------------------------------------

    // The statements of the window's datasets; their values are named parameters (":cod"
    // the customer's code, ":nota" and ":venda" a sale's).
    enum class Statement {
        Customers,
        Regions,
        Sellers,
        Agreements,
        Sales,
        Products,
        ProductsOfSale,
        OpenInstalments,
        PaidInstalments,
        OpenInstalmentsOfSale,
        PeriodicServices,
    };
    static QString statement(Statement which);

    // Defaults (nothing charged, the first step asked) when there is no configuration row.
    // A row that cannot be read throws kd::db::Error: interest is never taken as none.
    CustomerSettings settings() const;
    // CONDPGTO of every payment condition, upper case.
    QStringList paymentConditions() const;
    // The names shown beside the codes; empty when the code is empty or unknown. A failed
    // read throws kd::db::Error (an agreement is never refused as unknown for it).
    QString regionName(const QString &codigo) const;
    QString sellerName(const QString &codigo) const;
    QString agreementName(const QString &codigo) const;
    // The user's log-in, or the code itself when the user is unknown.
    QString userName(const QString &codigo) const;
    // Code of the first customer whose CPF is exactly cpf (as stored); empty when none.
    QString codigoPorCpf(const QString &cpf) const;
    // Sum of TOTAL of every sale of the customer, whatever its state.
    double totalCompras(const QString &codigo) const;
    // Twelve monthly sums of the customer's sales, the oldest month first and the month
    // of hoje last.
    QList<double> comprasMensais(const QString &codigo, const QDate &hoje) const;
    // The first day of each of those months, in the same order.
    static QList<QDate> mesesCompras(const QDate &hoje);
    // The receipts of an instalment as the payments panel lists them.
    QStringList pagamentos(const QString &codigoConta, const QString &codigoCliente) const;

    // --- checks (they write nothing) ---------------------------------------------------

    // Another customer (code other than own) whose upper-cased name equals nome's.
    std::optional<PartnerRecord> namesake(const QString &nome, const QString &own) const;
    // The required state and name, the CPF/CNPJ, the state and the birth date, in that
    // order; the first problem found.
    static CustomerProblem check(const CustomerEntry &entry);

    // What a save writes into the row beyond its bound fields, from the window's choices:
    // TIPO and SITUACAO from the positions chosen in "Pessoa:" and "Situação:" (0-based, -1
    // none chosen), NASCIMENTO as typed ("  /  /    " when nothing is) and DT_NASC the date
    // it reads as (none when it is no dd/MM/yyyy date).
    static void storeChoices(db::Dataset &row, int pessoa, int situacao,
                             const QString &nascimento);
    // The message that refuses the deletion of the customer (a receivable, open or paid,
    // then a sale names it); empty when it may go.
    QString deletionRefusal(const QString &codigo) const;

    // --- the customer's buyers and pictures while it is edited -------------------------

    // Reads the buyers and pictures of the customer; unsaved changes are forgotten.
    void load(const QString &codigo);
    const QList<CustomerBuyer> &buyers() const { return m_buyers; }
    // Puts the buyer into its stored form: name and relationship upper case, cut to
    // their columns (two relationships are longer than the column).
    void setBuyer(int row, const CustomerBuyer &buyer);
    void addBuyer();
    void removeBuyer(int row);
    int pictureCount() const { return int(m_pictures.size()); }
    // The picture's bytes (read when first asked for).
    QByteArray picture(int index) const;
    void addPicture(const QByteArray &imagem);
    void removePicture(int index);
    bool hasChanges() const;

    // --- the unit of work --------------------------------------------------------------

    struct Outcome
    {
        // False: a before-post rule stopped the row; nothing was written.
        bool done = false;
    };
    // Posts the row being included or changed with, in the same unit of work, the user-log
    // entry ("Incluiu Cliente - " / "Alterou Cliente - " + name), the buyers, the pictures,
    // the audit row ("INCLUIU" / "ALTEROU") and, for a new customer (newCustomer), its
    // phone-book row; commits once (or joins a caller's unit of work). Database errors throw
    // kd::db::Error with everything rolled back.
    Outcome save(db::Dataset &row, bool newCustomer);
    // Deletes the current row with the user-log entry "Excluiu Cliente - " + name and the
    // audit row "EXCLUIU", in one unit of work. Buyers, pictures and the phone-book row stay.
    Outcome remove(db::Dataset &row);

private:
    struct Picture
    {
        QString codigo; // empty: not yet stored
        mutable QByteArray imagem;
    };

    void writeAttachments(const QString &codigo);
    QString nameOf(const QString &sql, const QString &codigo) const;

    frame::Tfrmmodulo &m_modulo;
    ui::RegisterServices &m_services;
    PartnerChecks m_checks;
    QString m_loaded;
    QList<CustomerBuyer> m_buyers;
    QList<QString> m_buyerKeys; // per row: the stored name, empty for a new buyer
    QStringList m_removedBuyers;
    bool m_buyersChanged = false;
    QList<Picture> m_pictures;
    QStringList m_removedPictures;
};

} // namespace kd::partners
