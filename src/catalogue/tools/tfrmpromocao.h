#pragma once

#include "platform/ui/registerwindow.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QListWidget;
class QPushButton;
class QLabel;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::catalogue {

// The product list of a kit promotion (ENTRADA of TIPO_ENTRADA 3): pairs of product code and
// quantity, each followed by ";".
namespace promokit {
using Pair = QPair<QString, QString>; // code, quantity
QList<Pair> parse(const QString &entrada);
QString join(const QList<Pair> &pairs);
} // namespace promokit

// "PROMOÇÕES | Ficha de Cadastro": the promotion rules of c000139. A register only: nothing
// sold reads it.
class TfrmPromocao : public ui::RegisterWindow
{
    Q_OBJECT

public:
    TfrmPromocao(frame::Tfrmmodulo &modulo, ui::RegisterServices &services,
                 ui::FormRegistry *forms, QWidget *owner = nullptr);

    // "..." beside the trigger name.
    void escolherEntrada();
    // "Clique aqui para Editar e Visualizar o Kit".
    void editarKit();
    // The trigger name as the record and kind make it.
    void mostrarNomeEntrada();

protected:
    QString codeCounter() const override { return QStringLiteral("000139"); }
    void newRecord() override;
    QString userLogText(int kind) const override;
    QString deleteAuthorisationText() const override { return QStringLiteral("Excluir Promo"); }
    QWidget *firstField() const override;
    void currentRecordChanged() override;

private:
    void syncPeriod();

    frame::Tfrmmodulo &m_modulo;
    ui::FormRegistry *m_forms;
    QLineEdit *m_edescricao, *m_enome_entrada;
    QComboBox *m_ctipo_entrada;
    QPushButton *m_bentrada, *m_bkit;
    QLineEdit *m_eqt_entrada;
    QLabel *m_lqt_entrada;
    QDateTimeEdit *m_dinicio, *m_dfim;
    bool m_syncing = false;
};

// "Kits Promocionais": the kit list of a promotion, edited line by line.
class Tfrmpromocao_kit : public QDialog
{
    Q_OBJECT

public:
    // pick: a product from the product look-up, as code and description (empty: none).
    using ProductPicker = std::function<QPair<QString, QString>(QWidget *owner)>;
    Tfrmpromocao_kit(frame::Tfrmmodulo &modulo, const QString &entrada, ProductPicker pick,
                     QWidget *owner = nullptr);

    const QString &entrada() const { return m_entrada; }
    QListWidget *lista() const { return m_list; }

    void escolher();
    void adicionar();
    void remover();

signals:
    void entradaChanged(const QString &entrada);

private:
    void fill();

    frame::Tfrmmodulo &m_modulo;
    QString m_entrada;
    ProductPicker m_pick;
    QString m_code;
    QListWidget *m_list;
    QLineEdit *m_nome, *m_qt;
    QPushButton *m_adicionar;
};

} // namespace kd::catalogue
