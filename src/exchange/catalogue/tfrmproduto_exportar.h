#pragma once

#include <QDate>
#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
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

    void BitBtn1Click(); // "Processar"
    void BitBtn2Click(); // "Fechar", or "Cancelar" while a run is going
    bool running() const { return m_running; }

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override; // Esc acts as "Fechar"

private:
    void setRunning(bool running);
    void chooseFolder();

    ExportWindowServices m_services;
    QTabWidget *m_pgTopo = nullptr;
    QDateEdit *m_DateEdit1 = nullptr;
    QDateEdit *m_DateEdit2 = nullptr;
    QLineEdit *m_edestino = nullptr;
    QGroupBox *m_GroupBox2 = nullptr;
    QLabel *m_litem = nullptr;
    QProgressBar *m_barra = nullptr;
    QPushButton *m_BitBtn1 = nullptr;
    QPushButton *m_BitBtn2 = nullptr;
    QList<QCheckBox *> m_boxes; // in the order of ExportTable
    bool m_running = false;
    bool m_busy = false;
};

} // namespace kd::exchange::catalogue
