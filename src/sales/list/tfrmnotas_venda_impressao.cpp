/*
 * Reprints one stored sale, either as plain text sent to a printer path or as report templates
 * shown on screen. The constructor builds the window and loads the print settings and the sale
 * into m_venda, which both buttons then read. Printing takes the model from the combo and goes
 * either to the template layouts or to the text layouts, then closes the window unless the text
 * print failed. Previewing runs a fixed template model and leaves the window open. Neither does
 * anything when the sale was not found.
 */
#include "sales/list/tfrmnotas_venda_impressao.h"

#include "frame/datamodule.h"
#include "platform/dialogs/dialogs.h"
#include "platform/os/paths.h"
#include "platform/report/report.h"
#include "platform/textprint/printjob.h"
#include "platform/textprint/printsink.h"
#include "sales/list/reprintcontext.h"
#include "sales/list/reprintlayouts.h"
#include "sales/list/reprinttemplates.h"
#include "salesdocs/printing/continuousorder.h"
#include "salesdocs/printing/saleprintdata.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kd::sales {

namespace {

// Model numbers are zero-based combo positions, so each is one less than the number in its label:
// index 2 is the entry labelled "03".
constexpr int kModelBobina = 2;               // "03 - Bobina"
constexpr int kModelContinuo = 10;            // "11 - Formulário Contínuo - Razão 2"
constexpr int kModelBobinaSemFormatacao = 12; // "13 - Bobina sem formatação"

} // namespace

// The order is a contract: the stored tipoNota, the switch in print() and the template test in
// bgravarClick() all work on the position in this list. Removing an entry, even the blank "06 -
// ---", would shift every later model.
QStringList Tfrmnotas_venda_impressao::models()
{
    return {QStringLiteral("01 - Cupom Fiscal"),
            QStringLiteral("02 - Nota Fiscal"),
            QStringLiteral("03 - Bobina"),
            QStringLiteral("04 - Formulário Contínuo - Razão"),
            QStringLiteral("05 - Formulário Contínuo - Carta"),
            QStringLiteral("06 - ---"),
            QStringLiteral("07 - Contrato | Guia de Entrega | Carnê"),
            QStringLiteral("08 - Personalizado"),
            QStringLiteral("09 - Papel A4 - Laser / Tinta"),
            QStringLiteral("10 - Papel Razão - Laser / Tinta"),
            QStringLiteral("11 - Formulário Contínuo - Razão 2"),
            QStringLiteral("12 - Contrato | Guia de Entrega | Carnê + Capa"),
            QStringLiteral("13 - Bobina sem formatação"),
            QStringLiteral("14 - Pedido + Carnê"),
            QStringLiteral("15 - Contrato/Carnê"),
            QStringLiteral("16 - Pedido + Carnê com código de barras"),
            QStringLiteral("17 - Papel Razão - Laser / Tinta 2 ")};
}

// A kd::Error while loading is shown and swallowed, so the window still opens. Settings and sale
// share one try block: if the settings fail, the sale is not loaded either.
Tfrmnotas_venda_impressao::Tfrmnotas_venda_impressao(SalesListServices services,
                                                     const QString &saleCode, QWidget *owner)
    : QDialog(owner)
    , m_services(std::move(services))
{
    setObjectName(className());
    setWindowTitle(QStringLiteral("Aviso de Impressão"));
    auto *root = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("Pedido de Venda - Reimpressão"), this);
    heading->setObjectName(QStringLiteral("ltitulo"));
    root->addWidget(heading);
    auto *row = new QHBoxLayout;
    m_combo_modelo = new QComboBox(this);
    m_combo_modelo->setObjectName(QStringLiteral("combo_modelo"));
    m_combo_modelo->addItems(models());
    m_evias = new QSpinBox(this);
    m_evias->setObjectName(QStringLiteral("evias"));
    m_evias->setRange(0, 100);
    row->addWidget(new QLabel(QStringLiteral("Modelo:"), this));
    row->addWidget(m_combo_modelo, 1);
    row->addWidget(new QLabel(QStringLiteral("Vias:"), this));
    row->addWidget(m_evias);
    root->addLayout(row);
    auto *buttons = new QHBoxLayout;
    m_bgravar = new QPushButton(QStringLiteral("Imprimir"), this);
    m_bgravar->setObjectName(QStringLiteral("bgravar"));
    auto *visualizar = new QPushButton(QStringLiteral("Visualizar"), this);
    visualizar->setObjectName(QStringLiteral("AdvGlowButton1"));
    auto *sair = new QPushButton(QStringLiteral("ESC | Sair"), this);
    sair->setObjectName(QStringLiteral("bcancelar"));
    // With autoDefault left on, QDialog would let Enter press one of these buttons; here Enter is
    // handled by eventFilter() instead.
    for (QPushButton *b : {m_bgravar, visualizar, sair}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    root->addLayout(buttons);
    auto *fechar = new QAction(QStringLiteral("Fechar"), this);
    fechar->setObjectName(QStringLiteral("Fechar1"));
    fechar->setShortcut(QKeySequence(Qt::Key_Escape));
    // The Escape shortcut works only once the action belongs to a widget.
    QDialog::addAction(fechar);
    connect(fechar, &QAction::triggered, this, &QDialog::reject);
    connect(sair, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_bgravar, &QPushButton::clicked, this, [this] { bgravarClick(); });
    connect(visualizar, &QPushButton::clicked, this, [this] { AdvGlowButton1Click(); });
    m_combo_modelo->installEventFilter(this);
    m_evias->installEventFilter(this);

    frame::Tfrmmodulo &modulo = m_services.modulo;
    try {
        const salesdocs::SalePrintSettings settings = salesdocs::loadSalePrintSettings(
            modulo.Conexao);
        // A null setting selects the first model. A value outside the list selects nothing: with
        // 17 entries, 16 picks the last one, while 17 or -1 gives index -1, and bgravarClick()
        // then closes without printing.
        const int model = settings.tipoNota.isNull() ? 0 : settings.tipoNota.toInt();
        m_combo_modelo->setCurrentIndex(model >= 0 && model < m_combo_modelo->count() ? model
                                                                                      : -1);
        // The spin box clamps the stored number of copies to its range of 0 to 100.
        m_evias->setValue(settings.vias);
        // The module's own printer port takes precedence; the stored one is used only when that is
        // empty.
        m_printerPath = modulo.porta_impressora.isEmpty() ? settings.porta.trimmed()
                                                          : modulo.porta_impressora;
        m_venda = loadReprintContext(modulo, saleCode,
                                     m_services.clock ? m_services.clock() : QTime::currentTime());
    } catch (const kd::Error &e) {
        dialogs::error(QStringLiteral("Erro"), e.text());
    }
}

