#pragma once

// The chain behind the item entry and the return entry: a typed text is tried as a barcode, a
// product code, a serial number, a grid cell's barcode and a description, in that order; the
// product found gets its price (the price level chosen for it), its available stock, and its
// serial or grid cell; the line is then confirmed into the sale's work table. Questions,
// authorisations and pickers are hooks, so the chain runs without its window; messages go
// through platform/dialogs.

#include "sales/counter/saleworktable.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::sales {

struct SaleSession;

// Chooses a row (index) among candidates; nullopt when nothing was chosen.
using RowPicker = std::function<std::optional<int>(const QList<QVariantMap> &rows)>;

struct ItemEntryHooks
{
    // autentica(funcao, nivel).
    std::function<bool(const QString &funcao, int nivel)> autentica;
    // The price level picker: "at1".."at5", "vr1".."vr5".
    std::function<QString(const QString &product)> pickPriceLevel;
    RowPicker pickCell;
    RowPicker pickSerial;
    // Several description hits: the chosen product code, empty for none.
    std::function<QString(const QString &text)> pickProduct;
};

// A line's unit price may be changed with altera_unitario; otherwise only after the
// "Desconto Item" authorisation. False (after the message) when refused.
bool unitPriceChangeAllowed(const frame::Tfrmmodulo &modulo,
                            const std::function<bool(const QString &, int)> &autentica);

// The first balance row's ESTOQUE_ATUAL of a product minus what the terminal has typed.
double availableStock(const frame::Tfrmmodulo &modulo, const SaleWorkTable &table,
                      const QString &product);

class ItemEntry
{
public:
    enum class Mode { Sale, Return };

    ItemEntry(frame::Tfrmmodulo &modulo, SaleSession &session, SaleWorkTable &table,
              ItemEntryHooks hooks, Mode mode = Mode::Sale);

    // Enter in the product field. True when a product is ready for its quantity; false after
    // a message or a refusal (the field is to be cleared).
    bool lookUp(const QString &typed);

    bool hasProduct() const { return !m_product.isEmpty(); }
    const QVariantMap &product() const { return m_product; }
    // Kind of the line being prepared: 0 plain, 1 serial, 2 grid.
    int unitKind() const { return m_kind; }
    QString unitLabel() const { return m_unitLabel; }
    double available() const { return m_available; }
    double unitPrice() const { return m_unitPrice; }
    // A serial line is always one unit.
    bool quantityLocked() const { return m_kind == 1; }

    // Leaving the quantity: false (after the message) when it is more than the stock.
    bool checkQuantity(double quantity) const;

    // F3: a return needs the "Devolução" authorisation at the workstation's level.
    bool authoriseReturn();

    // "Confirmar": true when the line was written (and its unit reserved).
    bool confirm(double quantity, double unitPrice, double discountPercent, double discountAmount);

    void clear();

    // The subgroup the line is written with (the product's unless changed in the form).
    void setSubgroup(const QString &code);
    // After a confirmation in the auto-parts variant: the application text of a vehicle just
    // sold (flag_pecas_aplicacao is then set), else empty.
    const QString &vehicleSold() const { return m_vehicleSold; }

    static double lineTotal(double quantity, double unitPrice, double discountAmount);

private:
    bool loadProduct(const QString &code);
    QString priceColumn(const QString &level) const;
    bool chooseUnit();
    bool stockAuthorised();

    frame::Tfrmmodulo &m_modulo;
    SaleSession &m_session;
    SaleWorkTable &m_table;
    ItemEntryHooks m_hooks;
    Mode m_mode;

    QVariantMap m_product;
    int m_kind = 0;
    QString m_unitCode;  // serial record or cell
    QString m_unitLabel; // serial number or size text
    QString m_foundSerial;
    QVariantMap m_foundCell; // the cell its barcode found, whole
    double m_available = 0.0;
    double m_unitPrice = 0.0;
    bool m_stockAuthorised = false;
    QString m_vehicleSold;
};

} // namespace kd::sales
