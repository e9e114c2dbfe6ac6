/*
 * Runs the export dialog from the choice of scale to the start of the maker's program. The first
 * show loads the configured model; iniciar then opens the products, resolves the folder, opens the
 * recipes, asks its questions and hands the product list to one of three exporters. The datasets
 * belong to the shared data module, so they must be opened here before they are counted or read.
 * Application errors raised on the way are caught and shown as dialogs, and an error during the
 * export ends the run before the program is offered.
 */
#include "devices/scale/tfrmbalanca.h"

#include "devices/scale/scaledata.h"
#include "devices/scale/scalefiles.h"
#include "frame/datamodule.h"
#include "frame/userlog.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/dialogs/dialogs.h"
#include "platform/os/paths.h"
#include "platform/os/process.h"
#include "platform/text/linefile.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QWindow>

namespace kd::devices {

namespace {

QPushButton *balancaButton(const char *name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Buttons inside a QDialog are auto-default unless told otherwise, so Enter could press one
    // and start an export.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// Keeps a reference to the module and a plain pointer to the log without owning either, so both
// must outlive the dialog. The log may be null; iniciar then writes no entry.
Tfrmbalanca::Tfrmbalanca(frame::Tfrmmodulo &modulo, frame::UserLog *userLog, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
    , m_modulo(modulo)
    , m_userLog(userLog)
{
    setObjectName(QStringLiteral("frmbalanca"));
    setWindowTitle(QStringLiteral(u"PRODUTOS | Exportar para Balança"));
    build();
}

void Tfrmbalanca::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);

    m_panel8 = new QFrame(this);
    m_panel8->setObjectName(QStringLiteral("Panel8"));
    // A child widget does not paint its palette's window colour unless this is set.
    m_panel8->setAutoFillBackground(true);
    QPalette pal = m_panel8->palette();
    pal.setColor(QPalette::Window, QColor(0x2B, 0x4C, 0x7E));
    pal.setColor(QPalette::WindowText, Qt::white);
    m_panel8->setPalette(pal);
    auto *pl = new QHBoxLayout(m_panel8);
    auto *caption = new QLabel(QStringLiteral(u"PRODUTOS | Exportar para Balança"), m_panel8);
    QFont f = caption->font();
    f.setBold(true);
    caption->setFont(f);
    pl->addWidget(caption);
    // The window is frameless, so this panel serves as its title bar: presses on it or on its
    // caption reach eventFilter, which starts the move.
    m_panel8->installEventFilter(this);
    caption->installEventFilter(this);
    layout->addWidget(m_panel8);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(8, 4, 8, 0);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral(u"Balança:"), this));
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("combobalanca"));
    m_combo->addItems(
        {QStringLiteral("FILIZOLA"), QStringLiteral("TOLEDO"), QStringLiteral("URANO")});
    row->addWidget(m_combo, 1);
    body->addLayout(row);

    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("MEMO1"));
    m_memo->setReadOnly(true);
    body->addWidget(m_memo, 1);

    m_barra = new QProgressBar(this);
    m_barra->setObjectName(QStringLiteral("barra"));
    // Qt shows a busy bar when both ends of the range are 0; iniciar sets the real range once the
    // products are counted.
    m_barra->setRange(0, 0);
    m_barra->setValue(0);
    body->addWidget(m_barra);

    auto *buttons = new QHBoxLayout;
    m_bitbtn1 = balancaButton("bitbtn1", QStringLiteral("F2 | Iniciar"), this);
    m_bitbtn2 = balancaButton("bitbtn2", QStringLiteral("ESC | Sair"), this);
    buttons->addStretch();
    buttons->addWidget(m_bitbtn1);
    buttons->addWidget(m_bitbtn2);
    body->addLayout(buttons);
    layout->addLayout(body, 1);

    auto *iniciar1 = new QAction(QStringLiteral("Iniciar"), this);
    iniciar1->setObjectName(QStringLiteral("Iniciar1"));
    iniciar1->setShortcut(QKeySequence(Qt::Key_F2));
    auto *fechar1 = new QAction(QStringLiteral("Fechar"), this);
    fechar1->setObjectName(QStringLiteral("Fechar1"));
    fechar1->setShortcut(QKeySequence(Qt::Key_Escape));
    // The actions belong to the dialog, so F2 and Esc work whichever child has the focus, and the
    // same two actions fill the right-click menu.
    addAction(iniciar1);
    addAction(fechar1);
    setContextMenuPolicy(Qt::ActionsContextMenu);

    connect(m_bitbtn1, &QPushButton::clicked, this, &Tfrmbalanca::iniciar);
    connect(iniciar1, &QAction::triggered, this, &Tfrmbalanca::iniciar);
    connect(m_bitbtn2, &QPushButton::clicked, this, &QDialog::close);
    connect(fechar1, &QAction::triggered, this, &QDialog::close);
    resize(460, 380);
}

