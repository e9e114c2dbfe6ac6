/*
 * Runs a product search that follows the user's typing. Each change of an edit or combo box calls
 * search(), which gathers the choices into AutoFields, lets ProductSearch build the statement and
 * opens it in m_query. The grid shows that dataset, and its currentChanged signal makes
 * showCurrent() refresh the figures below the list. eventFilter() sees the keys before the widgets
 * do and turns them into moves, closing or a new search. Closing goes through done(), which reads
 * the code of the current line from m_query, so the query must still be open at that point.
 */
#include "catalogue/product/tfrmloc_produto_auto.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/focuscolor.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace kd::catalogue {

namespace {

// The owner deletes the edit as its child, so callers keep plain pointers.
QLineEdit *field(QWidget *owner, const char *name)
{
    auto *edit = new QLineEdit(owner);
    edit->setObjectName(QString::fromLatin1(name));
    ui::installFocusColor(edit);
    return edit;
}

QLabel *label(QWidget *owner, const char *name)
{
    auto *l = new QLabel(owner);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

} // namespace

Tfrmloc_produto_auto::Tfrmloc_produto_auto(frame::Tfrmmodulo &modulo, QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_search(modulo.Conexao)
    , m_query(std::make_unique<db::Dataset>(modulo.Conexao))
{
    setObjectName(QStringLiteral("Tfrmloc_produto_auto"));
    setWindowTitle(QStringLiteral("PRODUTO | Localizar"));
    m_query->setObjectName(QStringLiteral("query"));

    // The order of creation is also the focus order, which Enter follows through focusNextChild().
    m_eproduto = field(this, "eproduto");
    m_ecodigo = field(this, "ecodigo");
    m_ereferencia = field(this, "ereferencia");
    m_eaplicacao = field(this, "eaplicacao");
    m_ecomplemento = field(this, "ecomplemento");
    m_cbfornecedor = new QComboBox(this);
    m_cbfornecedor->setObjectName(QStringLiteral("cbfornecedor"));
    m_cbmarca = new QComboBox(this);
    m_cbmarca->setObjectName(QStringLiteral("cbmarca"));
    m_combo_situacao = new QComboBox(this);
    m_combo_situacao->setObjectName(QStringLiteral("combo_situacao"));
    m_combo_situacao->addItems(situationTexts());
    m_ltipo = label(this, "ltipo");
    // The texts are indexed by the enum's value: Parte is 1 and gives "PARTE", so list and enum
    // must keep the same order.
    m_ltipo->setText(referenceTexts().at(int(m_reference)));

    m_grid = new ui::DataGrid(this);
    m_grid->setObjectName(QStringLiteral("GRID"));
    m_grid->setDataset(*m_query,
                       {{QStringLiteral("CODIGO"), 7, QStringLiteral("Código")},
                        {QStringLiteral("CODBARRA"), 14, QStringLiteral("Referência")},
                        {QStringLiteral("PRODUTO"), 40, QStringLiteral("Produto")},
                        {QStringLiteral("AUTO_APLICACAO"), 30, QStringLiteral("Aplicação")},
                        {QStringLiteral("LOCALICAZAO"), 12, QStringLiteral("Localização")}});
    connect(m_grid, &ui::DataGrid::enterPressed, this, &Tfrmloc_produto_auto::choose);
    // No code goes to the module on this path, unlike choose(); done() still records the current
    // line.
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &QDialog::accept);
    connect(m_grid, &ui::DataGrid::escapePressed, this, &QDialog::accept);
    connect(m_query.get(), &db::Dataset::currentChanged, this, [this] { showCurrent(); });

    m_lestoque = label(this, "lestoque");
    m_lpreco = label(this, "lpreco");
    m_lfornecedor = label(this, "lfornecedor");
    m_lmarca = label(this, "lmarca");
    m_lunidade = label(this, "lunidade");
    auto *sair = new QPushButton(QStringLiteral("ESC | Sair"), this);
    sair->setObjectName(QStringLiteral("bsair"));
    // Without focus the button is skipped by focusNextChild(), and a click does not take the focus
    // from a field.
    sair->setFocusPolicy(Qt::NoFocus);
    connect(sair, &QPushButton::clicked, this, &QDialog::accept);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Produto:"), m_eproduto);
    form->addRow(QStringLiteral("F4 | Tipo da Pesquisa"), m_ltipo);
    form->addRow(QStringLiteral("Código:"), m_ecodigo);
    form->addRow(QStringLiteral("Referência:"), m_ereferencia);
    form->addRow(QStringLiteral("Aplicação:"), m_eaplicacao);
    form->addRow(QStringLiteral("Complemento:"), m_ecomplemento);
    form->addRow(QStringLiteral("Fornecedor:"), m_cbfornecedor);
    form->addRow(QStringLiteral("Marca:"), m_cbmarca);
    form->addRow(QStringLiteral("Situação:"), m_combo_situacao);
    auto *info = new QFormLayout;
    info->addRow(QStringLiteral("Estoque"), m_lestoque);
    info->addRow(QStringLiteral("Preço"), m_lpreco);
    info->addRow(QStringLiteral("Fornecedor"), m_lfornecedor);
    info->addRow(QStringLiteral("Marca"), m_lmarca);
    info->addRow(QStringLiteral("Unidade"), m_lunidade);
    auto *bottom = new QHBoxLayout;
    bottom->addLayout(info, 1);
    bottom->addWidget(sair, 0, Qt::AlignBottom);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);
    resize(860, 600);

