#pragma once

#include "exchange/catalogue/runcontrols.h"

#include <QDate>
#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QTabWidget;

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::exchange::catalogue {

struct ExportWindowServices
{
    db::Connection &connection;
    QString programFolder; // the folder the destination starts at
    std::function<QDate()> today;
};

// "Produtos - Exportar para arquivo": the full export of the ticked tables (page "Geral") or
// the products and customers of the change log between two dates (second page), into the
// folder of "Pasta de Destino".
class Tfrmproduto_exportar : public QDialog
{
    Q_OBJECT

public:
    explicit Tfrmproduto_exportar(ExportWindowServices services, QWidget *parent = nullptr);
    ~Tfrmproduto_exportar() override;

    void BitBtn1Click(); // "Processar"
    void BitBtn2Click(); // "Fechar", or "Cancelar" while a run is going
    bool running() const { return m_run->running(); }

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override; // Esc acts as "Fechar"

private:
    void chooseFolder();

    ExportWindowServices m_services;
    QTabWidget *m_pgTopo = nullptr;
    QDateEdit *m_DateEdit1 = nullptr;
    QDateEdit *m_DateEdit2 = nullptr;
    QLineEdit *m_edestino = nullptr;
    QList<QCheckBox *> m_boxes; // in the order of ExportTable
    std::unique_ptr<RunControls> m_run;
    bool m_busy = false;
};

} // namespace kd::exchange::catalogue
