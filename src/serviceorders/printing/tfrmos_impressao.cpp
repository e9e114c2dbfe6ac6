/*
 * Lets the user pick a layout and a number of copies, then prints the service order held in
 * m_data. printDataOf() gathers that data beforehand, the constructor preselects the configured
 * entry, and imprimir() sends the chosen one down one of two paths. runTemplate() loads a report
 * template and previews it over row sets, while runText() has a layout build a text document and
 * sends it to a printer sink. Both return false when printing fails, which keeps the window open,
 * and true otherwise, even when there was nothing to print.
 */
#include "serviceorders/printing/tfrmos_impressao.h"

#include "frame/datamodule.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/os/paths.h"
#include "platform/report/datasetsource.h"
#include "platform/report/report.h"
#include "platform/report/rowset.h"
#include "platform/report/templatefinder.h"
#include "platform/textprint/printjob.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace kd::serviceorders {

namespace {

// The stock movement of a part used on an order.
constexpr int kOrderMovement = 9;

// The order's own look-up texts, as the templates name them.
const char *const kOrderLookups[] = {
    "cliente",     "atendente",        "detectado_tecnico", "setor",           "veiculo",
    "terceiro",    "cliente_endereco", "cliente_bairro",    "cliente_cidade",  "cliente_uf",
    "cliente_cpf", "cliente_rg",       "cliente_cep",       "cliente_telefone"};

// Makes one row of the order's own columns followed by the look-up texts. keys() and values() run
// in the same order, so adding to both lists in step keeps each value under its name.
report::RowSet orderRows(const OsWorkingSet &order)
{
    QStringList columns = order.row().keys();
    QVariantList values = order.row().values();
    for (const char *name : kOrderLookups) {
        const QString lookup = QString::fromLatin1(name);
        QString text = order.lookup(lookup);
        // The workshop's order names the customer's car, not a vehicle of the shop's own.
        if (lookup == QLatin1String("veiculo") && text.isEmpty()
            && order.kind() == OsKind::AutoRepair)
            text = order.text(QStringLiteral("MARCA"));
        columns << lookup;
        values << text;
    }
    report::RowSet rows(columns);
    rows.appendRow(values);
    return rows;
}

// The order's date, code and customer are repeated on every service row, so that each row names
// its order by itself.
report::RowSet serviceRowsOf(const OsWorkingSet &order)
{
    report::RowSet rows(
        {QStringLiteral("CODSERVICO"), QStringLiteral("SERVICO"), QStringLiteral("COMPLEMENTO"),
         QStringLiteral("VALOR"), QStringLiteral("CODTECNICO"), QStringLiteral("TECNICO"),
         QStringLiteral("DATA"), QStringLiteral("CODOS"), QStringLiteral("CODCLIENTE")});
    for (const OsService &s : order.services())
        rows.appendRow({s.codservico, s.servico, s.complemento, s.valor, s.codtecnico, s.tecnico,
                        order.value(QStringLiteral("DATA")), order.code(), order.customer()});
    return rows;
}

} // namespace

// The positions matter: preselected(), offered() and the layout registry all use the index in this
// list, which is one less than the number shown ("07" is position 6). Inserting an entry in the
// middle would shift them all.
QStringList Tfrmos_impressao::entries()
{
    return {QStringLiteral("01 - Formulário Contínuo - Razão"),
            QStringLiteral("02 - Contínuo - OS Fechada (Auto-Peças)"),
            QStringLiteral("03 - Contínuo - OS Aberta (Auto-Peças)"),
            QStringLiteral("04 - Pré-impresso (Personalizado)"),
            QStringLiteral("05 - A4"),
            QStringLiteral("06 - Razão (Laser)"),
            QStringLiteral("07 - Formulário Contínuo - Carta (Equipamentos)"),
            QStringLiteral("08 - Razão - OS Aberta (Auto-Peças)"),
            QStringLiteral("09 - Razão - OS Fechada (Auto-Peças)"),
            QStringLiteral("10 - Formulário Contínuo - Carta (Personalizado)")};
}

