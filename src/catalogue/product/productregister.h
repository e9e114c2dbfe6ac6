#pragma once

// What the product registers write and read beside the product row, as a plain class over
// the main connection: the save, the price history, the opening stock, the deletion rules,
// serial write-off and return, the grid cells, the flash-promotion end and the entry and
// exit lists.
//
// No transaction is held while a product is edited. What the save writes beside the row
// (price sheet, nutrition facts, opening stock, price history, the serials written off or
// returned meanwhile) waits here or in its dataset and goes in the save's one short unit of
// work, all or nothing; a cancel forgets it. The side rows that the edit shows at once (grid
// cells, yield rows, extra barcodes) are each written in a short unit of their own, and
// what they change is noted so that a cancel takes it all back in one. Every other write is
// a unit of work of its own (or joins one open on the connection). Database failures throw
// kd::db::Error.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace kd::db {
class Connection;
class Dataset;
} // namespace kd::db

namespace kd::catalogue {

class ProductRegister
{
public:
    using CodeSource = std::function<QString(const QString &counter)>;

    using LogWriter = std::function<void(const QString &text, int kind)>;
    using StepHook = std::function<void(const char *step)>;

    ProductRegister(db::Connection &connection, CodeSource codes);

    // --- the save ----------------------------------------------------------------------

    // The rules of a save, in the order they are asked.
    enum Rule : unsigned {
        SalePrice = 1, // a sale price must be given (PRECOVENDA)
        Name = 2,      // the name must not be blank (PRODUTO)
        Code = 4,      // a new product's code must be nobody's yet (CODIGO)
        Barcode = 8,   // the main barcode must not be another product's (CODBARRA)
    };
    static constexpr unsigned kEntryRules = SalePrice | Name;
    static constexpr unsigned kCodeRules = Code | Barcode;
    // Why a save is refused, the rule that refused it and the column whose box gets the focus.
    // Each window shows the refusal in its own words and dialog kind; `message` is the
    // register's own text.
    struct Refusal
    {
        QString message;
        QString field;
        Rule rule = SalePrice;
    };
    // What the rules of a save look at.
    struct Draft
    {
        QString product; // the product's own code
        QString barcode; // CODBARRA as it will be stored
        // The shop lets products share a barcode ("Permitir Código de Barras repedito").
        bool repeatedBarcodeAllowed = false;
        // A new product: its code, typed or handed out, must be nobody's yet.
        bool inserting = false;
        double salePrice = 0;
        QString name = {};
    };
    // The rules every product register applies before it saves, on insert and on change
    // alike, those of `rules` only: a sale price, a name, a new code nobody has, and a main
    // barcode that is not another product's (the product's own is fine) unless the shop
    // allows it. The first rule broken answers; none: the save may go on. A database failure
    // throws kd::db::Error.
    std::optional<Refusal> check(const Draft &draft,
                                 unsigned rules = kEntryRules | kCodeRules) const;
    // Whether the configuration row (qrconfig) lets products share a barcode.
    static bool repeatedBarcodeAllowed(const db::Dataset *config);

    // What a save writes beside the product row.
    struct Save
    {
        // Rows edited beside the product (price sheet, nutrition facts): posted when in an
        // insert or change.
        QList<db::Dataset *> sideRows;
        // A new product's opening stock as a code-0 movement; 0 writes none.
        double openingStock = 0;
        // The price-history row, with its percentage (none: PORCENTAGEM empty).
        bool history = false;
        std::optional<int> porcentagem;
        // The user-log entry; empty writes none.
        QString logText;
        // Told once the save is stored, with the row as saved: right after the commit, or
        // when the caller's unit of work that the save joined commits (never when it rolls
        // back). It reports its own failures; the save stands whatever it meets.
        std::function<void(const QVariantMap &row, bool inserted)> saved;
    };
    // Posts the product row being included or changed and writes everything of `what` and
    // the pending serial changes in one unit of work (joining one already open on the
    // connection). False: a before-post rule stopped the row and nothing was written. A
    // failure throws kd::db::Error with all of it rolled back and the pending changes kept,
    // for the user to save again.
    bool save(db::Dataset &row, const Save &what);
    void setLogWriter(LogWriter writer) { m_log = std::move(writer); }
    // Called inside the save's unit of work after the row ("product") and after the side
    // rows ("side rows"), for tests that stop a workstation there.
    void setStepHook(StepHook hook) { m_step = std::move(hook); }

