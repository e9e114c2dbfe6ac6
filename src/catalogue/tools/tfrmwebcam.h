#pragma once

// "Webcam - Aquisição de Imagem": the live picture of the workstation's camera, "Gravar"
// writes the frame shown as a JPEG file into the product pictures' folder (where "Inserir
// imagem de um arquivo" then finds it), says where and closes, "Fechar" closes. Without a camera the picture area says
// so and only "Fechar" is offered.

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace kd::camera {
class Camera;
} // namespace kd::camera

namespace kd::catalogue {

class Tfrmwebcam : public QDialog
{
    Q_OBJECT

public:
    // device: the workstation's camera setting (empty: the first capture device).
    explicit Tfrmwebcam(const QString &device, QString folder, QWidget *owner = nullptr);
    ~Tfrmwebcam() override;

    // The file "Gravar" wrote; empty when none was.
    const QString &file() const { return m_file; }
    // Whether the camera shows a picture.
    bool hasCamera() const;
    void gravar();

    static QString noCameraText()
    {
        return QStringLiteral("Nenhuma câmera foi encontrada neste computador. Conecte uma "
                              "webcam (ou indique o dispositivo em ini/com.ini, seção "
                              "[Camera], Dispositivo) e abra esta janela de novo.");
    }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    camera::Camera *m_camera;
    QLabel *m_picture;
    QPushButton *m_bgravar;
    QString m_folder;
    QString m_file;
    bool m_started = false;
};

} // namespace kd::catalogue
