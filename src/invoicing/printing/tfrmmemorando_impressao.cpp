/*
 * Lets the user send a memorandum to one of two outputs: a report template that is shown, or plain
 * text sent straight to a device. FormShow lays out the memorandum if the caller passed none and
 * reads the stored print setting; the print paths run it first when the window has not been shown
 * yet. loadTemplate then binds the print's data to the report, while the text path skips the
 * report and builds its document from the same print. The print, the row sets and the report are
 * members shared by these steps.
 */
#include "invoicing/printing/tfrmmemorando_impressao.h"

#include "frame/datamodule.h"
#include "invoicing/printing/continuousform.h"
#include "invoicing/printing/printwindow.h"
#include "invoicing/printing/tfrmnotafiscal_impressao.h"
#include "platform/dialogs/dialogs.h"
#include "platform/error/error.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kd::invoicing::printing {

namespace {

const QString kMemorandumTemplate = QStringLiteral("rel\\f000100.fr3");

} // namespace

// Only builds the widgets and connections. A null print is accepted here and filled by FormShow,
// so the property "memorando" can still be set after construction.
Tfrmmemorando_impressao::Tfrmmemorando_impressao(PrintServices services,
                                                 std::unique_ptr<MemorandumPrint> print,
                                                 QWidget *owner)
    : QDialog(owner)
    , m_services(std::move(services))
    , m_print(std::move(print))
{
    setObjectName(className());
    setWindowTitle(QStringLiteral("Aviso de Impressão"));
    auto *box = new QVBoxLayout(this);
    box->addWidget(printWindowTitle(QStringLiteral("Memorando de Exportação"), this));
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Modelo:"), this));
    m_combo_modelo = new QComboBox(this);
    m_combo_modelo->setObjectName(QStringLiteral("combo_modelo"));
    m_combo_modelo->addItems(
        {QStringLiteral("01 - Fonte Windows"), QStringLiteral("02 - Fonte MS-DOS")});
    // Routes the combo's key presses through eventFilter, which gives Enter its own meaning.
    m_combo_modelo->installEventFilter(this);
    row->addWidget(m_combo_modelo, 1);
    box->addLayout(row);
    auto *buttons = new QHBoxLayout;
    m_bimprimir = new QPushButton(QStringLiteral("Imprimir"), this);
    m_bimprimir->setObjectName(QStringLiteral("bimprimir"));
    auto *editar = new QPushButton(QStringLiteral("Editar"), this);
    editar->setObjectName(QStringLiteral("beditar"));
    auto *sair = new QPushButton(QStringLiteral("ESC | Sair"), this);
    sair->setObjectName(QStringLiteral("bsair"));
    buttons->addStretch();
    buttons->addWidget(m_bimprimir);
    buttons->addWidget(editar);
    buttons->addWidget(sair);
    box->addLayout(buttons);
    connect(m_bimprimir, &QPushButton::clicked, this, [this] { bimprimirClick(); });
    connect(editar, &QPushButton::clicked, this, [this] { beditarClick(); });
    connect(sair, &QPushButton::clicked, this, &QDialog::reject);
    // With this policy Qt builds the pop-up menu from the widget's own actions. They run a layout
    // directly and leave the window open, whereas "Imprimir" closes it.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *windows = new QAction(QStringLiteral("Fonte Windows"), this);
    connect(windows, &QAction::triggered, this, [this] { fonteWindows(); });
    auto *dos = new QAction(QStringLiteral("Fonte MS-DOS"), this);
    connect(dos, &QAction::triggered, this, [this] { fonteMsDos(); });
    addActions({windows, dos});
    resize(420, 150);
}

Tfrmmemorando_impressao::~Tfrmmemorando_impressao() = default;

