/*
 * Shows a filterable list of invoices with their count and total, and opens the windows that act
 * on the selected one. The filter fields become SQL that is kept with its parameters: a first page
 * of up to 200 rows is read at once, the same query runs again without the limit when more rows
 * are needed, and the totals come from a count and sum cut out of that text. Actions on an invoice
 * take its CODIGO from the current row, and a change is followed by a fresh read of the list. The
 * query first runs when the window is first shown, so until then there are no rows to act on.
 */
#include "invoicing/list/tfrmnotafiscal_menu.h"

#include "frame/codehelpers.h"
#include "frame/datamodule.h"
#include "invoicing/entry/tfrm_nfe_incluir.h"
#include "invoicing/nfebuild/nfesettingspage.h"
#include "nfe/model/danfe/tfisnfedanfefr.h"
#include "nfe/services/tfisnfe.h"
#include "platform/db/dataset.h"
#include "platform/db/dialect.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/os/secretprotector.h"
#include "platform/text/dates.h"
#include "platform/text/numberformat.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/focuscolor.h"
#include "platform/ui/formregistry.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace kd::invoicing {

namespace {

// The columns the list shows and its actions read; every action re-reads its invoice whole
// by CODIGO, so the list does not carry the hundred other columns of each row.
const QString kListSql = QStringLiteral(
    "select N.CODIGO, N.NUMERO, N.DATA, N.CODCLIENTE, N.CODFILIAL, N.SITUACAO, N.MOVIMENTO, "
    "N.MODELO_NF, N.SERIE_NF, N.CFOP, N.TOTAL_NOTA, N.DESCONTO, N.DESCONTO_ITEM, "
    "N.BASE_CALCULO, N.VALOR_ICMS, N.NFE_SITUACAO, c.nome from c000061 N, c000007 c where "
    "c.codigo = N.codcliente");

// The lines read when the list opens: the grid's and some scrolls; the rest on demand.
constexpr int kFirstPage = 200;

// Enter in a field runs its handler.
class InvoiceListEnterKey final : public QObject
{
public:
    InvoiceListEnterKey(QObject *parent, std::function<void()> onEnter)
        : QObject(parent)
        , m_onEnter(std::move(onEnter))
    {
    }
    // Returning true consumes the key press. Without that, Enter would travel on to QDialog, which
    // answers it by clicking a default button while the focus is still in the field.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_onEnter();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onEnter;
};

// The field is the filter's parent, so Qt destroys the filter with it and nobody else has to keep
// or free the object.
void onEnter(QWidget *field, std::function<void()> run)
{
    field->installEventFilter(new InvoiceListEnterKey(field, std::move(run)));
}

} // namespace

// The initialiser of m_list reads m_services, so m_services has to be declared before m_list in
// the class; the order written here does not decide it.
Tfrmnotafiscal_menu::Tfrmnotafiscal_menu(InvoiceListServices services, QWidget *owner)
    : QDialog(owner)
    , m_services(std::move(services))
    , m_list(std::make_unique<db::Dataset>(m_services.modulo.Conexao))
{
    setObjectName(className());
    setWindowTitle(QStringLiteral("NFe- NOTAS FISCAIS DE SAÍDA | Relação"));
    m_list->setObjectName(QStringLiteral("qrnota_apoio"));
    m_list->setFormatter([](const QVariant &value, const QString &mask) {
        return text::formatFloat(mask, value.toDouble());
    });
    for (const char *field :
         {"TOTAL_NOTA", "DESCONTO", "DESCONTO_ITEM", "BASE_CALCULO", "VALOR_ICMS"})
        m_list->setDisplayFormat(QString::fromLatin1(field), QStringLiteral("###,###,##0.00"));
    buildControls();
    // Set after buildControls because the handler writes to m_empresa, which is created there. The
    // name starts empty, so an empty list also clears the branch left by the previous row.
    m_list->setAfterScroll([this](db::Dataset &list) {
        gridRowChanged();
        QString name;
        if (!list.isEmpty() && m_services.modulo.qrFilial) {
            const QVariant branch = db::scalar(
                m_services.modulo.Conexao,
                QStringLiteral("select FILIAL from c000004 where CODIGO = ?"),
                {list.field(QStringLiteral("CODFILIAL")).asString()});
            name = branch.toString();
        }
        m_empresa->setText(name);
    });
}

