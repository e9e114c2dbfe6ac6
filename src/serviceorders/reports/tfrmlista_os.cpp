/*
 * Builds the window for the three service-order reports and turns its boxes into a query and a
 * report run. The constructor creates the controls, the two datasets and their report sources,
 * then FormShow() sets the starting choices. When a report is run, prepareRun() passes filters()
 * to osReportQuery(), loads the rows into the orders or the services dataset and returns a Run
 * naming the template and both sources. The vehicle and sector boxes share located(), which turns
 * a row picked in a locate window into a list item.
 */
#include "serviceorders/reports/tfrmlista_os.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/text/text.h"
#include "registers/lookups/tfrmloc_setor.h"
#include "serviceorders/registers/tfrmloc_veiculo.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace kd::serviceorders {

namespace {

// The handlers of the vehicle and sector boxes recognise this item by its text, so the lists and
// the comparisons must share the one constant.
const QString kSelecionarItem = QStringLiteral("SELECIONAR");

QStringList choosable()
{
    return {QStringLiteral("TODOS"), kSelecionarItem};
}

} // namespace

Tfrmlista_os::Tfrmlista_os(frame::Tfrmmodulo &modulo, lookups::ReportServices &services,
                           QWidget *owner)
    : lookups::ReportWindow(modulo, services, owner)
    , m_qros(std::make_unique<db::Dataset>(modulo.Conexao))
    , m_qros_servico(std::make_unique<db::Dataset>(modulo.Conexao))
{
    setObjectName(QStringLiteral("frmlista_os"));
    setWindowTitle(QStringLiteral("O.S. | Relatórios"));
    combo_relatorio()->addItems({QStringLiteral("RELAÇÃO DE O.S. - SINTÉTICA"),
                                 QStringLiteral("RELAÇÃO DE O.S. AGRUPADA POR TÉCNICO"),
                                 QStringLiteral("RELAÇÃO DE SERVIÇOS AGRUPADOS POR TÉCNICO")});
    m_cliente = addFilterList(QStringLiteral("combo_cliente"), QStringLiteral("Cliente:"),
                              {QStringLiteral("Tfrmxloc_cliente"), nullptr, {}});
    m_tecnico = addFilterList(QStringLiteral("combo_tecnico"), QStringLiteral("Técnico:"),
                              {QStringLiteral("Tfrmxloc_Funcionario"), nullptr, {}});
    m_veiculo = addList(QStringLiteral("combo_veiculo"), QStringLiteral("Veículo:"), choosable());
    // activated comes from the user's choice and not from setCurrentIndex(), so located() can
    // change the box without starting this handler again. It also comes when the current item is
    // picked anew.
    connect(m_veiculo, &QComboBox::activated, this, [this] {
        if (m_veiculo->currentText() == kSelecionarItem)
            selecionarVeiculo();
    });
    m_tipo = addList(QStringLiteral("combo_tipo"), QStringLiteral("Tipo:"),
                     {QStringLiteral("TODAS"), QStringLiteral("INTERNA"),
                      QStringLiteral("EXTERNA"), QString()});
    // The order of these items matters, because filters() passes the position, not just the text:
    // "FECHADA" is 4.
    m_situacao = addList(QStringLiteral("combo_situacao"), QStringLiteral("Situação:"),
                         {QStringLiteral("TODAS"), QStringLiteral("ABERTA"),
                          QStringLiteral("ABERTA - Aguardando Confirmação"),
                          QStringLiteral("ABERTA - Executando Serviços"),
                          QStringLiteral("FECHADA"), QStringLiteral("FECHADA - ZERADAS"),
                          QStringLiteral("FECHADA - COM VALOR")});
    m_setor = addList(QStringLiteral("combo_setor"), QStringLiteral("Setor:"), choosable());
    connect(m_setor, &QComboBox::activated, this, [this] {
        if (m_setor->currentText() == kSelecionarItem)
            selecionarSetor();
    });
    // filters() tests for position 1, so the closing date has to stay second.
    m_periodo = addList(QStringLiteral("combo_periodo"), QStringLiteral("Período:"),
                        {QStringLiteral("DATA DA EMISSÃO"), QStringLiteral("DATA DO FECHAMENTO")});
    m_atendimento = addList(QStringLiteral("combo_atendimento"), QStringLiteral("Atendimento:"),
                            {QStringLiteral("TODOS"), QStringLiteral("AVULSO"),
                             QStringLiteral("CONTRATO"), QStringLiteral("GARANTIA"),
                             QStringLiteral("REINCID.")});

    auto *period = new QWidget(this);
    auto *row = new QHBoxLayout(period);
    row->setContentsMargins(0, 0, 0, 0);
    m_data1 = new QDateEdit(period);
    m_data1->setObjectName(QStringLiteral("edata1"));
    m_data2 = new QDateEdit(period);
    m_data2->setObjectName(QStringLiteral("edata2"));
    for (QDateEdit *edit : {m_data1, m_data2}) {
        edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        edit->setCalendarPopup(true);
    }
    row->addWidget(new QLabel(QStringLiteral("Início:"), period));
    row->addWidget(m_data1);
    row->addWidget(new QLabel(QStringLiteral("Fim:"), period));
    row->addWidget(m_data2);
    row->addStretch(1);
    if (auto *box = qobject_cast<QBoxLayout *>(layout()))
        box->insertWidget(1, period);
    // editingFinished comes on Enter and also when the field loses focus. On Enter the field still
    // has focus and the cursor moves on; after a click elsewhere hasFocus() is false, and the
    // focus stays where the user put it.
    connect(m_data1, &QDateEdit::editingFinished, this, [this] {
        if (m_data1->hasFocus())
            m_data2->setFocus();
    });
    connect(m_data2, &QDateEdit::editingFinished, this, [this] {
        if (m_data2->hasFocus())
            bimprimir()->setFocus();
    });

    // The sources are built on the datasets created in the initializer list. FormShow() comes last
    // because it touches the boxes and both date fields.
    m_fsos = std::make_unique<report::DatasetSource>(*m_qros);
    m_fsos_servico = std::make_unique<report::DatasetSource>(*m_qros_servico);
    FormShow();
}

