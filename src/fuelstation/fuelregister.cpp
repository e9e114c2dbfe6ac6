/*
 * Builds an editing window over one table: the constructor points a dataset at it, keyed by
 * CODIGO, and a subclass then adds bound fields to the same grid with addEdit and addCombo.
 * openDataset reads the rows, newRecord numbers a new one, and saveRecord stores it through
 * RegisterWindow before it calls the subclass's writeMirror. valueTaken and refuse serve the
 * checks a subclass makes on what was typed.
 */
#include "fuelstation/fuelregister.h"

#include "frame/datamodule.h"
#include "frame/schema/schemaupdate.h"
#include "fuelstation/fuelnumbers.h"
#include "platform/db/dataset.h"
#include "platform/db/dialect.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/databinding.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>

namespace kd::fuelstation {

// The dataset is made before the delegated constructor runs, because the base class needs a
// reference to it and is built before the member m_rows exists.
FuelRegister::FuelRegister(ui::RegisterServices &services, frame::Tfrmmodulo &modulo,
                           const QString &table, const QString &registerName, QWidget *owner)
    : FuelRegister(services, modulo, table, registerName, owner,
                   std::make_unique<db::Dataset>(modulo.Conexao))
{
}

// The base takes *rows first and the pointer moves into m_rows afterwards; the move leaves the
// dataset at the same address, so the base's reference stays good.
FuelRegister::FuelRegister(ui::RegisterServices &services, frame::Tfrmmodulo &modulo,
                           const QString &table, const QString &registerName, QWidget *owner,
                           std::unique_ptr<db::Dataset> rows)
    : ui::RegisterWindow(services, *rows, registerName, owner)
    , m_rows(std::move(rows))
    , m_modulo(modulo)
    , m_table(table)
{
    m_rows->setTable(table);
    m_rows->setKeyFields({QStringLiteral("CODIGO")});
    m_grid = new QGridLayout(pficha());
    m_grid->addWidget(new QLabel(QStringLiteral("Codigo:")), 0, 0);
    auto *code = new QLineEdit;
    code->setObjectName(QStringLiteral("ecodigo"));
    code->setReadOnly(true);
    ui::bindLineEdit(code, *m_rows, QStringLiteral("CODIGO"));
    m_grid->addWidget(code, 0, 1);
}

FuelRegister::~FuelRegister() = default;

QLineEdit *FuelRegister::addEdit(const QString &caption, const QString &objectName,
                                 const QString &field, int maxLength)
{
    // The constructor filled row 0 with the code, so rowCount() is 1 for the first added field, 2
    // for the next, and so on.
    const int row = m_grid->rowCount();
    m_grid->addWidget(new QLabel(caption), row, 0);
    auto *edit = new QLineEdit;
    edit->setObjectName(objectName);
    // Zero or less keeps the line edit's own default limit.
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    ui::bindLineEdit(edit, dataset(), field);
    m_grid->addWidget(edit, row, 1);
    // The first field added, edit or combo, is what firstField() answers; the read-only code is
    // not a candidate.
    if (!m_first)
        m_first = edit;
    return edit;
}

QComboBox *FuelRegister::addCombo(const QString &caption, const QString &objectName,
                                  const QString &field, const QStringList &items)
{
    const int row = m_grid->rowCount();
    m_grid->addWidget(new QLabel(caption), row, 0);
    auto *combo = new QComboBox;
    combo->setObjectName(objectName);
    combo->addItems(items);
    // Adding items to an empty combo selects the first one; this clears that choice before the
    // field is bound.
    combo->setCurrentIndex(-1);
    ui::bindComboBoxText(combo, dataset(), field);
    m_grid->addWidget(combo, row, 1);
    if (!m_first)
        m_first = combo;
    return combo;
}

// Column and table names go into the SQL as plain text, so column must be a fixed name from the
// code and not something typed.
bool FuelRegister::valueTaken(const QString &column, const QString &typed) const
{
    const std::optional<int> number = wholeNumber(typed);
    // A row being inserted has no stored counterpart to skip, so own stays invalid and all stored
    // rows are compared.
    const QVariant own = dataset().state() == db::DatasetState::Insert
                             ? QVariant()
                             : dataset().field(QStringLiteral("CODIGO")).value();
    // Few rows: compared here, since the typed texts differ where the numbers agree.
    QSqlQuery q = db::exec(m_modulo.Conexao,
                           QStringLiteral("select CODIGO, %1 from %2").arg(column, m_table));
    while (q.next()) {
        if (own.isValid() && q.value(0).toLongLong() == own.toLongLong())
            continue;
        const QString stored = q.value(1).toString();
        const std::optional<int> storedNumber = wholeNumber(stored);
        // With "01" typed, a stored "1" matches as a number; with "A1" typed, a stored "a1 "
        // matches as text, since case and outer spaces are ignored.
        if (number && storedNumber
                ? *number == *storedNumber
                : stored.trimmed().compare(typed.trimmed(), Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

void FuelRegister::refuse(const QString &text, QWidget *field)
{
    dialogs::message(dialogs::Icon::Warning, QStringLiteral("Atenção"), text);
    if (field)
        field->setFocus(Qt::OtherFocusReason);
}

void FuelRegister::openDataset()
{
    m_rows->close();
    m_rows->setSql(QStringLiteral("select * from %1 order by CODIGO").arg(m_table));
    m_rows->open();
    m_rows->first();
}

void FuelRegister::newRecord()
{
    // The code is fetched when the row is started, not when it is saved, so the bound "Codigo:"
    // box can show it during typing.
    const QString generator = schema::fuelGeneratorName(m_table);
    const QString sql = db::Dialect(m_modulo.Conexao).nextValueQuery(generator);
    dataset()
        .field(QStringLiteral("CODIGO"))
        .setValue(db::scalar(m_modulo.Conexao, sql).toLongLong());
}

bool FuelRegister::saveRecord()
{
    // The automation's copy follows the committed row, never ahead of it: a row the main
    // database refused leaves the automation as it was, and a copy that fails after the row
    // is kept is said, to be written again by saving the row once the automation answers.
    if (!ui::RegisterWindow::saveRecord())
        return false;
    // Only database errors are turned into a message here; another kind of exception would leave
    // saveRecord although the row is already stored.
    try {
        writeMirror();
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"),
                       QStringLiteral("O cadastro foi gravado, mas a automação das bombas não "
                                      "foi atualizada:\r\n")
                           + error.text()
                           + QStringLiteral("\r\nGrave o cadastro de novo quando a automação "
                                            "responder."));
    }
    // The answer speaks of the register's own row, so it is true even when the mirror write
    // failed.
    return true;
}

} // namespace kd::fuelstation
