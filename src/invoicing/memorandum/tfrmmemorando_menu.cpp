/*
 * Lists the export memoranda of a date range in a grid and starts the include, alter, delete and
 * print actions on them. Filtrar() reads C000094 into m_rows and rebuilds the grid from it in the
 * same order, so a grid row number is also the index into m_rows; showDetails(), Alterar() and
 * currentMemorandum() rely on that. The first show sets the dates to the current month and
 * filters. After an include, an alteration or a successful deletion the list is read again, and
 * the selection goes back to the first row.
 */
#include "invoicing/memorandum/tfrmmemorando_menu.h"

#include "frame/datamodule.h"
#include "invoicing/memorandum/tfrmmemorando.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/text.h"
#include "platform/ui/formregistry.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kd::invoicing::memorandum {

// The store takes its connection from the m_services member, not from the parameter, which has
// been moved from by then. This works because m_services is declared before m_store in the class;
// keep that order.
Tfrmmemorando_menu::Tfrmmemorando_menu(MemorandumServices services, QWidget *owner)
    : QDialog(owner)
    , m_services(std::move(services))
    , m_store(m_services.modulo.Conexao)
{
    setObjectName(className());
    setWindowTitle(QStringLiteral("MEMORANDO DE EXPORTAÇÃO | Relação"));
    auto *box = new QVBoxLayout(this);
    auto *filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("Período:"), this));
    auto date = [this](const char *name) {
        auto *d = new QDateEdit(this);
        d->setObjectName(QString::fromLatin1(name));
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
        return d;
    };
    m_datai = date("datai");
    m_dataf = date("dataf");
    filter->addWidget(m_datai);
    filter->addWidget(new QLabel(QStringLiteral("a"), this));
    filter->addWidget(m_dataf);
    filter->addWidget(new QLabel(QStringLiteral("F6 | Memorando:"), this));
    m_ememorando = new QLineEdit(this);
    m_ememorando->setObjectName(QStringLiteral("ememorando"));
    m_ememorando->setMaxLength(6);
    filter->addWidget(m_ememorando);
    auto *bfiltrar = new QPushButton(QStringLiteral("Filtrar"), this);
    bfiltrar->setObjectName(QStringLiteral("bfiltrar"));
    filter->addWidget(bfiltrar);
    filter->addStretch();
    box->addLayout(filter);
    m_grid = new QTableWidget(0, 6, this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setHorizontalHeaderLabels({QString(), QStringLiteral("MEMORANDO"),
                                       QStringLiteral("DATA"), QStringLiteral("NOTA FISCAL"),
                                       QStringLiteral("MODELO"), QStringLiteral("SERIE")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    auto *middle = new QHBoxLayout;
    middle->addWidget(m_grid, 2);
    m_detalhes = new QLabel(this);
    m_detalhes->setObjectName(QStringLiteral("detalhes"));
    m_detalhes->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_detalhes->setWordWrap(true);
    middle->addWidget(m_detalhes, 1);
    box->addLayout(middle, 1);
    auto *buttons = new QHBoxLayout;
    const std::pair<const char *, const char *> keys[] = {{"bincluir", "F2 | Incluir"},
                                                          {"balterar", "F3 | Alterar"},
                                                          {"bexcluir", "Del | Excluir"},
                                                          {"bimprimir", "F7 | Imprimir"},
                                                          {"bsair", "ESC | Sair"}};
    for (const auto &[name, caption] : keys) {
        auto *b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        // Without auto-default, Enter in a filter field can't press one of these action buttons,
        // such as Excluir.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        const QString n = QString::fromLatin1(name);
        // The name is captured by value because the click comes long after the loop has ended. A
        // name that matches none of the four actions, here "bsair", closes the window.
        connect(b, &QPushButton::clicked, this, [this, n] {
            if (n == QLatin1String("bincluir"))
                Incluir();
            else if (n == QLatin1String("balterar"))
                Alterar();
            else if (n == QLatin1String("bexcluir"))
                Excluir();
            else if (n == QLatin1String("bimprimir"))
                Imprimir();
            else
                reject();
        });
    }
    box->addLayout(buttons);
    connect(bfiltrar, &QPushButton::clicked, this, [this] { Filtrar(); });
    // Leaving the end date filters at once; a change of the start date alone waits for the next
    // filtering.
    connect(m_dataf, &QDateEdit::editingFinished, this, [this] { Filtrar(); });
    connect(m_ememorando, &QLineEdit::editingFinished, this, [this] {
        if (!m_ememorando->text().trimmed().isEmpty())
            m_ememorando->setText(text::texto_justifica(m_ememorando->text().trimmed(), 6,
                                                        QStringLiteral("E"), u'0'));
    });
    // Moving through the grid by mouse or keyboard keeps the details panel on the current row.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this] { showDetails(); });
    resize(900, 520);
}

Tfrmmemorando_menu::~Tfrmmemorando_menu() = default;

// Sets the range to the first and last day of the current month, so a February of a leap year ends
// on the 29th, and lists it. The day comes from the injected date service, not from the system
// clock directly.
void Tfrmmemorando_menu::FormShow()
{
    const QDate today = m_services.date();
    m_datai->setDate(QDate(today.year(), today.month(), 1));
    m_dataf->setDate(QDate(today.year(), today.month(), today.daysInMonth()));
    // Set here rather than in showEvent(), so that a direct call made before the window is shown
    // also counts as the first show.
    m_shown = true;
    Filtrar();
    m_grid->setFocus();
}

// Qt sends a show event again when a hidden window returns; the flag keeps the dates the user has
// chosen from being reset then.
void Tfrmmemorando_menu::showEvent(QShowEvent *event)
{
    if (!m_shown)
        FormShow();
    QDialog::showEvent(event);
}

// The number narrows the period instead of replacing it: a memorandum dated outside the two dates
// isn't found by its number. The number field is emptied at the end, so the next filtering goes by
// period again unless a number is typed anew.
void Tfrmmemorando_menu::Filtrar()
{
    QString sql = QStringLiteral("select * from C000094 where DATA >= ? and DATA < ?");
    // The upper bound is the start of the day after the end date and is excluded, so rows with a
    // time of day on the last day still count: for an end of 31/01 the test is DATA < 01/02 00:00.
    QVariantList params = {m_datai->date().startOfDay(), m_dataf->date().addDays(1).startOfDay()};
    const QString numero = m_ememorando->text().trimmed();
    // An empty number and "000000" both mean no number filter.
    if (!numero.isEmpty() && numero != QLatin1String("000000")) {
        sql += QStringLiteral(" and MEMORANDO = ?");
        params << text::texto_justifica(numero, 6, QStringLiteral("E"), u'0');
    }
    QSqlQuery q = db::exec(m_services.modulo.Conexao,
                           sql + QStringLiteral(" order by DATA, CODIGO"), params);
    m_rows.clear();
    while (q.next()) {
        QVariantMap row;
        const QSqlRecord r = q.record();
        // Upper-case keys let the look-ups by column name work whatever case the driver reports.
        for (int i = 0; i < r.count(); ++i)
            row.insert(r.fieldName(i).toUpper(), q.value(i));
        m_rows << row;
    }
    // m_rows is complete before the grid changes, because selection signals fired during the
    // rebuild lead to showDetails(), which indexes m_rows.
    m_grid->setRowCount(0);
    for (const QVariantMap &row : m_rows) {
        const int r = m_grid->rowCount();
        m_grid->insertRow(r);
        const QStringList cells = {row.value(QStringLiteral("SITUACAO")).toString()
                                           == QLatin1String("1")
                                       ? QStringLiteral("✔")
                                       : QString(),
                                   row.value(QStringLiteral("MEMORANDO")).toString(),
                                   row.value(QStringLiteral("NOTAFISCAL_DATA"))
                                       .toDate()
                                       .toString(QStringLiteral("dd/MM/yyyy")),
                                   row.value(QStringLiteral("NOTAFISCAL")).toString(),
                                   row.value(QStringLiteral("NOTAFISCAL_MODELO")).toString(),
                                   row.value(QStringLiteral("NOTAFISCAL_SERIE")).toString()};
        for (int c = 0; c < cells.size(); ++c)
            m_grid->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    if (!m_rows.isEmpty())
        m_grid->setCurrentCell(0, 1);
    // With no rows no cell becomes current, so this call is what clears the details of the
    // previous list.
    showDetails();
    m_ememorando->clear();
    m_grid->setFocus();
}

// Shows the columns that have no place in the grid, taken from the row already in memory without a
// new query. No current row, or one beyond m_rows, empties the panel.
void Tfrmmemorando_menu::showDetails()
{
    const int r = m_grid->currentRow();
    if (r < 0 || r >= m_rows.size()) {
        m_detalhes->clear();
        return;
    }
    const QVariantMap &row = m_rows[r];
    auto s = [&row](const char *c) { return row.value(QString::fromLatin1(c)).toString(); };
    m_detalhes->setText(QStringLiteral("DESPACHO: %1\nREGISTRO: %2\nCONHECIMENTO DE EMBARQUE: %3\n"
                                       "PAÍS DE DESTINO: %4\nTRANSPORTADOR: %5 %6")
                            .arg(s("DESPACHO"), s("REGISTRO"), s("CONHECIMENTO_EMBARQUE"),
                                 s("PAIS_DESTINO"), s("TRANSPORTADOR_CODIGO"),
                                 s("TRANSPORTADOR_NOME")));
}

QString Tfrmmemorando_menu::proposedNumber() const
{
    return m_store.nextNumber();
}

// Gives the CODIGO key, not the MEMORANDO number the user sees, or an empty text when no row is
// current. Excluir() and Imprimir() take the empty text as nothing to do.
QString Tfrmmemorando_menu::currentMemorandum() const
{
    const int r = m_grid->currentRow();
    return r >= 0 && r < m_rows.size() ? m_rows[r].value(QStringLiteral("CODIGO")).toString()
                                       : QString();
}

// The form receives a number worked out just before it opens. The list is read again even when the
// form was cancelled.
void Tfrmmemorando_menu::Incluir()
{
    vopcao = 1;
    Tfrmmemorando form(m_services, 1, proposedNumber(), {}, this);
    m_services.run(form);
    Filtrar();
}

// The form gets the whole row as last listed, not a fresh read of the table. Without a current row
// nothing opens and vopcao keeps its value.
void Tfrmmemorando_menu::Alterar()
{
    const int r = m_grid->currentRow();
    if (r < 0 || r >= m_rows.size())
        return;
    vopcao = 2;
    Tfrmmemorando form(m_services, 2, QString(), m_rows[r], this);
    m_services.run(form);
    Filtrar();
}

// Passes through three gates in order: a current row, the user's confirmation and the log-in. A
// failed deletion shows the error's text, leaves the list as it was and returns false.
bool Tfrmmemorando_menu::Excluir()
{
    const QString codigo = currentMemorandum();
    if (codigo.isEmpty())
        return false;
    if (dialogs::question(QStringLiteral("Excluir"),
                          QStringLiteral("Confirma a exclusão desta memorando?"),
                          dialogs::Button::Yes | dialogs::Button::No, dialogs::Button::No)
        != dialogs::Button::Yes)
        return false;
    // A missing log-in service refuses the deletion instead of letting it through.
    if (!m_services.autentica || !m_services.autentica(QStringLiteral("Exluir NF"), 4))
        return false;
    try {
        m_store.remove(codigo);
    } catch (const std::exception &e) {
        dialogs::error(QStringLiteral("Erro"), QString::fromUtf8(e.what()));
        return false;
    }
    Filtrar();
    return true;
}

void Tfrmmemorando_menu::Imprimir()
{
    const QString codigo = currentMemorandum();
    if (codigo.isEmpty() || !m_services.forms)
        return;
    // The print window lives above this folder: opened by class name.
    QDialog *window = m_services.forms->create(QStringLiteral("Tfrmmemorando_impressao"), this);
    if (!window)
        return;
    // The print window learns its memorandum through this property, which must be set before the
    // window runs.
    window->setProperty("memorando", codigo);
    const bool freed = window->testAttribute(Qt::WA_DeleteOnClose);
    // Delete-on-close is switched off because the window is deleted by hand after run(); with
    // both, it would be freed twice.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    m_services.run(*window);
    Q_UNUSED(freed);
    delete window;
}

void Tfrmmemorando_menu::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F2:
        Incluir();
        return;
    case Qt::Key_F3:
        Alterar();
        return;
    case Qt::Key_Delete:
        Excluir();
        return;
    case Qt::Key_F6:
        m_ememorando->setFocus();
        return;
    case Qt::Key_F7:
        Imprimir();
        return;
    // Keys not handled here go to QDialog, which is what makes Esc close the window.
    default:
        QDialog::keyPressEvent(event);
    }
}

} // namespace kd::invoicing::memorandum
