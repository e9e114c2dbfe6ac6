#pragma once

// "Aviso de Impressão": the layout and the copies of a service order's printout, shown after
// the order was saved or closed. The two report templates are previewed; the text layouts
// go to the matrix printer's path. The window writes nothing; a device error is shown and
// the window stays for another try.

#include "serviceorders/printing/ostextframe.h"

#include <QDialog>

#include <functional>
#include <memory>

class QComboBox;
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

namespace kd::serviceorders {

struct OsPrintServices
{
    explicit OsPrintServices(frame::Tfrmmodulo &m)
        : modulo(m)
    {
    }

    frame::Tfrmmodulo &modulo;
    QString programFolder; // where rel\ is; empty: the program's folder
    // Shows a prepared template; by default the preview window.
    std::function<void(report::Report &report)> preview;
    // The device of a configured path; by default textprint::sinkForPath.
    std::function<std::unique_ptr<textprint::PrintSink>(const QString &path)> sink;
};

class Tfrmos_impressao : public QDialog
{
    Q_OBJECT

public:
    // Which OS form opened the window: its family's entries only are offered.
    enum class Family { General, Auto };
    enum Entry { A4 = 4, RazaoLaser = 5 };

    Tfrmos_impressao(OsPrintServices services, OsPrintData data, Family family,
                     QWidget *owner = nullptr);

    // "Imprimir": the chosen entry, then the window closes (not after a device error).
    void imprimir();

    QComboBox *combo_modelo() const { return m_modelo; }
    QSpinBox *evias() const { return m_vias; }
    bool offered(int position) const;

    static QStringList entries();
    // The entry the configured layout (OS_TIPONOTA) stands for; -1 for none.
    static int preselected(int tipoNota, int ramoLoja, int st);

private:
    // False when a template or the device failed (the message shown).
    bool runTemplate();
    bool runText(int position);

    OsPrintServices m_services;
    OsPrintData m_data;
    Family m_family;
    QComboBox *m_modelo = nullptr;
    QSpinBox *m_vias = nullptr;
};

// The print data of the order an OS form shows: the order, its customer, the form's
// instalment grid, whether the form was closed; throws kd::db::Error.
OsPrintData printDataOf(frame::Tfrmmodulo &modulo, const OsWorkingSet &order,
                        const QList<receivables::PlanRow> &grid, bool closedForm);

} // namespace kd::serviceorders
