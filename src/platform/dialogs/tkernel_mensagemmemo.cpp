/*
 * Builds and fills a modal message window whose look depends on the kind of message. The
 * constructor creates the pictures of the five kinds and both button sets, hidden; prepare() then
 * writes the text and reveals what the request asks for. Caption, title colour and picture come
 * from one table, read through kindOf(). Mensagem() does not touch a window itself: it packs its
 * arguments into a MemoRequest and leaves the showing to the back-end. The buttons close the
 * window with the mr... codes of the header.
 */
#include "platform/dialogs/tkernel_mensagemmemo.h"

#include "platform/dialogs/dialogbackend.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace kd::dialogs {

namespace {
constexpr int kWidth = 564;
constexpr int kHeight = 229;
constexpr int kPictureColumn = 90;
constexpr int kMemoBottomBand = 44;

// One row of the table of kinds: image is the object name of the picture label, and caption is
// UTF-8 text for the window title.
struct Kind
{
    const char *image;
    const char *caption;
    QColor colour;
    QStyle::StandardPixmap picture;
};

// The enum value is the row index, so the rows must stay in the order of TMyIconeMensagemMemo. A
// value outside 0 to 4 falls back to row 0: 7, for example, gives the "Informação" row.
const Kind &kindOf(TMyIconeMensagemMemo tipo)
{
    static const Kind kinds[] = {
        {"imgInformacao", "Informação", QColor(0x00, 0x80, 0x00),
         QStyle::SP_MessageBoxInformation},
        {"imgDeletar", "Exclusão", QColor(0xC0, 0xC0, 0xC0), QStyle::SP_TrashIcon},
        {"imgQuestao", "Pergunta", QColor(0x00, 0x00, 0xFF), QStyle::SP_MessageBoxQuestion},
        {"imgCuidado", "Atenção", QColor(0xFF, 0x56, 0x04), QStyle::SP_MessageBoxWarning},
        {"imgErro", "Erro", QColor(0xFF, 0x00, 0x00), QStyle::SP_MessageBoxCritical},
    };
    const int index = int(tipo);
    return kinds[index >= 0 && index < 5 ? index : 0];
}

QPushButton *makeButton(const QString &text, const char *name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setMinimumWidth(100);
    return button;
}
} // namespace

