/*
 * Turns a stored picture value into an image and shows it in a fixed box: carregar() decodes
 * through the static imageOf(), which needs no dialog, and keeps the image.
 */
#include "catalogue/tools/tfrmproduto_foto.h"

#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace kd::catalogue {

Tfrmproduto_foto::Tfrmproduto_foto(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmproduto_foto"));
    setWindowTitle(QStringLiteral("PRODUTO"));
    auto *layout = new QVBoxLayout(this);
    m_box = new QLabel(this);
    m_box->setObjectName(QStringLiteral("foto"));
    m_box->setFixedSize(190, 190);
    m_box->setScaledContents(true);
    layout->addWidget(m_box);
}

// Image bytes are tried first; only a value that fails to decode is considered as a path. A null
// image means nothing usable.
QImage Tfrmproduto_foto::imageOf(const QByteArray &foto)
{
    if (foto.isEmpty())
        return {};
    QImage image = QImage::fromData(foto);
    if (!image.isNull())
        return image;
    // A short text without NULs is a file path of the registers that store one.
    if (foto.size() > 4096 || foto.contains('\0'))
        return {};
    const QString path = QString::fromUtf8(foto).trimmed();
    if (!QFileInfo(path).isFile())
        return {};
    return QImage(path);
}

// A failed load also empties the box, so no earlier picture remains.
bool Tfrmproduto_foto::carregar(const QByteArray &foto)
{
    m_image = imageOf(foto);
    m_box->setPixmap(m_image.isNull() ? QPixmap() : QPixmap::fromImage(m_image));
    return !m_image.isNull();
}

} // namespace kd::catalogue
