#pragma once

#include <QDialog>
#include <QPoint>

#include <functional>
#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QStatusBar;
class QTableWidget;
class QWidget;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::nfe::services {
class TFisNFe;
} // namespace kd::nfe::services

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::nfeimport::manifestation {

class TSincronizaManifestacao;

struct ManifestationServices
{
    ManifestationServices(frame::Tfrmmodulo &m, nfe::services::TFisNFe &f)
        : modulo(m)
        , fisNFe(f)
    {
    }
    frame::Tfrmmodulo &modulo;
    // The program's one NF-e component.
    nfe::services::TFisNFe &fisNFe;
    // Loads the NF-e settings into the component (Inicia_NFe); empty: left as they are.
    std::function<void(nfe::services::TFisNFe &)> iniciaNFe;
    // Opens the import window (Tfrmimporta_nfe).
    ui::FormRegistry *forms = nullptr;
    // Shows a window of this one modally; empty: exec().
    std::function<int(QDialog &)> runDialog;
};

// "Download NFe de entrada": the NF-e issued to the company, their manifestation, the
// download of their XML and its import.
class TfrmManifestacao : public QDialog
{
public:
    explicit TfrmManifestacao(ManifestationServices services, QWidget *owner = nullptr);
    ~TfrmManifestacao() override;

    static QString className() { return QStringLiteral("TfrmManifestacao"); }

    void consultarPeriodo();
    void sincronizar();
    void enviarManifestacao();
    void downloadXml();
    void importarNota();

    QString status() const;
    TSincronizaManifestacao &sincronizacao() { return *m_sincroniza; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void mostrarStatus(const QString &texto);
    QString chaveAtual() const;
    QString situacaoAtual() const;
    void mostrarErro(const QString &texto);

    ManifestationServices m_services;
    std::unique_ptr<TSincronizaManifestacao> m_sincroniza;
    QWidget *m_titulo = nullptr;
    QWidget *m_botoes = nullptr;
    QDateEdit *m_dataIni = nullptr;
    QDateEdit *m_dataFin = nullptr;
    QTableWidget *m_grid = nullptr;
    QComboBox *m_notas = nullptr;
    QComboBox *m_emitente = nullptr;
    QComboBox *m_mani = nullptr;
    QStatusBar *m_status = nullptr;
    QPoint m_arrasto;
    bool m_arrastando = false;
};

} // namespace kd::nfeimport::manifestation
