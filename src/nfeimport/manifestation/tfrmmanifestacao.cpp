/*
 * Shows the rows of NOTAS_MANIFESTACAO for a period and runs the actions on the current one.
 * Sending, downloading and importing take the key from the grid and hand it to a
 * RecipientManifestation made for that one action; sending then rereads the grid, and importing
 * needs the file an earlier download left on disk. Synchronising goes to the
 * TSincronizaManifestacao the window owns, which reports back through a callback that writes the
 * status text and locks or unlocks the lower panel. Failures of the query, of sending and of
 * downloading end in an error box and leave the window open.
 */
#include "nfeimport/manifestation/tfrmmanifestacao.h"

#include "frame/datamodule.h"
#include "nfe/services/tfisnfe.h"
#include "nfeimport/manifestation/manifestationstore.h"
#include "nfeimport/manifestation/recipientmanifestation.h"
#include "nfeimport/manifestation/tsincronizamanifestacao.h"
#include "nfeimport/screens/tfrmimporta_nfe.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/text.h"
#include "platform/ui/formregistry.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <exception>
#include <iterator>

namespace kd::nfeimport::manifestation {
namespace {

// One grid column: the header text and the query field that fills it.
struct GridColumn
{
    // Decoded as UTF-8, so accents and the padding spaces reach the header as written here.
    const char *caption;
    // Decoded as Latin-1 for the lookup in the query result, so it has to stay plain ASCII.
    const char *field;
};

// The order is relied on by position: consultarPeriodo formats column 1 as a date and column 3 as
// an amount and hangs the row's state on column 0, and chaveAtual reads the key from column 4.
// Moving an entry means changing those numbers too.
constexpr GridColumn kManifestColumns[] = {
    {"Código ", "COD"},      {"  Data Entrada  ", "DATA_ENTRADA"}, {"Emitente ", "EMITENTE"},
    {"  Valor", "VALOR_NF"}, {" Chave Nota ", "CHAVE_NOTA"},
};

} // namespace

// m_services is declared before m_sincroniza in the class and so is initialised first;
// m_sincroniza must be built from m_services, since the parameter has been moved from by then. The
// widgets all end up with a parent inside the window, so Qt frees them with it.
TfrmManifestacao::TfrmManifestacao(ManifestationServices services, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
    , m_services(std::move(services))
    , m_sincroniza(std::make_unique<TSincronizaManifestacao>(m_services.modulo, m_services.fisNFe))
{
    setObjectName(className());
    setWindowTitle(QStringLiteral("Manifestação Notas"));
    resize(1000, 640);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);

    m_titulo = new QWidget(this);
    m_titulo->setObjectName(QStringLiteral("pnlTitulo"));
    m_titulo->setAutoFillBackground(true);
    m_titulo->setStyleSheet(QStringLiteral("background-color: #1f4e79; color: white;"));
    auto *tituloLayout = new QHBoxLayout(m_titulo);
    auto *caption = new QLabel(QStringLiteral("Download NFe de entrada"), m_titulo);
    caption->setObjectName(QStringLiteral("lblTitulo"));
    tituloLayout->addWidget(caption);
    // The window is frameless and has no title bar of the system, so this strip stands in for one:
    // its mouse events pass through eventFilter, which moves the window.
    m_titulo->installEventFilter(this);
    layout->addWidget(m_titulo);

    auto *periodo = new QGroupBox(QStringLiteral("Período"), this);
    auto *periodoLayout = new QHBoxLayout(periodo);
    m_dataIni = new QDateEdit(periodo);
    m_dataIni->setObjectName(QStringLiteral("EdtDataIni"));
    m_dataIni->setCalendarPopup(true);
    m_dataIni->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_dataFin = new QDateEdit(periodo);
    m_dataFin->setObjectName(QStringLiteral("EdtDataFin"));
    m_dataFin->setCalendarPopup(true);
    m_dataFin->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    auto *ok = new QPushButton(QStringLiteral("OK"), periodo);
    ok->setObjectName(QStringLiteral("BtnOk"));
    periodoLayout->addWidget(m_dataIni);
    periodoLayout->addWidget(new QLabel(QStringLiteral("A"), periodo));
    periodoLayout->addWidget(m_dataFin);
    periodoLayout->addWidget(ok);
    periodoLayout->addStretch();
    layout->addWidget(periodo);

    auto *meio = new QHBoxLayout;
    auto *paginas = new QTabWidget(this);
    auto *pagina = new QWidget(paginas);
    auto *paginaLayout = new QVBoxLayout(pagina);
    m_grid = new QTableWidget(0, int(std::size(kManifestColumns)), pagina);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    QStringList captions;
    for (const GridColumn &c : kManifestColumns)
        captions << QString::fromUtf8(c.caption);
    m_grid->setHorizontalHeaderLabels(captions);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The actions work on one key at a time, the one of the current row.
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    paginaLayout->addWidget(m_grid);
    paginas->addTab(pagina, QStringLiteral("Notas Fiscais"));
    meio->addWidget(paginas, 1);

    auto *legenda = new QGroupBox(QStringLiteral("Legenda"), this);
    legenda->setObjectName(QStringLiteral("Legenda"));
    auto *legendaLayout = new QVBoxLayout(legenda);
    for (const char *texto :
         {"Sem Manifestação", "Confirmada", "Desconhecido", "Não realizada", "Ciência de Operação",
          "Download do XML", "Nota Autorizada", "Nota Cancelada"})
        legendaLayout->addWidget(new QLabel(QString::fromUtf8(texto), legenda));
    legendaLayout->addStretch();
    meio->addWidget(legenda);
    layout->addLayout(meio, 1);

    // What sits on this panel is locked as a whole while a synchronisation runs, the exit button
    // included. The period group and the grid are outside it and stay usable.
    m_botoes = new QWidget(this);
    m_botoes->setObjectName(QStringLiteral("pnlBotoes"));
    auto *botoes = new QGridLayout(m_botoes);
    m_notas = new QComboBox(m_botoes);
    m_notas->setObjectName(QStringLiteral("opNotas"));
    m_notas->addItems({QStringLiteral("Todas Notas"),
                       QStringLiteral("Sem Manifestação Com Ciência"),
                       QStringLiteral("Sem Manifestação Sem Ciência")});
    m_emitente = new QComboBox(m_botoes);
    m_emitente->setObjectName(QStringLiteral("opEmitente"));
    m_emitente->addItems({QStringLiteral("Todos"), QStringLiteral("CNPJ Diferentes")});
    m_mani = new QComboBox(m_botoes);
    m_mani->setObjectName(QStringLiteral("opMani"));
    // The index of each entry is passed on as opMani, so the order must match the numbering of
    // RecipientManifestation::enviarManifestacao: 0 to 3, with 2 as the choice that needs a
    // reason.
    m_mani->addItems({QStringLiteral("Ciência da Operação"), QStringLiteral("Confirmar Operação"),
                      QStringLiteral("Operação Não Realizada"),
                      QStringLiteral("Operação Desconhecida")});
    // Makes m_botoes the parent, which is what lets one setEnabled on the panel reach each button.
    auto botao = [this](const char *nome, const QString &texto) {
        auto *b = new QPushButton(texto, m_botoes);
        b->setObjectName(QString::fromLatin1(nome));
        return b;
    };
    QPushButton *sinc = botao("bsincronizar", QStringLiteral("Sincronizar"));
    QPushButton *enviar = botao("benviar", QStringLiteral("Enviar Manifestação"));
    QPushButton *baixar = botao("bdownload", QStringLiteral("Download XML"));
    QPushButton *importar = botao("bimportar", QStringLiteral("Importar como Nota de Entrada"));
    QPushButton *sair = botao("bsair", QStringLiteral("Sair"));
    botoes->addWidget(new QLabel(QStringLiteral("Notas :"), m_botoes), 0, 0);
    botoes->addWidget(m_notas, 0, 1);
    botoes->addWidget(new QLabel(QStringLiteral("Emitentes :"), m_botoes), 0, 2);
    botoes->addWidget(m_emitente, 0, 3);
    botoes->addWidget(sinc, 0, 4);
    botoes->addWidget(new QLabel(QStringLiteral("Tipo Manifestação :"), m_botoes), 1, 0);
    botoes->addWidget(m_mani, 1, 1);
    botoes->addWidget(enviar, 1, 2);
    botoes->addWidget(baixar, 1, 3);
    botoes->addWidget(importar, 1, 4);
    botoes->addWidget(sair, 1, 5);
    layout->addWidget(m_botoes);

    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("Status"));
    m_status->setSizeGripEnabled(false);
    auto *panel = new QLabel(m_status);
    // mostrarStatus and status find the label by this name; with another name the texts would
    // silently go nowhere.
    panel->setObjectName(QStringLiteral("StatusPanel0"));
    m_status->addWidget(panel, 1);
    layout->addWidget(m_status);