bool Tfrmbalanca::eventFilter(QObject *watched, QEvent *event)
{
    // The type is tested first because the cast to QMouseEvent is valid only for mouse events.
    if (event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton
        && (watched == m_panel8 || watched->parent() == m_panel8)) {
        // There is no window handle until the native window has been created.
        if (QWindow *w = windowHandle())
            w->startSystemMove();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void Tfrmbalanca::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Qt sends a show event at every show, so the flag keeps a later one from resetting the user's
    // choice. It is set before loading, so a failed load is not tried again.
    if (!m_shown) {
        m_shown = true;
        try {
            formShow();
        } catch (const kd::Error &e) {
            dialogs::error(QStringLiteral("Erro"), e.text());
        }
    }
}

void Tfrmbalanca::formShow()
{
    db::Dataset &config = *m_modulo.qrconfig;
    if (!config.isOpen())
        config.open();
    else
        config.refresh();
    // Bound to BALANCA_MODELO but never posted: the choice lasts this window only.
    const QString modelo = config.field(QStringLiteral("BALANCA_MODELO")).asString().trimmed();
    // The match is exact and case-sensitive: "URANO" is found, "Urano" is not.
    const int index = m_combo->findText(modelo);
    if (index >= 0) {
        m_combo->setCurrentIndex(index);
    } else {
        // Ends with no item selected and an empty currentText(), so an unknown model matches none
        // of the exporters in iniciar until the user picks one.
        m_combo->setEditable(true);
        m_combo->setEditText(modelo);
        m_combo->setEditable(false);
        m_combo->setCurrentIndex(-1);
    }
    m_memo->clear();
}

QString Tfrmbalanca::localPath(const QString &configured)
{
    const QString path = configured.trimmed();
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    // A backslash or a drive letter marks a Windows path, so both "C:/balanca" and
    // "\\server\balanca" are translated. "/srv/balanca" comes back only trimmed, and an empty
    // setting stays empty, which iniciar relies on.
    if (path.contains(QLatin1Char('\\')) || drive.match(path).hasMatch())
        return os::varentisPath(path);
    return path;
}

QList<ScaleProduct> Tfrmbalanca::readProducts()
{
    // Called from iniciar once products and recipes are open. The day is asked for at each read,
    // so a replaced today() decides which promotions apply.
    return readScaleProducts(*m_modulo.qrproduto, m_modulo.dataset(QStringLiteral("qrreceita")),
                             m_modulo.dataset(QStringLiteral("qrinfnutricional_produto")),
                             today());
}

void Tfrmbalanca::iniciar()
{
    try {
        m_memo->clear();
        db::Dataset &produtos = *m_modulo.qrproduto;
        openScaleProducts(produtos);
        // With no products the maximum would be 0 and the bar would turn into the busy one, hence
        // at least 1.
        m_barra->setRange(0, qMax(produtos.recordCount(), 1));
        m_barra->setValue(0);

        db::Dataset &config = *m_modulo.qrconfig;
        if (!config.isOpen())
            config.open();
        const QString folder = localPath(
            config.field(QStringLiteral("BALANCA_CAMINHO")).asString());
        // Never the process's working folder: without a folder nothing is written.
        if (folder.isEmpty()) {
            dialogs::warning(QStringLiteral("Atenção"), noFolderText());
            return;
        }
        QDir().mkpath(folder);

        db::Dataset &receitas = m_modulo.dataset(QStringLiteral("qrreceita"));
        openScaleRecipes(receitas);

        // The answer goes to the Filizola and Toledo exporters; exportUrano takes no such choice.
        const bool distinguir = dialogs::question(
                                    QStringLiteral("Aviso"),
                                    QStringLiteral("Deseja diferenciar Peso de Unidade?"))
                                == dialogs::Button::Yes;

        // Taken from the combo and not from the configuration, so a model picked in this window is
        // the one exported.
        const QString modelo = m_combo->currentText();
        const ScaleProgress step = [this] { m_barra->setValue(m_barra->value() + 1); };
        ScaleExportResult result;
        bool exported = true;
        if (modelo == QLatin1String("FILIZOLA")) {
            result = exportFilizola(folder, readProducts(), distinguir, step);
        } else if (modelo == QLatin1String("URANO")) {
            // Tested before the products are read, so a missing table ends the run early with the
            // folder named in the message.
            if (uranoTable(folder).isEmpty())
                throw ScaleError(QStringLiteral(u"Tabela PRODUTOS.dbf não encontrada em ")
                                 + folder);
            result = exportUrano(folder, readProducts(), step, uranoAfterRecord);
        } else if (modelo == QLatin1String("TOLEDO")) {
            m_memo->clear();
            // The text names the answers "Sim" and "Não": the buttons are those two, not
            // "Confirmar" and "Cancelar".
            const bool mgv5 = dialogs::question(QStringLiteral(u"Tipo de Exportação"),
                                                QStringLiteral(u"Sim para MGV5- Não para MGV6+"))
                              == dialogs::Button::Yes;
            result = exportToledo(folder, readProducts(), distinguir, mgv5, step);
        } else {
            // No model is selected: nothing is written and no completion message appears, but the
            // question about the program still follows.
            exported = false;
        }
        if (exported) {
            // Exported names are listed for Filizola and Toledo only; the codes left out are
            // listed for all three models.
            if (modelo != QLatin1String("URANO"))
                for (const QString &nome : result.nomes)
                    m_memo->appendPlainText(nome);
            for (const QString &code : result.naoExportados)
                m_memo->appendPlainText(QStringLiteral(u"Não exportado: ") + code);
            m_barra->setValue(m_barra->maximum());
            dialogs::information(QStringLiteral("Aviso"),
                                 QStringLiteral(u"Processamento concluído!"));
            if (!result.naoExportados.isEmpty())
                dialogs::warning(QStringLiteral("Aviso"),
                                 naoExportadosMessage(result.naoExportados));
        }
    } catch (const kd::Error &e) {
        dialogs::error(QStringLiteral("Erro"), e.text());
        // Leaves before the program question and the log entry, so a failed export is not logged
        // as done.
        return;
    }

    if (dialogs::question(QStringLiteral("Aviso"),
                          QStringLiteral(u"Deseja iniciar o software da balança?"))
        == dialogs::Button::Yes)
        startProgram();
    // Has its own handler, so a failing log shows its own error after the export is finished. The
    // entry does not depend on the program having been started.
    try {
        if (m_userLog)
            m_userLog->logUC(QStringLiteral("Exportou Produtos Balanca"), 0);
    } catch (const kd::Error &e) {
        dialogs::error(QStringLiteral("Erro"), e.text());
    }
}

void Tfrmbalanca::startProgram()
{
    QString program;
    try {
        db::Dataset &config = *m_modulo.qrconfig;
        // Closed and opened again so that a program path changed since the export began is read.
        config.close();
        config.open();
        program = localPath(config.field(QStringLiteral("BALANCA_PROGRAMA")).asString());
    } catch (const kd::Error &e) {
        dialogs::error(QStringLiteral("Erro"), e.text());
        return;
    }
    // Stays at "not found" when the user declines the search or cancels the file dialog, so
    // execFileMessage is still asked about that outcome.
    int answer = os::ExecFileNotFound;
    if (QFileInfo::exists(program)) {
        answer = os::Exec_File(program);
    } else {
        const QChar cr(13);
        const dialogs::Button locate = dialogs::message(
            dialogs::Icon::Information, QStringLiteral(u"Atenção"),
            QStringLiteral(u"Não foi possível encontrar o arquivo - ") + program + cr + cr
                + QStringLiteral("Deseja Localizar o Arquivo?"),
            dialogs::Button::Yes | dialogs::Button::No);
        if (locate == dialogs::Button::Yes) {
            // The search starts in the folder of the configured program. The chosen file is run
            // this once and not stored in the configuration.
            const QString chosen = dialogs::openFile(QStringLiteral("Localizando Arquivo..."),
                                                     QFileInfo(program).absolutePath());
            if (!chosen.isEmpty())
                answer = os::Exec_File(chosen);
        }
    }
    const QString message = os::execFileMessage(answer, program);
    if (!message.isEmpty())
        dialogs::error(QStringLiteral(u"Atenção"), message);
}

} // namespace kd::devices
