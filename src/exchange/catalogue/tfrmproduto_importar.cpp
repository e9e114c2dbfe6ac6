#include "exchange/catalogue/tfrmproduto_importar.h"

#include "exchange/catalogue/catalogueexport.h"

#include "platform/dialogs/dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kd::exchange::catalogue {

namespace {

constexpr int kImportButtonLeft = 200;
constexpr int kImportButtonLeftRunning = 144;

} // namespace

Tfrmproduto_importar::Tfrmproduto_importar(ImportServices services, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("frmproduto_importar"));
    setWindowTitle(QStringLiteral("Produtos - Atualização por meio de arquivo"));
    auto *outer = new QVBoxLayout(this);

    auto *tabelas = new QGroupBox(QStringLiteral("Tabelas - Novos cadastros"), this);
    auto *grid = new QGridLayout(tabelas);
    const std::tuple<ImportBox, const char *, const char *> boxes[] = {
        {ImportBox::Produtos, "rproduto", "Produtos"},
        {ImportBox::Clientes, "rcliente", "Clientes"},
        {ImportBox::Seriais, "rserial", "Seriais"},
        {ImportBox::Grades, "rprodutograde", "Grades"},
        {ImportBox::CodigoBarras, "rcodbarras", "Código de Barras"},
        {ImportBox::Grupos, "rgrupo", "Grupos"},
        {ImportBox::Subgrupos, "rsubgrupo", "Subgrupos/Grade"},
        {ImportBox::Marcas, "rmarca", "Marca/Fabricante/Laboratório"},
        {ImportBox::Fornecedores, "rfornecedor", "Fornecedores"},
    };
    int n = 0;
    for (const auto &[box, name, caption] : boxes) {
        auto *check = new QCheckBox(QString::fromUtf8(caption), tabelas);
        check->setObjectName(QString::fromLatin1(name));
        grid->addWidget(check, n / 2, n % 2);
        ++n;
        m_boxes.insert(box, check);
    }
    m_boxes.value(ImportBox::CodigoBarras)->setChecked(true);
    outer->addWidget(tabelas);

    // Where the exchange files are looked for: chosen here, not the working folder.
    auto *pastaBox = new QGroupBox(QStringLiteral("Pasta de Origem"), this);
    auto *pastaRow = new QHBoxLayout(pastaBox);
    m_epasta = new QLineEdit(CatalogueExport::withSeparator(m_services.folder), pastaBox);
    m_epasta->setObjectName(QStringLiteral("epasta"));
    auto *pasta = new QPushButton(QStringLiteral("..."), pastaBox);
    pasta->setObjectName(QStringLiteral("bpasta"));
    connect(pasta, &QPushButton::clicked, this, [this] {
        const QString folder = dialogs::chooseFolder(QStringLiteral("Pasta de Origem"),
                                                     m_epasta->text());
        if (!folder.isEmpty())
            m_epasta->setText(CatalogueExport::withSeparator(folder));
    });
    pastaRow->addWidget(m_epasta, 1);
    pastaRow->addWidget(pasta);
    outer->addWidget(pastaBox);

    auto *origem = new QGroupBox(QStringLiteral("Arquivo de Origem"), this);
    origem->setEnabled(false);
    m_edestino = new QLineEdit(origem);
    m_edestino->setObjectName(QStringLiteral("edestino"));
    (new QVBoxLayout(origem))->addWidget(m_edestino);
    outer->addWidget(origem);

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

    auto *bar = new QWidget(this);
    bar->setFixedHeight(40);
    m_BitBtn1 = new QPushButton(QStringLiteral("Processar"), bar);
    m_BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    m_BitBtn1->setGeometry(88, 4, 100, 30);
    m_BitBtn2 = new QPushButton(QStringLiteral("Fechar"), bar);
    m_BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    m_BitBtn2->setGeometry(kImportButtonLeft, 4, 100, 30);
    connect(m_BitBtn1, &QPushButton::clicked, this, &Tfrmproduto_importar::BitBtn1Click);
    connect(m_BitBtn2, &QPushButton::clicked, this, &Tfrmproduto_importar::BitBtn2Click);
    outer->addWidget(bar);
}

void Tfrmproduto_importar::reject() {}

void Tfrmproduto_importar::setRunning(bool running)
{
    m_running = running;
    m_BitBtn1->setVisible(!running);
    m_BitBtn2->setText(running ? QStringLiteral("Cancelar") : QStringLiteral("Fechar"));
    m_BitBtn2->move(running ? kImportButtonLeftRunning : kImportButtonLeft, m_BitBtn2->y());
}

void Tfrmproduto_importar::BitBtn1Click()
{
    if (m_busy)
        return;
    m_busy = true;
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
    CatalogueImport::Window window;
    window.clearBox = [this](ImportBox box) { m_boxes.value(box)->setChecked(false); };
    window.chooseCountFile = [this] {
        return dialogs::openFile(QStringLiteral("Abrir"), m_epasta->text(),
                                 QStringLiteral("Arquivos texto (*.txt);;Todos (*)"));
    };
    window.showSource = [this](const QString &path) { m_edestino->setText(path); };

    ImportServices services = m_services;
    services.folder = CatalogueExport::withSeparator(m_epasta->text());
    QSet<ImportBox> ticked;
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        if (it.value()->isChecked())
            ticked << it.key();
    CatalogueImport run(services, progress, window);
    m_outcome = run.run(ticked);
    m_edestino->clear();
    if (m_running) {
        m_litem->clear();
        m_barra->setValue(0);
        m_GroupBox2->setTitle(m_outcome.completed
                                  ? QStringLiteral("Operação Concluida com Sucesso!")
                                  : QStringLiteral("Processamento Interrompido!"));
        setRunning(false);
    }
    if (m_outcome.skippedLines > 0)
        dialogs::warning(QStringLiteral("Atenção"),
                         QStringLiteral("%1 linha(s) não foram importadas. Estão listadas em:\n%2")
                             .arg(m_outcome.skippedLines)
                             .arg(m_outcome.logs.join(QLatin1Char('\n'))));
    m_busy = false;
}

void Tfrmproduto_importar::BitBtn2Click()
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
