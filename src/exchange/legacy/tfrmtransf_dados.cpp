/*
 * Drives the legacy transfer's window: create() starts a LegacySession first and builds the dialog
 * only if that worked, so the window owns a started session from the outset. A tool's slot checks
 * its input, runs the session's work inside failed() and reports the outcome; the changes pile up
 * uncommitted until fechar() asks whether to keep them. failed() turns exceptions into an error
 * box and, through m_busy, keeps a second tool from starting while paint() lets events through.
 * Wiping the database stands apart: it commits outside the session, with the main connection
 * closed around it.
 */
#include "exchange/legacy/tfrmtransf_dados.h"

#include "exchange/legacy/databasebackup.h"
#include "exchange/legacy/databasewipe.h"
#include "exchange/legacy/transfertables.h"

#include "platform/dialogs/dialogs.h"
#include "platform/paradox/legacysource.h"
#include "platform/text/dates.h"
#include "platform/ui/datebox.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDate>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kd::exchange::legacy {

namespace {

const QString kTitle = QStringLiteral("Atenção");

// A whole number as typed: digits with an optional sign, nothing else ("1.500" is refused).
bool wholeNumber(const QString &text, int *value)
{
    // Nine digits at most keep the value inside an int, so toInt() cannot overflow: "999999999"
    // passes and a tenth digit is refused. Empty text is refused too, and a refusal leaves *value
    // as the caller set it.
    static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]{1,9}$"));
    if (!digits.match(text.trimmed()).hasMatch())
        return false;
    *value = text.trimmed().toInt();
    return true;
}

// Lets the window redraw in the middle of a long tool. It delivers clicks as well, so a slot can
// be entered while a tool is still on the stack; this is why failed() and fechar() look at m_busy.
void paint()
{
    QCoreApplication::processEvents();
}

} // namespace

Tfrmtransf_dados *Tfrmtransf_dados::create(LegacyServices services, QWidget *owner)
{
    // Started before any window exists, so a refused start costs only a message and the session is
    // freed on return. Callers must take null as "not opened".
    auto session = std::make_unique<LegacySession>(services.settings.target);
    try {
        session->start();
    } catch (const std::exception &e) {
        dialogs::error(QStringLiteral("Erro!"), QString::fromUtf8(e.what()));
        return nullptr;
    }
    return new Tfrmtransf_dados(std::move(services), std::move(session), owner);
}