// Asking for a customised frame with just the title leaves out the close button, so the window is
// left through its own buttons or the keyboard.
TKernel_MensagemMemo::TKernel_MensagemMemo(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Kernel_MensagemMemo"));
    setModal(true);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSize(9);
    setFont(tahoma);
    resize(kWidth, kHeight);

    auto *pictures = new QWidget(this);
    pictures->setObjectName(QStringLiteral("pnImagem"));
    pictures->setFixedWidth(kPictureColumn);
    // A child widget does not paint its palette's window colour by itself; without this the white
    // set below would not show.
    pictures->setAutoFillBackground(true);
    QPalette white = pictures->palette();
    white.setColor(QPalette::Window, Qt::white);
    pictures->setPalette(white);
    auto *picturesLayout = new QVBoxLayout(pictures);
    // The labels are appended in enum order because prepare() picks the visible one by its
    // position in m_images. Hidden labels take no room in the layout, so the visible one has the
    // column to itself.
    for (int i = icInformacaomm; i <= icErromm; ++i) {
        const Kind &kind = kindOf(TMyIconeMensagemMemo(i));
        auto *image = new QLabel(pictures);
        image->setObjectName(QString::fromLatin1(kind.image));
        image->setAlignment(Qt::AlignCenter);
        image->setPixmap(style()->standardIcon(kind.picture).pixmap(64, 64));
        image->hide();
        picturesLayout->addWidget(image);
        m_images.append(image);
    }

    m_RMensagem = new QTextEdit(this);
    m_RMensagem->setObjectName(QStringLiteral("RMensagem"));
    m_RMensagem->setReadOnly(true);
    m_RMensagem->setFrameShape(QFrame::NoFrame);
    // The text never takes the keyboard focus, so key presses go to the buttons and, when those
    // ignore them, on to keyPressEvent().
    m_RMensagem->setFocusPolicy(Qt::NoFocus);
    m_RMensagem->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("pnBotoes"));
    bottom->setFixedHeight(kMemoBottomBand);
    auto *bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(6, 4, 6, 4);

    m_btEnviaErro = makeButton(QStringLiteral("&Enviar    "), "btEnviaErro", bottom);
    m_btEnviaErro->setToolTip(QStringLiteral("Enviar mensagem de erro para o suporte."));
    m_btEnviaErro->hide();
    bottomLayout->addWidget(m_btEnviaErro);
    bottomLayout->addStretch();

    // Sim and Não share a container, so prepare() shows or hides the pair in one step and
    // showEvent() can ask which set is in use.
    m_pnBtSimNao = new QWidget(bottom);
    m_pnBtSimNao->setObjectName(QStringLiteral("pnBtSimNao"));
    auto *simNao = new QHBoxLayout(m_pnBtSimNao);
    simNao->setContentsMargins(0, 0, 0, 0);
    m_btSim = makeButton(QStringLiteral("&Sim"), "btSim", m_pnBtSimNao);
    m_btNao = makeButton(QStringLiteral("Esc | Não"), "btNao", m_pnBtSimNao);
    simNao->addWidget(m_btSim);
    simNao->addWidget(m_btNao);
    m_pnBtSimNao->hide();
    bottomLayout->addWidget(m_pnBtSimNao);

    m_pnBtOK = new QWidget(bottom);
    m_pnBtOK->setObjectName(QStringLiteral("pnBtOK"));
    auto *ok = new QHBoxLayout(m_pnBtOK);
    ok->setContentsMargins(0, 0, 0, 0);
    m_btOk = makeButton(QStringLiteral("&Ok"), "btOk", m_pnBtOK);
    ok->addWidget(m_btOk);
    m_pnBtOK->hide();
    bottomLayout->addWidget(m_pnBtOK);

    connect(m_btSim, &QPushButton::clicked, this, [this] { done(mrYes); });
    connect(m_btNao, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(m_btOk, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(m_btEnviaErro, &QPushButton::clicked, this, [this] { done(mrOk); });

    auto *middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    middle->addWidget(pictures);
    middle->addWidget(m_RMensagem);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The stretch gives extra height to the text; the button band keeps its fixed height.
    layout->addLayout(middle, 1);
    layout->addWidget(bottom);
}

// The answer is whatever the current back-end returns for the request.
bool TKernel_MensagemMemo::Mensagem(const QString &Titulo, const QString &Texto,
                                    TMyIconeMensagemMemo Tipo, const QList<TMyButtons> &Botoes)
{
    MemoRequest request;
    request.titulo = Titulo;
    request.texto = Texto;
    request.tipo = Tipo;
    request.botoes = Botoes;
    return backend().mensagemMemo(request);
}

// Starts from an empty document, so the same window can be filled again. The document becomes a
// title paragraph, an empty paragraph and then the text.
void TKernel_MensagemMemo::prepare(const MemoRequest &request)
{
    m_RMensagem->clear();
    QTextCursor cursor(m_RMensagem->document());

    QTextBlockFormat title;
    title.setAlignment(Qt::AlignCenter);
    title.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
    QTextCharFormat titleChars;
    titleChars.setForeground(titleColourFor(request.tipo));
    titleChars.setFontPointSize(15);
    cursor.setBlockFormat(title);
    cursor.insertText(request.titulo, titleChars);

    // The text is inserted as plain text: answers of outside services are not markup.
    QTextBlockFormat body;
    body.setAlignment(Qt::AlignCenter);
    // The first new block is the empty line and the second takes the text. Both are given fresh
    // formats, since otherwise they would inherit the title's 150% line height, colour and
    // 15-point size.
    cursor.insertBlock(body, QTextCharFormat());
    cursor.insertBlock(body, QTextCharFormat());
    cursor.insertText(request.texto, QTextCharFormat());

    // The two sets are independent: a request naming both shows both, and one naming neither shows
    // neither.
    m_pnBtSimNao->setVisible(request.botoes.contains(mbSimNaomm));
    m_pnBtOK->setVisible(request.botoes.contains(mbOkmm));
    m_btEnviaErro->setVisible(request.tipo == icErromm);
    for (int i = 0; i < m_images.size(); ++i)
        m_images[i]->setVisible(i == int(request.tipo));
    setWindowTitle(captionFor(request.tipo));
}

QString TKernel_MensagemMemo::captionFor(TMyIconeMensagemMemo tipo)
{
    // The captions hold accented letters, as in "Atenção", so they must be decoded as UTF-8.
    return QString::fromUtf8(kindOf(tipo).caption);
}

QColor TKernel_MensagemMemo::titleColourFor(TMyIconeMensagemMemo tipo)
{
    return kindOf(tipo).colour;
}

// Sets the first focus from what prepare() revealed, so prepare() has to run before the window is
// shown. Ok wins if both sets are visible. For a question the focus goes to Não, so a hasty Enter
// does not confirm.
void TKernel_MensagemMemo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    raise();
    activateWindow();
    if (!m_pnBtOK->isHidden())
        m_btOk->setFocus();
    else if (!m_pnBtSimNao->isHidden())
        m_btNao->setFocus();
}

// Handles Esc and the keypad's plus and minus, which show and hide the send button for whatever
// kind is displayed until prepare() sets it again. The same signs on the main keyboard lack the
// keypad modifier and go to QDialog.
void TKernel_MensagemMemo::keyPressEvent(QKeyEvent *event)
{
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    if (event->key() == Qt::Key_Escape) {
        // reject() closes with 0, not with mrCancel's 2; a caller should test for mrOk or mrYes.
        // It works even when Ok is the one button shown.
        reject();
        return;
    }
    if (keypad && event->key() == Qt::Key_Plus) {
        m_btEnviaErro->show();
        return;
    }
    if (keypad && event->key() == Qt::Key_Minus) {
        m_btEnviaErro->hide();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace kd::dialogs
