/*
 * Collects a period, a daily time window, the Simples option and two service codes, and turns them
 * into an RPS text file. A click on the generate button runs btnGerarClick(), which reads the
 * widgets through options(), has RpsFile::build() make the whole list of lines, and asks for a
 * file name once there is something to save. Refusals, database errors and write errors each end
 * in a message and a result of false. The company comes from the data module's qrFilial dataset;
 * the module is held by reference and must outlive the window.
 */
#include "fiscalfiles/nfse/tfrmexportararquivorps.h"

#include "fiscalfiles/nfse/titlepanel.h"
#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/linefile.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace kd::fiscalfiles::nfse {

namespace {

const QString kRpsTitle = QStringLiteral("Exportar RPS NFS-e");

} // namespace

TfrmExportarArquivoRPS::TfrmExportarArquivoRPS(frame::Tfrmmodulo &modulo, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_modulo(modulo)
{
    setObjectName(QStringLiteral("frmExportarArquivoRPS"));
    setWindowTitle(kRpsTitle);
    auto *main = new QVBoxLayout(this);
    auto *title = new TitlePanel(
        QStringLiteral("Exportação de Arquivo RPS TXT para NFS-e, Somente Cupons"), this);
    title->setObjectName(QStringLiteral("Panel1"));
    main->addWidget(title);

    // Read once, so both ends of the period start on the same day even if midnight passes while
    // the window is being made.
    const QDate today = QDate::currentDate();
    auto *dates = new QGroupBox(QStringLiteral("Data de operações"), this);
    auto *dl = new QHBoxLayout(dates);
    dtinicio = new QDateEdit(today, dates);
    dtinicio->setObjectName(QStringLiteral("dtinicio"));
    dtfim = new QDateEdit(today, dates);
    dtfim->setObjectName(QStringLiteral("dtfim"));
    for (QDateEdit *e : {dtinicio, dtfim}) {
        e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        e->setCalendarPopup(true);
    }
    dl->addWidget(new QLabel(QStringLiteral("De"), dates));
    dl->addWidget(dtinicio);
    dl->addWidget(new QLabel(QStringLiteral("Até"), dates));
    dl->addWidget(dtfim);
    auto *hours = new QGroupBox(QStringLiteral("Hora das operações"), this);
    auto *hl = new QHBoxLayout(hours);
    // The same window as the defaults of RpsOptions: 00:00:00 to 23:55:00.
    hrinicio = new QTimeEdit(QTime(0, 0, 0), hours);
    hrinicio->setObjectName(QStringLiteral("hrinicio"));
    hrfim = new QTimeEdit(QTime(23, 55, 0), hours);
    hrfim->setObjectName(QStringLiteral("hrfim"));
    for (QTimeEdit *e : {hrinicio, hrfim})
        e->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    hl->addWidget(new QLabel(QStringLiteral("De"), hours));
    hl->addWidget(hrinicio);
    hl->addWidget(new QLabel(QStringLiteral("Até"), hours));
    hl->addWidget(hrfim);
    auto *periods = new QHBoxLayout;
    periods->addWidget(dates);
    periods->addWidget(hours);
    main->addLayout(periods);

    auto *fields = new QGridLayout;
    cbopcaosimples = new QComboBox(this);
    cbopcaosimples->setObjectName(QStringLiteral("cbopcaosimples"));
    // The order matters: options() hands over the index as the option, so the item that starts
    // with 0 must stay at index 0, and so on up to 3.
    cbopcaosimples->addItems(
        {QStringLiteral("0 - Não-Optante pelo Simples Nacional;"),
         QStringLiteral("1 - Optante pelo Simples Nacional (Recolhimento pelo DAS)."),
         QStringLiteral("2 - Optante pelo Simples Nacional (Recolhimento pelo DAM)."),
         QStringLiteral("3 - Optante pelo Simples Nacional (Microempreendedor Individual - "
                        "MEI)")});
    cbopcaosimples->setPlaceholderText(QStringLiteral("Selecione a opção pelo simples"));
    // Adding items to an empty combo box selects the first one. Going back to -1 afterwards shows
    // the placeholder and makes the user choose, since build() refuses an export with no option.
    cbopcaosimples->setCurrentIndex(-1);
    edtservfed = new QLineEdit(this);
    edtservfed->setObjectName(QStringLiteral("edtservfed"));
    edtservmun = new QLineEdit(this);
    edtservmun->setObjectName(QStringLiteral("edtservmun"));
    fields->addWidget(new QLabel(QStringLiteral("Opção Pelo Simples"), this), 0, 0);
    fields->addWidget(cbopcaosimples, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Código do Serviço Federal"), this), 1, 0);
    fields->addWidget(edtservfed, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("Código do Serviço Municipal"), this), 2, 0);
    fields->addWidget(edtservmun, 2, 1);
    main->addLayout(fields);

    auto *buttons = new QHBoxLayout;
    btnGerar = new QPushButton(QStringLiteral("Gerar Arquivo"), this);
    btnGerar->setObjectName(QStringLiteral("btnGerar"));
    bfechar = new QPushButton(QStringLiteral("ESC | Sair"), this);
    bfechar->setObjectName(QStringLiteral("bfechar"));
    // In a QDialog a push button is auto-default unless told otherwise, and Enter in one of the
    // code fields would then click it and start the export.
    for (QPushButton *b : {btnGerar, bfechar})
        b->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(btnGerar);
    buttons->addWidget(bfechar);
    main->addLayout(buttons);
    connect(btnGerar, &QPushButton::clicked, this, [this] { btnGerarClick(); });
    // QDialog sends the Esc key to reject() as well, so key and button close the window the same
    // way.
    connect(bfechar, &QPushButton::clicked, this, &QDialog::reject);

    // The size must be settled first, because centreOnScreen() works from the current frame.
    adjustSize();
    centreOnScreen(*this);
}

RpsOptions TfrmExportarArquivoRPS::options() const
{
    RpsOptions o;
    db::Dataset *filial = m_modulo.qrFilial;
    // Without an open, non-empty qrFilial the CNPJ stays empty. build() refuses that as not being
    // 14 digits, so the user gets its message.
    if (filial && filial->isOpen() && !filial->isEmpty()) {
        o.cnpj = filial->field(QStringLiteral("CNPJ")).asString();
        o.inscMunicipal = filial->field(QStringLiteral("INSC_MUNICIPAL")).asString();
    }
    o.dtinicio = dtinicio->date();
    o.dtfim = dtfim->date();
    o.hrinicio = hrinicio->time();
    o.hrfim = hrfim->time();
    o.opcaoSimples = cbopcaosimples->currentIndex();
    o.servFed = edtservfed->text();
    o.servMun = edtservmun->text();
    return o;
}

bool TfrmExportarArquivoRPS::btnGerarClick()
{
    QStringList lines;
    try {
        lines = RpsFile::build(m_modulo.Conexao, options());
    } catch (const RpsRefused &refused) {
        dialogs::warning(kRpsTitle, refused.text());
        return false;
    } catch (const db::Error &error) {
        dialogs::error(kRpsTitle, error.text());
        return false;
    }
    // The header and the trailer alone: a file of nothing is never saved.
    if (lines.size() <= 2) {
        // The widgets are read again for the message. The times appear without seconds, so a
        // window ending at 23:55:30 is shown as 23:55.
        const RpsOptions o = options();
        dialogs::warning(kRpsTitle,
                         QStringLiteral("Nenhuma venda entre %1 e %2, das %3 às %4: nenhum "
                                        "arquivo foi gerado. Confira o período e o horário.")
                             .arg(o.dtinicio.toString(QStringLiteral("dd/MM/yyyy")),
                                  o.dtfim.toString(QStringLiteral("dd/MM/yyyy")),
                                  o.hrinicio.toString(QStringLiteral("HH:mm")),
                                  o.hrfim.toString(QStringLiteral("HH:mm"))));
        return false;
    }
    // Asked after the build, so a refusal or an empty period never brings up the save dialog. An
    // empty name ends the method without a message.
    const QString name = dialogs::saveFile(QStringLiteral("Salvar Arquivo RPS"));
    if (name.isEmpty())
        return false;
    try {
        // commit() comes after the last line. A LineFileError on the way lands in the catch below,
        // so the success message is reached only when the commit went through.
        text::LineFileWriter file(name, text::LineFileWriter::Mode::Whole);
        for (const QString &line : lines)
            file.writeLine(line);
        file.commit();
    } catch (const text::LineFileError &error) {
        dialogs::error(kRpsTitle, error.text());
        return false;
    }
    dialogs::information(kRpsTitle,
                         QStringLiteral("Arquivo salvo em ") + QFileInfo(name).absoluteFilePath());
    return true;
}

} // namespace kd::fiscalfiles::nfse
