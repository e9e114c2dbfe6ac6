/*
 * Lets the user view, add and remove the photos of the quote being edited. The photos live in the
 * window's draft, not here: reload rebuilds the list from it on draftShown and after each addition
 * or removal, and a list row equals the photo's index in the draft. Both ways of adding end in
 * addImage. The camera button is a two-step switch whose state is the camera's isActive.
 */
#include "quotes/mail/photospage.h"

#include "platform/camera/camera.h"
#include "platform/dialogs/dialogs.h"
#include "quotes/tfrmorcamento.h"

#include <QBuffer>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace kd::quotes::mail {

QuotePhotosPage::QuotePhotosPage(TfrmOrcamento &window, QString cameraDevice, QWidget *parent)
    : QWidget(parent)
    , m_window(window)
    , m_device(std::move(cameraDevice))
{
    setObjectName(QStringLiteral("QuotePhotosPage"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *left = new QVBoxLayout;
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lstFotos"));
    left->addWidget(m_list, 1);
    m_add = new QPushButton(QStringLiteral("Adicionar"), this);
    m_add->setObjectName(QStringLiteral("btnAddFoto"));
    m_take = new QPushButton(QStringLiteral("Webcam"), this);
    m_take->setObjectName(QStringLiteral("btnTiraFoto"));
    m_remove = new QPushButton(QStringLiteral("Remover"), this);
    m_remove->setObjectName(QStringLiteral("btnRemoveFoto"));
    for (QPushButton *b : {m_add, m_take, m_remove}) {
        // In a dialog push buttons are auto-default, and Enter could otherwise press one of these.
        b->setAutoDefault(false);
        left->addWidget(b);
    }
    layout->addLayout(left);
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("imgFoto"));
    m_picture->setMinimumSize(320, 240);
    m_picture->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_picture, 1);
    m_video = new QLabel(this);
    m_video->setObjectName(QStringLiteral("VideoCap1"));
    m_video->setMinimumSize(320, 240);
    m_video->setVisible(false);
    layout->addWidget(m_video, 1);

    connect(m_list, &QListWidget::currentRowChanged, this, &QuotePhotosPage::showPhoto);
    connect(m_add, &QPushButton::clicked, this, &QuotePhotosPage::addFromFile);
    connect(m_take, &QPushButton::clicked, this, &QuotePhotosPage::cameraClick);
    connect(m_remove, &QPushButton::clicked, this, &QuotePhotosPage::removeSelected);
    connect(&m_window, &TfrmOrcamento::draftShown, this, &QuotePhotosPage::reload);
    reload();
}

QuotePhotosPage::~QuotePhotosPage() = default;

void QuotePhotosPage::reload()
{
    // Without the block, clearing and filling the list could fire currentRowChanged and run
    // showPhoto. The picture box is therefore left as it is, and addImage and removeSelected set
    // it themselves.
    const QSignalBlocker block(m_list);
    m_list->clear();
    const int n = int(m_window.draft().photos.size());
    for (int i = 1; i <= n; ++i)
        m_list->addItem(QStringLiteral("Foto %1").arg(i));
    m_list->setCurrentRow(-1);
}

void QuotePhotosPage::showPhoto(int index)
{
    const auto &photos = m_window.draft().photos;
    QPixmap pixmap;
    // Row -1, an index past the end and data that does not decode all give an empty pixmap, which
    // blanks the box.
    if (index >= 0 && index < photos.size())
        pixmap.loadFromData(photos.at(index).img);
    m_picture->setPixmap(pixmap);
}

void QuotePhotosPage::addImage(const QByteArray &data)
{
    m_window.addPhoto(data);
    reload();
    // reload leaves no row selected, so the new photo is drawn from its data here; removing it
    // needs its entry selected first.
    QPixmap pixmap;
    pixmap.loadFromData(data);
    m_picture->setPixmap(pixmap);
}

void QuotePhotosPage::addFromFile()
{
    if (!m_window.isEditing())
        return;
    const QString path = dialogs::openFile(
        QStringLiteral("Foto"), {},
        QStringLiteral("Imagens (*.png *.jpg *.jpeg *.bmp);;Todos (*)"));
    if (path.isEmpty())
        return;
    QFile file(path);
    const QByteArray data = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    QPixmap check;
    // A file that cannot be opened leaves data empty, which fails to decode as well, so one
    // message covers both cases.
    if (!check.loadFromData(data)) {
        dialogs::error(QStringLiteral("Erro"), QStringLiteral("Imagem inválida: ") + path);
        return;
    }
    // The file's own image data, as it stands.
    addImage(data);
}

void QuotePhotosPage::cameraClick()
{
    if (!m_window.isEditing())
        return;
    // Created on first use and kept for later shots; as a child of the page it is deleted with it.
    if (!m_camera) {
        m_camera = new kd::camera::Camera(m_device, this);
        connect(m_camera, &kd::camera::Camera::frameReady, this, [this](const QImage &frame) {
            m_video->setPixmap(QPixmap::fromImage(frame).scaled(
                m_video->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        });
    }
    if (!m_camera->isActive()) {
        if (!m_camera->start()) {
            dialogs::error(QStringLiteral("Erro"), m_camera->errorString());
            return;
        }
        // While the preview runs, this button is the one left to click, and it takes the picture.
        m_add->setVisible(false);
        m_remove->setVisible(false);
        m_video->setVisible(true);
        return;
    }
    // The frame is taken before the camera stops. The page leaves the preview even when the frame
    // is null; then no photo is added.
    const QImage frame = m_camera->grab();
    m_camera->stop();
    m_video->setVisible(false);
    m_add->setVisible(true);
    m_remove->setVisible(true);
    if (frame.isNull())
        return;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    frame.save(&buffer, "PNG");
    addImage(png);
}

void QuotePhotosPage::removeSelected()
{
    if (!m_window.isEditing())
        return;
    const int row = m_list->currentRow();
    if (row < 0)
        return;
    m_window.removePhoto(row);
    reload();
    m_picture->clear();
}

} // namespace kd::quotes::mail
