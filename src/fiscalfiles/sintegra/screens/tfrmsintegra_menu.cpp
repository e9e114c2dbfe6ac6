/*
 * Edits the single issuer row and starts the generation of the Sintegra file from it. The
 * constructor opens the data module's company and issuer datasets, builds the fields bound to the
 * issuer row and puts that row in edit, a state that copyCompany and the Cancelar button restore
 * whenever it was lost. bgerarClick posts and commits the row, shows the generation window and
 * then returns the row to edit. The datasets are shared with other windows, so done cancels the
 * pending edit but closes neither of them.
 */
#include "fiscalfiles/sintegra/screens/tfrmsintegra_menu.h"

#include "fiscalfiles/sintegra/screens/sintegrarecordpages.h"
#include "fiscalfiles/sintegra/tfrmsintegra_gerar.h"
#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/databinding.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/datebox.h"
#include "registers/lookups/reportwindow.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kd::fiscalfiles::sintegra::screens {

// Turns 12.345.678/0001-90 into 12345678000190. Despite the name, letters and blanks stay: ISENTO
// comes back unchanged.
QString sonumeros(const QString &text)
{
    QString out = text;
    out.remove(QLatin1Char('/'));
    out.remove(QLatin1Char('-'));
    out.remove(QLatin1Char('.'));
    return out;
}