Tfrmnotafiscal_menu::~Tfrmnotafiscal_menu() = default;

// QDialog::exec deletes a WA_DeleteOnClose dialog before it returns. Taking the attribute off
// first keeps the window alive while the caller still reads from it after the modal run;
// deleteLater then frees it from the event loop.
int Tfrmnotafiscal_menu::exec()
{
    const bool freesItself = testAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_DeleteOnClose, false);
    const int result = QDialog::exec();
    // Deleting the window drops this request, so an owner that frees it first is safe.
    if (freesItself)
        deleteLater();
    return result;
}

// Creates the widgets first and connects them last, because the connections use m_grid, the fields
// and the m_list made by the constructor. The grid has no dataset yet: openList attaches it at the
// first read.
void Tfrmnotafiscal_menu::buildControls()
{
    // Room for the reply and settings panel beside the list; within a 1366 x 768 screen.
    resize(1000, 700);
    auto *root = new QVBoxLayout(this);

    auto *filters = new QHBoxLayout;
    m_ecliente = new QLineEdit(this);
    m_ecliente->setObjectName(QStringLiteral("ecliente"));
    auto *bcliente = new QPushButton(QStringLiteral("..."), this);
    bcliente->setObjectName(QStringLiteral("bcliente"));
    // openList takes 000000, like an empty field, as no number given, so the list starts out
    // filtered by date.
    m_enumero = new QLineEdit(QStringLiteral("000000"), this);
    m_enumero->setObjectName(QStringLiteral("ENUMERO"));
    m_dateEdit1 = new QDateEdit(this);
    m_dateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    m_dateEdit2 = new QDateEdit(this);
    m_dateEdit2->setObjectName(QStringLiteral("DateEdit2"));
    for (QDateEdit *d : {m_dateEdit1, m_dateEdit2}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    m_bfiltrar = new QPushButton(QStringLiteral("Filtrar"), this);
    m_bfiltrar->setObjectName(QStringLiteral("bfiltrar"));
    filters->addWidget(new QLabel(QStringLiteral("Cliente:"), this));
    filters->addWidget(m_ecliente, 3);
    filters->addWidget(bcliente);
    filters->addWidget(new QLabel(QStringLiteral("Número:"), this));
    filters->addWidget(m_enumero);
    filters->addWidget(new QLabel(QStringLiteral("Lançamento:"), this));
    filters->addWidget(m_dateEdit1);
    filters->addWidget(new QLabel(QStringLiteral("a"), this));
    filters->addWidget(m_dateEdit2);
    filters->addWidget(m_bfiltrar);
    root->addLayout(filters);

    auto *body = new QHBoxLayout;
    m_grid = new ui::DataGrid(this);
    m_grid->setObjectName(QStringLiteral("grid"));
    body->addWidget(m_grid, 1);
    auto *column = new QVBoxLayout;
    buildNFePanel(column);
    body->addLayout(column);
    root->addLayout(body, 1);

    auto *footer = new QHBoxLayout;
    m_empresa = new QLabel(this);
    m_empresa->setObjectName(QStringLiteral("lempresa"));
    m_rqde = new QLabel(QStringLiteral("0"), this);
    m_rqde->setObjectName(QStringLiteral("rqde"));
    m_rtotal = new QLabel(QStringLiteral("0,00"), this);
    m_rtotal->setObjectName(QStringLiteral("rtotal"));
    footer->addWidget(new QLabel(QStringLiteral("Empresa:"), this));
    footer->addWidget(m_empresa, 2);
    footer->addWidget(new QLabel(QStringLiteral("Quantidade de Documentos Fiscais:"), this));
    footer->addWidget(m_rqde);
    footer->addWidget(new QLabel(QStringLiteral("Total:"), this));
    footer->addWidget(m_rtotal);
    root->addLayout(footer);

    auto *buttons = new QHBoxLayout;
    const auto button = [&](const char *name, const char *caption, const QKeySequence &key,
                            void (Tfrmnotafiscal_menu::*run)()) {
        // The key and the mouse share one path: the action clicks the button, and clicked runs the
        // handler. A disabled button ignores click(), so disabling it also turns its key off.
        auto *b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) {
            // A window action rather than the button's own shortcut, which clicks a moment
            // later: keys typed right after F2 would reach the list, not the entry form.
            auto *action = new QAction(b);
            action->setShortcut(key);
            action->setShortcutContext(Qt::WindowShortcut);
            connect(action, &QAction::triggered, b, &QPushButton::click);
            addAction(action);
        }
        connect(b, &QPushButton::clicked, this, [this, run] { (this->*run)(); });
        buttons->addWidget(b);
        return b;
    };
    button("bincluir", "F2 | Incluir", Qt::Key_F2, &Tfrmnotafiscal_menu::bincluirClick);
    button("balterar", "F3 | Alterar", Qt::Key_F3, &Tfrmnotafiscal_menu::balterarClick);
    button("bexcluir", "Del | Excluir", Qt::Key_Delete, &Tfrmnotafiscal_menu::bexcluirClick);
    button("bcancelar", "F4 | Cancelar Nota", Qt::Key_F4, &Tfrmnotafiscal_menu::bcancelarClick);
    button("bitbtn6", "F8 | Relatórios", Qt::Key_F8, &Tfrmnotafiscal_menu::bitbtn6Click);
    // Shown while the NF-e settings enable an integration.
    button("btnIntegracao", "Integração", {}, &Tfrmnotafiscal_menu::btnIntegracaoClick)
        ->setVisible(false);
    // No key is passed because QDialog already rejects on Esc; the grid, which keeps that key for
    // itself, is connected separately below.
    button("bfechar", "ESC | Sair", {}, &Tfrmnotafiscal_menu::reject);
    root->addLayout(buttons);

    // The grid's pop-up: the invoice as the outside NF-e program's TXT file, and the export
    // memoranda; both windows are registered by name, above this list.
    m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    const auto popupEntry = [this](const QString &name, const QString &caption,
                                   const QString &className) {
        // With ActionsContextMenu Qt builds the pop-up from the actions added to the grid, so
        // adding the action is all that an entry needs. The class name is captured by value, since
        // the arguments are gone by the time the entry is chosen.
        auto *action = new QAction(caption, m_grid);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, [this, className] {
            if (m_services.forms)
                m_services.forms->open(className, this);
        });
        m_grid->addAction(action);
    };
    popupEntry(QStringLiteral("NfeExportarNotaFiscal1"),
               QStringLiteral("Nfe - Exportar Nota Fiscal"),
               QStringLiteral("Tfrmnfe_exporta_nota"));
    popupEntry(QStringLiteral("MemorandodeExportacao1"), QStringLiteral("Memorando de Exportação"),
               QStringLiteral("Tfrmmemorando_menu"));

    connect(m_bfiltrar, &QPushButton::clicked, this, [this] { BfiltrarClick(); });
    connect(bcliente, &QPushButton::clicked, this, [this] { eclienteButtonClick(); });
    connect(m_enumero, &QLineEdit::editingFinished, this, [this] { ENUMEROExit(); });
    connect(m_grid, &ui::DataGrid::enterPressed, this, [this] { gridKeyPress(); });
    // The grid keeps Esc from the dialog; the focus starts there, so "ESC | Sair" from it.
    connect(m_grid, &ui::DataGrid::escapePressed, this, &Tfrmnotafiscal_menu::reject);
    // The rest of the list once the grid reaches the end of its first page, after the grid's
    // own move (a read in the middle of it would reset the grid under the move).
    const auto readLater = [this] {
        // This test only saves needless events. Several requests can be queued before the first
        // one runs, and readWholeList tests again, so the first does the work and the others
        // return.
        if (m_wholeList || !m_list->isOpen())
            return;
        // With this window as the context object, Qt drops the queued call if the window is
        // destroyed before it runs.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // The call comes straight from the event loop, and Qt does not support an
                // exception leaving an event handler, so the error has to be shown here.
                try {
                    readWholeList();
                } catch (const kd::Error &e) {
                    dialogs::error(QStringLiteral("Erro"), e.text());
                }
            },
            Qt::QueuedConnection);
    };
    // Covers moves of the current row: reaching row 200 of a 200-row page asks for the rest.
    connect(m_list.get(), &db::Dataset::currentChanged, this, [this, readLater] {
        if (m_list->isOpen() && m_list->recNo() >= m_list->recordCount())
            readLater();
    });
    // Dragging the bar or turning the wheel scrolls without changing the current row, so
    // currentChanged would not notice it; the end of the bar needs its own trigger.
    connect(m_grid->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this, readLater](int value) {
                if (value >= m_grid->verticalScrollBar()->maximum())
                    readLater();
            });
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { gridTitleButtonClick(section); });
    onEnter(m_ecliente, [this] { eclienteKeyPress(); });
    // The event filter swallows Enter, so the field itself does not finish the edit. Moving the
    // focus away makes it emit editingFinished, and ENUMEROExit still completes the number.
    onEnter(m_enumero, [this] { m_dateEdit1->setFocus(); });
    onEnter(m_dateEdit1, [this] { m_dateEdit2->setFocus(); });
    onEnter(m_dateEdit2, [this] { m_bfiltrar->setFocus(); });
    for (QWidget *field :
         {static_cast<QWidget *>(m_ecliente), static_cast<QWidget *>(m_enumero),
          static_cast<QWidget *>(m_dateEdit1), static_cast<QWidget *>(m_dateEdit2)})
        ui::installFocusColor(field);
}