    // The class has no Q_OBJECT; connecting by member pointer works all the same, because the
    // targets are ordinary methods and need no slot declaration.
    connect(ok, &QPushButton::clicked, this, &TfrmManifestacao::consultarPeriodo);
    connect(sinc, &QPushButton::clicked, this, &TfrmManifestacao::sincronizar);
    connect(enviar, &QPushButton::clicked, this, &TfrmManifestacao::enviarManifestacao);
    connect(baixar, &QPushButton::clicked, this, &TfrmManifestacao::downloadXml);
    connect(importar, &QPushButton::clicked, this, &TfrmManifestacao::importarNota);
    connect(sair, &QPushButton::clicked, this, &QDialog::reject);

    // The synchronisation calls this with painel false while it runs and true with its last
    // message, so the panel opens again after success, failure or a refused start within the
    // waiting hour. Capturing this is fine because the window owns the object that holds the
    // callback.
    m_sincroniza->AtualizaFrmManifestacao = [this](const QString &texto, bool painel) {
        mostrarStatus(texto);
        m_botoes->setEnabled(painel);
    };

    frame::Tfrmmodulo &modulo = m_services.modulo;
    // A failure here is reported but does not stop the window: the dates below are still set and
    // the grid can still be queried.
    try {
        const QString cnpj = db::scalar(
                                 modulo.Conexao,
                                 QStringLiteral("SELECT CNPJ FROM C000004 WHERE COD_EMP = 1"))
                                 .toString();
        // m_sincroniza already exists, but it holds a reference to this member and not a copy, so
        // it sees the value set here.
        modulo.sCNPJEmpresa = text::somenteNumero(cnpj);
        // The flag lives in the data module and outlasts this window. While a run started
        // elsewhere is using the shared component, its settings must not be loaded again under it.
        if (!modulo.EMSincronizacaoMani && m_services.iniciaNFe)
            m_services.iniciaNFe(m_services.fisNFe);
    } catch (const std::exception &) {
        // Nothing here opens a unit of work: reading the settings writes nothing.
        dialogs::error(QStringLiteral("Erro"), QStringLiteral("Erro ao buscar os parâmetros"));
    }
    // The default period is the last 30 days up to today: opened on 31 March, it starts on 1
    // March.
    const QDate hoje = QDate::currentDate();
    m_dataIni->setDate(hoje.addDays(-30));
    m_dataFin->setDate(hoje);
}

