#pragma once

#include "fiscalfiles/sintegra/screens/bookselection.h"
#include "fiscalfiles/sintegra/screens/tfrmlista_entrada_sintegra.h"

#include <QDate>
#include <QObject>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

namespace kd::db {
class Dataset;
} // namespace kd::db

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::lookups {
class ReportServices;
} // namespace kd::lookups

namespace kd::ui {
class DataGrid;
} // namespace kd::ui

namespace kd::fiscalfiles::sintegra {
class Tfrmsintegra_gerar;
} // namespace kd::fiscalfiles::sintegra

namespace kd::fiscalfiles::sintegra::screens {

class SintegraBook;

// The pages "Registros" ("50 - Entrada" with "Recebidas" and "Emitidas", "50 - Saída",
// "70 - Entrada", "70 - Saída", "74 - Inventário") and "CFOP" of the generation window, over
// this workstation's work-table rows and the period's freight documents: reloaded when shown,
// filtered by CFOP or note number with their totals, sorted by a click on a column title,
// TURBO flipped by a double click, and the document reports of the print buttons.
// Showing "74 - Inventário" only reads; its "Gerar Inventário" asks and takes the snapshot.
class SintegraRecordPages : public QObject
{
    Q_OBJECT

public:
    using ReportRunner = std::function<void(Tfrmlista_entrada_sintegra &)>;

    // Adds the pages to the window's page control; they live as long as the window.
    SintegraRecordPages(Tfrmsintegra_gerar &form, frame::Tfrmmodulo &modulo,
                        lookups::ReportServices *reports);
    ~SintegraRecordPages() override;

    // How the report window is shown; by default modally.
    void setReportRunner(ReportRunner runner) { m_reportRunner = std::move(runner); }
    // The day the inventory snapshot takes its year from; by default today.
    void setToday(std::function<QDate()> today) { m_today = std::move(today); }

    // The rows of the sub-page shown (the page changes call it).
    void reload();
    // Enter in ECFOP and ECFOP2.
    void ECFOPEnter();
    void ECFOP2Enter();
    // A click on a column title of a grid.
    void sortBy(BookGrid grid, int column);
    // A double click on a row of "Recebidas", "Emitidas" or "50 - Saída".
    void flipTurbo(BookGrid grid);
    // "Imprimir" of "50 - Entrada" (entry mode) and of "70 - Entrada" (exit mode).
    void imprimirEntrada();
    void imprimirTransporte();
    // "Gerar Inventário".
    void bgerar_inventarioClick();

    db::Dataset &qrentrada_check() const { return *m_entrada; }
    db::Dataset &qrsaida_check() const { return *m_saida; }
    db::Dataset &qrtransporte_entrada() const { return *m_transporteEntrada; }
    db::Dataset &qrtransporte_saida() const { return *m_transporteSaida; }
    db::Dataset &qrinventario() const { return *m_inventario; }
    db::Dataset &qrcfop() const { return *m_cfop; }

private:
    QWidget *buildEntrada();
    QWidget *buildSaida();
    QWidget *buildTransporteEntrada();
    QWidget *buildTransporteSaida();
    QWidget *buildInventario();
    QWidget *buildCfop();
    ui::DataGrid *grid(BookGrid kind, db::Dataset &dataset, QWidget *parent, const char *name);
    QPushButton *exitButton(QWidget *parent);
    BookGrid entradaGrid() const;
    void syncPeriod();
    void openEntrada(const QString &filter, const QString &order, bool totals);
    void openSaida(const QString &filter, const QString &order, bool totals);
    void openTransporte(const QString &order, bool totals);
    void showTotal(db::Dataset &dataset, BookGrid grid, QLabel *label);
    void openReport(Tfrmlista_entrada_sintegra::Mode mode, const BookSelection &selection);
    void showError(const QString &text);

    Tfrmsintegra_gerar &m_form;
    frame::Tfrmmodulo &m_modulo;
    lookups::ReportServices *m_reports;
    std::unique_ptr<SintegraBook> m_book;
    ReportRunner m_reportRunner;
    std::function<QDate()> m_today;

    std::unique_ptr<db::Dataset> m_entrada;
    std::unique_ptr<db::Dataset> m_saida;
    std::unique_ptr<db::Dataset> m_transporteEntrada;
    std::unique_ptr<db::Dataset> m_transporteSaida;
    std::unique_ptr<db::Dataset> m_inventario;
    std::unique_ptr<db::Dataset> m_cfop;
    BookSelection m_entradaSelection;
    BookSelection m_saidaSelection;

    QTabWidget *m_pages = nullptr;
    QWidget *m_registros = nullptr;
    QWidget *m_cfopPage = nullptr;
    QTabWidget *m_records = nullptr;
    QTabWidget *m_entradaPages = nullptr;
    QDateEdit *m_first = nullptr;
    QDateEdit *m_last = nullptr;
    QCheckBox *m_registro74 = nullptr;
    QLineEdit *ECFOP = nullptr;
    QComboBox *m_filtroEntrada = nullptr;
    QLineEdit *ECFOP2 = nullptr;
    QComboBox *m_filtroSaida = nullptr;
    QLabel *rtotal_entrada = nullptr;
    QLabel *rtotal_saida = nullptr;
    QLabel *rtotal_transporte = nullptr;
};

} // namespace kd::fiscalfiles::sintegra::screens
