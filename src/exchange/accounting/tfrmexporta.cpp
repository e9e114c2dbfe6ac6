/*
 * Shows the accounting export window and runs its exports for the chosen company, period and
 * output path. The main button starts a chain of passes, gathers the inconsistencies they find in
 * m_rxlog and shows them as a report; a second path fills the entry work tables and then writes a
 * single file from them. Both run in the window's own thread and process events as they go, so the
 * user can still press keys and buttons during a run. m_running guards against that: it is set
 * before the work starts, turns away a second run and keeps the window open until the first has
 * ended.
 */
#include "exchange/accounting/tfrmexporta.h"

#include "exchange/accounting/mastermaqexport.h"
#include "fiscalfiles/sintegra/library/sintegralibrary.h"
#include "fiscalfiles/sintegra/sintegracompany.h"
#include "fiscalfiles/sintegra/sintegraworktables.h"
#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/dialogs/dialogs.h"
#include "platform/error/error.h"
#include "platform/os/paths.h"
#include "platform/report/datasetsource.h"
#include "platform/report/report.h"
#include "platform/report/rowset.h"
#include "platform/report/templatefinder.h"
#include "platform/ui/formregistry.h"
#include "registers/lookups/reportwindow.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextEdit>
#include <QVBoxLayout>

#include <exception>
#include <memory>

