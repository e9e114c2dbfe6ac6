/*
 * Lets the user choose between a full export of ticked tables and an export of the change log for
 * a period, then runs it from the click on the process button. The run blocks that click handler
 * but processes events, so other clicks can arrive while it is on the stack. Two flags cover this:
 * RunControls::running() says whether the run may go on, and m_busy says whether it has returned
 * yet. After a cancel the first is already false while the second is still true.
 */
#include "exchange/catalogue/tfrmproduto_exportar.h"

#include "exchange/catalogue/catalogueexport.h"
#include "exchange/catalogue/runcontrols.h"

#include "platform/dialogs/dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kd::exchange::catalogue {

namespace {

// Enter moves on to the next control, as in the date boxes of every window of the program.
class DateBox : public QDateEdit
{
public:
    using QDateEdit::QDateEdit;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // The key is not passed on, so Enter does not reach the dialog, where it would press a
        // default button.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            focusNextChild();
            return;
        }
        QDateEdit::keyPressEvent(event);
    }
};

} // namespace

// The window flags leave out the close button of the title bar, so the user leaves through the
// button bar or Esc.
Tfrmproduto_exportar::Tfrmproduto_exportar(ExportWindowServices services, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("frmproduto_exportar"));
    setWindowTitle(QStringLiteral("Produtos - Exportar para arquivo"));
    auto *outer = new QVBoxLayout(this);

    m_pgTopo = new QTabWidget(this);
    m_pgTopo->setObjectName(QStringLiteral("pg_topo"));
    auto *geral = new QWidget(m_pgTopo);
    auto *tabelas = new QGroupBox(QStringLiteral("Tabelas"), geral);
    auto *grid = new QGridLayout(tabelas);
    // The row order matters: BitBtn1Click() turns the position of a box into ExportTable(i), so a
    // new row must go where its table stands in that enum.
    const std::pair<const char *, const char *> boxes[] = {
        {"rproduto", "Produtos"},
        {"rcliente", "Clientes"},
        {"rserial", "Seriais"},
        {"rprodutograde", "Grade"},
        {"rgrupo", "Grupos"},
        {"rsubgrupo", "Subgrupos/Grade"},
        {"rcodbarras", "Código de Barras"},
        {"rmarca", "Marca/Fabricante/Laboratório"},
        {"rfornecedor", "Fornecedores"},
    };
    for (const auto &[name, caption] : boxes) {
        auto *box = new QCheckBox(QString::fromUtf8(caption), tabelas);
        box->setObjectName(QString::fromLatin1(name));
        // Two boxes to a row, placed by the count before this one is added: the fourth box (count
        // 3) goes to row 1, column 1.
        grid->addWidget(box, int(m_boxes.size()) / 2, int(m_boxes.size()) % 2);
        m_boxes << box;
    }
    m_boxes.first()->setChecked(true);
    (new QVBoxLayout(geral))->addWidget(tabelas);
    m_pgTopo->addTab(geral, QStringLiteral("Geral"));

    auto *periodo = new QWidget(m_pgTopo);
    auto *datas = new QGridLayout(periodo);
    m_DateEdit1 = new DateBox(periodo);
    m_DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    m_DateEdit2 = new DateBox(periodo);
    m_DateEdit2->setObjectName(QStringLiteral("DateEdit2"));
    for (QDateEdit *d : {m_DateEdit1, m_DateEdit2}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    datas->addWidget(new QLabel(QStringLiteral("Data Inicial:"), periodo), 0, 0);
    datas->addWidget(m_DateEdit1, 0, 1);
    datas->addWidget(new QLabel(QStringLiteral("Data Final:"), periodo), 1, 0);
    datas->addWidget(m_DateEdit2, 1, 1);
    // This has to stay the second tab, because BitBtn1Click() takes index 1 as the change log
    // export.
    m_pgTopo->addTab(periodo, QStringLiteral("Produtos/Clientes Movimentados no Período"));
    outer->addWidget(m_pgTopo);

    auto *destino = new QGroupBox(QStringLiteral("Pasta de Destino"), this);
    auto *destinoRow = new QHBoxLayout(destino);
    m_edestino = new QLineEdit(CatalogueExport::withSeparator(m_services.programFolder), destino);
    m_edestino->setObjectName(QStringLiteral("edestino"));
    auto *pasta = new QPushButton(QStringLiteral("..."), destino);
    pasta->setObjectName(QStringLiteral("bpasta"));
    connect(pasta, &QPushButton::clicked, this, &Tfrmproduto_exportar::chooseFolder);
    destinoRow->addWidget(m_edestino, 1);
    destinoRow->addWidget(pasta);
    outer->addWidget(destino);

    // The controls add themselves at the end of `outer`, so they are created after the other
    // groups, and before the connections that need their buttons.
    m_run = std::make_unique<RunControls>(this, outer);
    connect(m_run->processButton(), &QPushButton::clicked, this,
            &Tfrmproduto_exportar::BitBtn1Click);
    connect(m_run->closeButton(), &QPushButton::clicked, this,
            &Tfrmproduto_exportar::BitBtn2Click);
    // Leaving "Data Final:" goes to "Processar".
    setTabOrder(m_DateEdit2, m_run->processButton());

    // `today` may be empty; the system date is then used.
    m_DateEdit1->setDate(m_services.today ? m_services.today() : QDate::currentDate());
    m_DateEdit2->setDate(m_DateEdit1->date());
}