// The window hints name a title bar but no close button, in keeping with reject(): the way out is
// the "Fechar" button, which settles the transaction.
Tfrmtransf_dados::Tfrmtransf_dados(LegacyServices services, std::unique_ptr<LegacySession> session,
                                   QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_services(std::move(services))
    , m_session(std::move(session))
{
    setObjectName(QStringLiteral("frmtransf_dados"));
    setWindowTitle(QStringLiteral("Exportação de Dados Senvaro/Tarvelmo+"));
    // Keeps the user out of the program's other windows while the session's transaction is open.
    setModal(true);
    build();
}

void Tfrmtransf_dados::build()
{
    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("PageControl1"));

    auto *transfer = new QWidget;
    auto *grid = new QGridLayout(transfer);
    int index = 0;
    // The caption is both the button's label and its key: transferir() looks the table up by it
    // again, so two catalogue entries must not share one. It is captured by value because the
    // local is gone by the time of the click.
    for (const TransferTable &t : transferTables()) {
        const QString caption = QString::fromUtf8(t.caption);
        auto *b = new QPushButton(caption);
        b->setObjectName(QStringLiteral("btransf_") + QString::fromLatin1(t.target));
        connect(b, &QPushButton::clicked, this, [this, caption] { transferir(caption); });
        // Three buttons to a row: index 4 lands in row 1, column 1.
        grid->addWidget(b, index / 3, index % 3);
        ++index;
    }
    // A row certain to lie below the transfer buttons: seven of them end in row 2, and 7 / 3 + 1
    // gives 3.
    int row = index / 3 + 1;
    auto *compra = new QPushButton(QStringLiteral("Ajustar codigos dos itens de compra"));
    compra->setObjectName(QStringLiteral("bajustar_compra"));
    // The button is passed along because ajustarCodigos() shows each new code on it as the run
    // goes on.
    connect(compra, &QPushButton::clicked, this,
            [this, compra] { ajustarCodigos(QStringLiteral("c000088"), compra); });
    auto *nf = new QPushButton(QStringLiteral("Atualizar codigo dos itens da emissão NF"));
    nf->setObjectName(QStringLiteral("bajustar_nf"));
    connect(nf, &QPushButton::clicked, this,
            [this, nf] { ajustarCodigos(QStringLiteral("c000062"), nf); });
    auto *estoque = new QPushButton(
        QStringLiteral("Ajustar Estoque de produtos (Estoque inicial + entradas - saidas)"));
    estoque->setObjectName(QStringLiteral("bajustar_estoque"));
    connect(estoque, &QPushButton::clicked, this, &Tfrmtransf_dados::ajustarEstoque);
    // The stock rebuild has a bar of its own beside its button; transferir() and codificar() share
    // m_progress, which sits under the tabs and is visible from both.
    m_progressEstoque = new QProgressBar;
    m_progressEstoque->setObjectName(QStringLiteral("pbestoque"));
    grid->addWidget(compra, row, 0);
    grid->addWidget(nf, row, 1);
    grid->addWidget(estoque, row + 1, 0, 1, 2);
    grid->addWidget(m_progressEstoque, row + 1, 2);
    tabs->addTab(transfer, QStringLiteral("Transferência de Dados"));

    auto *others = new QWidget;
    auto *layout = new QVBoxLayout(others);
    // Widgets made here without a parent get one when the layout holding them is installed on its
    // container, and are then deleted with the window.
    const auto edit = [](const char *name) {
        auto *e = new QLineEdit;
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    // Takes a pointer to a member without arguments, so the slots wired through it read their
    // input from the edit fields themselves.
    const auto go = [this](const char *name, void (Tfrmtransf_dados::*slot)()) {
        auto *b = new QPushButton(QStringLiteral("Vai!"));
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };

    auto *codificarBox = new QGroupBox(QStringLiteral("Codificar Campos"));
    auto *cf = new QFormLayout(codificarBox);
    cf->addRow(QStringLiteral("Tabela:"), m_tabela = edit("etabela"));
    cf->addRow(QStringLiteral("Campo:"), m_campo = edit("ecampo"));
    cf->addRow(QStringLiteral("Qtde. de Zeros:"), m_zeros = edit("ezeros"));
    cf->addRow(go("bcodificar", &Tfrmtransf_dados::codificar));
    layout->addWidget(codificarBox);

    auto *unificarBox = new QGroupBox(QStringLiteral("Unificar Campos (String)"));
    auto *uf = new QFormLayout(unificarBox);
    uf->addRow(QStringLiteral("Tabela:"), m_tabela2 = edit("etabela2"));
    uf->addRow(QStringLiteral("Campo2:"), m_campo2 = edit("ecampo2"));
    uf->addRow(QStringLiteral("Campo1:"), m_campo1 = edit("ecampo1"));
    uf->addRow(QStringLiteral("Campo:"), m_campoU = edit("ecampo_unificado"));
    uf->addRow(go("bunificar", &Tfrmtransf_dados::unificar));
    layout->addWidget(unificarBox);

    auto *branco = new QPushButton(QStringLiteral("Criar Produtos em Branco"));
    branco->setObjectName(QStringLiteral("bprodutos_branco"));
    connect(branco, &QPushButton::clicked, this, &Tfrmtransf_dados::criarProdutosEmBranco);
    auto *zerar = new QPushButton(QStringLiteral("Zerar Banco de Dados"));
    zerar->setObjectName(QStringLiteral("bzerar_banco"));
    connect(zerar, &QPushButton::clicked, this, &Tfrmtransf_dados::zerarBanco);
    layout->addWidget(branco);
    layout->addWidget(zerar);

    auto *movBox = new QGroupBox(QStringLiteral("Zerar movimento temporário"));
    auto *mf = new QFormLayout(movBox);
    m_data = new ui::DateBox(QStringLiteral("Até a data:"));
    m_data->setObjectName(QStringLiteral("edata"));
    mf->addRow(QStringLiteral("Até a data:"), m_data);
    const auto check = [](const QString &text, const char *name) {
        auto *c = new QCheckBox(text);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };
    mf->addRow(m_caixa = check(QStringLiteral("Caixa"), "cbcaixa"));
    mf->addRow(m_recebidas = check(QStringLiteral("Contas a Recebidas"), "cbrecebidas"));
    mf->addRow(m_vendas = check(QStringLiteral("Vendas"), "cbvendas"));
    mf->addRow(m_movimento = check(QStringLiteral("Movimento de Produtos"), "cbmovimento"));
    mf->addRow(go("bzerar_movimento", &Tfrmtransf_dados::zerarMovimento));
    layout->addWidget(movBox);
    m_memo = new QPlainTextEdit;
    m_memo->setObjectName(QStringLiteral("memo"));
    m_memo->setReadOnly(true);
    layout->addWidget(m_memo);
    tabs->addTab(others, QStringLiteral("Outras Funções"));

    auto *fecharButton = new QPushButton(QStringLiteral("Fechar"));
    fecharButton->setObjectName(QStringLiteral("bfechar"));
    connect(fecharButton, &QPushButton::clicked, this, &Tfrmtransf_dados::fechar);
    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("pbprogresso"));
    // A new QProgressBar stands below its minimum, in the reset state; 0 gives it the value it
    // also returns to after a tool.
    m_progress->setValue(0);

    auto *main = new QVBoxLayout(this);
    main->addWidget(tabs);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(fecharButton);
    main->addLayout(bottom);
    main->addWidget(m_progress);
}

