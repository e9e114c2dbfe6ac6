#pragma once

#include <QDialog>
#include <QImage>

class QLabel;

namespace kd::catalogue {

// "PRODUTO": one product picture, stretched over a 190 × 190 box; ESC closes it.
class Tfrmproduto_foto : public QDialog
{
    Q_OBJECT

public:
    explicit Tfrmproduto_foto(QWidget *owner = nullptr);

    // The picture of a FOTO value: image bytes of any kind QImage reads, or (as the light,
    // auto-parts and pharmacy registers store it) the path of a picture file. False when
    // nothing could be shown.
    bool carregar(const QByteArray &foto);
    const QImage &imagem() const { return m_image; }

    static QImage imageOf(const QByteArray &foto);

private:
    QLabel *m_box;
    QImage m_image;
};

} // namespace kd::catalogue