// Show events also arrive when the window is restored or shown again. m_shown limits FormShow to
// the first one, so the user's dates are not reset, and it is set beforehand because FormShow can
// open a message box with an event loop of its own.
void Tfrmnotafiscal_menu::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tfrmnotafiscal_menu::FormShow()
{
    const bool nfe = m_services.modulo.usa_nfe == QLatin1String("1");
    m_pn_nfe->setVisible(nfe);
    if (nfe && !m_fis)
        setUpNFe();
    const QDate today = QDate::currentDate();
    const QDate lastMonth = today.addMonths(-1);
    // Taking day 1 removes the effect of month lengths: on the 31st of March addMonths(-1) gives
    // the last day of February, and the period starts on February 1st. In January lastMonth
    // already carries the previous year.
    m_dateEdit1->setDate(QDate(lastMonth.year(), lastMonth.month(), 1));
    m_dateEdit2->setDate(text::UltimoDiaMes(today));
    // openList reads both date fields, so they are filled first. If it fails, the search and the
    // focus change below are skipped, as there are no rows to work on.
    try {
        openList(true);
    } catch (const kd::Error &e) {
        dialogs::error(QStringLiteral("Erro"), e.text());
        return;
    }
    // Opened by the sale cancellation: on the sale's invoice.
    if (Tag == 100
        && !m_list->locate(QStringLiteral("NUMERO"), m_services.modulo.NUMERO_CUPOM_FISCAL)) {
        // A first page may not reach the sale's invoice, so a miss is tried once more on the whole
        // list. If that misses too, the window simply stays open on the list.
        readWholeList();
        m_list->locate(QStringLiteral("NUMERO"), m_services.modulo.NUMERO_CUPOM_FISCAL);
    }
    m_grid->setFocus();
}

