#pragma once

#include "exchange/legacy/transfertables.h"

#include "platform/db/connection.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace kd::db {
class Transaction;
} // namespace kd::db

namespace kd::paradox {
class LegacySource;
} // namespace kd::paradox

namespace kd::exchange::legacy {

// The legacy transfer's one unit of work: a connection to the target database under the
// administrator's account, with one transaction from the window's opening to "Fechar", which
// keeps all of it (finish(true)) or none. Each tool runs under a savepoint of its own, so a
// tool that fails leaves nothing of itself and the earlier work stands. Because the session
// holds its changes so long, it opens only while no other workstation is attached to the
// database: start() refuses otherwise. Every failure throws kd::Error with the database
// layer's text; nothing here shows a message.
class LegacySession
{
public:
    // Told after each row of a long run (row number from 1, row count).
    using Progress = std::function<void(int row, int rows)>;

    explicit LegacySession(const db::ConnectionParams &target);
    ~LegacySession();
    LegacySession(const LegacySession &) = delete;
    LegacySession &operator=(const LegacySession &) = delete;

    // Connects and begins the unit of work. Throws when the database cannot be reached or
    // another workstation is attached (the message names how many attachments).
    void start();
    bool isActive() const;
    db::Connection &connection() { return *m_connection; }

    // Attachments to the database other than this program's own connections.
    int otherAttachments();

    // Commits (keep) or rolls back everything of the session and disconnects.
    void finish(bool keep);

    // One transfer button: every legacy row into the target table, then the code columns
    // zero-filled over the whole table. Returns the number of rows copied.
    int transfer(const TransferTable &table, const paradox::LegacySource &source,
                 const Progress &progress = {});

    // "Codificar Campos": each value of the column listed (and zero-filled to `zeros`
    // characters when zeros > 0, never cut). Table and column must be in the catalogue.
    QStringList codificarCampos(const QString &tabela, const QString &campo, int zeros,
                                const Progress &progress = {});
    // "Unificar Campos (String)": campo = campo2 + " " + campo1 on every row.
    int unificarCampos(const QString &tabela, const QString &campo2, const QString &campo1,
                       const QString &campo);

    // "Criar Produtos em Branco": quantidade products from the initial code on; the product
    // counter is moved past the last. Returns the codes made.
    QStringList criarProdutosEmBranco(int quantidade, int codigoInicial);

    struct Cleanup
    {
        bool caixa = false;
        bool recebidas = false;
        bool vendas = false;
        bool movimento = false;
    };
    // "Zerar movimento temporário" up to and including the date. Removed product movements
    // keep every balance: their effect moves into ESTOQUE_INICIAL.
    void zerarMovimento(const QDate &ate, const Cleanup &what);

    // Whether a tool has written anything the session still holds.
    bool hasChanges() const { return m_changed; }
    // A session that holds nothing begins its unit of work again, so that it reads what
    // others committed meanwhile (a wipe through another connection). Throws when it holds
    // changes.
    void renewSnapshot();

    // The item rows of a purchase (c000088) or invoice (c000062) without a code get one from
    // the counter "000032"; `given` is told each code. Returns how many.
    int ajustarCodigosItens(const QString &tabela,
                            const std::function<void(const QString &code, int count)> &given = {});

    // The balance of every product rebuilt: ESTOQUE_INICIAL the register's stock, ENTRADAS
    // and SAIDAS from its movements, ESTOQUE_ATUAL their sum. Returns the products done.
    int ajustarEstoque(const Progress &progress = {});

private:
    template<typename F>
    auto underSavepoint(const char *name, F &&work);
    QString nextCode(const QString &counter);
    void ensureActive() const;

    std::unique_ptr<db::Connection> m_connection;
    std::unique_ptr<db::Transaction> m_transaction;
    bool m_changed = false;
};

// The catalogue's spelling of a table, quoted for SQL; empty when the catalogue has none.
QString catalogueTable(const QString &name);
// The catalogue's spelling of a column of that table, quoted; empty when it has none.
QString catalogueColumn(const QString &table, const QString &column);

} // namespace kd::exchange::legacy
