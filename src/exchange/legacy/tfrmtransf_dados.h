#pragma once

#include "exchange/legacy/legacysession.h"
#include "exchange/legacy/legacysettings.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace kd::ui {
class DateBox;
} // namespace kd::ui

namespace kd::exchange::legacy {

struct LegacyServices
{
    LegacySettings settings;
    // The protected-action log-in (operation, level).
    std::function<bool(const QString &, int)> autentica;
    // The workstation's main database, the one "Zerar Banco de Dados" empties (through a
    // connection of its own under the target's account). Empty: the target's.
    db::ConnectionParams mainConnection;
    // Where the copy of an embedded database goes before it is emptied.
    QString backupFolder;
    // The workstation's main connection closed while "Zerar Banco de Dados" empties the
    // database, and opened again afterwards (whatever the wipe's outcome), so that none of its
    // open reads holds the rows and every window reads the emptied database afresh.
    std::function<void()> disconnectMain;
    std::function<void()> reconnectMain;
};

// "Exportação de Dados Senvaro/Tarvelmo+": the legacy tables copied one button at a time
// and the migration tools, all in one session kept or dropped at "Fechar" (the only way out).
class Tfrmtransf_dados : public QDialog
{
    Q_OBJECT

public:
    // The window with its session started, or null after telling the user why it cannot open
    // (another workstation attached, the database out of reach).
    static Tfrmtransf_dados *create(LegacyServices services, QWidget *owner = nullptr);

    LegacySession &session() { return *m_session; }
    QString lastBackup() const { return m_lastBackup; }

    void transferir(const QString &caption);
    void codificar();
    void unificar();
    void criarProdutosEmBranco();
    void zerarBanco();
    void zerarMovimento();
    void ajustarCodigos(const QString &tabela, QPushButton *button);
    void ajustarEstoque();
    void fechar();

protected:
    void reject() override;

private:
    Tfrmtransf_dados(LegacyServices services, std::unique_ptr<LegacySession> session,
                     QWidget *owner);
    void build();
    bool failed(const std::function<void()> &work, const QString &what);

    LegacyServices m_services;
    std::unique_ptr<LegacySession> m_session;
    QString m_lastBackup;
    QProgressBar *m_progress = nullptr;
    QProgressBar *m_progressEstoque = nullptr;
    QPlainTextEdit *m_memo = nullptr;
    QLineEdit *m_tabela = nullptr;
    QLineEdit *m_campo = nullptr;
    QLineEdit *m_zeros = nullptr;
    QLineEdit *m_tabela2 = nullptr;
    QLineEdit *m_campo2 = nullptr;
    QLineEdit *m_campo1 = nullptr;
    QLineEdit *m_campoU = nullptr;
    ui::DateBox *m_data = nullptr;
    QCheckBox *m_caixa = nullptr;
    QCheckBox *m_recebidas = nullptr;
    QCheckBox *m_vendas = nullptr;
    QCheckBox *m_movimento = nullptr;
    bool m_busy = false;
};

} // namespace kd::exchange::legacy
