/*
 * Takes the sale it was given from its stored rows to paper or to a preview. On the first show,
 * FormShow loads the sale, its receivables and the print settings into m_venda and preselects a
 * layout. "Imprimir" runs bgravarClick, which refreshes the settings through refreshForPrint and
 * then either previews templates or has printDocumentOf build a text document and send it to a
 * print sink. A database or print error in that run shows its message and returns false before
 * accept(), so the user can try again. Layouts are known by their zero-based position in the
 * combo.
 */
#include "salesdocs/printing/tfrmvenda_impressaocp.h"

#include "salesdocs/printing/continuousorder.h"
#include "salesdocs/printing/saleprintdata.h"
#include "salesdocs/printing/templateprintouts.h"
#include "salesdocs/printing/textreceipts.h"

#include "frame/datamodule.h"
#include "frame/workstationsettings.h"
#include "platform/db/error.h"
#include "platform/dialogs/dialogs.h"
#include "platform/os/paths.h"
#include "platform/report/report.h"
#include "platform/textprint/printjob.h"

#include <QAction>
#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kd::salesdocs {

namespace {

// Positions in modelos(), one less than the number in the caption: kContinuo = 10 is "11 -
// Formulário Contínuo - Razão 2 ". Reordering that list without these values would put a printout
// under another caption.
constexpr int kCupom = 0;
constexpr int kBobina = 2;
constexpr int kCarta = 4;
constexpr int kContinuo = 10;
constexpr int kBobinaSemFormatacao = 12;

// Travels in the PrintError that printDocumentOf throws when neither the configured path nor the
// default CUPS queue gives a path.
const QString kNoPrinterMessage = QStringLiteral(
    u"Nenhuma impressora foi definida para a venda: informe a \"Porta da Impressora\" "
    u"(VENDA_PORTA_IMPRESSORA) na configuração, ou \"imp-ven\" no ini/com.ini desta estação, "
    u"ou defina uma impressora padrão no CUPS.");

// Handed to planTemplateLayout as its message callback, so the planning code need not know this
// dialog.
void showExtensoMessage(const QString &text)
{
    dialogs::message(dialogs::Icon::None, QStringLiteral("Kardomir"), text);
}

} // namespace

