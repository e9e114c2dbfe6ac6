#pragma once

// A camera that previews and grabs one frame as an image. The device is the workstation's
// setting: empty for the first capture device, or the path of an image file, which serves as
// a still camera (tests, workstations without a webcam). Frames are images handed over
// directly; nothing goes through the clipboard.

#include <QImage>
#include <QObject>
#include <QString>

#include <memory>

namespace kd::camera {

class Camera : public QObject
{
    Q_OBJECT

public:
    explicit Camera(QString device = {}, QObject *parent = nullptr);
    ~Camera() override;

    // Opens the device and starts the preview; false, with the reason in errorString(), when
    // there is no such device or image.
    bool start();
    void stop();
    bool isActive() const { return m_active; }
    // The last frame of the preview; null before the first.
    QImage grab() const { return m_last; }
    QString errorString() const { return m_error; }

    // Whether the device names a still image rather than a capture device.
    static bool isStillImage(const QString &device);

signals:
    void frameReady(const QImage &frame);

private:
    struct Live;
    void deliver(const QImage &frame);

    QString m_device;
    QString m_error;
    QImage m_last;
    bool m_active = false;
    std::unique_ptr<Live> m_live;
};

} // namespace kd::camera
