/*
 * Lets the clerk pick a quote and hands its code back in the module's cod_orcamento: choose fills
 * it and accepts, reject clears it. In import mode the search panel is hidden and only the
 * customer's importable quotes are listed; otherwise all quotes are listed page by page from the
 * event loop until a search replaces them. showRows starts every new list and appendPage extends
 * the current one, and both keep m_rows and the grid in step, because choose uses the grid row as
 * an index. m_listGeneration tells a waiting page whether its list is still the one on screen.
 */
#include "quotes/tfrmorcamento_localizar.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/error/error.h"
#include "quotes/quotegrid.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kd::quotes {

namespace {

void nothingFound()
{
    dialogs::information(QString(), QStringLiteral("Não foi encontrado nenhum registro!"));
}

// The cells follow the order of the grid's headers. showRows and appendPage both build their rows
// here, so a later page looks the same as the first.
QStringList listTexts(const QuoteListRow &r)
{
    return {r.codigo, r.data.toString(QStringLiteral("dd/MM/yyyy")), r.cliente,
            quoteMoney(r.total)};
}

// The first page of every quote shows at once; the others follow a page at a time.
constexpr int kFirstPage = 100;
constexpr int kPage = 2000;

} // namespace

TfrmOrcamento_localizar::TfrmOrcamento_localizar(frame::Tfrmmodulo &modulo, QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
{
    setObjectName(QStringLiteral("frmOrcamento_localizar"));
    setWindowTitle(QStringLiteral("Venda - Localizar"));
    auto *layout = new QVBoxLayout(this);
    m_panel = new QGroupBox(QStringLiteral("Localizar por"), this);
    m_panel->setObjectName(QStringLiteral("plocalizar"));
    auto *pl = new QHBoxLayout(m_panel);
    m_porNumero = new QRadioButton(QStringLiteral("F2 - Número"), m_panel);
    m_porNumero->setObjectName(QStringLiteral("rnumero"));
    m_porCliente = new QRadioButton(QStringLiteral("F3 - Cliente"), m_panel);
    m_porCliente->setObjectName(QStringLiteral("rcliente"));
    pl->addWidget(m_porNumero);
    pl->addWidget(m_porCliente);
    m_group = new QGroupBox(QStringLiteral("Informe o número do orçamento"), m_panel);
    auto *gl = new QHBoxLayout(m_group);
    m_numero = new QLineEdit(m_group);
    m_numero->setObjectName(QStringLiteral("enumero"));
    m_cliente = new QComboBox(m_group);
    m_cliente->setObjectName(QStringLiteral("combocliente"));
    m_cliente->setEditable(true);
    gl->addWidget(m_numero);
    gl->addWidget(m_cliente);
    pl->addWidget(m_group, 1);
    auto *find = new QPushButton(QStringLiteral("F6 | Localizar"), m_panel);
    find->setObjectName(QStringLiteral("blocalizar"));
    find->setAutoDefault(false);
    pl->addWidget(find);
    layout->addWidget(m_panel);
    m_lista = makeQuoteGrid(this, "wwDBGrid1",
                            {QStringLiteral("Número"), QStringLiteral("Data"),
                             QStringLiteral("Cliente"), QStringLiteral("Valor-R$")});
    m_lista->installEventFilter(this);
    layout->addWidget(m_lista, 1);
    auto *sair = new QPushButton(QStringLiteral("ESC | Sair"), this);
    sair->setObjectName(QStringLiteral("bfechar"));
    sair->setAutoDefault(false);
    layout->addWidget(sair);

    // Wired to clicked rather than toggled: byNumber and byCustomer check the radio button
    // themselves, and setChecked does not emit clicked, so they are not called a second time.
    connect(m_porNumero, &QRadioButton::clicked, this, &TfrmOrcamento_localizar::byNumber);
    connect(m_porCliente, &QRadioButton::clicked, this, &TfrmOrcamento_localizar::byCustomer);
    connect(find, &QPushButton::clicked, this, &TfrmOrcamento_localizar::localizar);
    connect(m_numero, &QLineEdit::returnPressed, this, &TfrmOrcamento_localizar::localizar);
    connect(m_cliente->lineEdit(), &QLineEdit::returnPressed, this,
            &TfrmOrcamento_localizar::localizar);
    connect(m_lista, &QTableWidget::cellDoubleClicked, this, [this](int row) { choose(row); });
    connect(sair, &QPushButton::clicked, this, &TfrmOrcamento_localizar::reject);
    // An action's shortcut works only once the action belongs to a widget, hence addAction at the
    // end.
    auto key = [this](const char *name, const QString &caption, const QKeySequence &k,
                      std::function<void()> slot) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(k);
        connect(a, &QAction::triggered, this, std::move(slot));
        addAction(a);
    };
    key("Fechar1", QStringLiteral("Fechar"), Qt::Key_Escape, [this] { reject(); });
    key("LocalizarporNmero1", QStringLiteral("Localizar por Número"), Qt::Key_F2,
        [this] { byNumber(); });
    key("LocalizarporCliente1", QStringLiteral("Localizar por Cliente"), Qt::Key_F3,
        [this] { byCustomer(); });
    key("Localizar1", QStringLiteral("Localizar"), Qt::Key_F6, [this] { localizar(); });

    // Each name carries its CODIGO as item data, which is what localizar searches by; the name is
    // only for finding the entry.
    QSqlQuery customers = db::exec(
        modulo.Conexao, QStringLiteral("select CODIGO, NOME from c000007 order by NOME"));
    while (customers.next())
        m_cliente->addItem(customers.value(1).toString(), customers.value(0));
    byNumber();
    resize(640, 420);
}