    // A serial written off or returned while its product is edited: written by the save.
    // Asking twice for the same serial takes the first change back.
    void queueSerialToggle(const QString &serialCode, const QString &usuario, const QDate &today);
    // The state the serial shows until the save: its stored one with a pending change.
    int shownSerialState(const QString &serialCode, int stored) const;

    // An inclusion or change begins: the side rows written from now on are noted.
    void beginEdit();
    // The edit was cancelled: the pending changes are forgotten and the side rows written
    // since beginEdit() are put back as they were, in one unit of work (so a cancelled
    // inclusion leaves nothing under a code that may be handed out again).
    void cancelEdit();

    // Yield rows (c000078) of a product: the receiving product's code and name, its share.
    void addYieldRow(const QString &product, const QString &receiving, const QString &name,
                     double share);
    void removeYieldRow(const QString &rowCode);
    void clearYieldRows(const QString &product);
    // An extra barcode (c000055) of the product; the refusal text when another product or
    // list holds it already (nothing written then).
    QString addExtraBarcode(const QString &product, const QString &barcode);
    void removeExtraBarcode(const QVariant &rowCode);
    // A hand-entered serial (c000022) deleted.
    void removeSerial(const QString &serialCode);

    // The price-history row of a save: CODIGO is the counter "000142" as a plain number;
    // no percentage leaves PORCENTAGEM empty.
    void writeHistory(const QString &product, double custo, double venda,
                      std::optional<int> porcentagem, const QDateTime &when);
    // The opening stock typed on inclusion as a code-0 movement, so the balance shows it.
    void writeOpeningStock(const QString &product, const QString &unidade, double qtde,
                           double unitario, const QDateTime &when);

    int movementCount(const QString &product) const;
    // Made inactive (SITUACAO 1) instead of deleted.
    void inactivate(const QString &product);
    // Flash-promotion copies whose end has passed become inactive; ordinary products (no
    // end moment) are never touched. Answers how many.
    int endFlashPromotions(const QDateTime &now);

    enum class SerialChange { WrittenOff, Returned, Sold, Unchanged };
    // The serial's state and the answer the user must give first: "BAIXAR" for 1,
    // "RETORNAR" for 3.
    static int serialState(db::Connection &connection, const QString &serialCode);
    // Writes the serial off (state 1) or returns it (state 3) with its movement 5 or 8.
    SerialChange toggleSerial(const QString &serialCode, const QString &usuario,
                              const QDate &today);

    // One cell per size of the subgroup; -1 when the subgroup has no sizes.
    int generateGrid(const QString &product, const QString &subgroup, bool withBarcode,
                     double price);
    void clearGrid(const QString &product);
    double gridStock(const QString &product) const;

    // The copy of a saved product into the additional database (a new product with its
    // opening movement of quantity 0; a changed one by its code), each committed there.
    static void exportProduct(db::Connection &additional, const QVariantMap &product,
                              bool inserted, const QString &movementCode);

    // The entry (entries true) and exit lists of a product between two days, both whole:
    // the list ends at the start of the day after `to`. code -1: every code of the list.
    static void openMovements(db::Dataset &list, bool entries, const QString &product,
                              const QDate &from, const QDate &to, int code = -1);
    // The name of a movement code in the entry or exit list (empty when not listed).
    static QString movementName(int code, bool entries);
    // Sum of QTDE over the open list.
    static double totalQuantity(db::Dataset &list);

private:
    // A side row to put back at a cancel: deleted by its code, or inserted again whole.
    struct Undo
    {
        QString table;
        QVariant code;
        QVariantMap row;
    };
    // table is one of ours, never input; the row carries its CODIGO.
    void insertRow(const QString &table, const QVariantMap &row);
    void deleteRows(const QString &table, const QString &where, const QVariantList &params);

    struct SerialToggle
    {
        QString serial;
        QString usuario;
        QDate today;
    };
    void step(const char *name) const;

    db::Connection &m_connection;
    CodeSource m_codes;
    LogWriter m_log;
    StepHook m_step;
    QList<SerialToggle> m_serialToggles;
    bool m_editing = false;
    QList<Undo> m_undo;
};

} // namespace kd::catalogue
