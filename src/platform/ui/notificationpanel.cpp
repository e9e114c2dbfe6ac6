/*
 * Builds a fixed-width coloured panel with two labels, and works out where it goes and which
 * colour a stored integer means.
 */
#include "platform/ui/notificationpanel.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kd::ui {

NotificationPanel::NotificationPanel(QWidget *parent, const QString &titulo,
                                     const QString &mensagem, int altura, const QColor &cor)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("pnlNotificacao"));
    resize(kWidth, altura);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, cor);
    setPalette(pal);

    // Only the Window role was changed above, so this is still the Base colour the panel had
    // before.
    const QColor text = palette().color(QPalette::Base);
    m_title = new QLabel(titulo, this);
    m_title->setObjectName(QStringLiteral("lblTitulo"));
    m_title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(30);
    m_title->setFont(titleFont);
    m_title->setGeometry(0, 0, kWidth, 40);

    m_message = new QLabel(mensagem, this);
    m_message->setObjectName(QStringLiteral("lblMensagem"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    QFont messageFont = m_message->font();
    messageFont.setPixelSize(14);
    m_message->setFont(messageFont);
    // 405 wide from x 8 leaves 8 pixels on the right too; a panel lower than 55 gets height 0, not
    // a negative one.
    m_message->setGeometry(8, 47, 405, qMax(0, altura - 55));

    for (QLabel *label : {m_title, m_message}) {
        QPalette labelPalette = label->palette();
        labelPalette.setColor(QPalette::WindowText, text);
        label->setPalette(labelPalette);
    }
}

QPoint NotificationPanel::placement(const QSize &area, int altura, int bottomImageHeight,
                                    int offset)
{
    // In a 1000 x 700 area, altura 100 and picture 50 give (559, 450); with offset 120 the next is
    // at y 330.
    return {area.width() - kWidth - 20, area.height() - altura - bottomImageHeight - offset - 100};
}

QColor NotificationPanel::fromColorValue(int value)
{
    // 0xFF8000 gives red 0, green 128, blue 255.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

} // namespace kd::ui