// Runs one tool with a re-entry guard; a failure is shown with what it was about. True when
// it failed.
bool Tfrmtransf_dados::failed(const std::function<void()> &work, const QString &what)
{
    // A call that comes in while another tool runs counts as failed, though without a message: the
    // work is not started and the caller skips its success text.
    if (m_busy)
        return true;
    m_busy = true;
    try {
        work();
        m_busy = false;
        return false;
    } catch (const std::exception &e) {
        // Released before the message opens, so the guard spans the work alone and a failed tool
        // does not block the next one.
        m_busy = false;
        dialogs::error(QStringLiteral("Erro!"),
                       what + QStringLiteral("\n") + QString::fromUtf8(e.what()));
        return true;
    }
}

void Tfrmtransf_dados::transferir(const QString &caption)
{
    const TransferTable *t = findTransfer(caption);
    if (!t)
        return;
    // The table's alias picks the folder. The source is a local that lives through the whole
    // transfer, which runs to its end inside failed().
    const paradox::LegacySource source(m_services.settings.folder(QString::fromLatin1(t->alias)));
    // A table without the flag leaves the bar at rest, but the row callback still calls paint(),
    // so the window keeps redrawing in either case.
    const bool bar = t->showsProgress;
    const bool error = failed(
        [&] {
            m_session->transfer(*t, source, [this, bar](int row, int rows) {
                if (bar) {
                    m_progress->setMaximum(rows);
                    m_progress->setValue(row);
                }
                paint();
            });
        },
        QStringLiteral("Transferência \"%1\" desfeita:").arg(caption));
    if (!error && t->announcesEnd)
        dialogs::information(kTitle, QStringLiteral("PROCESSAMENTO CONCLUÍDO !!!"));
    // Done after a failure too, so a transfer broken off halfway does not leave a half-filled bar.
    m_progress->setValue(0);
}

void Tfrmtransf_dados::codificar()
{
    // A blank field is not an error: it stays 0, which asks for no zero-filling. With 3 typed, a
    // value "7" comes back as "007".
    int zeros = 0;
    if (!m_zeros->text().trimmed().isEmpty() && !wholeNumber(m_zeros->text(), &zeros)) {
        dialogs::error(QStringLiteral("Erro!"), QStringLiteral("Qtde. de Zeros inválida."));
        return;
    }
    // Filled inside the work but written to the memo only after it succeeded, so a failed run adds
    // no lines there.
    QStringList values;
    if (failed(
            [&] {
                // The callback moves the bar without calling paint(), so it does not let clicks in
                // during this run.
                values = m_session->codificarCampos(m_tabela->text(), m_campo->text(), zeros,
                                                    [this](int row, int rows) {
                                                        m_progress->setMaximum(rows);
                                                        m_progress->setValue(row);
                                                    });
            },
            QStringLiteral("Codificar Campos:")))
        return;
    for (const QString &v : values)
        m_memo->appendPlainText(v);
    dialogs::information(kTitle, QStringLiteral("Pronto!"));
    m_progress->setValue(0);
}

void Tfrmtransf_dados::unificar()
{
    if (failed(
            [&] {
                // The second field goes in first because it leads the joined text: "Ana" in campo2
                // and "Silva" in campo1 give "Ana Silva".
                m_session->unificarCampos(m_tabela2->text(), m_campo2->text(), m_campo1->text(),
                                          m_campoU->text());
            },
            QStringLiteral("Unificar Campos:")))
        return;
    dialogs::information(kTitle, QStringLiteral("Pronto!"));
}

