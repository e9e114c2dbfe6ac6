#include "exchange/catalogue/tfrmproduto_exportar.h"

#include "exchange/catalogue/catalogueexport.h"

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

constexpr int kButtonLeft = 200;
constexpr int kButtonLeftRunning = 144;

// Enter moves on to the next control, as in the date boxes of every window of the program.
class DateBox : public QDateEdit
{
public:
    using QDateEdit::QDateEdit;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            focusNextChild();
            return;
        }
        QDateEdit::keyPressEvent(event);
    }
};

} // namespace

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

    m_GroupBox2 = new QGroupBox(QStringLiteral("Progresso"), this);
    m_GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto *progress = new QGridLayout(m_GroupBox2);
    progress->addWidget(new QLabel(QStringLiteral("Item:"), m_GroupBox2), 0, 0);
    m_litem = new QLabel(m_GroupBox2);
    m_litem->setObjectName(QStringLiteral("litem"));
    progress->addWidget(m_litem, 0, 1);
    m_barra = new QProgressBar(m_GroupBox2);
    m_barra->setObjectName(QStringLiteral("barra"));
    m_barra->setValue(0);
    progress->addWidget(m_barra, 1, 0, 1, 2);
    outer->addWidget(m_GroupBox2);

    // The button bar keeps fixed places: "Cancelar" moves to the middle during a run.
    auto *bar = new QWidget(this);
    bar->setFixedHeight(40);
    m_BitBtn1 = new QPushButton(QStringLiteral("Processar"), bar);
    m_BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    m_BitBtn1->setGeometry(88, 4, 100, 30);
    m_BitBtn2 = new QPushButton(QStringLiteral("Fechar"), bar);
    m_BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    m_BitBtn2->setGeometry(kButtonLeft, 4, 100, 30);
    connect(m_BitBtn1, &QPushButton::clicked, this, &Tfrmproduto_exportar::BitBtn1Click);
    connect(m_BitBtn2, &QPushButton::clicked, this, &Tfrmproduto_exportar::BitBtn2Click);
    outer->addWidget(bar);
    // Leaving "Data Final:" goes to "Processar".
    setTabOrder(m_DateEdit2, m_BitBtn1);

    m_DateEdit1->setDate(m_services.today ? m_services.today() : QDate::currentDate());
    m_DateEdit2->setDate(m_DateEdit1->date());
}

void Tfrmproduto_exportar::showEvent(QShowEvent *event)
{
    const QDate today = m_services.today ? m_services.today() : QDate::currentDate();
    m_DateEdit1->setDate(today);
    m_DateEdit2->setDate(today);
    QDialog::showEvent(event);
}

void Tfrmproduto_exportar::reject()
{
    BitBtn2Click();
}

void Tfrmproduto_exportar::chooseFolder()
{
    const QString folder = dialogs::chooseFolder(QStringLiteral("Pasta de Destino"),
                                                 m_edestino->text());
    if (!folder.isEmpty())
        m_edestino->setText(CatalogueExport::withSeparator(folder));
}

void Tfrmproduto_exportar::setRunning(bool running)
{
    m_running = running;
    m_BitBtn1->setVisible(!running);
    m_BitBtn2->setText(running ? QStringLiteral("Cancelar") : QStringLiteral("Fechar"));
    m_BitBtn2->move(running ? kButtonLeftRunning : kButtonLeft, m_BitBtn2->y());
}

void Tfrmproduto_exportar::BitBtn1Click()
{
    if (m_busy)
        return;
    m_busy = true;
    m_edestino->setText(CatalogueExport::withSeparator(m_edestino->text()));
    setRunning(true);
    RunProgress progress;
    progress.caption = [this](const QString &text) {
        m_GroupBox2->setTitle(text);
        QApplication::processEvents();
    };
    progress.item = [this](const QString &text) { m_litem->setText(text); };
    progress.maximum = [this](int value) {
        m_barra->setMaximum(qMax(value, 1));
        m_barra->setValue(0);
    };
    progress.advance = [this] { m_barra->setValue(m_barra->value() + 1); };
    progress.keepGoing = [this] {
        QApplication::processEvents();
        return m_running;
    };
    CatalogueExport run(m_services.connection, m_edestino->text(), progress);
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
    if (m_running) {
        m_litem->clear();
        m_barra->setValue(0);
        if (outcome.completed)
            m_GroupBox2->setTitle(QStringLiteral("Operação Concluida com Sucesso!"));
        setRunning(false);
    }
    if (outcome.cutBarcodes > 0)
        dialogs::warning(QStringLiteral("Atenção"),
                         QStringLiteral("%1 código(s) de barras com mais de 13 dígitos foram "
                                        "gravados nos arquivos só com os 13 primeiros.")
                             .arg(outcome.cutBarcodes));
    if (changeLog)
        m_BitBtn2->setFocus();
    m_busy = false;
}

void Tfrmproduto_exportar::BitBtn2Click()
{
    if (!m_running) {
        if (!m_busy)
            accept();
        return;
    }
    setRunning(false);
    m_GroupBox2->setTitle(QStringLiteral("Processamento Interrompido!"));
    m_barra->setValue(0);
    m_litem->clear();
}

} // namespace kd::exchange::catalogue