namespace kd::exchange::accounting {

namespace {

const QColor kExportBlue = Qt::blue;

QString nowText()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

} // namespace

// Builds the widgets first, then fills the company list, and calls FormShow last, because that
// needs the date fields, the labels and a selected company.
Tfrmexporta::Tfrmexporta(frame::Tfrmmodulo &modulo, ui::FormRegistry *forms, Services services,
                         QWidget *parent)
    : QDialog(parent)
    , m_modulo(modulo)
    , m_forms(forms)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("frmexporta"));
    setWindowTitle(QStringLiteral("Exportação de Dados"));
    auto *main = new QVBoxLayout(this);

    auto *general = new QGroupBox(QStringLiteral("Informações Gerais"), this);
    auto *grid = new QGridLayout(general);
    COMBO_EMPRESA = new QComboBox(general);
    COMBO_EMPRESA->setObjectName(QStringLiteral("COMBO_EMPRESA"));
    lcnpj = new QLabel(QStringLiteral("CNPJ:"), general);
    lcnpj->setObjectName(QStringLiteral("lcnpj"));
    lie = new QLabel(QStringLiteral("IE:"), general);
    lie->setObjectName(QStringLiteral("lie"));
    grid->addWidget(new QLabel(QStringLiteral("Empresa:"), general), 0, 0);
    grid->addWidget(COMBO_EMPRESA, 0, 1, 1, 3);
    grid->addWidget(lcnpj, 1, 1);
    grid->addWidget(lie, 1, 3);
    // The files go to a folder of the user's, not to one at the root of the disk.
    ecaminho = new QLineEdit(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                                 + QStringLiteral("/Lostavin/"),
                             general);
    ecaminho->setObjectName(QStringLiteral("ecaminho"));
    BitBtn3 = new QPushButton(QStringLiteral("..."), general);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn3->setToolTip(QStringLiteral("Localizar arquivo..."));
    BitBtn3->setAutoDefault(false);
    grid->addWidget(new QLabel(QStringLiteral("Caminho do arquivo de saída:"), general), 2, 0);
    grid->addWidget(ecaminho, 2, 1, 1, 2);
    grid->addWidget(BitBtn3, 2, 3);
    DateEdit1 = new QDateEdit(general);
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    DateEdit2 = new QDateEdit(general);
    DateEdit2->setObjectName(QStringLiteral("DateEdit2"));
    for (QDateEdit *e : {DateEdit1, DateEdit2}) {
        e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        e->setCalendarPopup(true);
    }
    grid->addWidget(new QLabel(QStringLiteral("Período de Referência:"), general), 3, 0);
    grid->addWidget(DateEdit1, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("a"), general), 3, 2);
    grid->addWidget(DateEdit2, 3, 3);
    main->addWidget(general);

    auto *movement = new QGroupBox(QStringLiteral("Movimentação"), this);
    auto *moveLayout = new QVBoxLayout(movement);
    RichEdit1 = new QTextEdit(movement);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setReadOnly(true);
    RichEdit1->setFont(QFont(QStringLiteral("Lucida Console"), 8));
    moveLayout->addWidget(RichEdit1);
    RichEdit2 = new QTextEdit(movement);
    // Stays hidden and outside the layout: it only collects a copy of the lines written by
    // btmastermaqClick and is emptied after each run.
    RichEdit2->setObjectName(QStringLiteral("RichEdit2"));
    RichEdit2->setVisible(false);
    main->addWidget(movement, 1);

    auto *buttons = new QHBoxLayout;
    btransfere = new QPushButton(QStringLiteral("F2 | Transferência de Dados"), this);
    btransfere->setObjectName(QStringLiteral("btransfere"));
    bcancela = new QPushButton(QStringLiteral("F3 | Cancela Operação"), this);
    bcancela->setObjectName(QStringLiteral("bcancela"));
    // The Mastermaq file is written by a button that is never shown: F2 is the export.
    btmastermaq = new QPushButton(QStringLiteral("OUTROS"), this);
    btmastermaq->setObjectName(QStringLiteral("btmastermaq"));
    btmastermaq->setVisible(false);
    bretorna = new QPushButton(QStringLiteral("ESC | Retornar"), this);
    bretorna->setObjectName(QStringLiteral("bretorna"));
    for (QPushButton *b : {btransfere, bcancela, btmastermaq, bretorna}) {
        // Turns off the button's own reaction to Enter, so the key reaches keyPressEvent, which
        // moves the focus instead of starting an export.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    main->addLayout(buttons);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setValue(0);
    main->addWidget(ProgressBar1);

    auto *fechar = new QAction(QStringLiteral("Fechar"), this);
    fechar->setObjectName(QStringLiteral("Fechar1"));
    addAction(fechar);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(fechar, &QAction::triggered, this, [this] { reject(); });

    connect(btransfere, &QPushButton::clicked, this, [this] { btransfereClick(); });
    connect(bcancela, &QPushButton::clicked, this, [this] { bcancelaClick(); });
    connect(btmastermaq, &QPushButton::clicked, this, [this] { btmastermaqClick(); });
    connect(bretorna, &QPushButton::clicked, this, [this] { reject(); });
    // A cancelled dialog leaves the field as it was. The chosen path goes in with its file name:
    // the chain of passes puts the text through folderOf, while btmastermaqClick writes to the
    // path as it stands.
    connect(BitBtn3, &QPushButton::clicked, this, [this] {
        const QString file = dialogs::openFile(QString(), ecaminho->text());
        if (!file.isEmpty())
            ecaminho->setText(file);
    });

    // The code travels as the item's data, so sorting moves it along with the name and companyCode
    // can read it back from the selected item.
    for (const auto &[code, name] : fiscalfiles::sintegra::sintegraCompanies(m_modulo.Conexao))
        COMBO_EMPRESA->addItem(name, code);
    // The list is by name, as the company box of the screen shows it.
    COMBO_EMPRESA->model()->sort(0);
    // Chosen again after the sort, so the first name in order is selected; an empty list gets -1,
    // and companyCode is then empty.
    COMBO_EMPRESA->setCurrentIndex(COMBO_EMPRESA->count() > 0 ? 0 : -1);
    // Connected after the list is filled, sorted and selected, so those steps don't read a company
    // each; FormShow reads the selected one once.
    connect(COMBO_EMPRESA, &QComboBox::currentIndexChanged, this, [this] { COMBO_EMPRESAExit(); });
    FormShow();
}

Tfrmexporta::~Tfrmexporta() = default;

void Tfrmexporta::FormShow()
{
    // The previous month, first to last day.
    const QDate month = m_services.today().addMonths(-1);
    DateEdit1->setDate(QDate(month.year(), month.month(), 1));
    DateEdit2->setDate(QDate(month.year(), month.month(), month.daysInMonth()));
    COMBO_EMPRESAExit();
}

// Puts the focus on the return button the first time only; when the window is shown again, the
// focus stays where the user left it.
void Tfrmexporta::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    bretorna->setFocus();
}

