#pragma once

#include "platform/ui/registerwindow.h"

#include <memory>

class QComboBox;
class QGridLayout;
class QLineEdit;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::fuelstation {

// The shape the tank, pump and nozzle registers share: their own rows of the table in the
// database's order, "Codigo:" read-only above the fields, new rows numbered by the table's
// generator, and a save that checks the numbers and writes the automation mirror before the
// row is posted, so that a refused mirror leaves nothing in the register and the window
// still editing with what was typed.
class FuelRegister : public ui::RegisterWindow
{
    Q_OBJECT

public:
    FuelRegister(ui::RegisterServices &services, frame::Tfrmmodulo &modulo, const QString &table,
                 const QString &registerName, QWidget *owner);
    ~FuelRegister() override;

protected:
    frame::Tfrmmodulo &modulo() const { return m_modulo; }
    const QString &table() const { return m_table; }

    QLineEdit *addEdit(const QString &caption, const QString &objectName, const QString &field,
                       int maxLength);
    QComboBox *addCombo(const QString &caption, const QString &objectName, const QString &field,
                        const QStringList &items);
    QGridLayout *fields() const { return m_grid; }

    // Whether another row of the table already holds typed in column: as numbers when
    // both are whole numbers ("01" is 1), else as trimmed texts.
    bool valueTaken(const QString &column, const QString &typed) const;
    // Shows a refusal of the save and puts the focus back on the field.
    static void refuse(const QString &text, QWidget *field);

    // The mirror write of the row being saved; kd::db::Error refuses the save.
    virtual void writeMirror() {}

    void openDataset() override;
    void newRecord() override;
    bool saveRecord() override;
    QWidget *firstField() const override { return m_first; }

private:
    FuelRegister(ui::RegisterServices &services, frame::Tfrmmodulo &modulo, const QString &table,
                 const QString &registerName, QWidget *owner, std::unique_ptr<db::Dataset> rows);

    std::unique_ptr<db::Dataset> m_rows;
    frame::Tfrmmodulo &m_modulo;
    QString m_table;
    QGridLayout *m_grid = nullptr;
    QWidget *m_first = nullptr;
};

} // namespace kd::fuelstation
