/*
 * Shows two grids, each bound to its own dataset, and fills them when a period is picked in the
 * combo box. The pick reaches listar, which runs open once per table with the same month and
 * optional day filter. The grids are bound before any SQL exists, so the dialog starts empty. The
 * month and day come from m_today at each listing, so a call to setToday affects only later
 * listings.
 */
#include "registers/places/tfrm_aniv.h"

#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/datagrid.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kd::places {

namespace {

// A date below this stands for "no date" (the zero date that empty fields leave behind).
const QDate kFirstValidDate(1900, 1, 1);

} // namespace

Tfrm_aniv::Tfrm_aniv(db::Connection &conexao, QWidget *owner)
    : QDialog(owner)
    , m_conexao(conexao)
    , m_clientes(std::make_unique<db::Dataset>(conexao))
    , m_funcionarios(std::make_unique<db::Dataset>(conexao))
{
    setObjectName(QStringLiteral("Tfrm_aniv"));
    setWindowTitle(QStringLiteral("Aniversariantes do Dia"));
    m_clientes->setObjectName(QStringLiteral("qrclientes"));
    m_funcionarios->setObjectName(QStringLiteral("qrfuncionarios"));

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Selecione o Período:"), this));
    m_periodo = new QComboBox(this);
    m_periodo->setObjectName(QStringLiteral("cbperiodo"));
    m_periodo->addItems({QStringLiteral("Neste Mês"), QStringLiteral("Neste Dia")});
    // Adding items to an empty combo box selects the first one. Going back to no selection makes a
    // pick of "Neste Mês" a real change, which the signal needs to fire.
    m_periodo->setCurrentIndex(-1);
    top->addWidget(m_periodo, 1);
    layout->addLayout(top);

    // The two lists differ in title, dataset and birth date column; both tables call the name
    // column NOME.
    auto addGrid = [this, layout](const QString &title, const QString &name, db::Dataset &query,
                                  const QString &dateField) {
        layout->addWidget(new QLabel(title, this));
        auto *grid = new ui::DataGrid(this);
        grid->setObjectName(name);
        grid->setDataset(query, {{dateField, 12, QStringLiteral("Nascimento")},
                                 {QStringLiteral("NOME"), 50, QStringLiteral("Nome")}});
        layout->addWidget(grid, 1);
        return grid;
    };
    m_gridClientes = addGrid(QStringLiteral("Clientes"), QStringLiteral("gridclientes"),
                             *m_clientes, QStringLiteral("DT_NASC"));
    m_gridFuncionarios = addGrid(QStringLiteral("Funcionários"),
                                 QStringLiteral("gridfuncionarios"), *m_funcionarios,
                                 QStringLiteral("NASCIMENTO"));

    auto *bar = new QHBoxLayout;
    bar->addStretch();
    auto *close = new QPushButton(QStringLiteral("ESC | Fechar"), this);
    close->setObjectName(QStringLiteral("bfechar"));
    // Without this, Enter pressed in the dialog could trigger the button and close the window.
    close->setAutoDefault(false);
    bar->addWidget(close);
    layout->addLayout(bar);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Connected after the combo box is set up, so filling it does not start a listing.
    connect(m_periodo, &QComboBox::currentIndexChanged, this, &Tfrm_aniv::listar);
    resize(520, 480);
}

// Defined here because the header only forward declares db::Dataset, and the unique_ptr members
// need the full type to delete it.
Tfrm_aniv::~Tfrm_aniv() = default;

void Tfrm_aniv::listar(int period)
{
    // A cleared selection arrives as -1 and leaves both lists as they are.
    if (period < 0)
        return;
    const bool byDay = period == 1;
    // One try spans both queries: when the customers fail, the employees are not queried and a
    // single message is shown.
    try {
        open(*m_clientes, QStringLiteral("c000007"), QStringLiteral("DT_NASC"), byDay);
        open(*m_funcionarios, QStringLiteral("c000008"), QStringLiteral("NASCIMENTO"), byDay);
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
}

void Tfrm_aniv::open(db::Dataset &query, const QString &table, const QString &column, bool byDay)
{
    // Both engines take the standard form.
    const QString month = QStringLiteral("extract(month from %1)").arg(column);
    const QString day = QStringLiteral("extract(day from %1)").arg(column);
    // Only the table and column names fixed in listar are spliced into the text; the values are
    // bound. For customers the month part becomes "extract(month from DT_NASC) = :mes".
    QString sql = QStringLiteral("select %1, NOME from %2 where %1 is not null and %1 >= :minimo "
                                 "and %3 = :mes")
                      .arg(column, table, month);
    // The day is added to the month condition, not put in its place: a birth date of 29 February
    // is listed by day only when m_today is a 29 February, but by month throughout February.
    if (byDay)
        sql += QStringLiteral(" and %1 = :dia").arg(day);
    query.close();
    query.setSql(sql);
    // The parameters differ between periods, as :dia exists only by day, so earlier ones are
    // cleared before binding.
    query.clearParams();
    query.setParam(QStringLiteral("minimo"), kFirstValidDate);
    query.setParam(QStringLiteral("mes"), m_today.month());
    if (byDay)
        query.setParam(QStringLiteral("dia"), m_today.day());
    query.open();
    query.first();
}

} // namespace kd::places
