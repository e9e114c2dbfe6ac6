/*
 * Previews one of a fixed set of station reports or exports it as a spreadsheet. The position in
 * the list picks the entry of kReports, which names the template and the source: a register table
 * on the main connection, or the closings of a period on the automation connection. The template
 * is found first, then the rows are read, and the header, the rows and the issuer are attached to
 * the report under fixed names. Only then is it loaded, prepared and sent to the preview or the
 * workbook.
 */
#include "fuelstation/tfrm_rel_posto.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/os/paths.h"
#include "platform/report/datasetsource.h"
#include "platform/report/report.h"
#include "platform/report/rowset.h"
#include "platform/report/templatefinder.h"
#include "platform/text/numberformat.h"
#include "registers/lookups/reportwindow.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

#include <memory>

namespace kd::fuelstation {

namespace {

struct FuelReport
{
    // Serves as list entry, first header line and suggested workbook name. It holds accented
    // letters, so it has to be read as UTF-8.
    const char *name;
    const char *table; // on the main connection; null: the closings of the automation
    const char *templateName;
};

// The list is filled in this order and its index is used directly here. The closings must stay at
// index 3, the one cb_relChange tests; a new report put before them would switch the period on for
// the wrong entry.
const FuelReport kReports[] = {
    {"Relatório de Tanques Cadastrados", "p000001", "REL\\p000001.fr3"},
    {"Relatório de Bombas Cadastradas", "p000002", "REL\\p000002.fr3"},
    {"Relatório de Bicos Cadastrados", "p000003", "REL\\p000003.fr3"},
    {"Relatório de Fechamentos", nullptr, "REL\\p000004.fr3"},
};

// The automation keeps the pump counters as texts ("1734,5") and may hand the time as one:
// the report and its spreadsheet take them as the numbers and the time they stand for.
void closingValues(report::RowSet &rows)
{
    // A column the query did not return gives a negative index, and the checks below then pass
    // over it.
    const int hora = rows.fieldIndex(QStringLiteral("Hora"));
    const int counters[] = {rows.fieldIndex(QStringLiteral("enc_inicial")),
                            rows.fieldIndex(QStringLiteral("enc_final"))};
    for (int r = 0; r < rows.rowCount(); ++r) {
        for (int c : counters) {
            // Only texts are converted; a counter that already arrives as a number, or as null, is
            // left as it is.
            if (c < 0 || rows.cell(r, c).typeId() != QMetaType::QString)
                continue;
            const QString typed = rows.cell(r, c).toString().trimmed();
            bool plain = false;
            const double value = typed.toDouble(&plain);
            if (plain)
                rows.setValue(r, c, value);
            else if (const auto read = kd::text::parseFloat(typed))
                rows.setValue(r, c, *read);
        }
        if (hora >= 0 && rows.cell(r, hora).typeId() == QMetaType::QString) {
            // The pattern wants all three parts with two digits each: "08:15:00" becomes a time,
            // while "8:15" is not valid and stays a text.
            const QTime time = QTime::fromString(rows.cell(r, hora).toString().trimmed(),
                                                 QStringLiteral("HH:mm:ss"));
            if (time.isValid())
                rows.setValue(r, hora, time);
        }
    }
}

} // namespace

Tfrm_rel_posto::Tfrm_rel_posto(frame::Tfrmmodulo &modulo, Services services, QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("frm_rel_posto"));
    setWindowTitle(QStringLiteral("Posto | Relatórios"));
    auto *layout = new QVBoxLayout(this);
    m_rel = new QComboBox;
    m_rel->setObjectName(QStringLiteral("cb_rel"));
    for (const FuelReport &r : kReports)
        m_rel->addItem(QString::fromUtf8(r.name));
    // Adding the first entry to an empty list selects it; this takes the selection back, so a
    // report has to be chosen before the buttons do anything.
    m_rel->setCurrentIndex(-1);
    layout->addWidget(m_rel);
    m_periodo = new QGroupBox;
    m_periodo->setObjectName(QStringLiteral("grp1"));
    auto *period = new QGridLayout(m_periodo);
    m_inicial = new QDateEdit(QDate::currentDate());
    m_inicial->setObjectName(QStringLiteral("dt_inicial"));
    m_final = new QDateEdit(QDate::currentDate());
    m_final->setObjectName(QStringLiteral("dt_final"));
    for (QDateEdit *edit : {m_inicial, m_final}) {
        edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        edit->setCalendarPopup(true);
    }
    period->addWidget(new QLabel(QStringLiteral("De:")), 0, 0);
    period->addWidget(m_inicial, 0, 1);
    period->addWidget(new QLabel(QStringLiteral("Até:")), 0, 2);
    period->addWidget(m_final, 0, 3);
    // Matches the empty choice above; cb_relChange switches the period on for the closings only.
    m_periodo->setEnabled(false);
    layout->addWidget(m_periodo);
    auto *buttons = new QHBoxLayout;
    auto *preview = new QPushButton(QStringLiteral("Visualizar"));
    preview->setObjectName(QStringLiteral("btn_Imprimir"));
    auto *excel = new QPushButton(QStringLiteral("Exportar para Excel"));
    excel->setObjectName(QStringLiteral("bimprimirexcel"));
    auto *close = new QPushButton(QStringLiteral("ESC | Fechar"));
    close->setObjectName(QStringLiteral("bfechar"));
    buttons->addWidget(preview);
    buttons->addWidget(excel);
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(m_rel, &QComboBox::currentIndexChanged, this, [this] { cb_relChange(); });
    connect(preview, &QPushButton::clicked, this, [this] { btn_ImprimirClick(false); });
    connect(excel, &QPushButton::clicked, this, [this] { btn_ImprimirClick(true); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void Tfrm_rel_posto::cb_relChange()
{
    m_periodo->setEnabled(m_rel->currentIndex() == 3);
}

// Returns true once the report was handed to the preview or written as a workbook. No choice and a
// cancelled file dialog end it silently with false; a missing template, a database error and a
// report failure show a message first.
bool Tfrm_rel_posto::btn_ImprimirClick(bool excel)
{
    const int index = m_rel->currentIndex();
    if (index < 0 || index >= int(std::size(kReports)))
        return false;
    const FuelReport &chosen = kReports[index];
    const QString folder = m_services.programFolder.isEmpty() ? os::sDiretorioAplicacao()
                                                              : m_services.programFolder;
    const QString name = QString::fromLatin1(chosen.templateName);
    // Looked up before any query, so a missing template ends the method without touching a
    // database.
    const QString path = report::findTemplate(folder, name);
    if (path.isEmpty()) {
        dialogs::error(QStringLiteral("Erro"), report::missingTemplateMessage(name));
        return false;
    }
    lookups::ReportHeader header;
    header.setLine(1, QString::fromUtf8(chosen.name));
    header.setLine(2, QStringLiteral("PERÍODO: ") + m_inicial->text() + QStringLiteral(" a ")
                          + m_final->text());
    report::RowSet rows;
    report::Report printout;
    // Declared outside the try because the report gets only the addresses of its datasets and
    // reads them later, in prepare. The issuer's rows, the header and the other rows must
    // therefore all last until the end of the method.
    std::unique_ptr<report::DatasetSource> issuerRows;
    try {
        if (chosen.table) {
            // SQL can't bind a table name as a parameter, so it is put into the text; it comes
            // from kReports and not from anything typed.
            QSqlQuery q = db::exec(m_modulo.Conexao,
                                   QStringLiteral("select * from %1 order by CODIGO")
                                       .arg(QLatin1String(chosen.table)));
            rows = report::RowSet::fromQuery(q);
        } else {
            // between includes both ends, so the same date in both boxes gives that day's
            // closings, and a final date before the first gives no rows. Id settles the order of
            // rows equal in date, time and nozzle.
            QSqlQuery q = db::exec(m_modulo.Conexao_Posto,
                                   QStringLiteral("select * from encerrantes where data between "
                                                  "? and ? order by Data, Hora, Bico, Id"),
                                   {m_inicial->date(), m_final->date()});
            rows = report::RowSet::fromQuery(q);
            // Has to run before the report is prepared, since the preview and the workbook both
            // take their values from these rows.
            closingValues(rows);
        }
        // The issuer is optional: without that dataset the report is still made, just with no
        // "fxemitente" attached.
        if (db::Dataset *issuer = m_modulo.qremitente) {
            // Opened afresh, so the report names the issuer as it stands now.
            issuer->close();
            issuer->open();
            issuer->first();
            issuerRows = std::make_unique<report::DatasetSource>(*issuer);
            printout.setDataset(QStringLiteral("fxemitente"), issuerRows.get());
        }
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return false;
    }
    printout.setDataset(QStringLiteral("fxrelatorio"), &header.rows());
    // The closings go under another name than the registers, so a template has to use the one that
    // fits its kind of report.
    printout.setDataset(chosen.table ? QStringLiteral("fs_aux") : QStringLiteral("fs_enc"), &rows);
    // prepare runs only after a successful load; whichever step fails, errorString supplies the
    // message.
    if (!printout.load(path) || !printout.prepare()) {
        dialogs::error(QStringLiteral("Erro"), printout.errorString());
        return false;
    }
    if (excel) {
        // This path is the workbook's and hides the template path of the outer scope. An empty one
        // means the clerk cancelled.
        const QString path = dialogs::saveFile(
            QStringLiteral("Exportar para Excel"),
            QString::fromUtf8(chosen.name) + QStringLiteral(".xlsx"),
            QStringLiteral("Pasta de trabalho do Excel (*.xlsx)"));
        if (path.isEmpty())
            return false;
        const QString target = report::workbookPath(path);
        if (!printout.exportSpreadsheet(target)) {
            dialogs::error(QStringLiteral("Erro"), printout.errorString());
            return false;
        }
        return true;
    }
    // A preview function given with the services takes the place of the report's own window;
    // without one, showPreview opens it over this dialog.
    if (m_services.preview)
        m_services.preview(printout);
    else
        printout.showPreview(this);
    return true;
}

} // namespace kd::fuelstation
