#pragma once

// "PRODUTO | Atualização de Preço": the price record of a purchased product prepared from
// the item, its cost build-up and the sale price by division markup. The window changes
// the record in memory only; what it decides (product and record, record and brand group,
// or nothing) reaches the item's attachments and the note's save.

#include "purchasing/items/itemattachments.h"

#include <QDate>
#include <QDialog>
#include <QHash>
#include <QVariantMap>

class QLineEdit;
class QProgressBar;

namespace kd::purchasing::items {

struct PriceWindowInput
{
    QVariantMap record;
    bool newRecord = true;
    double custoAnterior = 0, vendaAnterior = 0;
    QDate today;
    // The brand group: offered when the shop is a supermarket with the normal product
    // register and the product has a brand other than 000001.
    bool brandGroupOffered = false;
    QString codmarca;
    QStringList brandProducts;
};

class Tfrmproduto_preco : public QDialog
{
    Q_OBJECT

public:
    enum class Outcome { Cancelled, ProductAndRecord, RecordOnly };

    Tfrmproduto_preco(PriceWindowInput input, QWidget *owner = nullptr);
    static QString className() { return QStringLiteral("Tfrmproduto_preco"); }

    const QVariantMap &record() const { return m_record; }
    Outcome outcome() const { return m_outcome; }
    // The update the item takes; none after a cancel.
    std::optional<PriceUpdate> update() const;

    // Typing into a field of the record (by column) and leaving it; false when refused.
    bool fieldTyped(const QString &column, const QString &typed);
    void batualizaClick();
    void batualizaGradeClick();
    void cancelarClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showRecord();
    PriceWindowInput m_input;
    QVariantMap m_record;
    double m_precoCampo = 0;
    Outcome m_outcome = Outcome::Cancelled;
    QStringList m_brandGroup;
    QHash<QString, QLineEdit *> m_fields;
    QProgressBar *m_bar = nullptr;
};

} // namespace kd::purchasing::items
