/*
 * Runs a register's report from the user's choices to a preview, a workbook or the template
 * editor. Each run clears the header row, lets the subclass's prepareRun() open the records and
 * name the template, then loads that template and hands the datasets to the one report object the
 * window keeps. Filter lists hold their choice as item text, a code followed by a name, and the
 * code is cut back out of that text when the records are selected. Look-up windows hand their
 * choice back through shared fields of the data module or through a dataset's current row.
 * finishRun() closes a run whether it worked, failed or was cancelled. RegisterListWindow is the
 * ready-made subclass for a register filtered by a single record.
 */
#include "registers/lookups/reportwindow.h"

#include "registers/lookups/lookupchannel.h"

#include "frame/datamodule.h"
#include "frame/permissions.h"
#include "frame/userlog.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/os/paths.h"
#include "platform/report/templateeditor.h"
#include "platform/report/templatefinder.h"
#include "platform/text/text.h"
#include "platform/ui/formregistry.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>

namespace kd::lookups {

namespace {

// These two texts are compared with the current item to tell a real choice from none, so they
// serve as markers as well as captions.
const QString kTodos = QStringLiteral("TODOS");
const QString kSelecionar = QStringLiteral("SELECIONAR");

// The columns of L000003, in its field order.
QStringList headerColumns()
{
    QStringList columns;
    for (int i = 1; i <= 10; ++i)
        columns << QStringLiteral("LINHA%1").arg(i);
    for (int i = 1; i <= 35; ++i)
        columns << QStringLiteral("VALOR%1").arg(i);
    // The order is not numeric: VALOR36 and LINHA11 come after the text columns, and the last
    // group jumps from 42 to 50. The list has 57 names in all.
    columns << QStringLiteral("TEXTO_GRANDE") << QStringLiteral("TP") << QStringLiteral("VALOR36")
            << QStringLiteral("LINHA11");
    for (int i : {37, 38, 39, 40, 41, 42, 50, 51})
        columns << QStringLiteral("VALOR%1").arg(i);
    return columns;
}

// Runs at the end of a scope, however it is left.
class Finally
{
public:
    // The action runs from a destructor, so it must not let an exception out: that would end the
    // program. Copying is barred because a copy would run the action a second time.
    explicit Finally(std::function<void()> action)
        : m_action(std::move(action))
    {
    }
    ~Finally() { m_action(); }
    Finally(const Finally &) = delete;
    Finally &operator=(const Finally &) = delete;

private:
    std::function<void()> m_action;
};

} // namespace

// --- FrameReportServices -------------------------------------------------------------

FrameReportServices::FrameReportServices(frame::UserLog &userLog, frame::Permissions &permissions,
                                         ui::FormRegistry &forms, QString programFolder)
    : m_userLog(userLog)
    , m_permissions(permissions)
    , m_forms(forms)
    , m_programFolder(std::move(programFolder))
{
}

QString FrameReportServices::programFolder() const
{
    // A folder given at construction wins; otherwise the application's own folder is asked for at
    // each call.
    return m_programFolder.isEmpty() ? os::sDiretorioAplicacao() : m_programFolder;
}

void FrameReportServices::writeUserLog(const QString &text, int kind)
{
    m_userLog.logUC(text, kind);
}

bool FrameReportServices::authorise(const QString &text, int level)
{
    return m_permissions.autentica(text, level);
}

bool FrameReportServices::openForm(const QString &className, QWidget *owner)
{
    return m_forms.open(className, owner);
}

// --- ReportHeader ----------------------------------------------------------------------

ReportHeader::ReportHeader()
    : m_row(headerColumns())
{
    clear();
}

void ReportHeader::clear()
{
    m_row.clear();
    // The setters and getters work on row 0, so the row must exist before the first setLine().
    m_row.appendRow({});
    for (int i = 1; i <= 7; ++i)
        setLine(i, QString(""));
}

void ReportHeader::setLine(int number, const QString &text)
{
    setValue(QStringLiteral("LINHA%1").arg(number), text);
}

QString ReportHeader::line(int number) const
{
    return value(QStringLiteral("LINHA%1").arg(number)).toString();
}

void ReportHeader::setValue(const QString &column, const QVariant &value)
{
    m_row.setValue(0, column, value);
}

QVariant ReportHeader::value(const QString &column) const
{
    return m_row.at(0, column);
}

// --- ReportWindow ------------------------------------------------------------------------

ReportWindow::ReportWindow(frame::Tfrmmodulo &modulo, ReportServices &services, QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_services(services)
    , m_report(std::make_unique<report::Report>())
{
    buildWindow();
}

ReportWindow::~ReportWindow() = default;

void ReportWindow::buildWindow()
{
    auto *layout = new QVBoxLayout(this);
    m_filters = new QGridLayout;
    m_filters->setColumnStretch(1, 1);
    layout->addLayout(m_filters);
    m_combo_relatorio = addList(QStringLiteral("combo_relatorio"), QStringLiteral("Relatório:"),
                                {});
    // Adding the first item to an empty combo box changes its index from -1 to 0 and so calls
    // variantChanged(). A subclass that fills this list in its constructor gets that call before
    // the filters it creates afterwards exist.
    connect(m_combo_relatorio, &QComboBox::currentIndexChanged, this,
            [this] { variantChanged(); });
    layout->addStretch(1);

    auto *buttons = new QHBoxLayout;
    m_bitbtn1 = new QPushButton(QStringLiteral("Editar"), this);
    m_bitbtn1->setObjectName(QStringLiteral("bitbtn1"));
    m_bitbtn1->setAutoDefault(false);
    m_bimprimir = new QPushButton(QStringLiteral("Visualizar"), this);
    m_bimprimir->setObjectName(QStringLiteral("bimprimir"));
    // Enter runs the preview. The other buttons have autoDefault off, so that having the focus
    // does not make one of them the Enter button instead.
    m_bimprimir->setDefault(true);
    m_bcancelar = new QPushButton(QStringLiteral("ESC | Fechar"), this);
    m_bcancelar->setObjectName(QStringLiteral("bcancelar"));
    m_bcancelar->setAutoDefault(false);
    buttons->addWidget(m_bitbtn1);
    buttons->addStretch(1);
    buttons->addWidget(m_bimprimir);
    buttons->addWidget(m_bcancelar);
    layout->addLayout(buttons);

    m_bimprimirexcel = new QPushButton(QStringLiteral("Exportar para Excel"), this);
    m_bimprimirexcel->setObjectName(QStringLiteral("bimprimirexcel"));
    m_bimprimirexcel->setAutoDefault(false);
    m_bimprimirexcel->hide();
    // Placed by the position of "Visualizar", so it stands just before it; the button stays hidden
    // until enableExport() is called.
    buttons->insertWidget(buttons->indexOf(m_bimprimir), m_bimprimirexcel);

    connect(m_bimprimir, &QPushButton::clicked, this, [this] { visualizar(); });
    connect(m_bimprimirexcel, &QPushButton::clicked, this, [this] { exportar(); });
    connect(m_bitbtn1, &QPushButton::clicked, this, [this] { editar(); });
    connect(m_bcancelar, &QPushButton::clicked, this, &QDialog::reject);

    // The pop-up menu: "Fechar" with Esc.
    auto *fechar = new QAction(QStringLiteral("Fechar"), this);
    fechar->setObjectName(QStringLiteral("Fechar1"));
    fechar->setShortcut(Qt::Key_Escape);
    connect(fechar, &QAction::triggered, this, &QDialog::reject);
    addAction(fechar);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

QComboBox *ReportWindow::addList(const QString &objectName, const QString &label,
                                 const QStringList &items)
{
    auto *combo = new QComboBox(this);
    combo->setObjectName(objectName);
    combo->addItems(items);
    combo->setMinimumWidth(320);
    auto *caption = new QLabel(label, this);
    // The label is named after the part behind the first underscore: "combo_relatorio" gives
    // "lrelatorio".
    caption->setObjectName(QStringLiteral("l") + objectName.section(QLatin1Char('_'), 1));
    caption->setBuddy(combo);
    const int row = m_filters->rowCount();
    m_filters->addWidget(caption, row, 0);
    m_filters->addWidget(combo, row, 1);
    // Remembered so that showList() can hide the label together with its list.
    m_labels.insert(combo, caption);
    return combo;
}

// Returns the label, or null when the text is empty. The label is not entered in m_labels, so
// labelOf() does not know it and the caller must keep the pointer to hide it later.
QLabel *ReportWindow::addField(QWidget *field, const QString &label)
{
    const int row = m_filters->rowCount();
    QLabel *caption = nullptr;
    if (!label.isEmpty()) {
        caption = new QLabel(label, this);
        caption->setObjectName(QStringLiteral("l") + field->objectName());
        caption->setBuddy(field);
        m_filters->addWidget(caption, row, 0);
    }
    m_filters->addWidget(field, row, 1);
    return caption;
}

void ReportWindow::showList(QComboBox *combo, bool visible)
{
    combo->setVisible(visible);
    if (QLabel *caption = labelOf(combo))
        caption->setVisible(visible);
}

QComboBox *ReportWindow::addFilterList(const QString &objectName, const QString &label,
                                       const FilterLookup &lookup)
{
    QComboBox *combo = addList(objectName, label, {kTodos, kSelecionar});
    m_lookups.insert(combo, lookup);
    // activated comes only from the user's own choice, not from setCurrentIndex(), so resetting
    // the list or selecting a found record never opens the look-up. It also comes when the current
    // item is picked again, which lets the user repeat a search.
    connect(combo, &QComboBox::activated, this, [this, combo](int index) {
        if (combo->itemText(index) == kSelecionar)
            selecionar(combo);
    });
    return combo;
}

// Opens the look-up bound to the list and adds the record found as a new last item, such as
// "000012 MARIA". A list with no look-up is left as it is. Items from earlier searches stay in the
// list and can be picked again.
void ReportWindow::selecionar(QComboBox *combo)
{
    const auto it = m_lookups.constFind(combo);
    if (it == m_lookups.constEnd())
        return;
    const FilterLookup &lookup = *it;
    QString item;
    if (lookup.located) {
        // A locate window has no cancel: the dataset's row is the choice.
        db::Dataset &ds = *lookup.located;
        if (m_services.openForm(lookup.className, this) && ds.isOpen() && !ds.isEmpty())
            item = ds.field(QStringLiteral("CODIGO")).asString() + QLatin1Char(' ')
                   + ds.field(lookup.nameField).asString();
    } else {
        m_modulo.loc_sql = lookup.locSql ? lookup.locSql() : QString();
        // Emptied before the window opens, so that an empty loc_retorno1 afterwards means nothing
        // was chosen and an earlier search cannot be taken for this one.
        m_modulo.loc_retorno1.clear();
        m_modulo.loc_retorno2.clear();
        const bool opened = m_services.openForm(lookup.className, this);
        m_modulo.loc_sql.clear(); // the condition was for this look-up alone
        if (opened && !m_modulo.loc_retorno1.isEmpty())
            item = m_modulo.loc_retorno1 + QLatin1Char(' ') + m_modulo.loc_retorno2;
        if (!item.isEmpty() && !lookup.thirdSeparator.isEmpty())
            item += lookup.thirdSeparator + m_modulo.loc_retorno3;
    }
    if (item.isEmpty()) {
        combo->setCurrentIndex(0);
        return;
    }
    combo->addItem(item);
    combo->setCurrentIndex(combo->count() - 1);
}

FilterLookup subgroupLookup(const QComboBox *groupList)
{
    FilterLookup lookup = searchLookup(QStringLiteral("Tfrmxloc_subgrupo"));
    // The condition is worked out each time the look-up opens, so it follows the group chosen at
    // that moment. The lambda keeps the bare pointer, so the group list must live as long as the
    // look-up.
    lookup.locSql = [groupList] {
        return ReportWindow::isActive(groupList)
                   ? subgroupCondition(ReportWindow::filterCode(groupList))
                   : QString();
    };
    return lookup;
}

bool ReportWindow::isActive(const QComboBox *combo)
{
    const QString text = combo->currentText();
    return !text.isEmpty() && text != kTodos && text != kSelecionar;
}

QString ReportWindow::filterCode(const QComboBox *combo)
{
    return combo->currentText().left(6);
}

// Sources are handed over as plain pointers. The issuer and header belong to this window, and
// whoever filled run.datasets must keep those sources alive while the report uses them.
void ReportWindow::setReportDatasets(const Run &run)
{
    db::Dataset &issuer = *m_modulo.qremitente;
    // The issuer is shared through the data module, so it is opened only if nobody has done so
    // yet, and an open one keeps its row.
    if (!issuer.isOpen()) {
        issuer.open();
        issuer.first();
    }
    m_issuer = std::make_unique<report::DatasetSource>(issuer);
    // Drops the sources of the previous run, including the issuer source just replaced, before the
    // new ones are named.
    m_report->clearDatasets();
    m_report->setDataset(QStringLiteral("fxemitente"), m_issuer.get());
    m_report->setDataset(QStringLiteral("fxrelatorio"), &m_header.rows());
    for (const auto &[name, source] : run.datasets)
        m_report->setDataset(name, source);
}

bool ReportWindow::loadTemplate(const QString &name)
{
    const QString path = report::findTemplate(m_services.programFolder(), name);
    if (path.isEmpty()) {
        showError(report::missingTemplateMessage(name));
        return false;
    }
    if (!m_report->load(path)) {
        showError(m_report->errorString());
        return false;
    }
    return true;
}

void ReportWindow::showError(const QString &text)
{
    dialogs::error(QStringLiteral("Erro!"), text);
}

// Common path of preview and export. False means the message was already shown; a db::Error from
// prepareRun() is left to the caller. The steps depend on each other: the header is cleared before
// prepareRun() writes its filter lines, and the datasets are set before prepare() builds the pages
// from them.
bool ReportWindow::prepareReport(Run &run)
{
    m_header.clear();
    run = prepareRun();
    // Written after prepareRun(), so the title replaces whatever the subclass put in LINHA1.
    m_header.setLine(1, run.title);
    if (!loadTemplate(run.templateName))
        return false;
    setReportDatasets(run);
    if (!m_report->prepare()) {
        showError(m_report->errorString());
        return false;
    }
    return true;
}

std::optional<QSet<QString>> ReportWindow::fieldsPrinted(const QString &templateName,
                                                         const QString &dataset) const
{
    // The editor may add any field, so the run of editar() gets no list to narrow its read by.
    if (m_editing)
        return std::nullopt;
    const QString path = report::findTemplate(m_services.programFolder(), templateName);
    // A separate report object reads the template, so the window's own report keeps its loaded
    // state while prepareRun() is still at work.
    report::Report probe;
    if (path.isEmpty() || !probe.load(path))
        return std::nullopt;
    const std::optional<QSet<QString>> read = probe.reportTemplate().fieldsRead(dataset);
    if (!read)
        return std::nullopt;
    QSet<QString> fields;
    for (const QString &field : *read)
        fields.insert(field.toUpper());
    return fields;
}

bool ReportWindow::visualizar()
{
    // Declared outside the try block, so finishRun() runs on every way out, and after a failed
    // statement only once the message has been closed.
    Finally finish([this] { finishRun(); });
    try {
        Run run;
        if (!prepareReport(run))
            return false;
        if (m_previewRunner)
            m_previewRunner(*m_report);
        else
            m_report->showPreview(this);
        // Reached only after the preview returns, so a run that failed on the way leaves no entry.
        if (!run.userLog.isEmpty())
            m_services.writeUserLog(run.userLog, 0);
        return true;
    } catch (const db::Error &error) {
        showError(error.text());
        return false;
    }
}

bool ReportWindow::exportar()
{
    Finally finish([this] { finishRun(); });
    try {
        Run run;
        if (!prepareReport(run))
            return false;
        // The template name uses backslashes, which QFileInfo does not split on every platform, so
        // the last part is cut out first: "rel\f000001.fr3" gives "f000001", and the dialog
        // proposes "f000001.xlsx".
        QString suggestion
            = QFileInfo(run.templateName.section(QLatin1Char('\\'), -1)).completeBaseName();
        // Asked only after the pages are prepared, so a run that fails never bothers the user for
        // a file name. Cancelling returns false without a message.
        const QString path = dialogs::saveFile(
            QStringLiteral("Exportar para Excel"), suggestion + QStringLiteral(".xlsx"),
            QStringLiteral("Pasta de trabalho do Excel (*.xlsx)"));
        if (path.isEmpty())
            return false;
        const QString target = report::workbookPath(path);
        if (!m_report->exportSpreadsheet(target)) {
            showError(m_report->errorString());
            return false;
        }
        // Set only after a successful write, so a cancelled or failed export keeps the path of the
        // one before.
        m_lastExport = target;
        if (!run.userLog.isEmpty())
            m_services.writeUserLog(run.userLog, 0);
        return true;
    } catch (const db::Error &error) {
        showError(error.text());
        return false;
    }
}

void ReportWindow::enableExport()
{
    m_bimprimirexcel->show();
}

QDate ReportWindow::businessDate(frame::Tfrmmodulo &modulo)
{
    try {
        const QVariant general = db::scalar(
            modulo.Conexao, QStringLiteral("select DATA from c000045 where CODIGO = '000099'"));
        // The value is read as a date-time first and as a plain date next. When neither is valid,
        // as with a null value, today's date is used below.
        if (general.toDateTime().isValid())
            return general.toDateTime().date();
        if (general.toDate().isValid())
            return general.toDate();
    } catch (const db::Error &error) {
        // The window still opens on today; the user learns it is not the register's day.
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
    return QDate::currentDate();
}

// Creates both date edits, without which proposeBusinessDate() does nothing and periodStart() and
// periodEnd() return empty texts. Call it at most once per window: a second call would leave the
// first pair on screen with no member pointing to it.
void ReportWindow::addPeriod(const QString &label)
{
    auto makeEdit = [this](const char *name) {
        auto *edit = new QDateEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        edit->setCalendarPopup(true);
        return edit;
    };
    m_DateEdit1 = makeEdit("DateEdit1");
    m_DateEdit2 = makeEdit("DateEdit2");
    auto *caption = new QLabel(label, this);
    caption->setObjectName(QStringLiteral("lperiodo"));
    caption->setBuddy(m_DateEdit1);
    auto *pair = new QHBoxLayout;
    pair->addWidget(m_DateEdit1);
    pair->addWidget(new QLabel(QStringLiteral("a "), this));
    pair->addWidget(m_DateEdit2);
    pair->addStretch(1);
    const int row = m_filters->rowCount();
    m_filters->addWidget(caption, row, 0);
    m_filters->addLayout(pair, row, 1);
}

void ReportWindow::proposeBusinessDate()
{
    const QDate day = businessDate(m_modulo);
    if (m_DateEdit1)
        m_DateEdit1->setDate(day);
    if (m_DateEdit2)
        m_DateEdit2->setDate(day);
}

QString ReportWindow::periodStart() const
{
    return m_DateEdit1 ? m_DateEdit1->date().toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString ReportWindow::periodEnd() const
{
    return m_DateEdit2 ? m_DateEdit2->date().toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

bool ReportWindow::editar()
{
    // Comes before the finishRun() guard: a refused user has started no run, so there is nothing
    // to finish.
    if (!m_services.authorise(QStringLiteral("Editar Relatórios"), 4)) {
        showError(QStringLiteral("Acesso não permitido!"));
        return false;
    }
    Finally finish([this] { finishRun(); });
    try {
        // The records of the variant, so that the editor's preview shows them, with every
        // field the edit may add.
        m_header.clear();
        // Must be set before prepareRun(), which may ask fieldsPrinted() which columns to read.
        // The guard below resets it even when the statement throws, and does so before finishRun()
        // is called.
        m_editing = true;
        Finally editing([this] { m_editing = false; });
        const Run run = prepareRun();
        m_header.setLine(1, run.title);
        if (!loadTemplate(run.templateName))
            return false;
        // The datasets are set but prepare() is not called, and run.userLog is not written:
        // editing makes no log entry here.
        setReportDatasets(run);
        report::TemplateEditor editor(m_report.get(), this);
        editor.openFile(m_report->fileName());
        if (m_editorRunner)
            m_editorRunner(editor);
        else
            editor.exec();
        return true;
    } catch (const db::Error &error) {
        showError(error.text());
        return false;
    }
}

} // namespace kd::lookups

namespace kd::lookups {

// --- RegisterListWindow --------------------------------------------------------------------

RegisterListWindow::RegisterListWindow(frame::Tfrmmodulo &modulo, ReportServices &services,
                                       RegisterListSpec spec, QWidget *owner)
    : ReportWindow(modulo, services, owner)
    , m_spec(std::move(spec))
    , m_records(std::make_unique<db::Dataset>(modulo.Conexao))
{
    setWindowTitle(m_spec.caption);
    for (const ListVariant &variant : std::as_const(m_spec.variants))
        combo_relatorio()->addItem(variant.name);
    // With no dataset to locate and no locSql, this is a search look-up: loc_sql is emptied before
    // it opens and the choice comes back in loc_retorno1 and loc_retorno2.
    m_filter = addFilterList(m_spec.filterName, m_spec.filterLabel,
                             {m_spec.lookupClass, nullptr, {}});
    m_combo_ordem = addList(QStringLiteral("combo_ordem"), QStringLiteral("Ordem:"),
                            {QStringLiteral("NOME"), QStringLiteral("CODIGO")});
    // The computed fields and their hook are in place before the dataset is first opened in
    // prepareRun().
    for (const QString &name : std::as_const(m_spec.calculatedFields))
        m_records->addCalculatedField(name);
    if (m_spec.calcFields)
        m_records->setOnCalcFields(m_spec.calcFields);
    // The source refers to m_records and lives as long as the window, so every run can hand out
    // the same pointer.
    m_source = std::make_unique<report::DatasetSource>(*m_records);
    FormShow();
}

RegisterListWindow::~RegisterListWindow() = default;

// Changing the index in code does not send activated, so this reset opens no look-up.
void RegisterListWindow::FormShow()
{
    combo_relatorio()->setCurrentIndex(0);
    m_filter->setCurrentIndex(0);
    m_combo_ordem->setCurrentIndex(0);
}

// Showing the window again starts from the first choices, whatever was picked before it was
// closed.
void RegisterListWindow::showEvent(QShowEvent *event)
{
    FormShow();
    ReportWindow::showEvent(event);
}

// Builds one statement from the choices. With a record chosen and the order "NOME" it reads
// "SELECT * FROM table WHERE NOME IS NOT NULL AND CODIGO = :codigo ORDER BY NOME".
ReportWindow::Run RegisterListWindow::prepareRun()
{
    // An index of -1 becomes 0. The spec must hold at least one variant, because std::clamp needs
    // an upper bound that is not below the lower one.
    const int index = std::clamp(combo_relatorio()->currentIndex(), 0,
                                 int(m_spec.variants.size()) - 1);
    const ListVariant &variant = m_spec.variants.at(index);

    QString sql = QStringLiteral("SELECT * FROM %1 WHERE NOME IS NOT NULL").arg(m_spec.table);
    m_records->close();
    m_records->clearParams();
    if (isActive(m_filter)) {
        sql += QStringLiteral(" AND CODIGO = :codigo");
        m_records->setParam(QStringLiteral("codigo"), filterCode(m_filter));
        header().setLine(3, m_spec.headerPrefix + m_filter->currentText());
    }
    const bool byCode = m_combo_ordem->currentText() == QLatin1String("CODIGO");
    sql += byCode ? QStringLiteral(" ORDER BY CODIGO") : QStringLiteral(" ORDER BY NOME");
    m_records->setSql(sql);
    m_records->open();

    Run run;
    run.title = variant.title;
    run.templateName = variant.templateName;
    // Without a prefix userLog stays empty, which visualizar() and exportar() take as no entry.
    if (!m_spec.userLogPrefix.isEmpty())
        run.userLog = m_spec.userLogPrefix
                      + (m_spec.userLogWithoutAccents ? text::RemoveAcentos(variant.name)
                                                      : variant.name);
    run.datasets.append({m_spec.datasetName, m_source.get()});
    return run;
}

} // namespace kd::lookups