Tfrmproduto_exportar::~Tfrmproduto_exportar() = default;

void Tfrmproduto_exportar::showEvent(QShowEvent *event)
{
    // Both dates go back to today when the window is shown, so a period typed earlier is not kept
    // for the next showing.
    const QDate today = m_services.today ? m_services.today() : QDate::currentDate();
    m_DateEdit1->setDate(today);
    m_DateEdit2->setDate(today);
    QDialog::showEvent(event);
}

// Esc takes the same path as the button, so during a run it cancels the run and does not close the
// window.
void Tfrmproduto_exportar::reject()
{
    BitBtn2Click();
}

void Tfrmproduto_exportar::chooseFolder()
{
    const QString folder = dialogs::chooseFolder(QStringLiteral("Pasta de Destino"),
                                                 m_edestino->text());
    // An empty answer leaves the folder as it was.
    if (!folder.isEmpty())
        m_edestino->setText(CatalogueExport::withSeparator(folder));
}

void Tfrmproduto_exportar::BitBtn1Click()
{
    // After a cancel the process button is visible again before the old run has returned. This
    // test keeps a second run from starting inside the first.
    if (m_busy)
        return;
    m_busy = true;
    m_edestino->setText(CatalogueExport::withSeparator(m_edestino->text()));
    m_run->setRunning(true);
    CatalogueExport run(m_services.connection, m_edestino->text(), m_run->progress());
    // Read once before the run, since the user can change the tab while events are processed.
    const bool changeLog = m_pgTopo->currentIndex() == 1;
    ExportOutcome outcome;
    if (changeLog) {
        outcome = run.changeLogExport(m_DateEdit1->date(), m_DateEdit2->date());
    } else {
        QList<ExportTable> ticked;
        for (int i = 0; i < m_boxes.size(); ++i)
            if (m_boxes.at(i)->isChecked())
                ticked << ExportTable(i);
        outcome = run.fullExport(ticked);
    }
    // With an empty title finish() clears the bar and the item but leaves the caption of the last
    // stage. After a cancel it does nothing.
    m_run->finish(outcome.completed ? QStringLiteral("Operação Concluida com Sucesso!")
                                    : QString());
    // This does not depend on `completed`, so barcodes cut before a cancelled run stopped are
    // reported too.
    if (outcome.cutBarcodes > 0)
        dialogs::warning(QStringLiteral("Atenção"),
                         QStringLiteral("%1 código(s) de barras com mais de 13 dígitos foram "
                                        "gravados nos arquivos só com os 13 primeiros.")
                             .arg(outcome.cutBarcodes));
    if (changeLog)
        m_run->closeButton()->setFocus();
    m_busy = false;
}

void Tfrmproduto_exportar::BitBtn2Click()
{
    if (!m_run->running()) {
        // Not running but still busy means a cancelled run has yet to return. Closing now could
        // delete the window that run still uses, so the click is ignored.
        if (!m_busy)
            accept();
        return;
    }
    m_run->cancel();
}

} // namespace kd::exchange::catalogue