// Defined here because the unique_ptr needs the complete TSincronizaManifestacao to delete it, and
// the header only declares that class.
TfrmManifestacao::~TfrmManifestacao() = default;

// The first query waits for the show event, when the constructor has set both dates; each later
// show event reads the rows again.
void TfrmManifestacao::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    consultarPeriodo();
}

// Moves the window by its title strip. The system's own move is tried first; where it is not
// available the filter follows the mouse itself, with m_arrastando marking a drag in progress.
// Events it does not use go on to QDialog.
bool TfrmManifestacao::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_titulo) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto *me = static_cast<QMouseEvent *>(event);
            if (me->button() == Qt::LeftButton) {
                // When the system takes the move over, m_arrastando stays false, so the branch for
                // mouse moves below does not interfere.
                if (windowHandle() && windowHandle()->startSystemMove())
                    return true;
                m_arrastando = true;
                // Distance from the window's corner to the pointer, kept for the whole drag.
                // Pressed at (500, 300) with the corner at (400, 280) it is (100, 20); a move to
                // (520, 310) then puts the corner at (420, 290).
                m_arrasto = me->globalPosition().toPoint() - frameGeometry().topLeft();
                return true;
            }
        } else if (event->type() == QEvent::MouseMove && m_arrastando) {
            move(static_cast<QMouseEvent *>(event)->globalPosition().toPoint() - m_arrasto);
            return true;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_arrastando = false;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmManifestacao::mostrarStatus(const QString &texto)
{
    if (auto *panel = m_status->findChild<QLabel *>(QStringLiteral("StatusPanel0")))
        panel->setText(texto);
}

QString TfrmManifestacao::status() const
{
    auto *panel = m_status->findChild<QLabel *>(QStringLiteral("StatusPanel0"));
    return panel ? panel->text() : QString();
}

// Both kinds of failure, from the service and from the database, pass through textoDaFalhaSefaz,
// which replaces the causes it recognises and leaves the others as they are.
void TfrmManifestacao::mostrarErro(const QString &texto)
{
    dialogs::error(QStringLiteral("Erro"), textoDaFalhaSefaz(texto));
}

// Empties the grid and fills it again from the database for the chosen period, then puts the
// selection back as near as it can to where it was. If reading fails, the error is shown and the
// rows added up to then stay.
void TfrmManifestacao::consultarPeriodo()
{
    // Has to be read before the rows are removed, since emptying the grid loses the current row.
    const int atual = m_grid->currentRow();
    m_grid->setRowCount(0);
    try {
        // BETWEEN includes both ends, so the bounds run from the first instant of the first day to
        // the last millisecond of the last one. The same date in both fields gives that whole day,
        // whatever the time stored in DATA_ENTRADA.
        QSqlQuery q = db::execNamed(
            m_services.modulo.Conexao,
            QStringLiteral("select * from NOTAS_MANIFESTACAO where DATA_ENTRADA between :DATA_INI "
                           "and :DATA_FIM order by DATA_ENTRADA, COD"),
            {{QStringLiteral("DATA_INI"), QDateTime(m_dataIni->date(), QTime(0, 0))},
             {QStringLiteral("DATA_FIM"), QDateTime(m_dataFin->date(), QTime(23, 59, 59, 999))}});
        while (q.next()) {
            const int row = m_grid->rowCount();
            m_grid->insertRow(row);
            for (int c = 0; c < int(std::size(kManifestColumns)); ++c) {
                const QVariant v = q.value(QString::fromLatin1(kManifestColumns[c].field));
                QString texto;
                // Column 3 uses Brazilian separators and two decimals whatever the locale of the
                // machine: 1234.5 becomes "1.234,50".
                if (c == 1)
                    texto = v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
                else if (c == 3)
                    texto = QLocale(QLocale::Portuguese, QLocale::Brazil)
                                .toString(v.value<double>(), 'f', 2);
                else
                    texto = v.toString().trimmed();
                auto *cell = new QTableWidgetItem(texto);
                // SIT_CONF has no column of its own; it goes along with the row as user data of
                // the first cell.
                if (c == 0)
                    cell->setData(Qt::UserRole, q.value(QStringLiteral("SIT_CONF")).toString());
                m_grid->setItem(row, c, cell);
            }
        }
    } catch (const std::exception &e) {
        mostrarErro(QString::fromUtf8(e.what()));
    }
    // The position is kept, not the note: row 7 becomes row 4 when only five rows are left, and -1
    // (no row before) becomes the first. The check for rows comes first because clamp needs an
    // upper bound that is not below the lower one.
    if (m_grid->rowCount() > 0)
        m_grid->setCurrentCell(std::clamp(atual, 0, m_grid->rowCount() - 1), 0);
}

// Empty when no row is current, which the callers take as "nothing chosen".
QString TfrmManifestacao::chaveAtual() const
{
    const int row = m_grid->currentRow();
    const QTableWidgetItem *cell = row < 0 ? nullptr : m_grid->item(row, 4);
    return cell ? cell->text().trimmed() : QString();
}

// Asks the store at each call instead of relying on the grid, whose rows may have been read some
// time ago. Without a current row it answers an empty state and makes no query.
QString TfrmManifestacao::situacaoAtual() const
{
    const QString chave = chaveAtual();
    return chave.isEmpty()
               ? QString()
               : ManifestationStore(m_services.modulo.Conexao).situacaoConfirmacao(chave);
}

void TfrmManifestacao::sincronizar()
{
    m_sincroniza->Sincroniza();
}

// Checks the choice and the reason first, so that nothing is sent when either is missing, then
// sends the event and reads the grid again to show the new state. After a failure the grid is left
// as it was.
void TfrmManifestacao::enviarManifestacao()
{
    const QString chave = chaveAtual();
    if (chave.isEmpty()) {
        dialogs::warning(QStringLiteral("Atenção"),
                         QStringLiteral("Escolha na lista a nota que vai receber a "
                                        "manifestação."));
        return;
    }
    // The authority refuses an "Operação Não Realizada" without the recipient's reason.
    QString justificativa;
    if (m_mani->currentIndex() == 2) {
        if (!dialogs::inputText(QStringLiteral("Operação Não Realizada"),
                                QStringLiteral("Justificativa (de 15 a 255 caracteres):"),
                                &justificativa))
            return;
        // Trimmed before it is measured, so blanks at the ends do not count: 14 letters and a
        // space are refused, exactly 15 or 255 characters are accepted.
        justificativa = justificativa.trimmed();
        if (justificativa.size() < 15 || justificativa.size() > 255) {
            dialogs::warning(QStringLiteral("Atenção"),
                             QStringLiteral("A justificativa deve ter de 15 a 255 caracteres."));
            return;
        }
    }
    mostrarStatus(QStringLiteral("Enviando Evento..."));
    RecipientManifestation acao(m_services.modulo.Conexao, m_services.fisNFe,
                                m_services.modulo.sCNPJEmpresa);
    try {
        const QString texto = acao.enviarManifestacao(chave, m_mani->currentIndex(),
                                                      justificativa);
        mostrarStatus(texto);
    } catch (const std::exception &e) {
        mostrarErro(QString::fromUtf8(e.what()));
        return;
    }
    consultarPeriodo();
}

// Gets the XML into the import folder when it is not there yet, then offers to save a copy
// elsewhere. A file already downloaded goes straight to the save dialog, so the copy can be
// repeated without another query.
void TfrmManifestacao::downloadXml()
{
    const QString chave = chaveAtual();
    if (chave.isEmpty())
        return;
    RecipientManifestation acao(m_services.modulo.Conexao, m_services.fisNFe,
                                m_services.modulo.sCNPJEmpresa);
    // Filled by baixarXml: permitido decides whether the save dialog comes at all, consultou
    // whether there is a new answer to show.
    bool consultou = false;
    bool permitido = false;
    try {
        // Announces a download only when one is about to happen: the state must be one that
        // baixarXml accepts and the file must not exist yet.
        if (situacaoAtual() == QLatin1String("4") || situacaoAtual() == QLatin1String("1"))
            if (!QFileInfo::exists(acao.arquivoBaixado(chave)))
                mostrarStatus(QStringLiteral("Download Iniciado..."));
        const QString texto = acao.baixarXml(chave, situacaoAtual(), &consultou, &permitido);
        // The text gives the outcome for a state that may not download; there is no file to offer,
        // so it ends here.
        if (!permitido) {
            mostrarStatus(texto);
            return;
        }
        if (consultou)
            mostrarStatus(texto);
    } catch (const std::exception &e) {
        mostrarErro(QString::fromUtf8(e.what()));
        return;
    }
    const QString destino = dialogs::saveFile(QStringLiteral("Salvar XML"),
                                              chave + QStringLiteral("-nfe.xml"),
                                              QStringLiteral("XML (*.xml)"));
    // An empty name means the dialog was cancelled. The file in the import folder stays in either
    // case, and importarNota reads that one and not the copy.
    if (!destino.isEmpty())
        RecipientManifestation::copiar(acao.arquivoBaixado(chave), destino);
}

// Opens the import window on the file that downloadXml left in the import folder; it does not
// fetch anything itself. The file name is set before the window is shown, and the call returns
// when the window is closed.
void TfrmManifestacao::importarNota()
{
    const QString chave = chaveAtual();
    if (chave.isEmpty())
        return;
    RecipientManifestation acao(m_services.modulo.Conexao, m_services.fisNFe,
                                m_services.modulo.sCNPJEmpresa);
    const QString arquivo = acao.arquivoBaixado(chave);
    // The path is empty for a key that does not have 44 digits, and a proper path may still have
    // no file behind it.
    if (arquivo.isEmpty() || !QFileInfo::exists(arquivo)) {
        dialogs::warning(QStringLiteral("Atenção"),
                         QStringLiteral("O arquivo XML para importação esta ausente."));
        return;
    }
    if (!m_services.forms)
        return;
    // The registry answers a plain QDialog, so the type is checked before use. A window of another
    // type is deleted here; for a null pointer that delete does nothing.
    QDialog *form = m_services.forms->create(Tfrmimporta_nfe::className(), this);
    auto *importa = dynamic_cast<Tfrmimporta_nfe *>(form);
    if (!importa) {
        delete form;
        return;
    }
    importa->setFileName(arquivo);
    // The registry's windows free themselves on close; keep this one for the modal run.
    importa->setAttribute(Qt::WA_DeleteOnClose, false);
    if (m_services.runDialog)
        m_services.runDialog(*importa);
    else
        importa->exec();
    // With WA_DeleteOnClose off nothing else frees the window at this point. Left on, closing
    // would already have freed it and this would be a second delete.
    delete importa;
}

} // namespace kd::nfeimport::manifestation
