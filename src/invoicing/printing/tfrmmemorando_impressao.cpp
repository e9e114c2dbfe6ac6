#include "invoicing/printing/tfrmmemorando_impressao.h"

#include "frame/datamodule.h"
#include "invoicing/printing/continuousform.h"
#include "invoicing/printing/tfrmnotafiscal_impressao.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/error/error.h"
#include "platform/report/templatefinder.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace kd::invoicing::printing {

namespace {

const QString kMemorandumTemplate = QStringLiteral("rel\\f000100.fr3");

} // namespace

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
    auto *title = new QLabel(QStringLiteral("Memorando de Exportação"), this);
    title->setObjectName(QStringLiteral("Label1"));
    QFont f = title->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 3);
    title->setFont(f);
    box->addWidget(title);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Modelo:"), this));
    m_combo_modelo = new QComboBox(this);
    m_combo_modelo->setObjectName(QStringLiteral("combo_modelo"));
    m_combo_modelo->addItems(
        {QStringLiteral("01 - Fonte Windows"), QStringLiteral("02 - Fonte MS-DOS")});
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
    if (!m_print) {
        try {
            m_print = prepareMemorandumPrint(m_services.modulo, property("memorando").toString());
        } catch (const kd::Error &e) {
            dialogs::error(QStringLiteral("Erro"), e.text());
            m_print = std::make_unique<MemorandumPrint>();
        }
    }
    QSqlQuery q = db::exec(m_services.modulo.Conexao,
                           QStringLiteral("select first 1 NF_TIPO, NF_IMPRESSORA from C000001"));
    int tipo = 0;
    if (q.next()) {
        tipo = q.value(0).toInt();
        m_device = q.value(1).toString().trimmed();
    }
    // Only the two layouts: "Personalizado" (2) selects none.
    m_combo_modelo->setCurrentIndex(tipo == 0 || tipo == 1 ? tipo : -1);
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
    if (watched == m_combo_modelo && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_bimprimir->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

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
    const QString path = report::findTemplate(m_services.folder(), kMemorandumTemplate);
    if (path.isEmpty()) {
        dialogs::error(QStringLiteral("Erro!"),
                       report::missingTemplateMessage(kMemorandumTemplate));
        return false;
    }
    if (!m_report.load(path)) {
        dialogs::error(QStringLiteral("Erro!"), m_report.errorString());
        return false;
    }
    MemorandumPrint &p = *m_print;
    const bool entrada = p.header.value(QStringLiteral("MOVIMENTO")).toString().trimmed()
                         == QLatin1String("E");
    p.reportHeader.setLine(9, entrada ? QString() : QStringLiteral("X"));
    p.reportHeader.setLine(10, entrada ? QStringLiteral("X") : QString());
    m_memorandumRows = singleRow(p.memorandum);
    m_entradaRows = singleRow(p.entrada);
    m_senderRows = singleRow(p.sender);
    QSqlQuery issuer = db::exec(m_services.modulo.Conexao,
                                QStringLiteral("select first 1 * from C999999"));
    m_issuer = report::RowSet::fromQuery(issuer);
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
    if (!m_shown)
        FormShow();
    ContinuousForm form{m_print->header, m_print->sender,
                        m_services.now().toString(QStringLiteral("HH:mm:ss"))};
    return m_services.print(m_device, continuousFormDocument(form, m_print->lines));
}

bool Tfrmmemorando_impressao::beditarClick()
{
    if (!m_services.autentica || !m_services.autentica(QStringLiteral("Editar Relatórios"), 4)) {
        dialogs::error(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        return false;
    }
    if (m_combo_modelo->currentIndex() != 0 || !loadTemplate())
        return false;
    PrintServices open = m_services;
    open.autentica = [](const QString &, int) { return true; };
    return open.edit(m_report, this);
}

} // namespace kd::invoicing::printing
