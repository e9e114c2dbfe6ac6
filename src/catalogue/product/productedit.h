#pragma once

// What every product register does the same way around its edit: the unit of work held
// from the start of an inclusion or change to its save or cancel, the user-log texts, and
// the deletion that never removes a product with movements (it offers to inactivate it).

#include <QString>

class QWidget;
#include <QVariantMap>

#include <memory>

namespace kd::db {
class Connection;
class Dataset;
class Transaction;
} // namespace kd::db

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
class RegisterServices;
} // namespace kd::ui

namespace kd::catalogue {

class ProductRegister;

// The edit's unit of work on the main connection: side rows written while the product is
// in edit (extra barcodes, serials, price sheet) commit or roll back with it.
class ProductEditUnit
{
public:
    explicit ProductEditUnit(db::Connection &connection);
    ~ProductEditUnit();

    // Opens the unit when none is open.
    void begin();
    // Commits (a failure throws kd::db::Error) or rolls back; nothing when none is open or a
    // window opened meanwhile ended the transaction itself.
    void end(bool commit);
    bool isOpen() const { return m_unit != nullptr; }

    // After a save whose unit of work failed: rolls it back and puts the product row back
    // into its insert or change with what was typed (typed: every column's value before the
    // post; posted: the row had left its edit), in a fresh unit of work.
    void recoverFailedSave(db::Dataset &products, bool posted, bool inserting,
                           const QString &product, const QVariantMap &typed);

private:
    db::Connection &m_connection;
    std::unique_ptr<db::Transaction> m_unit;
};

// "Incluiu Produto - " (kind 1), "Alterou Produto - " (2), "Excluiu Produto - " (3) + name.
QString productLogText(int kind, const QString &name);

enum class DeletionCheck {
    // No movement: the product may be deleted.
    Delete,
    // It had movements and the user made it inactive (SITUACAO 1) instead.
    Inactivated,
    // It had movements and stays as it is (or the check failed, the error shown).
    Kept,
};
// A product with any movement is not deleted: the message, then the offer to inactivate.
DeletionCheck checkProductDeletion(ProductRegister &productRegister, const QString &product);

// Deletes the product with its extra barcodes and side rows in one unit of work, with the
// user-log entry when logText is not empty. Throws kd::db::Error (nothing deleted then).
void deleteProduct(db::Connection &connection, ui::RegisterServices &services,
                   const QString &product, const QString &logText);

// After a save, with `exporta_produto` on: the saved row copied into the additional database.
// Its failure is shown and never undoes the save.
void exportSavedProduct(frame::Tfrmmodulo &modulo, ui::RegisterServices &services,
                        db::Dataset &products, bool inserted);

// The manual stock movement window on the product (opened by class name, modal). False
// when the window is not there or refused the product.
bool openStockMovement(ui::FormRegistry &forms, QWidget *owner, const QString &product);

// The supplier codes of the product (Tfrmfornecedor_codigo, modal), its label showing
// code + "-" + name.
void openSupplierCodes(ui::FormRegistry &forms, QWidget *owner, const QString &product,
                       const QString &name);

// "Baixar / Retornar" on the serial the list stands on: the log-in "Baixar Serial", the
// question for an available (write-off) or written-off (return) serial, then the change with
// its movement 5 or 8 in the open unit of work. True when the serial changed; the caller
// reads its list again.
bool toggleSerialAsked(ProductRegister &productRegister, ui::RegisterServices &services,
                       db::Dataset &serials, const QString &usuario);

} // namespace kd::catalogue