void Tfrmmemorando_impressao::FormShow()
{
    // A print handed over by the caller is kept. Otherwise the property has to be set before the
    // first show or print, because it is read here.
    if (!m_print) {
        try {
            m_print = prepareMemorandumPrint(m_services.modulo, property("memorando").toString());
        } catch (const kd::Error &e) {
            dialogs::error(QStringLiteral("Erro"), e.text());
            // After a failed layout an empty print takes its place, since the later steps
            // dereference m_print without testing it.
            m_print = std::make_unique<MemorandumPrint>();
        }
    }
    const PrintSetting setting = readPrintSetting(m_services.modulo.Conexao);
    const int tipo = setting.tipo;
    m_device = setting.device;
    // Only the two layouts: "Personalizado" (2) selects none.
    m_combo_modelo->setCurrentIndex(tipo == 0 || tipo == 1 ? tipo : -1);
    // Set last, so the showEvent and print checks do not run this again and a layout chosen
    // meanwhile is not reset to the stored one.
    m_shown = true;
}

void Tfrmmemorando_impressao::showEvent(QShowEvent *event)
{
    if (!m_shown)
        FormShow();
    QDialog::showEvent(event);
}

bool Tfrmmemorando_impressao::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the combo only moves the focus to "Imprimir". Returning true consumes the key;
    // otherwise it would travel on to the dialog, where Enter presses the default button.
    if (watched == m_combo_modelo && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_bimprimir->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// With no layout selected (index -1) nothing is printed and the result is still true. The window
// closes after a failure too, so only the return value tells the caller about it.
bool Tfrmmemorando_impressao::bimprimirClick()
{
    if (!m_shown)
        FormShow();
    bool ok = true;
    if (m_combo_modelo->currentIndex() == 0)
        ok = fonteWindows();
    else if (m_combo_modelo->currentIndex() == 1)
        ok = fonteMsDos();
    accept();
    return ok;
}

bool Tfrmmemorando_impressao::loadTemplate()
{
    if (!m_shown)
        FormShow();
    // Loaded before anything is bound: on failure the datasets of an earlier call stay as they
    // were.
    if (!loadPrintTemplate(m_report, m_services.folder(), kMemorandumTemplate))
        return false;
    MemorandumPrint &p = *m_print;
    markMovement(p.reportHeader, p.header);
    // The report is given addresses, so these rows are members and not locals: they must still
    // exist when the report is shown after this method returns.
    m_memorandumRows = singleRow(p.memorandum);
    m_entradaRows = singleRow(p.entrada);
    m_senderRows = singleRow(p.sender);
    m_issuer = issuerRow(m_services.modulo.Conexao);
    m_report.clearDatasets();
    m_report.setDataset(QStringLiteral("fsmemorando"), &m_memorandumRows);
    m_report.setDataset(QStringLiteral("fsmemorando_entrada"), &m_entradaRows);
    m_report.setDataset(QStringLiteral("fsnotafiscal_fornecedor"), &m_senderRows);
    m_report.setDataset(QStringLiteral("fsnotafiscal_item"), &p.lines);
    m_report.setDataset(QStringLiteral("fxemitente"), &m_issuer);
    m_report.setDataset(QStringLiteral("fxrelatorio"), &p.reportHeader.rows());
    return true;
}

bool Tfrmmemorando_impressao::fonteWindows()
{
    if (!loadTemplate())
        return false;
    m_services.show(m_report, this);
    return true;
}

bool Tfrmmemorando_impressao::fonteMsDos()
{
    // The context menu and direct callers reach this without passing through bimprimirClick, so
    // the device and the print may still have to be read.
    if (!m_shown)
        FormShow();
    ContinuousForm form{m_print->header, m_print->sender,
                        m_services.now().toString(QStringLiteral("HH:mm:ss"))};
    return m_services.print(m_device, continuousFormDocument(form, m_print->lines));
}

bool Tfrmmemorando_impressao::beditarClick()
{
    // loadTemplate goes along as a callback, so the helper can have the template loaded with this
    // memorandum's data bound to it.
    return editWindowsTemplate(m_services, m_report, this, m_combo_modelo->currentIndex() == 0,
                               [this] { return loadTemplate(); });
}

} // namespace kd::invoicing::printing
