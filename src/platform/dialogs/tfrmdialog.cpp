/*
 * Shows a frameless modal question, error or notice whose geometry is worked out by hand, without
 * a layout. prepare() stores the text and kind, and must come before the window is shown.
 * showEvent() then picks the icon and buttons, enlarges the window for long text, places the
 * controls and centres the whole. Buttons and keys both end in done() with mrYes or mrCancel,
 * which exec() returns.
 */
#include "platform/dialogs/tfrmdialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace kd::dialogs {

namespace {
constexpr int kTopBand = 41;
constexpr int kLeftPanel = 60;
constexpr int kBottomBand = 54;
constexpr int kButtonWidth = 108;
constexpr int kButtonHeight = 48;
constexpr int kMargin = 6;

// Pixel sizes match the fixed pixel layout; a point size would grow with the screen's DPI and the
// text could outgrow its bands.
QFont segoe(int pixels)
{
    QFont font(QStringLiteral("Segoe UI"));
    font.setPixelSize(pixels);
    return font;
}
} // namespace

TfrmDialog::TfrmDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmDialog"));
    setModal(true);
    setFont(segoe(12));
    setAutoFillBackground(true);

    m_caption = new QLabel(QStringLiteral("VARENTIS"), this);
    m_caption->setObjectName(QStringLiteral("lblcaption"));
    m_caption->setFont(segoe(16));
    m_caption->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    m_caption->setIndent(10);
    m_caption->setAutoFillBackground(true);
    m_caption->setStyleSheet(QStringLiteral("background-color: grey; color: white;"));

    m_imgIco = new QLabel(this);
    m_imgIco->setObjectName(QStringLiteral("imgIco"));
    m_imgIco->setAlignment(Qt::AlignCenter);

    m_lblmen = new QLabel(this);
    m_lblmen->setTextFormat(Qt::PlainText);
    m_lblmen->setObjectName(QStringLiteral("lblmen"));
    m_lblmen->setFont(segoe(16));
    m_lblmen->setWordWrap(true);
    m_lblmen->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);

    m_btnConfirmar = new QPushButton(QStringLiteral("( Enter )\nConfirmar"), this);
    m_btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
    m_btnCancelar = new QPushButton(QStringLiteral("(Esc)\nCancelar"), this);
    m_btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    for (QPushButton *button : {m_btnConfirmar, m_btnCancelar}) {
        button->setFixedSize(kButtonWidth, kButtonHeight);
        // Enter and Esc are the dialog's own keys, not the focused button's.
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::NoFocus);
    }
    connect(m_btnConfirmar, &QPushButton::clicked, this, [this] { done(mrYes); });
    connect(m_btnCancelar, &QPushButton::clicked, this, [this] { done(mrCancel); });

    // The label's size in a window that has not grown: the width loses the icon panel and two
    // margins (72), the height the two bands (95). labelGrowth() measures against it.
    m_designLabel = QSize(kWidth - kLeftPanel - 2 * kMargin, kHeight - kTopBand - kBottomBand);
    resize(kWidth, kHeight);
    placeControls();
}

void TfrmDialog::prepare(const QString &mensagem, const QString &caption, TfrmDialogTipo tipo)
{
    m_lblmen->setText(mensagem);
    setWindowTitle(caption);
    ICONE = tipo;
}

QSize TfrmDialog::labelGrowth() const
{
    // The text is wrapped at the design width in a practically endless height. A word too long to
    // wrap can widen the result, and more lines make it taller: text 40 pixels too high gives a
    // growth of (0, 40).
    const QRect needed = m_lblmen->fontMetrics().boundingRect(
        QRect(0, 0, m_designLabel.width(), 100000), Qt::TextWordWrap, m_lblmen->text());
    return QSize(qMax(0, needed.width() - m_designLabel.width()),
                 qMax(0, needed.height() - m_designLabel.height()));
}

void TfrmDialog::showEvent(QShowEvent *event)
{
    applyKind();
    const QSize growth = labelGrowth();
    // Starts from the base size each time, so showing the window again does not add to earlier
    // growth.
    resize(kWidth + growth.width(), kHeight + growth.height());
    placeControls();
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
    // The buttons refuse focus, so the dialog takes it and the keys reach keyPressEvent().
    setFocus();
}

// Enter confirms whatever the kind, and Esc gives mrCancel even when the cancel button is hidden.
void TfrmDialog::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        done(mrYes);
        return;
    case Qt::Key_Escape:
        done(mrCancel);
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void TfrmDialog::applyKind()
{
    QStyle::StandardPixmap picture = QStyle::SP_MessageBoxQuestion;
    if (ICONE == tdtErro)
        picture = QStyle::SP_MessageBoxCritical;
    else if (ICONE == tdtInfo)
        picture = QStyle::SP_MessageBoxInformation;
    m_imgIco->setPixmap(style()->standardIcon(picture).pixmap(48, 48));
    m_btnCancelar->setVisible(ICONE == tdtPergunta);
    m_btnConfirmar->setText(ICONE == tdtPergunta ? QStringLiteral("(Enter)\nConfirmar")
                                                 : QStringLiteral("(Enter)\nSair"));
}

void TfrmDialog::placeControls()
{
    const int w = width();
    const int h = height();
    m_caption->setGeometry(0, 0, w, kTopBand);
    m_imgIco->setGeometry(0, kTopBand, kLeftPanel, h - kTopBand - kBottomBand);
    m_lblmen->setGeometry(kLeftPanel + kMargin, kTopBand, w - kLeftPanel - 2 * kMargin,
                          h - kTopBand - kBottomBand);
    // Centres the buttons in the bottom band: (54 - 48) / 2 leaves 3 pixels above and below.
    const int top = h - kBottomBand + (kBottomBand - kButtonHeight) / 2;
    int right = w - kMargin;
    // For a question the cancel button sits at w - 114 and the confirm button to its left at w -
    // 228; otherwise the confirm button takes w - 114.
    if (ICONE == tdtPergunta) {
        m_btnCancelar->move(right - kButtonWidth, top);
        right -= kButtonWidth + kMargin;
    }
    m_btnConfirmar->move(right - kButtonWidth, top);
}

} // namespace kd::dialogs