// Turns the configured number into a list position, or -1 for no choice. With ramoLoja 3 two
// settings depend on ST: 3 gives position 3 when ST is 4 and position 4 otherwise, and 10 gives -1
// when ST is 4 and position 9 otherwise. In other cases the number is the position itself, so 10
// is out of range and gives -1. The result may still belong to the other family, which the caller
// has to check with offered().
int Tfrmos_impressao::preselected(int tipoNota, int ramoLoja, int st)
{
    if (ramoLoja == 3 && tipoNota == 3)
        return st == 4 ? 3 : 4;
    if (ramoLoja == 3 && tipoNota == 10)
        return st == 4 ? -1 : 9;
    return tipoNota >= 0 && tipoNota < int(entries().size()) ? tipoNota : -1;
}

// Positions 3, 4 and 5 belong to both families and the rest to one; -1 is in neither list.
bool Tfrmos_impressao::offered(int position) const
{
    static const QList<int> general = {0, 3, 4, 5, 6, 9};
    static const QList<int> autoRepair = {1, 2, 3, 4, 5, 7, 8};
    return (m_family == Family::General ? general : autoRepair).contains(position);
}

Tfrmos_impressao::Tfrmos_impressao(OsPrintServices services, OsPrintData data, Family family,
                                   QWidget *owner)
    : QDialog(owner)
    , m_services(std::move(services))
    , m_data(std::move(data))
    , m_family(family)
{
    setObjectName(QStringLiteral("frmos_impressao"));
    setWindowTitle(QStringLiteral("Aviso de Impressão"));
    m_modelo = new QComboBox(this);
    m_modelo->setObjectName(QStringLiteral("combo_modelo"));
    m_modelo->addItems(entries());
    // Entries of the other family have no form to read and are shown but not offered.
    auto *model = qobject_cast<QStandardItemModel *>(m_modelo->model());
    // The cast gives null if the combo box uses another kind of model. Nothing is greyed out then,
    // but imprimir() still asks offered() before it runs a text layout.
    for (int i = 0; model && i < model->rowCount(); ++i)
        if (!offered(i))
            model->item(i)->setEnabled(false);
    m_vias = new QSpinBox(this);
    m_vias->setObjectName(QStringLiteral("evias"));
    m_vias->setRange(0, 100);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Modelo:"), m_modelo);
    form->addRow(QStringLiteral("Vias:"), m_vias);
    auto *bgravar = new QPushButton(QStringLiteral("Imprimir"), this);
    bgravar->setObjectName(QStringLiteral("bgravar"));
    auto *bcancelar = new QPushButton(QStringLiteral("ESC | Sair"), this);
    bcancelar->setObjectName(QStringLiteral("bcancelar"));
    bcancelar->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bgravar);
    buttons->addWidget(bcancelar);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(bgravar, &QPushButton::clicked, this, &Tfrmos_impressao::imprimir);
    // Enter in the list or the copies goes to "Imprimir", which Enter then presses.
    bgravar->setDefault(true);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);

    // These values stand when c000001 has no row or cannot be read: no entry is preselected and
    // one copy is proposed.
    int tipoNota = -1, vias = 1;
    try {
        QSqlQuery config = db::exec(m_services.modulo.Conexao,
                                    QStringLiteral("select os_tiponota, os_qtde_vias_nota from "
                                                   "c000001"));
        if (config.next()) {
            // A null setting is caught because toInt() would turn it into 0, which is the first
            // entry of the list.
            tipoNota = config.value(0).isNull() ? -1 : config.value(0).toInt();
            vias = config.value(1).toInt();
        }
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
    // The spin box clamps the value to its range, so a stored 150 shows as 100.
    m_vias->setValue(vias);
    const int entry = preselected(tipoNota, m_data.ramoLoja,
                                  m_data.order.value(QStringLiteral("ST")).toInt());
    // A configured entry that this family does not offer is dropped: position 7 in a General
    // window leaves the list without a selection.
    m_modelo->setCurrentIndex(entry >= 0 && offered(entry) ? entry : -1);
}

void Tfrmos_impressao::imprimir()
{
    const int position = m_modelo->currentIndex();
    // Stays true when nothing is selected, so the button then closes the window without printing.
    bool done = true;
    if (position == A4 || position == RazaoLaser)
        done = runTemplate();
    else if (position >= 0 && offered(position))
        done = runText(position);
    if (done)
        accept();
}

