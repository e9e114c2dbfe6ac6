#pragma once

// "Tabela de Preços": the ten price levels of a product (wholesale 1 to 5, retail 1 to 5),
// shown read-only; F1 to F10 choose one. A level must be chosen: Esc does not close it.

#include <QDialog>
#include <QString>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::sales {

class Tfrm_tb_preco : public QDialog
{
    Q_OBJECT

public:
    Tfrm_tb_preco(db::Connection &connection, const QString &codProduto, QWidget *owner = nullptr);

    // tipo_preco: "at1" ... "at5", "vr1" ... "vr5"; empty until chosen.
    const QString &tipoPreco() const { return m_tipoPreco; }
    void escolher(const QString &tipo);

    static QString tipo_preco(db::Connection &connection, const QString &codProduto,
                              QWidget *owner);

public slots:
    void reject() override {}

private:
    QString m_tipoPreco;
};

} // namespace kd::sales