// Builds the widgets and reads nothing from the database; that waits for FormShow. The module is
// held by reference and must stay alive as long as the dialog is used.
Tfrmvenda_impressaoCP::Tfrmvenda_impressaoCP(frame::Tfrmmodulo &modulo, SalePrintContext venda,
                                             QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_venda(std::move(venda))
{
    setObjectName(QStringLiteral("frmvenda_impressaoCP"));
    setWindowTitle(QStringLiteral(u"Aviso de Impressão"));
    // CustomizeWindowHint with the title hint alone leaves out the close button, so the ways out
    // are the two buttons and Escape.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    auto *titulo = new QLabel(QStringLiteral("Pedido de Venda"), this);
    QFont big = titulo->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    titulo->setFont(big);

    m_combo_modelo = new QComboBox(this);
    m_combo_modelo->setObjectName(QStringLiteral("combo_modelo"));
    m_combo_modelo->addItems(modelos());
    m_evias = new QSpinBox(this);
    m_evias->setObjectName(QStringLiteral("evias"));
    // Zero copies can be chosen. setValue clamps to this range too, so a stored count of 150 shows
    // as 100.
    m_evias->setRange(0, 100);

    m_bgravar = new QPushButton(QStringLiteral("Imprimir"), this);
    m_bgravar->setObjectName(QStringLiteral("bgravar"));
    m_bcancelar = new QPushButton(QStringLiteral("ESC | Sair"), this);
    m_bcancelar->setObjectName(QStringLiteral("bcancelar"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then click
    // one of them; here Enter is handled by eventFilter.
    m_bgravar->setAutoDefault(false);
    m_bcancelar->setAutoDefault(false);

    m_PopupMenu2 = new QMenu(this);
    m_PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    QAction *fechar = m_PopupMenu2->addAction(QStringLiteral("Fechar"));
    fechar->setShortcut(Qt::Key_Escape);
    fechar->setShortcutContext(Qt::WindowShortcut);
    // The action must also belong to the dialog: Escape then triggers it without the menu having
    // been opened.
    addAction(fechar);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Modelo:"), this), 0, 0);
    grid->addWidget(m_combo_modelo, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Vias:"), this), 1, 0);
    grid->addWidget(m_evias, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_bgravar);
    buttons->addWidget(m_bcancelar);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(titulo);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(m_bgravar, &QPushButton::clicked, this, [this] { bgravarClick(); });
    connect(m_bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(fechar, &QAction::triggered, this, &QDialog::reject);
    // The filter sees Enter before the combo and the spin box can use it themselves.
    m_combo_modelo->installEventFilter(this);
    m_evias->installEventFilter(this);
    // Takes the larger of each dimension: a hint of 300 x 180 gives 420 x 180.
    setFixedSize(sizeHint().expandedTo(QSize(420, 0)));
}

Tfrmvenda_impressaoCP::~Tfrmvenda_impressaoCP() = default;

// The "---" entries hold their places. Without "06 - ---", "07" would move from index 6 to 5, and
// both the stored layout number and the index tests would pick a different entry.
QStringList Tfrmvenda_impressaoCP::modelos()
{
    return {QStringLiteral("01 - Cupom Fiscal"),
            QStringLiteral("02 - Nota Fiscal"),
            QStringLiteral("03 - Bobina"),
            QStringLiteral(u"04 - Formulário Contínuo - Razão"),
            QStringLiteral(u"05 - Formulário Contínuo - Carta"),
            QStringLiteral("06 - ---"),
            QStringLiteral(u"07 - Contrato/Guia de Entrega/Carnê"),
            QStringLiteral("08 - Personalizado"),
            QStringLiteral("09 - ---"),
            QStringLiteral("10 - Papel Razão - Laser / Tinta"),
            QStringLiteral(u"11 - Formulário Contínuo - Razão 2 "),
            QStringLiteral(u"12 - Contrato/Guia de Entrega/Carnê+Capa"),
            QStringLiteral(u"13 - Bobina sem formatação"),
            QStringLiteral(u"14 - Pedido + Carnê"),
            QStringLiteral(u"15 - Contrato/Carnê"),
            QStringLiteral(u"16 - Pedido + Carnê com código de barras"),
            QStringLiteral(u"17 - Razão Laser - 2")};
}

// A show event comes again when a hidden dialog is shown; m_shown keeps the second one from
// reloading and overwriting the layout and copies the user has set.
void Tfrmvenda_impressaoCP::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tfrmvenda_impressaoCP::FormShow()
{
    // Also set here so that a direct call to FormShow before the dialog is shown is not repeated
    // by showEvent.
    m_shown = true;
    SalePrintSettings settings;
    // A failed load does not stop the dialog from opening: rows loaded before the error are kept,
    // and settings stays at its defaults if its own load was not reached or failed.
    try {
        m_venda.venda = loadSaleRecord(m_modulo.Conexao, m_venda.vendaCodigo);
        m_venda.contasReceber = loadSaleReceivables(m_modulo.Conexao, m_venda.vendaCodigo);
        settings = loadSalePrintSettings(m_modulo.Conexao);
    } catch (const db::Error &e) {
        dialogs::error(QStringLiteral("Erro!"), e.text());
    }
    // A null type counts as 0, the first entry. A number outside the list selects nothing: with 17
    // entries, 16 picks the last one and 17 gives -1, which bgravarClick treats as nothing to
    // print.
    const int tipo = settings.tipoNota.isNull() ? 0 : settings.tipoNota.toInt();
    m_combo_modelo->setCurrentIndex(tipo >= 0 && tipo < m_combo_modelo->count() ? tipo : -1);
    m_evias->setValue(settings.vias);
    applyPrintSettings(settings);
    // An empty mask in the module leaves the one that came with the context.
    if (!m_modulo.mascara_valor.isEmpty())
        m_venda.mascaraValor = m_modulo.mascara_valor;
    if (!m_modulo.mascara_qtde.isEmpty())
        m_venda.mascaraQtde = m_modulo.mascara_qtde;
}

// Shared by FormShow and refreshForPrint, so the preselection and the print resolve the printer in
// the same way. The workstation's ini path and the configured port both go to salePrinterPath;
// m_settingsPath replaces the default ini location when set.
void Tfrmvenda_impressaoCP::applyPrintSettings(const SalePrintSettings &settings)
{
    m_venda.bobinaSubirPapel = settings.subirPapel;
    m_printerPath = salePrinterPath(
        m_settingsPath.isEmpty() ? frame::WorkstationSettings::defaultPath() : m_settingsPath,
        settings.porta);
}

// Returns false after a database error, which ends the print before anything is built.
bool Tfrmvenda_impressaoCP::refreshForPrint(int index)
{
    // The feed and the printer are read when the print starts; each template layout
    // selects the receivables anew.
    try {
        applyPrintSettings(loadSalePrintSettings(m_modulo.Conexao));
        if (isTemplateLayout(index))
            m_venda.contasReceber = loadSaleReceivables(m_modulo.Conexao, m_venda.vendaCodigo);
        // These two layouts also read the sale row again; the others print the row FormShow
        // loaded.
        if (index == kLayoutRazaoLaser || index == kLayoutPapelRazao)
            m_venda.venda = loadSaleRecord(m_modulo.Conexao, m_venda.vendaCodigo);
    } catch (const db::Error &e) {
        dialogs::error(QStringLiteral("Erro!"), e.text());
        return false;
    }
    return true;
}

bool Tfrmvenda_impressaoCP::printDocumentOf(int index)
{
    // Taken before the layout is built, so the receipt carries the time of this print and not that
    // of opening the dialog.
    m_venda.horaImpressao = m_clock ? m_clock() : QTime::currentTime();
    textprint::TextDocument document;
    switch (index) {
    // The model a fresh install offers prints the roll receipt: it printed nothing before.
    case kCupom:
    // This layout and kContinuo receive the number of copies; the other two text layouts are built
    // without it.
    case kBobina:
        document = bobina(m_venda, m_evias->value());
        break;
    case kCarta:
        document = cartaContinuo(m_venda);
        break;
    case kBobinaSemFormatacao:
        document = bobinaSemFormatacao(m_venda);
        break;
    case kContinuo:
        document = formularioContinuo(m_venda, m_evias->value());
        break;
    default:
        // Never a silent close: the models with no printout of their own say so.
        dialogs::warning(QStringLiteral("Atenção"),
                         QStringLiteral("O modelo \"%1\" não tem impressão nesta tela. "
                                        "Escolha outro modelo.")
                             .arg(m_combo_modelo->itemText(index)));
        return false;
    }
    try {
        std::unique_ptr<textprint::PrintSink> sink;
        // A factory that was set receives m_printerPath as it is, even empty; the default queue
        // and the missing-printer message belong to the other branch.
        if (m_sinkFactory) {
            sink = m_sinkFactory(m_printerPath);
        } else {
            // No printer set: the workstation's default CUPS queue, or which setting is missing.
            QString path = m_printerPath.trimmed();
            if (path.isEmpty())
                path = textprint::defaultCupsQueuePath();
            if (path.isEmpty())
                throw textprint::PrintError(QString(), kNoPrinterMessage);
            // sinkForPath reports failure by a null sink and a text. Turning that into a
            // PrintError lets a printer that can't be opened and one that fails while printing end
            // in the same catch.
            QString error;
            sink = textprint::sinkForPath(path, &error);
            if (!sink)
                throw textprint::PrintError(path, error);
        }
        // Ownership of the sink passes to printDocument; sink is empty afterwards and must not be
        // used.
        textprint::printDocument(std::move(sink), document);
    } catch (const textprint::PrintError &e) {
        dialogs::error(QStringLiteral("Erro!"), e.message());
        return false;
    }
    return true;
}

bool Tfrmvenda_impressaoCP::bgravarClick()
{
    const int index = m_combo_modelo->currentIndex();
    // Cleared before the first return, so templatesShown() can't report an earlier run after this
    // one stops short.
    m_templatesShown.clear();
    // With no layout selected the dialog closes as accepted and prints nothing.
    if (index < 0 || index >= m_combo_modelo->count()) {
        accept();
        return true;
    }
    if (!refreshForPrint(index))
        return false;
    if (isTemplateLayout(index)) {
        const TemplatePlan plan = planTemplateLayout(index, m_venda, m_header, showExtensoMessage);
        const QString folder = m_programFolder.isEmpty() ? os::programPath(QString())
                                                         : m_programFolder;
        // The callback shows a report through m_previewRunner when one is set, otherwise in a
        // preview over this dialog. This branch goes on to accept() whatever list comes back.
        m_templatesShown = runTemplateLayout(plan, m_venda, m_header, folder,
                                             [this](report::Report &r) {
                                                 if (m_previewRunner)
                                                     m_previewRunner(r);
                                                 else
                                                     r.showPreview(this);
                                             });
    } else if (!printDocumentOf(index)) {
        return false;
    }
    accept();
    return true;
}

bool Tfrmvenda_impressaoCP::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_combo_modelo || watched == m_evias) && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Key_Return is the main key and Key_Enter the one on the keypad. Either moves the focus
        // to "Imprimir" without printing, and returning true keeps the key from the combo or spin
        // box.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            m_bgravar->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kd::salesdocs