void Tfrmtransf_dados::criarProdutosEmBranco()
{
    const QString quantidade = dialogs::inputBox(
        QStringLiteral("Quantidade"), QStringLiteral("Informe a Quantidade"), QStringLiteral("0"));
    const QString inicial = dialogs::inputBox(QStringLiteral("Quantidade"),
                                              QStringLiteral("Informe o Código Inicial"),
                                              QStringLiteral("1"));
    int q = 0, first = 0;
    // wholeNumber() lets a sign through, so an initial code such as "-5" has to be refused here.
    // Both answers are judged together, after the second box.
    if (!wholeNumber(quantidade, &q) || !wholeNumber(inicial, &first) || first < 0) {
        dialogs::error(QStringLiteral("Erro!"),
                       QStringLiteral("Informe números inteiros, sem pontos nem letras."));
        return;
    }
    if (failed([&] { m_session->criarProdutosEmBranco(q, first); },
               QStringLiteral("Criar Produtos em Branco:")))
        return;
    dialogs::information(kTitle, QStringLiteral("Pronto!"));
}

void Tfrmtransf_dados::zerarBanco()
{
    // The access check is optional in LegacyServices; when none was supplied the wipe is refused,
    // not allowed.
    if (!m_services.autentica
        || !m_services.autentica(QStringLiteral("Zerar Banco de Dados"), 4)) {
        dialogs::error(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        return;
    }
    if (dialogs::message(
            dialogs::Icon::Warning, kTitle,
            QStringLiteral("Tem certeza que deseja realmente limpar o banco de dados?"),
            dialogs::Button::Yes | dialogs::Button::No, dialogs::Button::No)
        != dialogs::Button::Yes)
        return;
    // The main connection's host and database under the administrator's account of the
    // target.
    const db::ConnectionParams &session = m_services.settings.target;
    db::ConnectionParams target = session;
    // Only the place comes from the main connection; the user and password stay those of the
    // session's target. When the main connection names no database, the session's own is the one
    // wiped.
    if (!m_services.mainConnection.database.trimmed().isEmpty()) {
        target.host = m_services.mainConnection.host;
        target.port = m_services.mainConnection.port;
        target.database = m_services.mainConnection.database;
    }
    // Two targets that differ only in upper and lower case count as the same database. The result
    // decides both the refusal below and whether the session must renew its snapshot after the
    // wipe.
    const bool sameDatabase = target.firebirdTarget().compare(session.firebirdTarget(),
                                                              Qt::CaseInsensitive)
                              == 0;
    // The wipe commits apart from the session: rows the session still holds changed would
    // wait on it for ever, and its inserts would outlive the wipe.
    if (sameDatabase && m_session->hasChanges()) {
        dialogs::error(QStringLiteral("Erro!"),
                       QStringLiteral("Há dados transferidos ainda não gravados neste banco de "
                                      "dados. Feche a janela em \"Fechar\", gravando ou "
                                      "cancelando as alterações, e abra-a de novo para limpar o "
                                      "banco de dados antes de transferir."));
        return;
    }
    // Without a host the database is a local file that this program can copy itself. With one, the
    // copy has to be made on the server, so the user must confirm that it exists before going on.
    const bool embedded = target.host.trimmed().isEmpty();
    if (!embedded
        && dialogs::message(dialogs::Icon::Warning, kTitle,
                            QStringLiteral("O banco de dados está no servidor %1: faça uma cópia "
                                           "de segurança no servidor antes de limpá-lo. A cópia "
                                           "de segurança já foi feita?")
                                .arg(target.host),
                            dialogs::Button::Yes | dialogs::Button::No, dialogs::Button::No)
               != dialogs::Button::Yes)
        return;
    // Closed before the wipe and reopened below whatever its outcome: failed() catches the
    // exception, so control reaches the reopening either way.
    if (m_services.disconnectMain)
        m_services.disconnectMain();
    const bool wiped = !failed(
        [&] {
            // The backup goes in as a callback, which leaves its moment to wipeDatabase(). For a
            // database on a server the callback does nothing, and m_lastBackup is not touched.
            wipeDatabase(target, [&] {
                if (embedded)
                    m_lastBackup = backupEmbeddedDatabase(target, m_services.backupFolder);
            });
        },
        QStringLiteral("O banco de dados não foi limpo; nada foi apagado:"));
    // A failure to reopen is shown but does not alter `wiped`: after a successful wipe the session
    // must still be renewed and the user told.
    if (m_services.reconnectMain)
        failed(m_services.reconnectMain,
               QStringLiteral("A conexão principal não pôde ser reaberta:"));
    // After a failed wipe the session keeps its snapshot and no success message follows.
    if (!wiped)
        return;
    // The session's reads begin after the wipe, or it would still see the rows.
    if (sameDatabase
        && failed([&] { m_session->renewSnapshot(); },
                  QStringLiteral("A sessão de transferência não pôde ser reiniciada:")))
        return;
    dialogs::information(
        kTitle, embedded
                    ? QStringLiteral("Banco de dados limpo. Cópia anterior: %1").arg(m_lastBackup)
                    : QStringLiteral("Banco de dados limpo."));
}

void Tfrmtransf_dados::zerarMovimento()
{
    QDate date;
    try {
        // Text that cannot be read as a date throws, which leaves `date` null; isValid() is then
        // false, so bad and blank input share one message and the focus returns to the field.
        date = m_data->date();
    } catch (const text::DateError &) {
        // Refused below, as a blank one is.
    }
    if (!date.isValid()) {
        dialogs::information(kTitle, QStringLiteral("Favor informar uma data válida!"));
        m_data->setFocus();
        return;
    }
    if (dialogs::message(
            dialogs::Icon::Warning, kTitle,
            QStringLiteral("Tem certeza que deseja continuar com a limpeza dos dados?"),
            dialogs::Button::Yes | dialogs::Button::No, dialogs::Button::No)
        != dialogs::Button::Yes)
        return;
    // The boxes are read only after the confirmation, and each flag switches one kind of record
    // on; they are independent, so several can be cleared in one run.
    LegacySession::Cleanup what;
    what.caixa = m_caixa->isChecked();
    what.recebidas = m_recebidas->isChecked();
    what.vendas = m_vendas->isChecked();
    what.movimento = m_movimento->isChecked();
    // The result is ignored because no step depends on it: an error is shown by failed(), and
    // success passes in silence.
    failed([&] { m_session->zerarMovimento(date, what); },
           QStringLiteral("Zerar movimento temporário:"));
}

void Tfrmtransf_dados::ajustarCodigos(const QString &tabela, QPushButton *button)
{
    // Taken before the run, since the callback overwrites the button's text with codes and the
    // error message needs the text it had at the click.
    const QString caption = button->text();
    failed(
        [&] {
            // The number of rows is known only inside the run, so the first code given announces
            // it and later ones do not. When no row needs a code, no count appears.
            bool told = false;
            m_session->ajustarCodigosItens(tabela, [&](const QString &code, int count) {
                if (!told) {
                    told = true;
                    dialogs::information(kTitle,
                                         QStringLiteral("Quantidade de Registros: %1").arg(count));
                }
                button->setText(code);
                paint();
            });
        },
        caption + QLatin1Char(':'));
    button->setText(QStringLiteral("Pronto!"));
}

void Tfrmtransf_dados::ajustarEstoque()
{
    if (failed(
            [&] {
                m_session->ajustarEstoque([this](int row, int rows) {
                    m_progressEstoque->setMaximum(rows);
                    m_progressEstoque->setValue(row);
                    // The bar moves on each row, but events are let through only on every 200th:
                    // 1000 products make five calls to paint().
                    if (row % 200 == 0)
                        paint();
                });
            },
            QStringLiteral("Ajustar Estoque:")))
        return;
    dialogs::information(kTitle, QStringLiteral("Pronto!"));
}

void Tfrmtransf_dados::fechar()
{
    // A click that paint() lets through during a tool must not end the transaction under that
    // tool's feet.
    if (m_busy)
        return;
    // Any answer other than Yes rolls everything back, so changes are kept only on an explicit
    // choice.
    const bool keep = dialogs::message(dialogs::Icon::Question, QStringLiteral("Aviso"),
                                       QStringLiteral("Confirma todas as alterações?"),
                                       dialogs::Button::Yes | dialogs::Button::No)
                      == dialogs::Button::Yes;
    try {
        m_session->finish(keep);
        if (!keep)
            dialogs::information(kTitle, QStringLiteral("Cancelado!"));
    } catch (const std::exception &e) {
        // The wording follows the choice made, because a failed commit and a failed rollback mean
        // different things to the user.
        dialogs::error(QStringLiteral("Erro!"),
                       (keep ? QStringLiteral("As alterações não foram gravadas:\n")
                             : QStringLiteral("Erro ao desfazer as alterações:\n"))
                           + QString::fromUtf8(e.what()));
    }
    // Reached after a failed finish() as well, so the window closes either way. It has to be
    // accept(), as reject() is empty here; with WA_DeleteOnClose set it also deletes the window,
    // and the session with it.
    accept();
}

// QDialog routes both Esc and a close event through reject(), and ignores the close if the dialog
// is still visible afterwards; the empty body therefore stops both.
void Tfrmtransf_dados::reject()
{
    // Esc and the window manager do not close it: only "Fechar" decides the session.
}

} // namespace kd::exchange::legacy