// The field holds the code followed by the name, so "000123 NOME" gives "000123". An empty field
// gives an empty code, which openList reads as no customer filter.
QString Tfrmnotafiscal_menu::customerCode() const
{
    return m_ecliente->text().trimmed().left(6);
}

// A number other than 000000 replaces the date range, so the invoice is found whatever its date;
// the customer filter adds to either. withCounts is false when only the rows are to be read again,
// and then the totals and the current row are not touched by btotaliza_notaClick.
void Tfrmnotafiscal_menu::openList(bool withCounts)
{
    QString sql = kListSql;
    const QString number = m_enumero->text().trimmed();
    const bool byNumber = !number.isEmpty() && number != QLatin1String("000000");
    m_list->close();
    m_list->clearParams();
    if (!customerCode().isEmpty())
        sql += QStringLiteral(" and N.codcliente = :cliente");
    if (byNumber)
        sql += QStringLiteral(" and N.numero = :numero");
    else
        sql += QStringLiteral(" and N.data between :datai and :dataf");
    // btotaliza_notaClick cuts the kept text at this " order by " and at " from c000061 N".
    // Changing the spelling or spacing of either breaks the totals.
    sql += QStringLiteral(" order by N.numero");
    m_listSql = sql;
    m_listParams.clear();
    // Each parameter is added under the same condition that put its placeholder into the SQL
    // above. The two sets of tests must change together, or a placeholder is left unbound or a
    // value has no place.
    if (!customerCode().isEmpty())
        m_listParams.insert(QStringLiteral("cliente"), customerCode());
    if (byNumber) {
        m_listParams.insert(QStringLiteral("numero"), number);
    } else {
        // The range runs from the first moment of the first day to the last moment of the last, so
        // an invoice stored with a time on the closing day is still inside "between".
        m_listParams.insert(QStringLiteral("datai"), m_dateEdit1->date().startOfDay());
        m_listParams.insert(QStringLiteral("dataf"), m_dateEdit2->date().endOfDay());
    }
    // The first page is shown at once; its order is the whole list's.
    m_list->setSql(db::Dialect(m_services.modulo.Conexao).firstRows(sql, kFirstPage));
    for (auto it = m_listParams.cbegin(); it != m_listParams.cend(); ++it)
        m_list->setParam(it.key(), it.value());
    m_list->open();
    // Fewer than 200 rows means the query had no more to give. Exactly 200 counts as unfinished
    // even when there is no row 201; the later full read then just returns the same rows.
    m_wholeList = m_list->recordCount() < kFirstPage;
    // Attached once, since later reads reopen the same dataset. The column order here must match
    // kFields in gridTitleButtonClick, which finds the field by column index.
    if (!m_grid->dataset())
        m_grid->setDataset(*m_list,
                           {{QStringLiteral("SITUACAO"), 4, QStringLiteral("SIT")},
                            {QStringLiteral("NUMERO"), 8, QStringLiteral("NUMERO")},
                            {QStringLiteral("MOVIMENTO"), 3, QStringLiteral("E/S")},
                            {QStringLiteral("DATA"), 10, QStringLiteral("Emissão")},
                            {QStringLiteral("NOME"), 30, QStringLiteral("Cliente")},
                            {QStringLiteral("MODELO_NF"), 4, QStringLiteral("Mod.")},
                            {QStringLiteral("SERIE_NF"), 4, QStringLiteral("Série")},
                            {QStringLiteral("CFOP"), 5, QStringLiteral("CFOP")},
                            {QStringLiteral("TOTAL_NOTA"), 12, QStringLiteral("Total")},
                            {QStringLiteral("DESCONTO"), 10, QStringLiteral("Desc.")},
                            {QStringLiteral("DESCONTO_ITEM"), 10, QStringLiteral("Desc.It")},
                            {QStringLiteral("BASE_CALCULO"), 12, QStringLiteral("Base Cálc.")},
                            {QStringLiteral("VALOR_ICMS"), 12, QStringLiteral("Valor")},
                            {QStringLiteral("NFE_SITUACAO"), 4, QStringLiteral("NFe")}});
    // Comes after m_wholeList is settled, because the totals step may call readWholeList, which
    // returns at once when that flag is true.
    if (withCounts)
        btotaliza_notaClick();
}