// Brings the screen into line with the selected company. With no company selected it leaves the
// labels as they are.
void Tfrmexporta::COMBO_EMPRESAExit()
{
    const QString code = companyCode();
    if (code.isEmpty())
        return;
    // The branch dataset belongs to the module, so its new position is seen by everything else
    // that uses it. It is moved only when it is already open.
    if (m_modulo.qrFilial && m_modulo.qrFilial->isOpen())
        m_modulo.qrFilial->locate(QStringLiteral("CODIGO"), code);
    try {
        const auto company = fiscalfiles::sintegra::SintegraCompany::read(m_modulo.Conexao, code);
        lcnpj->setText(QStringLiteral("CNPJ: ") + company.CNPJ);
        lie->setText(QStringLiteral("IE: ") + company.IE);
    } catch (const std::exception &) {
        // A code with no branch shows bare labels; a database failure is in the engine's log
        // and stops the export itself with its message.
        lcnpj->setText(QStringLiteral("CNPJ:"));
        lie->setText(QStringLiteral("IE:"));
    }
}

QString Tfrmexporta::companyCode() const
{
    return COMBO_EMPRESA->currentData().toString();
}

// The keys go through click(), which does nothing on a disabled button, so F2 has no effect while
// an export has the button disabled. Escape ends in done, which refuses to close during a run.
// Enter walks through the fields like Tab, except that the end date leads straight to the export
// button.
void Tfrmexporta::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F2:
        btransfere->click();
        return;
    case Qt::Key_F3:
        bcancela->click();
        return;
    case Qt::Key_Escape:
        bretorna->click();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (focusWidget() == DateEdit2)
            btransfere->setFocus();
        else
            focusNextChild();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

// The return button, the menu entry, Escape and the window's close button all reach this method
// through reject, so this one check covers them. Closing earlier would take away the widgets that
// the running export still writes to.
void Tfrmexporta::done(int result)
{
    // A run in progress keeps the window open.
    if (m_running)
        return;
    QDialog::done(result);
}

