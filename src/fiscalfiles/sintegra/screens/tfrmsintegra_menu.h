#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::lookups {
class ReportServices;
} // namespace kd::lookups

namespace kd::ui {
class DataGrid;
class FormRegistry;
} // namespace kd::ui

namespace kd::fiscalfiles::sintegra {
class Tfrmsintegra_gerar;
} // namespace kd::fiscalfiles::sintegra

namespace kd::fiscalfiles::sintegra::screens {

// The text with every "/", "-" and "." taken out, every other character kept.
QString sonumeros(const QString &text);

// "SINTEGRA": the companies on "Informante" and the issuer row (c999999, the data module's
// qremitente) kept in edit while the window is open. Enter on a company copies it into the
// issuer row; "Ge&rar" (F5) stores the row in a unit of work of its own and opens the
// generation window with its fiscal-book pages; "&Cancelar" (F6) drops the pending changes;
// "&Sair" (Esc) closes.
class Tfrmsintegra_menu : public QDialog
{
    Q_OBJECT

public:
    using GenerationRunner = std::function<int(Tfrmsintegra_gerar &)>;

    Tfrmsintegra_menu(frame::Tfrmmodulo &modulo, ui::FormRegistry *forms,
                      std::function<bool(const QString &)> acesso,
                      lookups::ReportServices *reports, QWidget *parent = nullptr);
    ~Tfrmsintegra_menu() override;

    // The window keeps the report services it was given to own.
    void adoptReportServices(std::unique_ptr<lookups::ReportServices> services);
    // How the generation window is shown; by default modally.
    void setGenerationRunner(GenerationRunner runner) { m_runner = std::move(runner); }

    // Enter on the grid.
    void copyCompany();
    // False when the issuer row could not be stored (the error was shown).
    bool bgerarClick();
    void bcancelarClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void done(int result) override;

private:
    QLineEdit *edit(const QString &field, const QString &label, int maxLength = 0);
    void editingChanged();
    void editIssuer();

    frame::Tfrmmodulo &m_modulo;
    ui::FormRegistry *m_forms;
    std::function<bool(const QString &)> m_acesso;
    lookups::ReportServices *m_reports;
    std::unique_ptr<lookups::ReportServices> m_ownedReports;
    GenerationRunner m_runner;
    ui::DataGrid *m_grid = nullptr;
    QComboBox *m_uf = nullptr;
    QPushButton *bsair = nullptr;
    QPushButton *bgerar = nullptr;
    QPushButton *bcancelar = nullptr;
};

} // namespace kd::fiscalfiles::sintegra::screens