void Tfrmnotafiscal_menu::readWholeList()
{
    if (m_wholeList || !m_list->isOpen())
        return;
    // The place is kept as a row number, not as a CODIGO, so it relies on the full read beginning
    // with the same rows as the first page.
    const int line = m_list->recNo();
    const int scroll = m_grid->verticalScrollBar()->value();
    // Set before the list is closed and reopened, so that a currentChanged raised by those steps
    // does not queue another full read through readLater.
    m_wholeList = true;
    m_list->close();
    m_list->clearParams();
    m_list->setSql(m_listSql);
    for (auto it = m_listParams.cbegin(); it != m_listParams.cend(); ++it)
        m_list->setParam(it.key(), it.value());
    m_list->open();
    // The bounds cover an empty list, where there is no row to go back to, and rows deleted since
    // the first page was read.
    if (line > 0 && line <= m_list->recordCount())
        m_list->setRecNo(line);
    // Restored last, because moving to the saved row may itself scroll the grid.
    m_grid->verticalScrollBar()->setValue(scroll);
}

void Tfrmnotafiscal_menu::gridTitleButtonClick(int column)
{
    // These titles read the list again as the filter does; count and total stay.
    static const QStringList kSorting{QStringLiteral("NUMERO"), QStringLiteral("DATA"),
                                      QStringLiteral("TOTAL_NOTA"), QStringLiteral("BASE_CALCULO"),
                                      QStringLiteral("VALOR_ICMS")};
    // The grid has no model until a dataset is attached, so a click on the header before the first
    // successful read is ignored.
    const auto *model = m_grid->model();
    if (!model || column < 0 || column >= model->columnCount())
        return;
    static const QStringList kFields{
        QStringLiteral("SITUACAO"),      QStringLiteral("NUMERO"),
        QStringLiteral("MOVIMENTO"),     QStringLiteral("DATA"),
        QStringLiteral("NOME"),          QStringLiteral("MODELO_NF"),
        QStringLiteral("SERIE_NF"),      QStringLiteral("CFOP"),
        QStringLiteral("TOTAL_NOTA"),    QStringLiteral("DESCONTO"),
        QStringLiteral("DESCONTO_ITEM"), QStringLiteral("BASE_CALCULO"),
        QStringLiteral("VALOR_ICMS"),    QStringLiteral("NFE_SITUACAO")};
    // Column 8 is TOTAL_NOTA, which is in kSorting, and reads the list again; column 4 is NOME,
    // which is not, and the click does nothing.
    if (column >= kFields.size() || !kSorting.contains(kFields.at(column)))
        return;
    try {
        openList(false);
    } catch (const kd::Error &e) {
        dialogs::error(QStringLiteral("Erro"), e.text());
    }
}