// Writes through a cursor of its own at the end of the document, so the user's selection is left
// alone. A new block is started only when there is text already, which avoids an empty first line.
void Tfrmexporta::Add_Log(const QString &text, const QColor &colour)
{
    QTextCharFormat format;
    format.setForeground(colour);
    format.setFontPointSize(8);
    QTextCursor cursor(RichEdit1->document());
    cursor.movePosition(QTextCursor::End);
    if (!RichEdit1->document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(text, format);
    // Lets the new line be painted during a run, but also delivers key presses and clicks, so any
    // caller can be re-entered from here and must have set m_running before.
    QCoreApplication::processEvents();
}

void Tfrmexporta::bcancelaClick()
{
    RichEdit2->clear();
    ProgressBar1->setValue(0);
}

// The callbacks hold this window's address, so an export that uses them must not outlive the
// window; the runs here are local objects.
AccountingExport::Services Tfrmexporta::exportServices()
{
    AccountingExport::Services s;
    s.log = [this](const QString &t, const QColor &c) { Add_Log(t, c); };
    s.clearLog = [this] { RichEdit1->clear(); };
    s.progress = [this](int value, int maximum) {
        // A maximum of 0 would turn the bar into a busy indicator, so it is raised to 1, and the
        // value is held at the maximum: a report of 0 of 0 shows an empty bar.
        ProgressBar1->setMaximum(std::max(maximum, 1));
        ProgressBar1->setValue(std::min(value, ProgressBar1->maximum()));
        // The window keeps painting through a long pass.
        QCoreApplication::processEvents();
    };
    return s;
}

// Runs the whole chain and keeps its inconsistencies, whether it ends well or not. Errors are
// passed on to btransfereClick, which tells the user and leaves out the success message. The flag
// and the buttons are also that method's business, so this one must be called from within a run.
void Tfrmexporta::btprosoftwClick()
{
    const QString folder = AccountingExport::folderOf(ecaminho->text());
    AccountingExport run(m_modulo.Conexao, companyCode(), DateEdit1->date(), DateEdit2->date(),
                         exportServices());
    // A failed run leaves its rows in the table; this run finds them again, and lists each
    // once.
    const QList<Inconsistency> earlier = m_rxlog;
    // Compares with the copy made before the run, not with the growing list. If the table held A
    // and this run finds A and B, only B is added; two equal rows found by the same run are both
    // kept.
    const auto keep = [&] {
        for (const Inconsistency &row : run.rxlog())
            if (!earlier.contains(row))
                m_rxlog << row;
    };
    try {
        run.prosoftChain(folder);
    } catch (...) {
        // The rows found before the failure are kept before the exception goes on, because `run`
        // and its list are gone once this method is left.
        keep();
        throw;
    }
    keep();
    // The report comes only after a chain that ended well. The list is emptied afterwards even
    // when the template was missing, so the next export starts clean.
    if (!m_rxlog.isEmpty())
        showReport();
    m_rxlog.clear();
}

// Runs one pass of the export, given as a member function, with the company and period on the
// screen. An error is shown here and goes no further.
void Tfrmexporta::singlePass(void (AccountingExport::*pass)(const QString &))
{
    if (m_running)
        return;
    m_running = true;
    AccountingExport run(m_modulo.Conexao, companyCode(), DateEdit1->date(), DateEdit2->date(),
                         exportServices());
    try {
        (run.*pass)(AccountingExport::folderOf(ecaminho->text()));
    } catch (const std::exception &e) {
        dialogs::error(QStringLiteral("Erro"), QString::fromUtf8(e.what()));
    }
    // `run` is created outside the try block, so its rows are taken over after a failed pass too.
    // They are not shown here: they wait in m_rxlog for the next full export, which counts them as
    // earlier rows and puts them in its report.
    m_rxlog += run.rxlog();
    m_running = false;
}

void Tfrmexporta::btnota_entrada_psClick()
{
    singlePass(&AccountingExport::entryNotes);
}

void Tfrmexporta::btnota_saida_psClick()
{
    singlePass(&AccountingExport::exitNotes);
}

void Tfrmexporta::btfaturas_psClick()
{
    singlePass(&AccountingExport::instalments);
}

void Tfrmexporta::btreducaoz_psClick()
{
    singlePass(&AccountingExport::zReductions);
}

// Wraps the chain with everything a run needs: flag, buttons, cleared texts and messages. The flag
// is raised before the first Add_Log because that call already processes events, and a second F2
// could arrive there.
void Tfrmexporta::btransfereClick()
{
    if (m_running)
        return;
    m_running = true;
    btransfere->setEnabled(false);
    btmastermaq->setEnabled(false);
    RichEdit1->clear();
    RichEdit2->clear();
    Add_Log(QStringLiteral("Exportação de Dados iniciada em ") + nowText(), kExportBlue);
    bool ok = true;
    try {
        btprosoftwClick();
    } catch (const std::exception &e) {
        ok = false;
        dialogs::error(QStringLiteral("Erro"), QString::fromUtf8(e.what()));
    }
    // Reached after a failure as well, so the success line depends on `ok`, while the steps below
    // restore the window in either case.
    if (ok)
        Add_Log(QStringLiteral("Exportação Concluída com Sucesso em ") + nowText(), kExportBlue);
    ProgressBar1->setValue(0);
    RichEdit2->clear();
    btransfere->setEnabled(true);
    btmastermaq->setEnabled(true);
    m_running = false;
}

// Prints the rows of m_rxlog with the report template. A missing template or a report that can't
// be prepared is told in a message, and the method then returns normally, so the caller goes on to
// clear the list.
void Tfrmexporta::showReport()
{
    const QString folder = m_services.programFolder.isEmpty() ? os::sDiretorioAplicacao()
                                                              : m_services.programFolder;
    const QString name = QStringLiteral("rel\\F000193.fr3");
    const QString path = report::findTemplate(folder, name);
    if (path.isEmpty()) {
        dialogs::error(QStringLiteral("Erro"), report::missingTemplateMessage(name));
        return;
    }
    // The values of each row are appended in the order of these names; a new column has to be
    // added at the same place in both.
    report::RowSet rows({QStringLiteral("codigo"), QStringLiteral("nome"), QStringLiteral("log"),
                         QStringLiteral("tabela")});
    for (const Inconsistency &i : std::as_const(m_rxlog))
        rows.appendRow({i.codigo, i.nome, i.log, i.tabela});
    lookups::ReportHeader header;
    report::Report printout;
    // Declared outside the block below because the report is given the bare pointer and still
    // needs the rows when it is prepared and previewed.
    std::unique_ptr<report::DatasetSource> issuerRows;
    // The issuer is optional: with no dataset, or when opening it throws a kd::Error, the report
    // is made without that data.
    if (db::Dataset *issuer = m_modulo.qremitente) {
        try {
            // Opened afresh, so the report names the issuer as it stands now.
            issuer->close();
            issuer->open();
            issuer->first();
            issuerRows = std::make_unique<report::DatasetSource>(*issuer);
            printout.setDataset(QStringLiteral("fxemitente"), issuerRows.get());
        } catch (const kd::Error &) {
            // the report goes without the issuer's name
        }
    }
    printout.setDataset(QStringLiteral("fxrelatorio"), &header.rows());
    printout.setDataset(QStringLiteral("fslog"), &rows);
    // The datasets are handed over before this, since preparing the report is what reads them. The
    // preparation is tried only if the template was loaded.
    if (!printout.load(path) || !printout.prepare()) {
        dialogs::error(QStringLiteral("Erro"), printout.errorString());
        return;
    }
    // A preview given in the services takes the place of the report's own window.
    if (m_services.preview)
        m_services.preview(printout);
    else
        printout.showPreview(this);
}

// Works in two stages: the entry work tables are filled first, then MastermaqExport reads them and
// writes the file. Company, dates and terminal are the same for both, which is what makes the
// second stage find the rows of the first.
void Tfrmexporta::btmastermaqClick()
{
    if (m_running)
        return;
    m_running = true;
    btransfere->setEnabled(false);
    btmastermaq->setEnabled(false);
    try {
        const QString code = companyCode();
        const auto company = fiscalfiles::sintegra::SintegraCompany::read(m_modulo.Conexao, code);
        const QString terminal = m_modulo.numero_terminal;
        fiscalfiles::sintegra::SintegraLibrary library;
        fiscalfiles::sintegra::SintegraWorkTables::Services fill;
        fill.logError = [this](const QString &t) { Add_Log(t, Qt::red); };
        // The register to open learns its record through the module: the code and the flag are set
        // before the window is opened, and the flag is lowered again when open returns, so that
        // later windows don't act on it. Without a registry nothing is opened.
        fill.openRegister = [this](const QString &className, const QString &codigo) {
            if (!m_forms)
                return;
            m_modulo.loc_sql = codigo;
            m_modulo.abrir_no_registro = true;
            m_forms->open(className, this);
            m_modulo.abrir_no_registro = false;
        };
        fill.processEvents = [] { QCoreApplication::processEvents(); };
        fiscalfiles::sintegra::SintegraWorkTables tables(m_modulo.Conexao, library, company,
                                                         DateEdit1->date(), DateEdit2->date(),
                                                         terminal, fill);
        // Any other outcome ends the run without writing a file, so an existing one is left
        // untouched.
        if (tables.EntryWorkTables()
            == fiscalfiles::sintegra::SintegraWorkTables::Outcome::Written) {
            MastermaqExport::Services s;
            s.log = [this](const QString &t, const QColor &c) { Add_Log(t, c); };
            s.progress = [this](int value, int maximum) {
                ProgressBar1->setMaximum(std::max(maximum, 1));
                ProgressBar1->setValue(std::min(value, ProgressBar1->maximum()));
                QCoreApplication::processEvents();
            };
            s.line = [this](const QString &line) { RichEdit2->append(line); };
            // The export object lives for this one statement, and an exception from write ends in
            // the message below, after which the bar, the buttons and the flag are still restored.
            MastermaqExport(m_modulo.Conexao, company, DateEdit1->date(), DateEdit2->date(),
                            terminal, s)
                .write(ecaminho->text());
        }
    } catch (const std::exception &e) {
        dialogs::error(QStringLiteral("Erro"), QString::fromUtf8(e.what()));
    }
    ProgressBar1->setValue(0);
    RichEdit2->clear();
    btransfere->setEnabled(true);
    btmastermaq->setEnabled(true);
    m_running = false;
}

} // namespace kd::exchange::accounting