bool Tfrmos_impressao::runTemplate()
{
    const bool a4 = m_modelo->currentIndex() == A4;
    const int ramo = m_data.ramoLoja;
    // Templates are chosen below for ramoLoja 1 and 3 only. For another value nothing is printed,
    // and returning true lets the window close.
    if (ramo != 1 && ramo != 3)
        return true;
    frame::Tfrmmodulo &modulo = m_services.modulo;
    const QString code = m_data.order.code();
    report::RowSet receivable, products;
    try {
        // The A4 form with ramoLoja 3 skips this query and gets an empty set of receivables. With
        // ramoLoja 1 the A4 form takes all of the order's receivables, while the other form takes
        // only those with situacao 1.
        if (!(a4 && ramo == 3)) {
            // Bound, never pasted into the statement.
            QSqlQuery r = db::exec(
                modulo.Conexao,
                a4 ? QStringLiteral("select * from c000049 where codvenda = ? order by codigo")
                   : QStringLiteral("select * from c000049 where codvenda = ? and situacao = 1 "
                                    "order by codigo"),
                {receivables::serviceOrderOrigin(code)});
            receivable = report::RowSet::fromQuery(r);
        }
        // The order's own parts: a sale's movements share the code's numbers. "000000" is a
        // part without a serial.
        QSqlQuery p = db::exec(
            modulo.Conexao,
            QStringLiteral("select c.CODNOTA, c.CODPRODUTO, c.UNITARIO, c.TOTAL, c.UNIDADE, "
                           "nullif(c.SERIAL, '000000') as SERIAL, c.QTDE, p.produto as PRODUTO "
                           "from c000032 c inner join "
                           "C000025 p on (c.CODPRODUTO = p.CODIGO) where c.CODNOTA = ? and "
                           "c.MOVIMENTO = ? order by c.CODIGO"),
            {code, kOrderMovement});
        products = report::RowSet::fromQuery(p);
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return false;
    }
    const QString name = a4 ? (ramo == 1 ? QStringLiteral("f000066") : QStringLiteral("f000068"))
                            : (ramo == 1 ? QStringLiteral("f000065") : QStringLiteral("f000067"));
    const QString folder = m_services.programFolder.isEmpty() ? os::programPath(QString())
                                                              : m_services.programFolder;
    // An empty path means that no template was found. It is tested before load(), so that the
    // message can name the template instead of a load failure.
    const QString path = report::findTemplate(folder, QStringLiteral("rel/") + name);
    report::Report printout;
    if (path.isEmpty() || !printout.load(path)) {
        dialogs::error(QStringLiteral("Erro"), path.isEmpty()
                                                   ? report::missingTemplateMessage(name)
                                                   : printout.errorString());
        return false;
    }
    // The report receives the row sets by address, so they and the two sources below have to stay
    // alive until the preview has been shown.
    report::RowSet order = orderRows(m_data.order);
    report::RowSet services = serviceRowsOf(m_data.order);
    // Has the columns of the services but no rows, so the template finds the fields of this
    // dataset while the dataset stays empty.
    report::RowSet autoServices(services.columns());
    printout.setDataset(QStringLiteral("fsos"), &order);
    printout.setDataset(QStringLiteral("fsos_servico"), &services);
    printout.setDataset(QStringLiteral("fsos_servico_AUTO"), &autoServices);
    printout.setDataset(QStringLiteral("fsos_produto"), &products);
    printout.setDataset(QStringLiteral("fsos_receber"), &receivable);
    std::unique_ptr<report::DatasetSource> issuer, header;
    if (modulo.qremitente) {
        // The issuer's query is opened on demand and left open afterwards. The fxrelatorio query
        // further down is attached only if it is open already.
        if (!modulo.qremitente->isOpen()) {
            try {
                modulo.qremitente->open();
            } catch (const db::Error &error) {
                // Printed without the issuer's lines; the user learns why.
                dialogs::error(QStringLiteral("Erro"), error.text());
            }
        }
        issuer = std::make_unique<report::DatasetSource>(*modulo.qremitente);
        printout.setDataset(QStringLiteral("fxemitente"), issuer.get());
    }
    if (modulo.qrrelatorio && modulo.qrrelatorio->isOpen()) {
        header = std::make_unique<report::DatasetSource>(*modulo.qrrelatorio);
        printout.setDataset(QStringLiteral("fxrelatorio"), header.get());
    }
    if (!printout.prepare()) {
        dialogs::error(QStringLiteral("Erro"), printout.errorString());
        return false;
    }
    // A preview function supplied with the services takes the place of the report's own preview
    // window.
    if (m_services.preview)
        m_services.preview(printout);
    else
        printout.showPreview(this);
    return true;
}