Tfrmlista_os::~Tfrmlista_os() = default;

// Puts the boxes back on their first item and both dates on the same day, so the untouched window
// covers a single day. It can be called again, but items added by located() stay in the lists.
void Tfrmlista_os::FormShow()
{
    for (QComboBox *combo : {combo_relatorio(), m_cliente, m_tecnico, m_veiculo, m_tipo,
                             m_situacao, m_setor, m_periodo, m_atendimento})
        combo->setCurrentIndex(0);
    // The business date: the general cash register's day.
    QDate day = QDate::currentDate();
    try {
        const QVariant general = db::scalar(
            modulo().Conexao, QStringLiteral("select DATA from c000045 where CODIGO = '000099'"));
        // A null or unreadable date leaves today in place.
        if (general.toDateTime().isValid())
            day = general.toDateTime().date();
        // This dataset belongs to the data module, and located() later reads the chosen vehicle
        // from it. The day is already taken by now, so a failure here doesn't lose it.
        db::Dataset &vehicles = modulo().dataset(QStringLiteral("qrveiculo"));
        vehicles.close();
        vehicles.clearParams();
        vehicles.setSql(QStringLiteral("select * from c000054 order by nome"));
        vehicles.open();
    } catch (const Error &) {
        // Without the day the window still opens on today.
    }
    m_data1->setDate(day);
    m_data2->setDate(day);
}

// Starting on the first date lets Enter lead from there to the second date and then to the print
// button.
void Tfrmlista_os::showEvent(QShowEvent *event)
{
    lookups::ReportWindow::showEvent(event);
    m_data1->setFocus();
}

// Shows the locate window and takes the choice from the module's dataset, not from the form: the
// dataset's current row is the chosen one. The caller must name the dataset that its form works
// on.
void Tfrmlista_os::located(QComboBox *combo, QDialog &form, const QString &datasetName,
                           const QString &nameField)
{
    // A runner set with setLocateRunner() takes the place of the modal dialog.
    const int result = m_locate ? m_locate(form) : form.exec();
    db::Dataset &ds = modulo().dataset(datasetName);
    // A locator left without a choice adds no filter.
    if (result != QDialog::Accepted || !ds.isOpen() || ds.isEmpty()) {
        combo->setCurrentIndex(0);
        return;
    }
    // The text has the form the filters expect, code first: CODIGO "000007" and the name "JOSE
    // CLIENTE" give "000007 JOSE CLIENTE". The item is appended, so earlier choices can still be
    // picked from the list.
    combo->addItem(ds.field(QStringLiteral("CODIGO")).asString() + QLatin1Char(' ')
                   + ds.field(nameField).asString());
    combo->setCurrentIndex(combo->count() - 1);
}

void Tfrmlista_os::selecionarVeiculo()
{
    Tfrmloc_veiculo form(modulo(), this);
    located(m_veiculo, form, QStringLiteral("qrveiculo"), QStringLiteral("NOME"));
}

