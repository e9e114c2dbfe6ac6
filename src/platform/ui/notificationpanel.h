#pragma once

#include <QColor>
#include <QFrame>
#include <QPoint>
#include <QSize>

class QLabel;

namespace kd::ui {

// A coloured notice panel that stays on its window until the program ends: a large title
// over a centred message, 421 pixels wide. Panels stack upwards from the bottom right of
// the window; the caller keeps the stacking offset and grows it by stackStep() per panel.
class NotificationPanel : public QFrame
{
    Q_OBJECT

public:
    static constexpr int kWidth = 421;

    NotificationPanel(QWidget *parent, const QString &titulo, const QString &mensagem, int altura,
                      const QColor &cor);

    // Top-left corner of a panel of height altura in an area of the given size, above a
    // bottom picture of bottomImageHeight and the panels already stacked (offset).
    static QPoint placement(const QSize &area, int altura, int bottomImageHeight, int offset);
    // How much the stacking offset grows after a panel of height altura.
    static int stackStep(int altura) { return altura + 20; }

    // A colour stored as a Windows colour value (blue, green, red from the high byte down).
    static QColor fromColorValue(int value);

    QLabel *titleLabel() const { return m_title; }
    QLabel *messageLabel() const { return m_message; }

private:
    QLabel *m_title = nullptr;
    QLabel *m_message = nullptr;
};

} // namespace kd::ui