bool Tfrmos_impressao::runText(int position)
{
    // An entry with neither a registered nor a built-in layout has nothing to run, and the window
    // closes as it does after a printout.
    const OsTextLayout *layout = textLayoutAt(position);
    if (!layout)
        return true;
    const QString path = m_services.modulo.porta_impressora;
    try {
        // The order's receivables as they stand now: "01" boxes them, a closed form bills them.
        m_data.receivables.clear();
        // Receivables of every situacao are read here, in order of codigo. Because the list is
        // cleared first, a second try after a printer failure does not double them.
        QSqlQuery rows = db::exec(
            m_services.modulo.Conexao,
            QStringLiteral("select * from c000049 where codvenda = ? order by codigo"),
            {receivables::serviceOrderOrigin(m_data.order.code())});
        while (rows.next())
            m_data.receivables << receivables::instalmentFromRecord(rows.record());
        // A time that is already set is kept, so a second try after a failure bears the time of
        // the first.
        if (!m_data.agora.isValid())
            m_data.agora = QDateTime::currentDateTime();
        // The document is built in full before any sink is made, so a layout that throws has not
        // touched the device either.
        const std::optional<textprint::TextDocument> document = (*layout)(m_data, m_vias->value());
        // A layout of another line of business prints nothing and leaves the device alone.
        if (!document)
            return true;
        QString reason;
        std::unique_ptr<textprint::PrintSink> sink = m_services.sink
                                                         ? m_services.sink(path)
                                                         : textprint::sinkForPath(path, &reason);
        // Thrown to reach the handler just below, so a device that cannot be opened is reported in
        // the same way as a failure while printing. The reason is filled in by sinkForPath() alone
        // and stays empty when the services supply the sink.
        if (!sink)
            throw textprint::PrintError(path, reason);
        textprint::printDocument(std::move(sink), *document);
    } catch (const textprint::PrintError &failure) {
        dialogs::error(QStringLiteral("Erro"), failure.message());
        return false;
    } catch (const Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return false;
    }
    return true;
}

// Copies the order, the grid and the issuer's details, so the window does not depend on later
// changes in the order form. The time and the receivables are left unset here, and runText() fills
// them in just before printing. A database error from the customer query goes to the caller.
OsPrintData printDataOf(frame::Tfrmmodulo &modulo, const OsWorkingSet &order,
                        const QList<receivables::PlanRow> &grid, bool closedForm)
{
    OsPrintData data;
    data.order = order;
    data.grid = grid;
    data.closedForm = closedForm;
    data.ramoLoja = modulo.ramo_loja;
    // An empty mask in the data module leaves the default mask of OsPrintData in force.
    if (!modulo.mascara_valor.isEmpty())
        data.mascaraValor = modulo.mascara_valor;
    data.emitenteFantasia = modulo.emitente_fantasia;
    data.emitenteEndereco = modulo.emitente_endereco;
    data.emitenteCidade = modulo.emitente_cidade;
    data.emitenteCep = modulo.emitente_cep;
    data.emitenteTelefone = modulo.emitente_telefone;
    QSqlQuery customer = db::exec(modulo.Conexao,
                                  QStringLiteral("select * from c000007 where codigo = ?"),
                                  {order.customer()});
    // When no customer has the order's code, the map stays empty and the order can still be
    // printed.
    if (customer.next()) {
        const QSqlRecord record = customer.record();
        // Upper-casing the keys makes look-ups independent of the case in which the database
        // returns column names: codigo is stored as CODIGO.
        for (int i = 0; i < record.count(); ++i)
            data.customer.insert(record.fieldName(i).toUpper(), customer.value(i));
    }
    return data;
}

} // namespace kd::serviceorders
