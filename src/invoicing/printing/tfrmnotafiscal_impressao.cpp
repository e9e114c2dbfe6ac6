/*
 * Prints an invoice in one of three ways: through a report template, as text sent to a device, or
 * as a separate list of item rows kept in memory. FormShow makes sure there is a print and reads
 * the stored layout and device; the layout methods run it first if the window was not shown. The
 * "Imprimir" button follows the combo and then closes the window, while the pop-up menu calls the
 * same layout methods and leaves it open. The template and text paths read the shared print, and
 * the custom list works on copies of its items.
 */
#include "invoicing/printing/tfrmnotafiscal_impressao.h"

#include "frame/datamodule.h"
#include "invoicing/printing/continuousform.h"
#include "invoicing/printing/printwindow.h"
#include "platform/dialogs/dialogs.h"
#include "platform/error/error.h"
#include "platform/text/numberformat.h"
#include "platform/text/text.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSqlRecord>
#include <QVBoxLayout>

namespace kd::invoicing::printing {

// Column names and values line up because QVariantMap gives both in ascending key order: {B: 2, A:
// 1} becomes the columns A, B with the row 1, 2. An empty map gives a set without columns, to
// which one empty row is appended.
report::RowSet singleRow(const QVariantMap &row)
{
    report::RowSet set(row.keys());
    QVariantList values;
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        values << it.value();
    set.appendRow(values);
    return set;
}

namespace {

const QString kTemplate = QStringLiteral("rel\\f000061.fr3");

} // namespace

// Builds the widgets only. The print may be null; FormShow then lays out the invoice named by the
// property "codigo_nota", which must be set by that time.
Tfrmnotafiscal_impressao::Tfrmnotafiscal_impressao(PrintServices services,
                                                   std::unique_ptr<InvoicePrint> print,
                                                   QWidget *owner)
    : QDialog(owner)
    , m_services(std::move(services))
    , m_print(std::move(print))
{
    setObjectName(className());
    setWindowTitle(QStringLiteral(" Aviso de Impressão"));
    auto *box = new QVBoxLayout(this);
    box->addWidget(printWindowTitle(QStringLiteral("Impressão da Nota Fiscal"), this));
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Modelo:"), this));
    m_combo_modelo = new QComboBox(this);
    m_combo_modelo->setObjectName(QStringLiteral("combo_modelo"));
    m_combo_modelo->addItems({QStringLiteral("01 - Fonte Windows"),
                              QStringLiteral("02 - Fonte MS-DOS"),
                              QStringLiteral("03 - Personalizado")});
    m_combo_modelo->installEventFilter(this);
    row->addWidget(m_combo_modelo, 1);
    box->addLayout(row);
    auto *buttons = new QHBoxLayout;
    m_bgravar = new QPushButton(QStringLiteral("Imprimir"), this);
    m_bgravar->setObjectName(QStringLiteral("bgravar"));
    auto *sair = new QPushButton(QStringLiteral("ESC | Sair"), this);
    sair->setObjectName(QStringLiteral("bcancelar"));
    auto *alterar = new QPushButton(QStringLiteral("Alterar"), this);
    alterar->setObjectName(QStringLiteral("BitBtn1"));
    alterar->setVisible(false);
    buttons->addStretch();
    buttons->addWidget(m_bgravar);
    buttons->addWidget(sair);
    buttons->addWidget(alterar);
    box->addLayout(buttons);
    connect(m_bgravar, &QPushButton::clicked, this, [this] { bgravarClick(); });
    connect(sair, &QPushButton::clicked, this, &QDialog::reject);
    connect(alterar, &QPushButton::clicked, this, [this] { BitBtn1Click(); });

    // The pop-up menu offers the three layouts directly.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    // Each pair is an object name and a caption. Their order has to match the combo's entries and
    // the cases in bgravarClick: 0 template, 1 text, 2 custom list.
    const std::pair<const char *, const char *> entries[] = {{"tpa4logo", "Fonte Windows"},
                                                             {"tprazao", "Fonte MS-DOS"},
                                                             {"Personalizado1", "Personalizado"}};
    for (int i = 0; i < 3; ++i) {
        auto *action = new QAction(QString::fromUtf8(entries[i].second), this);
        action->setObjectName(QString::fromLatin1(entries[i].first));
        // The index is captured by value, because the loop variable is gone when the action is
        // triggered.
        connect(action, &QAction::triggered, this, [this, i] {
            if (i == 0)
                tpa4logoClick();
            else if (i == 1)
                tprazaoClick();
            else
                Personalizado1Click();
        });
        addAction(action);
    }
    resize(420, 150);
}

Tfrmnotafiscal_impressao::~Tfrmnotafiscal_impressao() = default;

void Tfrmnotafiscal_impressao::FormShow()
{
    if (!m_print) {
        // Opened by class name: the invoice of "codigo_nota".
        try {
            m_print = prepareInvoicePrint(m_services.modulo, property("codigo_nota").toString());
        } catch (const kd::Error &e) {
            dialogs::error(QStringLiteral("Erro"), e.text());
            // The empty print keeps m_print valid for the other methods, and its empty header is
            // what bgravarClick recognises as nothing to print.
            m_print = std::make_unique<InvoicePrint>();
        }
    }
    const PrintSetting setting = readPrintSetting(m_services.modulo.Conexao);
    const int tipo = setting.tipo;
    m_device = setting.device;
    // With three entries, 0 to 2 select a layout; a stored 3 or a negative number leaves the combo
    // without a selection.
    m_combo_modelo->setCurrentIndex(tipo >= 0 && tipo < m_combo_modelo->count() ? tipo : -1);
    m_shown = true;
}

void Tfrmnotafiscal_impressao::showEvent(QShowEvent *event)
{
    // Showing the window again keeps the selected layout and the print already laid out.
    if (!m_shown)
        FormShow();
    QDialog::showEvent(event);
}

bool Tfrmnotafiscal_impressao::eventFilter(QObject *watched, QEvent *event)
{
    // Enter moves on to the "Imprimir" button and is consumed, so that the same key press does not
    // also reach the dialog and press its default button.
    if (watched == m_combo_modelo && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_bgravar->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool Tfrmnotafiscal_impressao::bgravarClick()
{
    if (!m_shown)
        FormShow();
    // Without header data the window closes and the result is false, before any layout is tried.
    bool ok = !m_print->header.isEmpty();
    if (!ok) {
        accept();
        return false;
    }
    switch (m_combo_modelo->currentIndex()) {
    case 0:
        ok = tpa4logoClick();
        break;
    case 1:
        ok = tprazaoClick();
        break;
    case 2:
        // This layout reports no result, so ok keeps the true it got from the header test. The
        // same holds when no layout is selected.
        Personalizado1Click();
        break;
    default:
        break;
    }
    accept();
    return ok;
}

// Prepares the report for both showing and editing. The template comes first, so a failed load
// leaves the earlier bindings alone; then the data is turned into row sets and bound by name.
bool Tfrmnotafiscal_impressao::loadTemplate()
{
    if (!m_shown)
        FormShow();
    if (!loadPrintTemplate(m_report, m_services.folder(), kTemplate))
        return false;
    InvoicePrint &p = *m_print;
    markMovement(p.reportHeader, p.header);
    // Written into the print's own report header, not a copy. The value is set and not added, so
    // loading again gives the same total.
    p.reportHeader.setValue(QStringLiteral("VALOR1"), p.qtde_total_item);
    // The look-up text `natureza` would clash with the column NATUREZA ("venda") in the
    // template's dataset, whose names do not regard case.
    QVariantMap header = p.header;
    // take() removes the entry from the local copy only. Taken from p.header itself, the text
    // would be missing at the next load, and the text layout, which reads the same header, would
    // lose it too.
    header.insert(QStringLiteral("NATUREZA_OPERACAO"), header.take(QStringLiteral("natureza")));
    // Must follow the renaming, because the column names are fixed here. The sets are members
    // since the report receives their addresses and uses them after this method has returned.
    m_headerRows = singleRow(header);
    m_customerRows = singleRow(p.customer);
    m_carrierRows = singleRow(p.carrier);
    m_issuer = issuerRow(m_services.modulo.Conexao);
    m_report.clearDatasets();
    m_report.setDataset(QStringLiteral("fsnotafiscal"), &m_headerRows);
    m_report.setDataset(QStringLiteral("fsnotafiscal_item"), &p.lines);
    m_report.setDataset(QStringLiteral("fsnotafiscal_cliente"), &m_customerRows);
    m_report.setDataset(QStringLiteral("fstransportador"), &m_carrierRows);
    m_report.setDataset(QStringLiteral("fxrelatorio"), &p.reportHeader.rows());
    m_report.setDataset(QStringLiteral("fxemitente"), &m_issuer);
    return true;
}

// True means that the template was loaded and handed to the viewer, not that anything was printed.
bool Tfrmnotafiscal_impressao::tpa4logoClick()
{
    if (!loadTemplate())
        return false;
    m_services.show(m_report, this);
    return true;
}

// Needs no template: header, customer, the current time and the laid-out lines become one text
// document, sent to the device read by FormShow. The result is that of the sending.
bool Tfrmnotafiscal_impressao::tprazaoClick()
{
    if (!m_shown)
        FormShow();
    ContinuousForm form{m_print->header, m_print->customer,
                        m_services.now().toString(QStringLiteral("HH:mm:ss"))};
    return m_services.print(m_device, continuousFormDocument(form, m_print->lines));
}

void Tfrmnotafiscal_impressao::Personalizado1Click()
{
    if (!m_shown)
        FormShow();
    // Its own rows: neither the form's lines nor any item of the invoice change.
    NumberMasks masks;
    // Only the setting 1 replaces the default masks; unit price and total then share the value
    // mask.
    if (m_services.modulo.config_cod_nfi == 1) {
        masks.qtde = m_services.modulo.mascara_qtde;
        masks.unitario = masks.total = m_services.modulo.mascara_valor;
    }
    InvoicePrintLines lines(PageSettings{}, masks);
    // Starts from an empty set on each call, so choosing the layout twice does not double the
    // rows.
    m_personalizado = report::RowSet(InvoicePrintLines::columns());
    int n = 0;
    for (const PrintItem &item : m_print->items) {
        // Skipped before the counter moves, so the numbering has no gap: of three items with this
        // code in the middle, the other two get 1 and 2.
        if (item.codproduto == QLatin1String("777777"))
            continue;
        // The complement is cleared on a copy; the items in the print keep theirs for the other
        // layouts.
        PrintItem plain = item;
        plain.complemento.clear();
        QVariantList row = lines.itemRow(plain);
        row[InvoicePrintLines::columns().indexOf(QStringLiteral("TEXTO10"))]
            = text::texto_justifica(QString::number(++n), 6, QStringLiteral("E"), u'0');
        m_personalizado.appendRow(row);
    }
    const double desconto = m_print->header.value(QStringLiteral("DESCONTO")).toDouble();
    // A discount becomes one more row after the items, with the next number: two items and a
    // discount of 5 give the discount number 3. A missing DESCONTO reads as 0 and adds no row.
    if (desconto > 0) {
        const QStringList cols = InvoicePrintLines::columns();
        QVariantList row;
        // One null for each column first, so that the row is as wide as the set and the cells can
        // be filled by column position.
        for (int i = 0; i < cols.size(); ++i)
            row << QVariant();
        row[cols.indexOf(QStringLiteral("PRODUTO"))] = QStringLiteral("D E S C O N T O ");
        row[cols.indexOf(QStringLiteral("TOTAL"))] = text::formatFloat(
            InvoicePrintLines::kMoneyMask, desconto);
        row[cols.indexOf(QStringLiteral("TEXTO10"))] = text::texto_justifica(
            QString::number(++n), 6, QStringLiteral("E"), u'0');
        m_personalizado.appendRow(row);
    }
}

bool Tfrmnotafiscal_impressao::BitBtn1Click()
{
    return editWindowsTemplate(m_services, m_report, this, m_combo_modelo->currentIndex() == 0,
                               [this] { return loadTemplate(); });
}

} // namespace kd::invoicing::printing
