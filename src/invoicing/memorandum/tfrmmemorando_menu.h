#pragma once

// "MEMORANDO DE EXPORTAÇÃO | Relação": the memoranda of a period (or one by number), with
// include, alter, delete (after the question and a supervisor's log-in) and print.

#include "invoicing/memorandum/memorandumservices.h"
#include "invoicing/memorandum/memorandumstore.h"

#include <QDialog>
#include <QList>
#include <QVariantMap>

class QDateEdit;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace kd::invoicing::memorandum {

class Tfrmmemorando_menu : public QDialog
{
    Q_OBJECT

public:
    explicit Tfrmmemorando_menu(MemorandumServices services, QWidget *owner = nullptr);
    ~Tfrmmemorando_menu() override;

    static QString className() { return QStringLiteral("Tfrmmemorando_menu"); }

    QDateEdit *datai() const { return m_datai; }
    QDateEdit *dataf() const { return m_dataf; }
    QLineEdit *ememorando() const { return m_ememorando; }
    QTableWidget *grid() const { return m_grid; }
    const QList<QVariantMap> &rows() const { return m_rows; }
    // 1 include, 2 alter.
    int vopcao = 0;

    // The current month, listed.
    void FormShow();
    void Filtrar();
    // The number the next memorandum gets.
    QString proposedNumber() const;
    void Incluir();
    void Alterar();
    // True when deleted.
    bool Excluir();
    void Imprimir();
    QString currentMemorandum() const;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showDetails();

    MemorandumServices m_services;
    MemorandumStore m_store;
    QList<QVariantMap> m_rows;
    bool m_shown = false;
    QDateEdit *m_datai = nullptr, *m_dataf = nullptr;
    QLineEdit *m_ememorando = nullptr;
    QTableWidget *m_grid = nullptr;
    QLabel *m_detalhes = nullptr;
};

} // namespace kd::invoicing::memorandum