// Besides the button, this is the refresh that other actions end with and that the entry form
// receives as a callback. It shows its own database errors, so those callers need no handler
// around it.
void Tfrmnotafiscal_menu::BfiltrarClick()
{
    try {
        openList(true);
    } catch (const kd::Error &e) {
        dialogs::error(QStringLiteral("Erro"), e.text());
    }
}

void Tfrmnotafiscal_menu::btotaliza_notaClick()
{
    // The server counts and sums the whole list, of which the grid may hold a page only.
    m_count = 0;
    m_total = 0;
    if (!m_listSql.isEmpty()) {
        // Keeps the text from " from c000061 N" up to the last " order by " and puts a count and
        // sum in front, so the totals use the same joins and filters as the rows. If no order is
        // found, the length -1 takes the rest of the text.
        const qsizetype from = m_listSql.indexOf(QStringLiteral(" from c000061 N"));
        const qsizetype order = m_listSql.lastIndexOf(QStringLiteral(" order by "));
        QSqlQuery q = db::prepare(m_services.modulo.Conexao,
                                  QStringLiteral("select count(*), sum(N.TOTAL_NOTA)")
                                      + m_listSql.mid(from, order < 0 ? -1 : order - from));
        db::bindAndExecNamed(q, m_listParams);
        if (q.next()) {
            m_count = q.value(0).toInt();
            m_total = q.value(1).toDouble();
        }
    }
    m_total = text::Arredondar(2, m_total);
    m_rqde->setText(text::formatFloat(QStringLiteral(",0"), m_count));
    m_rtotal->setText(text::formatFloat(QStringLiteral(",0.00"), m_total));
    // linha_nota is the row gridKeyPress last opened. After a refresh only 200 rows may be loaded,
    // so returning to row 250 needs the whole list, while row 12 does not.
    if (linha_nota > m_list->recordCount())
        readWholeList();
    // Goes back to that row if the list still reaches it. With 5 rows left and linha_nota at 9, or
    // with nothing opened yet, it goes to row 1.
    if (!m_list->isEmpty())
        m_list->setRecNo(linha_nota > 0 && linha_nota <= m_list->recordCount() ? linha_nota : 1);
}