void TfrmOrcamento_localizar::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Show events can repeat; listing again would throw away a search result already on screen.
    if (m_started)
        return;
    m_started = true;
    m_numero->setFocus();
    // The codcliente property is read now and not in the constructor, which leaves the caller time
    // to set it on the finished dialog.
    if (importMode()) {
        m_panel->hide();
        showRows(importableQuotes(m_modulo.Conexao, property("codcliente").toString()));
        if (m_rows.isEmpty())
            nothingFound();
        return;
    }
    showAllQuotes();
}

void TfrmOrcamento_localizar::showAllQuotes()
{
    showRows(quotesAfter(m_modulo.Conexao, QString(), kFirstPage));
    // Fewer rows than asked for means the table has no more, so 99 quotes end here while 100 call
    // for another page.
    if (m_rows.size() == kFirstPage)
        nextPageLater();
}

void TfrmOrcamento_localizar::nextPageLater()
{
    // The number is captured now and compared when the timer fires. If a search has run in
    // between, showRows has raised it and the page is dropped; otherwise rows of the full list
    // would be added to the search result. The zero delay lets the window handle its pending
    // events between pages.
    const int generation = m_listGeneration;
    QTimer::singleShot(0, this, [this, generation] {
        if (generation == m_listGeneration)
            appendPage();
    });
}

void TfrmOrcamento_localizar::appendPage()
{
    QList<QuoteListRow> page;
    try {
        // Reading goes on after the last code held, so m_rows must not be empty here. That holds
        // because a page is only scheduled after a full one, and a list replaced since then fails
        // the generation test.
        page = quotesAfter(m_modulo.Conexao, m_rows.last().codigo, kPage);
    } catch (const kd::Error &failure) {
        // The list keeps what it holds; the search still works.
        dialogs::error(QStringLiteral("Erro"), failure.text());
        return;
    }
    const int first = int(m_rows.size());
    m_rows += page;
    // The grid is lengthened instead of refilled, which leaves the rows already shown, and the
    // current one, in place.
    m_lista->setRowCount(int(m_rows.size()));
    for (int r = 0; r < page.size(); ++r) {
        const QStringList cells = listTexts(page.at(r));
        for (int c = 0; c < cells.size() && c < m_lista->columnCount(); ++c)
            m_lista->setItem(first + r, c, new QTableWidgetItem(cells.at(c)));
    }
    // With 2,500 quotes the list grows to 100, then 2,100, then 2,500; the last page brings 400,
    // less than kPage, and the chain stops. After an error it stops too, as the return above skips
    // this.
    if (page.size() == kPage)
        nextPageLater();
}

