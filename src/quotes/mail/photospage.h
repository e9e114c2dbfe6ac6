#pragma once

// The "Fotos" page of the quote window: one entry "Foto n" per photo of the quote on screen,
// a picture box, a photo from a file, from the camera (first click previews, second grabs the
// frame) and removal. Photos join the quote's edit and are written with it ("F2 | Gravar"),
// or dropped with it; captures are stored as PNG.

#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;

namespace kd::camera {
class Camera;
} // namespace kd::camera

namespace kd::quotes {
class TfrmOrcamento;
} // namespace kd::quotes

namespace kd::quotes::mail {

class QuotePhotosPage : public QWidget
{
    Q_OBJECT

public:
    // Fills the window's "tsfotos" page; device: the camera setting (camera.h).
    QuotePhotosPage(TfrmOrcamento &window, QString cameraDevice, QWidget *parent);
    ~QuotePhotosPage() override;

    void reload();
    void showPhoto(int index);
    // "btnAddFoto": a picture file through the file dialog.
    void addFromFile();
    // "btnTiraFoto".
    void cameraClick();
    // "btnRemoveFoto": the selected entry; nothing when none is selected.
    void removeSelected();

private:
    void addImage(const QByteArray &data);

    TfrmOrcamento &m_window;
    QString m_device;
    QListWidget *m_list = nullptr;
    QLabel *m_picture = nullptr;
    QLabel *m_video = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_take = nullptr;
    QPushButton *m_remove = nullptr;
    kd::camera::Camera *m_camera = nullptr;
};

} // namespace kd::quotes::mail
