#pragma once

// The print dialog the sale closing opens after its commit: the shop's receipt layout
// preselected, the layout and copies changeable, "Imprimir" prints and closes. A printer
// failure is shown and the dialog stays open; the committed sale is never touched.

#include "salesdocs/printing/salecontext.h"
#include "salesdocs/printing/saleprintdata.h"

#include "registers/lookups/reportwindow.h"

#include <QDialog>
#include <QTime>

#include <functional>
#include <memory>

class QComboBox;
class QMenu;
class QPushButton;
class QSpinBox;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame
namespace kd::report {
class Report;
} // namespace kd::report
namespace kd::textprint {
class PrintSink;
} // namespace kd::textprint

namespace kd::salesdocs {

class Tfrmvenda_impressaoCP : public QDialog
{
    Q_OBJECT

public:
    using SinkFactory = std::function<std::unique_ptr<textprint::PrintSink>(const QString &path)>;
    using PreviewRunner = std::function<void(report::Report &)>;

    // The closing hands over what its forms hold; the dialog adds the sale row and the
    // receivables as stored, read on show.
    Tfrmvenda_impressaoCP(frame::Tfrmmodulo &modulo, SalePrintContext venda,
                          QWidget *owner = nullptr);
    ~Tfrmvenda_impressaoCP() override;

    static QStringList modelos();

    QComboBox *combo_modelo() const { return m_combo_modelo; }
    QSpinBox *evias() const { return m_evias; }
    QPushButton *bgravar() const { return m_bgravar; }
    QPushButton *bcancelar() const { return m_bcancelar; }

    const SalePrintContext &venda() const { return m_venda; }
    lookups::ReportHeader &header() { return m_header; }
    QString printerPath() const { return m_printerPath; }
    // The templates shown by the last "Imprimir".
    QStringList templatesShown() const { return m_templatesShown; }

    // Reads the sale row, its receivables and the configuration; preselects the layout.
    void FormShow();
    // "Imprimir": false when printing failed (the message was shown, the dialog stays).
    bool bgravarClick();

    void setSinkFactory(SinkFactory factory) { m_sinkFactory = std::move(factory); }
    void setPreviewRunner(PreviewRunner runner) { m_previewRunner = std::move(runner); }
    void setClock(std::function<QTime()> clock) { m_clock = std::move(clock); }
    // Where ini/com.ini is (the workstation's own printer path); by default the program's.
    void setWorkstationSettingsPath(const QString &path) { m_settingsPath = path; }
    void setProgramFolder(const QString &folder) { m_programFolder = folder; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyPrintSettings(const SalePrintSettings &settings);
    bool refreshForPrint(int index);
    bool printDocumentOf(int index);

    frame::Tfrmmodulo &m_modulo;
    SalePrintContext m_venda;
    lookups::ReportHeader m_header;
    QString m_printerPath;
    QString m_settingsPath;
    QString m_programFolder;
    QStringList m_templatesShown;
    bool m_shown = false;
    SinkFactory m_sinkFactory;
    PreviewRunner m_previewRunner;
    std::function<QTime()> m_clock;

    QComboBox *m_combo_modelo = nullptr;
    QSpinBox *m_evias = nullptr;
    QPushButton *m_bgravar = nullptr;
    QPushButton *m_bcancelar = nullptr;
    QMenu *m_PopupMenu2 = nullptr;
};

} // namespace kd::salesdocs