void TfrmOrcamento_localizar::showRows(const QList<QuoteListRow> &rows)
{
    // Raised for every new list, which makes any page still waiting for the old one void.
    ++m_listGeneration;
    m_rows = rows;
    QList<QStringList> texts;
    for (const QuoteListRow &r : rows)
        texts << listTexts(r);
    fillQuoteGrid(m_lista, texts);
}

void TfrmOrcamento_localizar::byNumber()
{
    m_porNumero->setChecked(true);
    m_numero->show();
    m_cliente->hide();
    m_group->setTitle(QStringLiteral("Informe o número do orçamento"));
}

void TfrmOrcamento_localizar::byCustomer()
{
    m_porCliente->setChecked(true);
    m_numero->hide();
    m_cliente->show();
    m_group->setTitle(QStringLiteral("Informe o nome do cliente"));
}

void TfrmOrcamento_localizar::localizar()
{
    if (m_porNumero->isChecked()) {
        // Codes are matched with leading zeros: "123" becomes "000123". A text of six characters
        // or more is left whole, as rightJustified does not cut by default.
        const QString padded = m_numero->text().trimmed().rightJustified(6, QLatin1Char('0'));
        m_numero->setText(padded);
        showRows(quotesNumbered(m_modulo.Conexao, padded));
    } else {
        // findText compares the whole name and its case by default, so a part of a name finds no
        // entry and gives -1.
        const int at = m_cliente->findText(m_cliente->currentText());
        showRows(quotesOfCustomer(m_modulo.Conexao,
                                  at >= 0 ? m_cliente->itemData(at).toString() : QString()));
    }
    if (m_rows.isEmpty()) {
        // The cast gives both branches one pointer type; focus returns to whichever field is
        // visible.
        nothingFound();
        (m_porNumero->isChecked() ? static_cast<QWidget *>(m_numero) : m_cliente)->setFocus();
        return;
    }
    m_lista->setFocus();
}

void TfrmOrcamento_localizar::choose(int row)
{
    // currentRow is -1 when no row is current, as in an empty list, and Enter in the grid passes
    // it on unchecked.
    if (row < 0 || row >= m_rows.size())
        return;
    m_modulo.cod_orcamento = m_rows.at(row).codigo;
    // An import also needs the quote's items, so the module's shared dataset is closed, pointed at
    // this code and opened again before accept hands control back to the caller.
    if (importMode()) {
        db::Dataset &items = m_modulo.dataset(QStringLiteral("qrorcamento_produto"));
        items.close();
        items.setSql(QStringLiteral("SELECT * FROM C000057 WHERE CODORCAMENTO = :CODORCAMENTO"));
        items.setParam(QStringLiteral("CODORCAMENTO"), m_modulo.cod_orcamento);
        items.open();
    }
    accept();
}

// The Escape action, the button and closing the window all end here, so a cancelled search leaves
// no code from an earlier choice behind.
void TfrmOrcamento_localizar::reject()
{
    m_modulo.cod_orcamento.clear();
    QDialog::reject();
}

bool TfrmOrcamento_localizar::eventFilter(QObject *watched, QEvent *event)
{
    // Enter on the grid chooses the current row. Returning true consumes the key, so neither the
    // table nor the dialog acts on it as well.
    if (watched == m_lista && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            choose(m_lista->currentRow());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kd::quotes