// Tries the text as a code first, then as the beginning of a name. An exact code fills the field
// and moves on; a name that fits at least one customer opens the search window, and one that fits
// none gives the warning.
void Tfrmnotafiscal_menu::eclienteKeyPress()
{
    const QString typed = m_ecliente->text().trimmed();
    if (typed.isEmpty()) {
        focusNextChild();
        return;
    }
    frame::Tfrmmodulo &modulo = m_services.modulo;
    // Only the first six characters count as the code, so Enter on a field already filled with
    // code and name looks the customer up by the code again.
    const QString code = frame::zerarcodigo(typed.left(6), 6);
    QSqlQuery q = db::exec(modulo.Conexao,
                           QStringLiteral("select CODIGO, NOME from c000007 where CODIGO = ?"),
                           {code});
    if (q.next()) {
        m_ecliente->setText(q.value(0).toString() + u' ' + q.value(1).toString());
        m_enumero->setFocus();
        return;
    }
    // Both sides are in upper case, so the name is matched whatever the case typed. The count only
    // decides between the warning and the search window; it does not pick a customer, even when it
    // is 1.
    const int byName = db::scalar(modulo.Conexao,
                                  QStringLiteral("select count(*) from c000007 where ")
                                      + db::Dialect(modulo.Conexao).startsWith("upper(NOME)", "?"),
                                  {typed.toUpper()})
                           .toInt();
    if (byName == 0) {
        dialogs::warning(QStringLiteral("Atenção"),
                         QStringLiteral("Cliente não encontrado! Favor verificar!"));
        m_ecliente->setFocus();
        return;
    }
    eclienteButtonClick();
}

void Tfrmnotafiscal_menu::eclienteButtonClick()
{
    frame::Tfrmmodulo &modulo = m_services.modulo;
    // The search window answers through these shared fields. Clearing them first means that
    // closing it without a choice leaves loc_retorno1 empty, instead of an earlier search's
    // customer being taken again.
    modulo.loc_retorno1.clear();
    modulo.loc_retorno2.clear();
    modulo.loc_sql.clear();
    if (m_services.forms)
        m_services.forms->open(QStringLiteral("Tfrmxloc_cliente"), this);
    if (modulo.loc_retorno1.trimmed().isEmpty())
        return;
    // The code has to come first, because customerCode reads the filter from the first six
    // characters.
    m_ecliente->setText(modulo.loc_retorno1 + u' ' + modulo.loc_retorno2);
    m_enumero->setFocus();
}

// An empty field stays empty, which openList treats as no number.
void Tfrmnotafiscal_menu::ENUMEROExit()
{
    const QString typed = m_enumero->text().trimmed();
    if (!typed.isEmpty())
        m_enumero->setText(frame::zerarcodigo(typed, 6));
}

// Uses runDialog when the creator of the window supplied one, so the modal run can be replaced
// without touching the actions that open forms.
int Tfrmnotafiscal_menu::runModal(QDialog &form)
{
    return m_services.runDialog ? m_services.runDialog(form) : form.exec();
}

void Tfrmnotafiscal_menu::bincluirClick()
{
    NfeEntryServices entry{m_services.modulo, m_services.forms, [this] { BfiltrarClick(); }, {}};
    // The empty code is what differs from balterarClick, which passes the selected CODIGO to the
    // same form. The form lives on the stack, so the refresh callback holding this window does not
    // outlive the call.
    Tfrm_nfe_incluir form(entry, {}, this);
    runModal(form);
}

void Tfrmnotafiscal_menu::balterarClick()
{
    const QString codigo = selectedInvoice();
    if (codigo.isEmpty())
        return;
    NfeEntryServices entry{m_services.modulo, m_services.forms, [this] { BfiltrarClick(); }, {}};
    Tfrm_nfe_incluir form(entry, codigo, this);
    // NUMERO is read before the form runs, while the list is still on the chosen row; the refresh
    // callback can move it. A form without that label just keeps its own title.
    if (auto *title = form.findChild<QLabel *>(QStringLiteral("pnlTitulo")))
        title->setText(QStringLiteral("NFE | ALTERAÇÃO DA NOTA ")
                       + m_list->field(QStringLiteral("NUMERO")).asString());
    runModal(form);
}

// An empty string means that the list is closed or has no rows; the actions test for it and do
// nothing.
QString Tfrmnotafiscal_menu::selectedInvoice() const
{
    if (!m_list->isOpen() || m_list->isEmpty())
        return {};
    return m_list->field(QStringLiteral("CODIGO")).asString();
}

// Searches the loaded rows first and reads the rest only on a miss. False therefore means a closed
// list or a code absent from the whole list, not merely from the first page. A database error from
// the full read passes to the caller.
bool Tfrmnotafiscal_menu::selectInvoice(const QString &codigo)
{
    if (!m_list->isOpen())
        return false;
    if (m_list->locate(QStringLiteral("CODIGO"), codigo))
        return true;
    if (m_wholeList)
        return false;
    readWholeList();
    return m_list->locate(QStringLiteral("CODIGO"), codigo);
}

