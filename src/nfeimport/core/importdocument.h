#pragma once

// A supplier's NF-e read into a purchase note in memory: header with the document's totals
// and carrier, one item per det matched to the catalogue (or prepared as a new product), and
// the payables of its duplicates. Nothing of it is stored before ImportWriter::save; only a
// supplier the reader had to register is written at once.

#include "purchasing/note/purchasenote.h"

#include "platform/error/error.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::nfe::document {
struct TNFe;
} // namespace kd::nfe::document

namespace kd::nfe::services {
class TFisNFe;
} // namespace kd::nfe::services

namespace kd::nfeimport {

// An import or a save refused with the user's message; nothing was written.
class ImportRefused : public kd::Error
{
public:
    enum class Icon { Error, Warning };
    ImportRefused(const QString &text, const QString &title, Icon icon = Icon::Error)
        : kd::Error(text)
        , m_title(title)
        , m_icon(icon)
    {
    }
    const QString &title() const { return m_title; }
    Icon icon() const { return m_icon; }

private:
    QString m_title;
    Icon m_icon;
};

// The reading loop stopped by the user.
class ImportCancelled : public kd::Error
{
public:
    ImportCancelled()
        : kd::Error(QStringLiteral("Importação Cancalada pelo usuário!"))
    {
    }
};

// Keys of PurchaseItem::attachments the import keeps with an item.
inline const QString kSupplierCode = QStringLiteral("nfeimport.cProd");
inline const QString kEan = QStringLiteral("nfeimport.cEAN");

struct ImportDocument
{
    purchasing::PurchaseNote note;
    QString key;    // the 44 digits of the access key
    QDate emission; // ide/dhEmi
    QDate exit;     // ide/dhSaiEnt, the emission when empty
    QString issuer, issuerCnpj, recipient, recipientCnpj;
    QString tipoNota;  // "E" or "S"
    QString tipoVenda; // "V" at sight, else "P"
    bool supplierRegistered = false;
    QStringList productLog; // "Log de Produtos"

    bool empty() const { return key.isEmpty(); }
    QString supplier() const { return note.fornecedor(); }
    QString numero() const { return note.numero(); }
    double total() const { return note.header.number(QStringLiteral("TOTAL_NOTA")); }
};

struct ImportOptions
{
    // "Usar Cod. Fornec.": new products take the supplier's code as barcode.
    bool useSupplierCode = false;
};

class ImportReader
{
public:
    using CodeSource = std::function<QString(const QString &counter)>;
    // After each item: items done, their count and the status line. False stops the loop.
    using Progress = std::function<bool(int done, int count, const QString &status)>;
    // Told about a supplier registered while reading (code, name).
    using SupplierLog = std::function<void(const QString &code, const QString &name)>;
    // Asks the user a yes/no question ("... Importar mesmo assim?"); true goes on.
    using Ask = std::function<bool(const QString &question)>;

    ImportReader(db::Connection &connection, CodeSource codes);
    void setSupplierLog(SupplierLog log) { m_supplierLog = std::move(log); }
    // Called while a new supplier's row is written and not yet committed.
    void setSupplierHook(std::function<void()> hook) { m_supplierHook = std::move(hook); }
    // A "no" is ImportCancelled; with no one to ask, a question is a refusal with its text.
    void setAsk(Ask ask) { m_ask = std::move(ask); }

    // Reads the file. ImportRefused for an invalid XML ("XML inválido! Verifique. " + the
    // reason), for a note the authority denied or did not authorise, whose signature fails,
    // whose protocol is of another key or whose key's check digit is wrong, and for a note
    // already imported. Asks (Ask) before going on with a note without protocol or
    // signature, for another recipient than a company of this database, for an issuer that
    // is this shop, and for duplicates that do not add up to the total.
    // ImportCancelled when Progress says stop.
    ImportDocument read(const QString &path, const ImportOptions &options = {},
                        const Progress &progress = {});

    static QString alreadyImported()
    {
        return QStringLiteral("Nota Fiscal Já Importada! Verifique!");
    }
    // The note of this key, or of this number and supplier, exists.
    static bool imported(db::Connection &connection, const QString &key, const QString &numero,
                         const QString &supplier, const QString &exceptCode = {});

private:
    void check(nfe::services::TFisNFe &fis, const std::string &text,
               const nfe::document::TNFe &nfe, const QString &key);
    QString findOrRegisterSupplier(ImportDocument &doc, const nfe::document::TNFe &nfe);
    void readItems(ImportDocument &doc, const nfe::document::TNFe &nfe,
                   const ImportOptions &options, const Progress &progress);

    db::Connection &m_connection;
    CodeSource m_codes;
    SupplierLog m_supplierLog;
    std::function<void()> m_supplierHook;
    Ask m_ask;
};

// The SQL condition "CNPJ holds these digits" (one bound parameter), whatever the marks.
QString cnpjDigitsCondition();

// "Gerar...": the note's payables replaced by count equal instalments of the note's total
// (cents, remainder on the last), documents NUMERO + "/01"..., due monthly from the emission.
// A total of 0 or less is refused before anything is removed.
void generatePayables(ImportDocument &doc, int count);

// "Margem Lucro": every item gets the margin and its price from its cost.
void applyGeneralMargin(ImportDocument &doc, double margin);

} // namespace kd::nfeimport
