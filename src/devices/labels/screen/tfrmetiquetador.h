#pragma once

#include "devices/labels/screen/labelqueue.h"

#include <QDialog>
#include <QHash>

#include <functional>
#include <memory>

class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLineEdit;
class QPrinter;
class QProgressBar;
class QPushButton;
class QStringListModel;

namespace kd::db {
class Dataset;
} // namespace kd::db

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::report {
class Report;
} // namespace kd::report

namespace kd::ui {
class DataGrid;
class FormRegistry;
} // namespace kd::ui

namespace kd::devices {

class TFisETQ;

// "TAM.": the sizes of a product's grid cells; the chosen one goes back in loc_retorno1
// (size), loc_retorno2 (barcode) and loc_retorno3 (price).
class Tfrmetiqueta_grade : public QDialog
{
    Q_OBJECT

public:
    Tfrmetiqueta_grade(frame::Tfrmmodulo &modulo, db::Dataset &qrgrade, QWidget *owner);

    void escolher();
    void escape();

private:
    frame::Tfrmmodulo &m_modulo;
    db::Dataset &m_grade;
};

// "ETIQUETAS DE PRODUTOS | Impressão": the workstation's label queue, filled by code,
// barcode, name or size, or with the repriced or promotion products of a period, and printed
// in one of the 25 label types (LabelRun).
class Tfrmetiquetador : public QDialog
{
    Q_OBJECT

public:
    Tfrmetiquetador(frame::Tfrmmodulo &modulo, ui::FormRegistry *forms, QWidget *owner = nullptr);
    ~Tfrmetiquetador() override;

    db::Dataset &qretiq() const { return *m_qretiq; }
    db::Dataset &QRPRODUTO() const { return *m_qrproduto; }
    db::Dataset &qrgrade() const { return *m_qrgrade; }
    LabelQueue &queue() { return m_queue; }
    TFisETQ &FisETQ() { return *m_etq; }

    // The opening (FormShow), run once when the window is first shown.
    void formShow();
    // Leaving the code cell and the name cell with what was typed (Algorithms 2 and 3).
    void codigoDigitado(const QString &texto);
    void nomeDigitado(const QString &texto);
    // "Remarcados", "Promoção" and the period's "Ok".
    void remarcados();
    void promocao();
    void periodoOk();
    void gerar();
    void imprimir();
    void editar();
    void excluir();
    // Applies the printer settings to the component and activates it.
    void ConfiguraETQ(TFisETQ &etq);

    // Where type 16 prints each queue row (0 the first); none: the default printer.
    // Previews go to `preview` when set.
    std::function<QPrinter *(int row)> labelPrinter;
    std::function<void(report::Report &)> preview;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void tipoMudou(int index);
    void modeloMudou();
    void openQueue();
    void fillFromProduct(bool byName);
    void sizeStep();
    void postRow();
    void printReport(const QString &templateName, int type);

    frame::Tfrmmodulo &m_modulo;
    ui::FormRegistry *m_forms;
    LabelQueue m_queue;
    std::unique_ptr<db::Dataset> m_qretiq, m_qrproduto, m_qrgrade;
    std::unique_ptr<TFisETQ> m_etq;
    QHash<QString, LabelProductLookup> m_lookups;
    QStringListModel *m_names = nullptr;
    bool m_shown = false;
    bool m_promocao = false;
    int m_etiqueta07 = 0, m_etiqueta07_1 = 0, m_etiqueta07_2 = 0;

    ui::DataGrid *m_grid = nullptr;
    QFrame *m_pimprimir = nullptr, *m_pperiodo = nullptr, *m_pdesconto = nullptr,
           *m_pimport = nullptr;
    QComboBox *m_tipo = nullptr, *m_impressora = nullptr, *m_modelo = nullptr, *m_porta = nullptr,
              *m_dpi = nullptr;
    QLineEdit *m_temperatura = nullptr, *m_avanco = nullptr, *m_desconto = nullptr;
    QDateEdit *m_inicial = nullptr, *m_final = nullptr;
    QPushButton *m_editar = nullptr, *m_imprimir = nullptr, *m_ok = nullptr;
    QProgressBar *m_bar = nullptr;
};

} // namespace kd::devices
