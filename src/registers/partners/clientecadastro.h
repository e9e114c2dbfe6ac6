#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace kd::db {
class Connection;
}

namespace kd::partners {

// Another customer that already carries a name.
struct ClienteHomonimo
{
    QString codigo;
    QString nome;
    QString endereco;
};

// The statements of the customer register that are not the customer row itself: look-ups
// for duplicates and use, the pictures (c000140) and authorised buyers (c000070) that
// belong to a customer, and the purchase sums of its financial page. Every value reaches
// the database as a bound parameter. Database failures throw kd::db::Error.
class ClienteCadastro
{
public:
    using CodeSource = std::function<QString(const QString &counter)>;

    ClienteCadastro(db::Connection &conexao, CodeSource codes);

    // Code of the first customer whose CPF is exactly cpf (as stored); empty when none.
    QString codigoPorCpf(const QString &cpf) const;
    // Another customer (code other than own) whose upper-cased name equals nome's.
    std::optional<ClienteHomonimo> homonimo(const QString &nome, const QString &own) const;
    // Whether any receivable (open or paid) or any sale names the customer.
    bool temParcelas(const QString &codigo) const;
    bool temVendas(const QString &codigo) const;

    // Picture rows of the customer, in the order the list shows them.
    QStringList fotos(const QString &codigo) const;
    QByteArray foto(const QString &codigoFoto) const;
    // Stores a picture for the customer in a unit of work of its own (or the caller's);
    // answers the picture row's code.
    QString adicionarFoto(const QString &codigo, const QByteArray &imagem);
    void removerFoto(const QString &codigoFoto);
    // Removes the pictures and authorised buyers recorded under a code: what a cancelled
    // inclusion left must not pass to the next customer given that code.
    void removerAnexos(const QString &codigo);
    int autorizados(const QString &codigo) const;

    // Sum of TOTAL of every sale of the customer, whatever its state.
    double totalCompras(const QString &codigo) const;
    // Twelve monthly sums of the customer's sales, the oldest month first and the month
    // of hoje last.
    QList<double> comprasMensais(const QString &codigo, const QDate &hoje) const;
    // The first day of each of those months, in the same order.
    static QList<QDate> mesesCompras(const QDate &hoje);

    // The receipts of an instalment as the payments panel lists them.
    QStringList pagamentos(const QString &codigoConta, const QString &codigoCliente) const;

private:
    db::Connection &m_conexao;
    CodeSource m_codes;
};

} // namespace kd::partners