Tfrmnotas_venda_impressao::~Tfrmnotas_venda_impressao() = default;

// Returns false only when the printer could not be reached or written to. A model without a text
// layout and an empty document both count as success, so the caller closes the window.
bool Tfrmnotas_venda_impressao::print(int model)
{
    textprint::TextDocument document;
    switch (model) {
    case kModelBobina:
        document = reprintBobina(m_venda);
        break;
    case kModelBobinaSemFormatacao:
        document = reprintBobinaSemFormatacao(m_venda);
        break;
    case kModelContinuo:
        // Of the text layouts, only this one receives the number of copies.
        document = salesdocs::formularioContinuo(m_venda, m_evias->value());
        break;
    default:
        return true; // the models that print nothing here
    }
    if (document.isEmpty())
        return true;
    try {
        std::unique_ptr<textprint::PrintSink> sink;
        // A factory, when set, replaces the normal choice of sink by path.
        if (m_sinkFactory) {
            sink = m_sinkFactory(m_printerPath);
        } else {
            QString error;
            sink = textprint::sinkForPath(m_printerPath, &error);
            if (!sink && m_printerPath.trimmed().isEmpty()) {
                // Where to set it, since the reprint has no printer box of its own.
                dialogs::error(QStringLiteral("Erro"), noPrinterText());
                return false;
            }
            // Thrown to the catch below, so a path that cannot be opened is reported the same way
            // as a failure during printing.
            if (!sink)
                throw textprint::PrintError(m_printerPath, error);
        }
        // Ownership of the sink passes to printDocument(); it must not be used here afterwards.
        textprint::printDocument(std::move(sink), document);
    } catch (const textprint::PrintError &e) {
        dialogs::error(QStringLiteral("Erro"), e.message());
        return false;
    }
    return true;
}

// Works in two steps: the plan decides what to run for the model, passing its messages to a
// warning box, then the layout runs it from the template folder. Each report goes to the
// showReport service if there is one, otherwise to a preview owned by this window.
void Tfrmnotas_venda_impressao::runTemplates(int model)
{
    const salesdocs::TemplatePlan plan = planReprintTemplates(
        model, m_venda, m_header, {},
        [](const QString &text) { dialogs::warning(QStringLiteral("Atenção"), text); });
    const QString folder = m_programFolder.isEmpty() ? os::programPath(QString())
                                                     : m_programFolder;
    m_templatesShown = salesdocs::runTemplateLayout(plan, m_venda, m_header, folder,
                                                    [this](report::Report &r) {
                                                        if (m_services.showReport)
                                                            m_services.showReport(r);
                                                        else
                                                            r.showPreview(this);
                                                    });
}

// Returns false, with the window still open for another try, only when print() fails. The template
// branch has no failure result, so the window is accepted after it.
bool Tfrmnotas_venda_impressao::bgravarClick()
{
    const int model = m_combo_modelo->currentIndex();
    // Cleared first so that a text print does not leave the list of an earlier preview behind.
    m_templatesShown.clear();
    if (model >= 0 && m_venda.venda.found) {
        if (isReprintTemplateModel(model))
            runTemplates(model);
        else if (!print(model))
            return false;
    }
    accept();
    return true;
}

// Ignores the model chosen in the combo.
void Tfrmnotas_venda_impressao::AdvGlowButton1Click()
{
    m_templatesShown.clear();
    if (m_venda.venda.found)
        runTemplates(kVisualizar);
}

// Enter, on the main keys or the keypad, moves from the model or copies box to the print button
// without pressing it. Returning true consumes the key, so neither the control nor the dialog
// handles it again.
bool Tfrmnotas_venda_impressao::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_combo_modelo || watched == m_evias) && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            m_bgravar->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kd::sales