void Tfrmnotafiscal_menu::bexcluirClick()
{
    const QString codigo = selectedInvoice();
    if (codigo.isEmpty())
        return;
    InvoiceDeletion deletion(m_services.modulo.Conexao, m_services.deletionHook);
    try {
        // Checked before asking for permission, so an authorised or vanished invoice is turned
        // away without the user having to authenticate.
        const DeletionCheck check = deletion.check(codigo);
        if (check == DeletionCheck::Missing)
            return;
        if (check == DeletionCheck::Authorised) {
            dialogs::ExibirDialogo(
                QStringLiteral(
                    "Nota Validada e Transmitida, não é possível realizar o procedimento."),
                QApplication::applicationName(), dialogs::tdtErro);
            return;
        }
        // A missing autentica callback counts as a refusal, so a window created without one cannot
        // delete.
        if (!m_services.autentica || !m_services.autentica(QStringLiteral("Excluir NF"), 4)) {
            dialogs::error(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
            BfiltrarClick();
            return;
        }
        // The outcome repeats Authorised and Missing although check has tested them, since the
        // invoice can change while the user is authenticating.
        switch (deletion.remove(codigo)) {
        case DeletionOutcome::PaidInstalment:
            dialogs::error(QStringLiteral("Aviso"),
                           QStringLiteral("Esta nota fiscal possue prestações que já foram feito "
                                          "pagamentos! Favor verificar!"));
            return;
        case DeletionOutcome::Authorised:
            dialogs::ExibirDialogo(
                QStringLiteral(
                    "Nota Validada e Transmitida, não é possível realizar o procedimento."),
                QApplication::applicationName(), dialogs::tdtErro);
            return;
        // Either way the invoice no longer exists, so both go on to the refresh that drops its
        // row.
        case DeletionOutcome::Missing:
        case DeletionOutcome::Deleted:
            break;
        }
    } catch (const kd::Error &e) {
        dialogs::error(QStringLiteral("Erro"), e.text());
    }
    BfiltrarClick();
}

void Tfrmnotafiscal_menu::bitbtn6Click()
{
    // Remembered because the report window gets this window as owner and the list may move while
    // it is open. Row 0 stands for a closed or empty list and skips the restore.
    const int row = m_list->isOpen() ? m_list->recNo() : 0;
    if (m_services.forms)
        m_services.forms->open(QStringLiteral("Tfrmlista_notasaida"), this);
    if (row > 0 && row <= m_list->recordCount())
        m_list->setRecNo(row);
}

void Tfrmnotafiscal_menu::btnIntegracaoClick()
{
    // Tested again at the click: with no settings page, another choice on it or no form registry,
    // nothing opens and the list is not read again.
    const auto *page = findChild<NFeSettingsPage *>();
    if (!page || !page->emporiumSelected() || !m_services.forms)
        return;
    m_services.forms->open(QStringLiteral("Tfrmintegracaonfe_emporium"), this);
    BfiltrarClick();
}

void Tfrmnotafiscal_menu::gridKeyPress()
{
    const QString codigo = selectedInvoice();
    if (codigo.isEmpty())
        return;
    // Kept so that the refresh at the end returns to this row through btotaliza_notaClick, rather
    // than to the first one.
    linha_nota = m_list->recNo();
    vopcao_nfs = 0;
    if (m_services.forms) {
        // Read by the invoice form as it is built.
        setProperty("codigo_nota", codigo);
        setProperty("vopcao_nfs", vopcao_nfs);
        // A form that frees itself on close is gone once its modal run returns.
        QPointer<QDialog> form = m_services.forms->create(QStringLiteral("Tfrmnotafiscal"), this);
        // Cleared as soon as the form is built, so a form created later does not pick up this
        // invoice's code.
        setProperty("codigo_nota", QVariant());
        if (form) {
            runModal(*form);
            // The QPointer is null if the form has already deleted itself, and deleting null does
            // nothing; otherwise the form is freed here.
            delete form.data();
        }
    }
    BfiltrarClick();
}

} // namespace kd::invoicing
