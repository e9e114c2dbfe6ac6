#pragma once

// The safe report ("Relatórios de Cofre"): the rows of a period in rel\FCR001.fr3.

#include <QDialog>

#include <functional>

class QDateEdit;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::lookups {
class ReportServices;
} // namespace kd::lookups

namespace kd::report {
class Report;
} // namespace kd::report

namespace kd::bank {

class Tfrm_cofre_rel : public QDialog
{
    Q_OBJECT

public:
    using PreviewRunner = std::function<void(report::Report &)>;

    Tfrm_cofre_rel(frame::Tfrmmodulo &modulo, lookups::ReportServices &services,
                   QWidget *owner = nullptr);

    // "Visualizar": false when nothing was shown (the message was).
    bool visualizar();

    QDateEdit *dt_inicial() const { return m_first; }
    QDateEdit *dt_final() const { return m_last; }
    void setPreviewRunner(PreviewRunner runner) { m_previewRunner = std::move(runner); }

private:
    frame::Tfrmmodulo &m_modulo;
    lookups::ReportServices &m_services;
    QDateEdit *m_first = nullptr;
    QDateEdit *m_last = nullptr;
    PreviewRunner m_previewRunner;
};

} // namespace kd::bank