void Tfrmlista_os::selecionarSetor()
{
    lookups::Tfrmloc_setor form(modulo(), this);
    located(m_setor, form, QStringLiteral("qrsetor"), QStringLiteral("SETOR"));
}

OsReportFilters Tfrmlista_os::filters() const
{
    OsReportFilters f;
    if (isActive(m_cliente))
        f.cliente = m_cliente->currentText();
    if (isActive(m_tecnico))
        f.tecnico = m_tecnico->currentText();
    if (isActive(m_veiculo))
        f.veiculo = m_veiculo->currentText();
    if (isActive(m_setor))
        f.setor = m_setor->currentText();
    f.todosTipos = m_tipo->currentIndex() == 0;
    f.tipo = m_tipo->currentText();
    f.situacao = m_situacao->currentIndex();
    f.situacaoText = m_situacao->currentText();
    f.atendimento = m_atendimento->currentText();
    f.fechamento = m_periodo->currentIndex() == 1;
    f.inicio = m_data1->date();
    f.fim = m_data2->date();
    return f;
}

lookups::ReportWindow::Run Tfrmlista_os::prepareRun()
{
    // Positions 1 and 2 pick the grouped reports; anything else, even -1 for no selection, falls
    // to the summary list.
    const int variant = combo_relatorio()->currentIndex();
    const OsReportKind kind = variant == 2   ? OsReportKind::ServicosPorTecnico
                              : variant == 1 ? OsReportKind::PorTecnico
                                             : OsReportKind::Sintetica;
    const QString templateName = kind == OsReportKind::ServicosPorTecnico
                                     ? QStringLiteral("rel\\f000051_2.fr3")
                                 : kind == OsReportKind::PorTecnico
                                     ? QStringLiteral("rel\\f000052.fr3")
                                     : QStringLiteral("rel\\f000051.fr3");
    // The template has to be settled before the query, because the fields it prints from fsos
    // decide which columns and names the orders' statement reads.
    const OsReportQuery query = osReportQuery(db::Dialect(modulo().Conexao), kind, filters(),
                                              fieldsPrinted(templateName, QStringLiteral("fsos")));
    for (auto it = query.lines.constBegin(); it != query.lines.constEnd(); ++it)
        header().setLine(it.key(), it.value());
    // The services report reuses one dataset, so its source stays valid from run to run. It must
    // be closed and its old parameters dropped before the new statement is set.
    if (kind == OsReportKind::ServicosPorTecnico) {
        db::Dataset &rows = *m_qros_servico;
        rows.close();
        rows.clearParams();
        rows.setSql(query.sql);
        for (auto it = query.values.constBegin(); it != query.values.constEnd(); ++it)
            rows.setParam(it.key(), it.value());
        rows.open();
    } else {
        // A new dataset each run: its names are calculated fields, which a run that reads
        // other names would not have.
        std::unique_ptr<db::Dataset> orders = openOsReport(modulo().Conexao, query);
        // The source is replaced before the dataset, so the old source is gone before the rows it
        // was built on are destroyed. If openOsReport() throws, neither has been touched and the
        // earlier pair remains.
        m_fsos = std::make_unique<report::DatasetSource>(*orders);
        m_qros = std::move(orders);
    }

    Run run;
    run.templateName = templateName;
    switch (kind) {
    case OsReportKind::Sintetica:
        run.title = QStringLiteral("RELATÓRIO DE ORDENS DE SERVIÇO - SINTÉTICO");
        break;
    case OsReportKind::PorTecnico:
        run.title = QStringLiteral("RELATÓRIO DE ORDENS DE SERVIÇO - AGRUPADA POR TÉCNICO");
        break;
    case OsReportKind::ServicosPorTecnico:
        run.title = QStringLiteral("RELATÓRIO DE SERVIÇOS - AGRUPADA POR TÉCNICO");
        break;
    }
    // Both sources go with each run, though just one dataset was loaded for it. The pointers don't
    // own anything: the window keeps the sources, and the next orders run replaces the one behind
    // fsos.
    run.datasets.append({QStringLiteral("fsos"), m_fsos.get()});
    run.datasets.append({QStringLiteral("fsos_servico"), m_fsos_servico.get()});
    run.userLog = QStringLiteral("Abriu Relatorio Ordens Servico - ")
                  + text::RemoveAcentos(combo_relatorio()->currentText());
    return run;
}

} // namespace kd::serviceorders
