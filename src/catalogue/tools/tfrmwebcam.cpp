/*
 * Shows the camera's live frames in a dialog and writes one of them to disk as a JPEG. Showing the
 * window starts the camera, an arriving frame repaints the label and enables the save button, and
 * hiding the window stops the camera. m_file is set only after a successful write, just before the
 * dialog accepts, so it stays empty after a failure or a plain close.
 */
#include "catalogue/tools/tfrmwebcam.h"

#include "platform/camera/camera.h"
#include "platform/dialogs/dialogs.h"

#include <QDateTime>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kd::catalogue {

Tfrmwebcam::Tfrmwebcam(const QString &device, QString folder, QWidget *owner)
    : QDialog(owner)
    , m_camera(new camera::Camera(device, this))
    , m_folder(std::move(folder))
{
    setObjectName(QStringLiteral("Tfrmwebcam"));
    setWindowTitle(QStringLiteral("Webcam - Aquisição de Imagem"));
    auto *layout = new QVBoxLayout(this);
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("Video1"));
    m_picture->setMinimumSize(320, 240);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setWordWrap(true);
    m_picture->setFrameShape(QFrame::Box);
    layout->addWidget(m_picture, 1);
    auto *buttons = new QHBoxLayout;
    m_bgravar = new QPushButton(QStringLiteral("Gravar"), this);
    m_bgravar->setObjectName(QStringLiteral("bgravar"));
    // Disabled until the first frame arrives, so without a camera only "Fechar" can be pressed.
    m_bgravar->setEnabled(false);
    auto *bfechar = new QPushButton(QStringLiteral("Fechar"), this);
    bfechar->setObjectName(QStringLiteral("bfechar"));
    buttons->addStretch(1);
    buttons->addWidget(m_bgravar);
    buttons->addWidget(bfechar);
    layout->addLayout(buttons);
    connect(m_bgravar, &QPushButton::clicked, this, &Tfrmwebcam::gravar);
    connect(bfechar, &QPushButton::clicked, this, &QDialog::reject);
    // The frame is fitted to the label without distortion: 640x480 in a 400x240 label is drawn as
    // 320x240.
    connect(m_camera, &camera::Camera::frameReady, this, [this](const QImage &frame) {
        m_picture->setPixmap(QPixmap::fromImage(
            frame.scaled(m_picture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        m_bgravar->setEnabled(true);
    });
    resize(480, 400);
}

Tfrmwebcam::~Tfrmwebcam() = default;

bool Tfrmwebcam::hasCamera() const
{
    return m_camera->isActive();
}

void Tfrmwebcam::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog can be shown more than once; m_started lets only the first showing call start().
    if (m_started)
        return;
    m_started = true;
    // A missing camera is said in the picture area: the window stays until "Fechar".
    if (!m_camera->start())
        m_picture->setText(noCameraText());
}

void Tfrmwebcam::hideEvent(QHideEvent *event)
{
    m_camera->stop();
    QDialog::hideEvent(event);
}

void Tfrmwebcam::gravar()
{
    const QImage frame = m_camera->grab();
    // With no frame to save nothing is written and the window stays open.
    if (frame.isNull())
        return;
    QDir().mkpath(m_folder);
    const QString file = QDir(m_folder).filePath(
        QStringLiteral("webcam-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"))
        + QStringLiteral(".jpg"));
    // A failed write leaves the dialog open and m_file unset, so the user can try again.
    if (!frame.save(file, "JPG")) {
        dialogs::error(QStringLiteral("Atenção"),
                       QStringLiteral("Não foi possível gravar a imagem em %1. Verifique a pasta "
                                      "das fotos dos produtos nas Configurações.")
                           .arg(QDir::toNativeSeparators(file)));
        return;
    }
    m_file = file;
    dialogs::information(
        QStringLiteral("Webcam"),
        QStringLiteral("Imagem gravada em %1.").arg(QDir::toNativeSeparators(file)));
    accept();
}

} // namespace kd::catalogue