Tfrmsintegra_menu::Tfrmsintegra_menu(frame::Tfrmmodulo &modulo, ui::FormRegistry *forms,
                                     std::function<bool(const QString &)> acesso,
                                     lookups::ReportServices *reports, QWidget *parent)
    : QDialog(parent)
    , m_modulo(modulo)
    , m_forms(forms)
    , m_acesso(std::move(acesso))
    , m_reports(reports)
{
    setObjectName(QStringLiteral("frmsintegra_menu"));
    setWindowTitle(QStringLiteral("SINTEGRA"));
    db::Dataset &filial = *m_modulo.qrFilial;
    db::Dataset &emitente = *m_modulo.qremitente;
    // The company dataset is closed and given this window's own statement, whatever it showed
    // before. The issuer dataset is opened only if needed, so one already open is not read again.
    filial.close();
    filial.setSql(QStringLiteral("SELECT * FROM C000004 ORDER BY CODIGO"));
    filial.open();
    if (!emitente.isOpen())
        emitente.open();
    // The fields below are bound to the current row, and editIssuer edits that row, so the cursor
    // must stand on the first one.
    emitente.first();

    auto *main = new QVBoxLayout(this);
    auto *informante = new QGroupBox(QStringLiteral("Informante"), this);
    auto *il = new QVBoxLayout(informante);
    m_grid = new ui::DataGrid(informante);
    m_grid->setObjectName(QStringLiteral("grid_informante"));
    m_grid->setDataset(filial,
                       {{QStringLiteral("CODIGO"), 7, QStringLiteral("CÓDIGO"), true},
                        {QStringLiteral("FILIAL"), 40, QStringLiteral("RAZÃO SOCIAL"), true},
                        {QStringLiteral("CNPJ"), 18, QStringLiteral("CNPJ"), true},
                        {QStringLiteral("IE"), 15, QStringLiteral("IE"), true}});
    m_grid->setMinimumHeight(140);
    il->addWidget(m_grid);
    main->addWidget(informante, 1);
    connect(m_grid, &ui::DataGrid::enterPressed, this, [this] { copyCompany(); });

    auto *groups = new QHBoxLayout;
    auto *dados = new QGroupBox(QStringLiteral("Dados do Informante"), this);
    auto *dl = new QFormLayout(dados);
    // The second argument of edit is not used; the visible label comes from addRow.
    dl->addRow(QStringLiteral("&Município"), edit(QStringLiteral("CIDADE"), {}));
    m_uf = new QComboBox(dados);
    m_uf->setObjectName(QStringLiteral("cbuf"));
    m_uf->addItems(
        {QStringLiteral("SP"), QStringLiteral("RJ"), QStringLiteral("ES"), QStringLiteral("MG"),
         QStringLiteral("BA"), QStringLiteral("SE"), QStringLiteral("PE"), QStringLiteral("AL"),
         QStringLiteral("PB"), QStringLiteral("RN"), QStringLiteral("CE"), QStringLiteral("PI"),
         QStringLiteral("MA"), QStringLiteral("PA"), QStringLiteral("AM"), QStringLiteral("AP"),
         QStringLiteral("RR"), QStringLiteral("AC"), QStringLiteral("DF"), QStringLiteral("TO"),
         QStringLiteral("MT"), QStringLiteral("MS"), QStringLiteral("RO"), QStringLiteral("PR"),
         QStringLiteral("SC"), QStringLiteral("RS")});
    ui::bindComboBoxText(m_uf, emitente, QStringLiteral("UF"));
    dl->addRow(QStringLiteral("&Estado"), m_uf);
    dl->addRow(QStringLiteral("Fax"), edit(QStringLiteral("FAX"), {}, 13));
    // The label carries the & of its shortcut key, while the caption used in messages must not:
    // &Data Inicial becomes Data Inicial.
    for (const auto &[field, label] : {std::pair{"DATAHORA_INICIAL", "&Data Inicial"},
                                       std::pair{"DATAHORA_FINAL", "Data &Final"}}) {
        // An empty date shows empty, an impossible one is refused by its caption.
        const QString caption = QString::fromUtf8(label).remove(QLatin1Char('&'));
        auto *date = new ui::DateBox(caption, dados);
        // Gives edatahora_inicial and edatahora_final, the same pattern that edit uses for its
        // line edits.
        date->setObjectName(QStringLiteral("e") + QString::fromLatin1(field).toLower());
        ui::bindDateBox(date, emitente, QString::fromLatin1(field));
        dl->addRow(QString::fromUtf8(label), date);
    }
    groups->addWidget(dados);

    auto *complementares = new QGroupBox(QStringLiteral("Dados Complementares do Informante"),
                                         this);
    auto *cl = new QFormLayout(complementares);
    cl->addRow(QStringLiteral("&Endereço"), edit(QStringLiteral("ENDERECO"), {}));
    cl->addRow(QStringLiteral("Núme&ro"), edit(QStringLiteral("NUMERO"), {}));
    cl->addRow(QStringLiteral("Comp&lemento"), edit(QStringLiteral("COMPLEMENTO"), {}));
    cl->addRow(QStringLiteral("Bair&ro"), edit(QStringLiteral("BAIRRO"), {}));
    cl->addRow(QStringLiteral("Ce&p"), edit(QStringLiteral("CEP"), {}));
    cl->addRow(QStringLiteral("Contat&o"), edit(QStringLiteral("RESPONSAVEL"), {}));
    cl->addRow(QStringLiteral("Tele&fone"), edit(QStringLiteral("TELEFONE"), {}, 13));
    groups->addWidget(complementares);

    auto *inventario = new QGroupBox(QStringLiteral("Dados do Inventário"), this);
    auto *vl = new QFormLayout(inventario);
    auto *dataInventario = new ui::DateBox(QStringLiteral("Data do Inventário"), inventario);
    dataInventario->setObjectName(QStringLiteral("edata_inventario"));
    ui::bindDateBox(dataInventario, emitente, QStringLiteral("DATA_INVENTARIO"));
    vl->addRow(QStringLiteral("Data do In&ventário"), dataInventario);
    vl->addRow(QStringLiteral("Esto&que Fisico"), edit(QStringLiteral("ESTOQUE"), {}));
    vl->addRow(QStringLiteral("Valor do E&stoque"), edit(QStringLiteral("VALOR"), {}));
    groups->addWidget(inventario);
    main->addLayout(groups);

    auto *buttons = new QHBoxLayout;
    bsair = new QPushButton(QStringLiteral("&Sair"), this);
    bsair->setObjectName(QStringLiteral("bsair"));
    bgerar = new QPushButton(QStringLiteral("Ge&rar"), this);
    bgerar->setObjectName(QStringLiteral("bgerar"));
    bcancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    bcancelar->setObjectName(QStringLiteral("bcancelar"));
    buttons->addStretch();
    for (QPushButton *b : {bgerar, bcancelar, bsair}) {
        // In a QDialog an auto-default button is pressed by Enter. Here Enter moves to the next
        // field, so the buttons must not claim it.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    main->addLayout(buttons);
    // QDialog::reject ends in done, which drops the pending edit.
    connect(bsair, &QPushButton::clicked, this, &QDialog::reject);
    connect(bgerar, &QPushButton::clicked, this, [this] { bgerarClick(); });
    connect(bcancelar, &QPushButton::clicked, this, [this] { bcancelarClick(); });
    // The dataset outlives this window; with this as context the connection ends together with the
    // window.
    connect(&emitente, &db::Dataset::stateChanged, this, [this] { editingChanged(); });

    editIssuer();
    // Called directly as well, because the row may already have been in edit and then no change of
    // state need be signalled.
    editingChanged();
    m_grid->setFocus();
}

Tfrmsintegra_menu::~Tfrmsintegra_menu() = default;

// Replaces the services given to the constructor, and those adopted before are destroyed. The
// generation pages receive the raw pointer at each bgerarClick, so the services must not be
// exchanged while the generation window is open.
void Tfrmsintegra_menu::adoptReportServices(std::unique_ptr<lookups::ReportServices> services)
{
    m_ownedReports = std::move(services);
    m_reports = m_ownedReports.get();
}

// Makes a line edit bound to the issuer's field and named after it: CIDADE gives ecidade. A
// maxLength of 0 sets no limit. The edit starts with the window as its parent, and the form layout
// moves it into its group box.
QLineEdit *Tfrmsintegra_menu::edit(const QString &field, const QString &, int maxLength)
{
    auto *line = new QLineEdit(this);
    line->setObjectName(QStringLiteral("e") + field.toLower());
    if (maxLength > 0)
        line->setMaxLength(maxLength);
    ui::bindLineEdit(line, *m_modulo.qremitente, field);
    return line;
}

// Expects the issuer dataset to be open. Afterwards it is in edit or insert state, which the bound
// fields need for taking input.
void Tfrmsintegra_menu::editIssuer()
{
    // A database without its issuer row gets it from the first save here.
    db::Dataset &emitente = *m_modulo.qremitente;
    if (emitente.isEmpty())
        emitente.append();
    else
        emitente.edit();
}

void Tfrmsintegra_menu::editingChanged()
{
    bcancelar->setEnabled(m_modulo.qremitente->isEditing());
}

// Copies only code, name, CNPJ, IE and the two tax flags. Address, contact and period fields of
// the issuer row keep what they held.
void Tfrmsintegra_menu::copyCompany()
{
    db::Dataset &filial = *m_modulo.qrFilial;
    db::Dataset &emitente = *m_modulo.qremitente;
    if (filial.isEmpty())
        return;
    // Setting a field needs a dataset in edit state. A row already in edit is left alone, so
    // changes typed before Enter are not lost.
    if (!emitente.isEditing())
        editIssuer();
    const auto text = [&filial](const char *name) {
        return filial.field(QString::fromLatin1(name)).asString();
    };
    emitente.field(QStringLiteral("CODIGO")).setValue(text("CODIGO"));
    emitente.field(QStringLiteral("NOME")).setValue(text("FILIAL"));
    // CNPJ and IE go in without their punctuation; the company's own row keeps it.
    emitente.field(QStringLiteral("CNPJ")).setValue(sonumeros(text("CNPJ")));
    emitente.field(QStringLiteral("IE")).setValue(sonumeros(text("IE")));
    emitente.field(QStringLiteral("CONTRIBUINTE_IPI")).setValue(text("CONTRIBUINTE_IPI"));
    emitente.field(QStringLiteral("SUBSTITUTO_TRIBUTARIO"))
        .setValue(text("SUBSTITUTO_TRIBUTARIO"));
    // Leaves the grid for the first input field, so that Enter can go on from there.
    focusNextChild();
}

// Runs in two stages: the row is stored, then the generation window is shown. True only says that
// the row was stored, not that a file was written.
bool Tfrmsintegra_menu::bgerarClick()
{
    db::Dataset &emitente = *m_modulo.qremitente;
    // The issuer row is stored now, in its own unit of work: the generation reads it and
    // nothing else commits it on its behalf.
    try {
        db::Transaction unit(m_modulo.Conexao);
        // A post that returns false leaves the method before the commit, and the generation window
        // is not opened.
        if (emitente.isEditing() && !emitente.post())
            return false;
        unit.commit();
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("SINTEGRA"), error.text());
        return false;
    }
    {
        // The pages are built on the generation window and so must be destroyed before it.
        // Declaring them second ensures that, and the block ends both before the issuer row is
        // touched again.
        Tfrmsintegra_gerar gerar(m_modulo, m_forms, m_acesso, this);
        SintegraRecordPages pages(gerar, m_modulo, m_reports);
        if (m_runner)
            m_runner(gerar);
        else
            gerar.exec();
    }
    // After the post the row is normally out of edit, so this cancels nothing then; it puts the
    // row back in edit and the focus on the grid.
    bcancelarClick();
    return true;
}

void Tfrmsintegra_menu::bcancelarClick()
{
    db::Dataset &emitente = *m_modulo.qremitente;
    // Cancelling an appended row leaves the dataset empty again, and editIssuer then appends a
    // fresh one.
    if (emitente.isEditing())
        emitente.cancel();
    editIssuer();
    m_grid->setFocus();
}

void Tfrmsintegra_menu::keyPressEvent(QKeyEvent *event)
{
    // F6 is consumed even when there is nothing to cancel. Enter moves the focus instead of
    // pressing a default button, and Esc reaches QDialog through the default branch.
    switch (event->key()) {
    case Qt::Key_F5:
        bgerarClick();
        return;
    case Qt::Key_F6:
        if (bcancelar->isEnabled())
            bcancelarClick();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        focusNextChild();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

// Accept and reject both come through here, and so does closing the window by its frame, which
// QDialog turns into a reject.
void Tfrmsintegra_menu::done(int result)
{
    // The shared datasets stay open for the other windows; only the pending edit goes.
    if (m_modulo.qremitente->isEditing())
        m_modulo.qremitente->cancel();
    QDialog::done(result);
}

} // namespace kd::fiscalfiles::sintegra::screens
