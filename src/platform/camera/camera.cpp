/*
 * Delivers frames from a capture device or a single image file through the same path. start()
 * picks the source by m_device, and deliver() stores each frame for grab() and then emits
 * frameReady. stop() releases the device and runs before each start and on destruction.
 */
#include "platform/camera/camera.h"

#include <QCamera>
#include <QCameraDevice>
#include <QFileInfo>
#include <QImageReader>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

namespace kd::camera {

// Defined here so that the header needs no Qt Multimedia types; null while no capture device is in
// use.
struct Camera::Live
{
    QMediaCaptureSession session;
    std::unique_ptr<QCamera> camera;
    QVideoSink sink;
};

Camera::Camera(QString device, QObject *parent)
    : QObject(parent)
    , m_device(std::move(device))
{
}

Camera::~Camera()
{
    stop();
}

bool Camera::isStillImage(const QString &device)
{
    return !device.trimmed().isEmpty() && QFileInfo(device.trimmed()).isFile();
}

bool Camera::start()
{
    stop();
    m_error.clear();
    const QString device = m_device.trimmed();
    if (!device.isEmpty()) {
        if (!isStillImage(device)) {
            m_error = QStringLiteral("Câmera não encontrada: ") + device;
            return false;
        }
        QImageReader reader(device);
        const QImage image = reader.read();
        if (image.isNull()) {
            m_error = QStringLiteral("Imagem da câmera ilegível: ") + reader.errorString();
            return false;
        }
        // Set before deliver(), so a slot sees isActive() true. The signal fires inside start(),
        // so connect frameReady beforehand.
        m_active = true;
        deliver(image);
        return true;
    }
    const QList<QCameraDevice> cameras = QMediaDevices::videoInputs();
    if (cameras.isEmpty()) {
        m_error = QStringLiteral("Nenhuma câmera encontrada.");
        return false;
    }
    m_live = std::make_unique<Live>();
    m_live->camera = std::make_unique<QCamera>(cameras.first());
    m_live->session.setCamera(m_live->camera.get());
    m_live->session.setVideoSink(&m_live->sink);
    connect(&m_live->sink, &QVideoSink::videoFrameChanged, this,
            [this](const QVideoFrame &frame) { deliver(frame.toImage()); });
    m_live->camera->start();
    if (m_live->camera->error() != QCamera::NoError) {
        m_error = m_live->camera->errorString();
        // Drops the half-opened device, so a failed start leaves m_live null.
        m_live.reset();
        return false;
    }
    m_active = true;
    return true;
}

void Camera::stop()
{
    if (m_live) {
        if (m_live->camera)
            m_live->camera->stop();
        m_live.reset();
    }
    // m_last stays, so grab() still gives the last frame after a stop.
    m_active = false;
}

void Camera::deliver(const QImage &frame)
{
    // toImage() gives a null image when a frame can't be converted; the last good one is kept.
    if (frame.isNull())
        return;
    m_last = frame;
    emit frameReady(frame);
}

} // namespace kd::camera
