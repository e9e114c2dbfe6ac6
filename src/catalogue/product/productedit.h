#pragma once

// What every product register does the same way around its edit: the row put back after a
// failed save, the user-log texts, and the deletion that never removes a product with
// movements (it offers to inactivate it).

#include <QString>
#include <QVariantMap>

#include <initializer_list>

class QWidget;

namespace kd::db {
class Connection;
class Dataset;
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
struct ProductFound;
enum class ReferenceList;

// The data module's reference lists opened again. A list that does not open stays closed
// (the failure logged): its code field then finds codes through its look-up window, which
// reads on its own.
void reopenReferenceLists(frame::Tfrmmodulo &modulo, std::initializer_list<ReferenceList> lists);

// The question asked when a new product takes the description of `same`: its code, name and
// sale price, then "Deseja prosseguir?".
QString sameNameQuestion(const ProductFound &same);

// After a save whose unit of work failed (and was rolled back): puts the product row back
// into its insert or change with what was typed (typed: every column's value before the
// save), when the row had left its edit.
void recoverFailedSave(db::Dataset &products, bool inserting, const QString &product,
                       const QVariantMap &typed);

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

// Once a save is stored, with `exporta_produto` on: the saved row copied into the additional
// database. Its failure is shown and never undoes the save.
void exportSavedProduct(frame::Tfrmmodulo &modulo, ui::RegisterServices &services,
                        const QVariantMap &product, bool inserted);

// The manual stock movement window on the product (opened by class name, modal). False
// when the window is not there or refused the product.
bool openStockMovement(ui::FormRegistry &forms, QWidget *owner, const QString &product);

// The supplier codes of the product (Tfrmfornecedor_codigo, modal), its label showing
// code + "-" + name.
void openSupplierCodes(ui::FormRegistry &forms, QWidget *owner, const QString &product,
                       const QString &name);

// "Baixar / Retornar" on the serial the list stands on: the log-in "Baixar Serial", the
// question for an available (write-off) or written-off (return) serial, then the change with
// its movement 5 or 8 in a unit of work of its own, or, while the product is edited
// (editing), kept for its save. True when the serial changed or will; the caller reads its
// list again.
bool toggleSerialAsked(ProductRegister &productRegister, ui::RegisterServices &services,
                       db::Dataset &serials, const QString &usuario, bool editing);

} // namespace kd::catalogue
