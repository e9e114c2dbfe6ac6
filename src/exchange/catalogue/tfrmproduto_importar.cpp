/*
 * Gathers the ticked tables and the source folder, runs the import from the click on the process
 * button and reports the lines it skipped. The run talks back in two ways: progress goes through
 * RunControls, while the Window callbacks untick boxes, ask for a file and show the source path.
 * Events are processed during the run, so m_busy stays set until the click handler is done, even
 * after a cancel has cleared running().
 */
#include "exchange/catalogue/tfrmproduto_importar.h"

#include "exchange/catalogue/catalogueexport.h"
#include "exchange/catalogue/runcontrols.h"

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

Tfrmproduto_importar::Tfrmproduto_importar(ImportServices services, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("frmproduto_importar"));
    setWindowTitle(QStringLiteral("Produtos - Atualização por meio de arquivo"));
    auto *outer = new QVBoxLayout(this);

    auto *tabelas = new QGroupBox(QStringLiteral("Tabelas - Novos cadastros"), this);
    auto *grid = new QGridLayout(tabelas);
    // Each row carries its own ImportBox, so the order here decides just the place in the grid and
    // can change freely.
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
        // Kept by ImportBox so that the run can name a box to untick without knowing its position.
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
    // Disabled because the path is not typed here: the run fills it in through showSource.
    origem->setEnabled(false);
    m_edestino = new QLineEdit(origem);
    m_edestino->setObjectName(QStringLiteral("edestino"));
    (new QVBoxLayout(origem))->addWidget(m_edestino);
    outer->addWidget(origem);

    m_run = std::make_unique<RunControls>(this, outer);
    connect(m_run->processButton(), &QPushButton::clicked, this,
            &Tfrmproduto_importar::BitBtn1Click);
    connect(m_run->closeButton(), &QPushButton::clicked, this,
            &Tfrmproduto_importar::BitBtn2Click);
}

Tfrmproduto_importar::~Tfrmproduto_importar() = default;

// Esc does nothing, and neither does a close request from the window system, which QDialog also
// sends through reject(). The way out is BitBtn2Click(), whose accept() does not pass here.
void Tfrmproduto_importar::reject() {}

void Tfrmproduto_importar::BitBtn1Click()
{
    // A cancelled run may still be on the stack when the process button is back; a second one must
    // not start inside it.
    if (m_busy)
        return;
    m_busy = true;
    m_run->setRunning(true);
    CatalogueImport::Window window;
    // Each box the run clears needs its row in the constructor's table, since value() gives a null
    // pointer for a missing key.
    window.clearBox = [this](ImportBox box) { m_boxes.value(box)->setChecked(false); };
    window.chooseCountFile = [this] {
        return dialogs::openFile(QStringLiteral("Abrir"), m_epasta->text(),
                                 QStringLiteral("Arquivos texto (*.txt);;Todos (*)"));
    };
    window.showSource = [this](const QString &path) { m_edestino->setText(path); };

    // Works on a copy, so the folder typed in the window applies to this run and m_services keeps
    // the one it was given.
    ImportServices services = m_services;
    services.folder = CatalogueExport::withSeparator(m_epasta->text());
    // The ticks are collected before the run starts, because clearBox changes the boxes while it
    // is going.
    QSet<ImportBox> ticked;
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        if (it.value()->isChecked())
            ticked << it.key();
    CatalogueImport run(services, m_run->progress(), window);
    m_outcome = run.run(ticked);
    m_edestino->clear();
    // finish() acts only if the run was not cancelled, so the second title here is for a run that
    // ended incomplete without a click on "Cancelar".
    m_run->finish(m_outcome.completed ? QStringLiteral("Operação Concluida com Sucesso!")
                                      : QStringLiteral("Processamento Interrompido!"));
    // Lines skipped before an interruption are reported as well, with one log path on each line of
    // the message.
    if (m_outcome.skippedLines > 0)
        dialogs::warning(QStringLiteral("Atenção"),
                         QStringLiteral("%1 linha(s) não foram importadas. Estão listadas em:\n%2")
                             .arg(m_outcome.skippedLines)
                             .arg(m_outcome.logs.join(QLatin1Char('\n'))));
    m_busy = false;
}

void Tfrmproduto_importar::BitBtn2Click()
{
    if (!m_run->running()) {
        // While a cancelled run is still returning, the click is ignored: the run's callbacks use
        // this window and its boxes, so it must not close yet.
        if (!m_busy)
            accept();
        return;
    }
    m_run->cancel();
}

} // namespace kd::exchange::catalogue
