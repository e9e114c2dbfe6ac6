#pragma once

#include "platform/report/report.h"

#include <QImage>
#include <QString>

namespace kd::partners {

// The password label of the employee register: a page 95 mm wide and 50 mm high with 10 mm
// margins and one centred GS1-128 barcode of the report variable `senha`, without
// human-readable text. The report is built here, not read from a template file.
//
// GS1-128 is Code 128 with FNC1 in first place, so a reader hands back the text itself. A
// text that does not begin with two digits cannot be written so and is coded as plain
// Code 128. preparar() answers false, with the reason in erro(), for an empty text or one
// the barcode cannot hold.
class EtiquetaSenha
{
public:
    // Module width of the bars in millimetres (the house label's zoom of 1.8).
    static constexpr double kModulo = 0.2646 * 1.8;

    bool preparar(const QString &senha);
    QString erro() const { return m_erro; }
    report::Report &report() { return m_report; }

    // The barcode as a picture, one module `modulo` pixels wide; null with the reason.
    static QImage codigoBarras(const QString &texto, int modulo, int *modulos, QString *erro);

private:
    report::Report m_report;
    QImage m_codigo;
    QString m_erro;
};

} // namespace kd::partners
