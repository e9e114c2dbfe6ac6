#pragma once

#include "stock/ledger/ledger.h"

#include <QDateTime>
#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kd::ui {
class DateBox;
} // namespace kd::ui

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::stock {

// "PRODUTO | Movimentar Estoque": an entry or an exit of one product typed by hand, with
// its components when it has a recipe. The rows are written by ManualMovement, all of one
// save in one unit of work; an exit first asks for a new log-in ("Excluir PRODUTO", level 4).
class Tfrmproduto_movimentar : public QDialog
{
    Q_OBJECT

public:
    // The permission prompt (autentica): the text and the level asked for.
    using Authorizer = std::function<bool(const QString &funcao, int nivel)>;

    Tfrmproduto_movimentar(frame::Tfrmmodulo &modulo, Authorizer authorizer,
                           QWidget *owner = nullptr);
    ~Tfrmproduto_movimentar() override;

    // Shows the product: code, description, unit and balance in the labels, quantity 1,
    // unit value and total at its sale price. The product registers open the window by
    // class name and call this by name (QMetaObject::invokeMethod). False when the product
    // does not exist.
    Q_INVOKABLE bool abrirProduto(const QString &codigo);

    void setCodeSource(Ledger::CodeSource codes) { m_codes = std::move(codes); }
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // The show: today's date, which takes the focus. Runs at the first show.
    void prepare();
    // Leaving quantity, unit value or total: total = quantity x unit value.
    void calcularTotal();
    // "F2 | Gravar": checks, asks for the exit's authorisation, writes and closes.
    void gravar();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *numberEdit(const QString &name);

    frame::Tfrmmodulo &m_modulo;
    Authorizer m_authorizer;
    Ledger::CodeSource m_codes;
    std::function<QDateTime()> m_clock = &QDateTime::currentDateTime;
    QString m_codigo;
    bool m_prepared = false;
    QLabel *m_LCODIGO = nullptr;
    QLabel *m_LPRODUTO = nullptr;
    QLabel *m_lunidade = nullptr;
    QLabel *m_LESTOQUE = nullptr;
    ui::DateBox *m_DateEdit1 = nullptr;
    QComboBox *m_ComboBox1 = nullptr;
    QLineEdit *m_rqtde = nullptr;
    QLineEdit *m_runitario = nullptr;
    QLineEdit *m_rtotal = nullptr;
    QPushButton *m_bgravar = nullptr;
    QPushButton *m_bcancelar = nullptr;
};

} // namespace kd::stock
