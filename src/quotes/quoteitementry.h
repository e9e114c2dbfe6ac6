#pragma once

// The chain behind the quote's item form: a typed text is tried as a barcode, a product code, a
// serial number, a grid cell's barcode and part of a description; the product found gets the
// price of the level chosen for it (a level applies to that product only), its stock and its
// serial or grid cell; "Confirmar" turns it into a quote item. Pickers and authorisations are
// hooks, so the chain runs without its window; messages go through platform/dialogs. Nothing
// is written: the item joins the quote draft.

#include "quotes/quotedraft.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::quotes {

using RowChooser = std::function<std::optional<int>(const QList<QVariantMap> &rows)>;

struct QuoteItemHooks
{
    std::function<bool(const QString &funcao, int nivel)> autentica;
    // Tfrm_tb_preco: "at1".."at5", "vr1".."vr5".
    std::function<QString(const QString &product)> pickPriceLevel;
    RowChooser pickCell;
    RowChooser pickSerial;
    // Several products hold the text: the code chosen, empty for none.
    std::function<QString(const QString &text)> pickProduct;
};

class QuoteItemEntry
{
public:
    QuoteItemEntry(frame::Tfrmmodulo &modulo, QuoteItemHooks hooks, QString terminal);

    // Enter in the product field: true when a product is ready for its quantity; false after a
    // message or a refusal (the field is to be cleared).
    bool lookUp(const QString &typed);
    bool hasProduct() const { return !m_product.isEmpty(); }
    const QVariantMap &product() const { return m_product; }
    // 0 ordinary, 1 serial, 2 grid cell.
    int unitKind() const { return m_kind; }
    QString unitLabel() const { return m_kind == 0 ? QStringLiteral("---") : m_unitLabel; }
    double stock() const { return m_stock; }
    double unitPrice() const { return m_unitPrice; }
    QString supplier() const { return m_supplier; }
    bool quantityLocked() const { return m_kind == 1; }

    // Enter in the quantity (and the price and percent): false after the message for 0.
    static bool quantityValid(double quantity);
    // Leaving the quantity: false after the message when the stock does not hold it.
    bool checkQuantity(double quantity) const;

    // "Confirmar": the item, numbered `number`, or nothing after a message.
    std::optional<QuoteItem> confirm(double quantity, double unitPrice, double discountPercent,
                                     double discountAmount, int number);
    void clear();
    void setSubgroup(const QString &code) { m_subgroup = code; }

    static double lineTotal(double quantity, double unitPrice, double discountAmount);

private:
    bool loadProduct(const QString &code);
    bool stockAuthorised(double stock);
    bool chooseUnit();
    QString priceColumn(const QString &level) const;

    frame::Tfrmmodulo &m_modulo;
    QuoteItemHooks m_hooks;
    QString m_terminal;
    QVariantMap m_product;
    int m_kind = 0;
    QString m_unitCode;
    QString m_unitLabel;
    QString m_foundSerial; // code of the serial row the text named
    QString m_foundCell;   // code of the grid cell the text named
    double m_stock = 0;
    double m_unitPrice = 0;
    QString m_supplier;
    QString m_subgroup;
};

} // namespace kd::quotes