    // Opening reloads the supplier and brand lists.
    loadOwners(m_cbfornecedor, QStringLiteral("C000009"));
    loadOwners(m_cbmarca, QStringLiteral("C000019"));
    // Connected only after the boxes are filled, so building the dialog starts no search and the
    // list stays empty until the first change.
    for (QLineEdit *edit : {m_eproduto, m_ecodigo, m_ereferencia, m_eaplicacao, m_ecomplemento}) {
        connect(edit, &QLineEdit::textChanged, this, &Tfrmloc_produto_auto::search);
        edit->installEventFilter(this);
    }
    for (QComboBox *box : {m_cbfornecedor, m_cbmarca, m_combo_situacao}) {
        connect(box, &QComboBox::currentIndexChanged, this, &Tfrmloc_produto_auto::search);
        box->installEventFilter(this);
    }
    m_grid->installEventFilter(this);
}

// Members are destroyed before QObject deletes the child widgets, so without the explicit delete
// the grid would outlive m_query. Deleting the grid also takes it off the dialog's list of
// children, so it is not deleted twice.
Tfrmloc_produto_auto::~Tfrmloc_produto_auto()
{
    // The grid goes before the query it shows.
    delete m_grid;
}

void Tfrmloc_produto_auto::loadOwners(QComboBox *box, const QString &table)
{
    // Clearing the box and adding its first item both change the current index; the blocker keeps
    // this from reaching search().
    const QSignalBlocker blocker(box);
    box->clear();
    // The blank first entry carries an empty code, which autoParts() takes as no condition. It is
    // added before the read, so it is there even if the read fails.
    box->addItem(QString(), QString());
    try {
        // table comes from the two fixed names above.
        QSqlQuery q = db::exec(
            m_modulo.Conexao,
            QStringLiteral("SELECT CODIGO, NOME FROM %1 ORDER BY NOME").arg(table));
        while (q.next())
            box->addItem(q.value(1).toString(), q.value(0).toString());
    } catch (const db::Error &) {
        // Without the list the box offers no choice; the search still works without it.
    }
}

QString Tfrmloc_produto_auto::codeOf(const QComboBox *box) const
{
    // The item data holds CODIGO while the box shows NOME. With no current item the data is
    // invalid and gives an empty string, the same as the blank entry.
    return box->currentData().toString();
}

void Tfrmloc_produto_auto::search()
{
    ProductSearch::AutoFields f;
    f.produto = m_eproduto->text();
    f.reference = m_reference;
    f.codigo = m_ecodigo->text();
    f.referencia = m_ereferencia->text();
    f.aplicacao = m_eaplicacao->text();
    f.complemento = m_ecomplemento->text();
    f.fornecedor = codeOf(m_cbfornecedor);
    f.marca = codeOf(m_cbmarca);
    f.situation = static_cast<Situation>(m_combo_situacao->currentIndex());
    const SearchStatement statement = m_search.autoParts(f);
    try {
        m_query->close();
        // Parameters are cleared because the next statement may lack some of the last one's names:
        // a field just emptied adds no condition.
        m_query->clearParams();
        m_query->setSql(statement.sql);
        for (auto it = statement.params.cbegin(); it != statement.params.cend(); ++it)
            m_query->setParam(it.key(), it.value());
        m_query->open();
        // Reached only when open() has not thrown; until then done() reports no code.
        m_searched = true;
    } catch (const db::Error &) {
        // Search failures are not reported.
    }
    // Runs after a failure too, so the labels match the state the query is left in.
    showCurrent();
}

// Fills the labels from the current line and from three separate reads by its codes, made again
// each time the line changes. With no line the reads are skipped and the labels are blanked.
void Tfrmloc_produto_auto::showCurrent()
{
    const bool row = m_query->isOpen() && !m_query->isEmpty();
    // The row test comes first so that no field is asked of a closed or empty query.
    const auto value = [&](const char *f) {
        return row ? m_query->field(QString::fromLatin1(f)).asString() : QString();
    };
    double stock = 0.0;
    QString supplier;
    QString brand;
    if (row) {
        try {
            db::Connection &c = m_modulo.Conexao;
            stock = db::scalar(c,
                               QStringLiteral("SELECT ESTOQUE_ATUAL FROM C000100"
                                              " WHERE CODPRODUTO = ?"),
                               {value("CODIGO")})
                        .toDouble();
            supplier = db::scalar(c, QStringLiteral("SELECT NOME FROM C000009 WHERE CODIGO = ?"),
                                  {value("CODFORNECEDOR")})
                           .toString();
            brand = db::scalar(c, QStringLiteral("SELECT NOME FROM C000019 WHERE CODIGO = ?"),
                               {value("CODMARCA")})
                        .toString();
        } catch (const db::Error &) {
            // The figures below the list are shown empty when they cannot be read.
        }
    }
    // Brazilian format whatever the system's locale: a stock of 2.5 shows as "2,500" and a price
    // of 2.5 as "2,50".
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    m_lestoque->setText(row ? br.toString(stock, 'f', 3) : QString());
    m_lpreco->setText(
        row ? br.toString(m_query->field(QStringLiteral("PRECOVENDA")).value().toDouble(), 'f', 2)
            : QString());
    m_lfornecedor->setText(supplier);
    m_lmarca->setText(brand);
    m_lunidade->setText(value("UNIDADE"));
}

void Tfrmloc_produto_auto::choose()
{
    // With no line the module keeps the values it had, and the dialog still closes as accepted.
    if (m_query->isOpen() && !m_query->isEmpty()) {
        const QString code = m_query->field(QStringLiteral("CODIGO")).asString();
        m_modulo.codigo_produto_loc = code;
        m_modulo.loc_retorno1 = code;
    }
    accept();
}

void Tfrmloc_produto_auto::done(int result)
{
    // accept() and reject() both end here, so the code is set however the dialog closes. It is
    // read before QDialog::done() so that receivers of the finished signals already find it.
    m_codigoAuto = m_searched && m_query->isOpen() && !m_query->isEmpty()
                       ? m_query->field(QStringLiteral("CODIGO")).asString()
                       : QString();
    QDialog::done(result);
}

bool Tfrmloc_produto_auto::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving either box searches again even if its choice is unchanged. The event is not
    // consumed: it goes on to the base class just below.
    if (event->type() == QEvent::FocusOut && (watched == m_cbfornecedor || watched == m_cbmarca)) {
        search();
    }
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // Escape is consumed here because QDialog would answer it with reject(). This and F4 are
    // tested before the grid check, so both also work from the list.
    if (key->key() == Qt::Key_Escape) {
        accept();
        return true;
    }
    if (key->key() == Qt::Key_F4) {
        // The switch changes no field and so raises no change signal, hence the direct call of
        // search(). From Parte it goes to Inicio (text 0), and the next F4 brings Parte back (text
        // 1).
        m_reference = m_reference == Reference::Parte ? Reference::Inicio : Reference::Parte;
        m_ltipo->setText(referenceTexts().at(int(m_reference)));
        search();
        return true;
    }
    // The grid handles its other keys itself; its Enter comes back as enterPressed and runs
    // choose().
    if (watched == m_grid)
        return QDialog::eventFilter(watched, event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const bool textField = qobject_cast<QLineEdit *>(watched) != nullptr;
    // Down leaves only the text edits, since in a combo box it changes the choice. Enter in the
    // complement, the last edit, jumps to the list and passes over the boxes.
    if ((textField && key->key() == Qt::Key_Down) || (enter && watched == m_ecomplemento)) {
        m_grid->setFocus();
        return true;
    }
    if (enter) {
        // Enter acts like Tab here; consuming it keeps QDialog from pressing its default button.
        focusNextChild();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kd::catalogue
