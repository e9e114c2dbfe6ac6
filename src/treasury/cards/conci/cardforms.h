#pragma once

// The small forms of the card reconciliation: the hand entry of a card sale
// ("Lançamento de Cartão"), the change of an open receivable ("CARTÃO | Alterar") and the
// settlement ("Pagamento | Baixa").

#include "treasury/cards/conci/cardledger.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class DateBox;
} // namespace kd::ui

namespace kd::cards {

// The administrator and customer fields the entry and change forms share.
class CardFields : public QDialog
{
    Q_OBJECT

public:
    CardFields(frame::Tfrmmodulo &modulo, QWidget *owner);

    // Leaving "Bandeira:" with a code: a c000013 card administrator, or "Registro não
    // encontrado!" and both fields emptied; empty: the card look-up.
    void leaveAdmin();
    // Zero-filled to six digits; "000000" or empty opens the customer look-up.
    void leaveCustomer();
    // Net = value − fee.
    void leaveFee();

    QLineEdit *ebanco() const { return m_banco; }
    QLineEdit *enome_banco() const { return m_nomeBanco; }
    QLineEdit *ecliente() const { return m_cliente; }
    QLineEdit *enome_cliente() const { return m_nomeCliente; }
    QLineEdit *evalor() const { return m_valor; }
    QLineEdit *ecomissao() const { return m_comissao; }
    QLineEdit *eliquido() const { return m_liquido; }
    QLineEdit *ecodvenda() const { return m_codvenda; }
    ui::DateBox *edata() const { return m_data; }
    ui::DateBox *edata_pgto() const { return m_dataPgto; }
    QComboBox *combotipo() const { return m_tipo; }
    QSpinBox *eparcela() const { return m_parcela; }

protected:
    // Builds the common fields; feeCaption names the fee field.
    void buildFields(const QString &feeCaption);
    // The amount in the box; throws text::NumberError naming its caption.
    double amount(QLineEdit *edit) const;
    void chooseAdmin();
    virtual void adminChosen(const CardAdministrator &) {}

    frame::Tfrmmodulo &m_modulo;
    CardLedger m_ledger;
    QLineEdit *m_banco = nullptr;
    QLineEdit *m_nomeBanco = nullptr;
    QLineEdit *m_cliente = nullptr;
    QLineEdit *m_nomeCliente = nullptr;
    QLineEdit *m_valor = nullptr;
    QLineEdit *m_comissao = nullptr;
    QLineEdit *m_liquido = nullptr;
    QLineEdit *m_codvenda = nullptr;
    ui::DateBox *m_data = nullptr;
    ui::DateBox *m_dataPgto = nullptr;
    QComboBox *m_tipo = nullptr;
    QSpinBox *m_parcela = nullptr;
};

class Tfrm_conci_cartao_ficha : public CardFields
{
    Q_OBJECT

public:
    explicit Tfrm_conci_cartao_ficha(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);

    // What the quote billing and the cash conference preset.
    void setSomatorio(double value);
    void setDiferenca(double value);
    void setSaleCode(const QString &code);
    void setCustomer(const QString &code);

    // Fee and net from the value and the administrator's rate.
    void leaveValue();
    // Writes the N receivables in one unit of work; false when refused or failed.
    bool confirmar();
    QStringList written() const { return m_written; }

    QLineEdit *rsomatorio() const { return m_somatorio; }
    QLineEdit *rdiferenca() const { return m_diferenca; }

protected:
    void adminChosen(const CardAdministrator &admin) override;

private:
    double m_rate = 0;
    QLineEdit *m_somatorio = nullptr;
    QLineEdit *m_diferenca = nullptr;
    QStringList m_written;
};

class Tfrm_conci_cartao_alterar : public CardFields
{
    Q_OBJECT

public:
    Tfrm_conci_cartao_alterar(frame::Tfrmmodulo &modulo, const CardRow &row,
                              std::function<void(const QString &, int)> userLog,
                              QWidget *owner = nullptr);

    // Checks the administrator and customer, writes the user-log line, fills the
    // pending-entry block (lanc_*) of the data module and closes.
    bool confirmar();
    // What was confirmed; nothing when cancelled.
    const std::optional<CardChange> &change() const { return m_change; }

protected:
    void adminChosen(const CardAdministrator &admin) override;

private:
    std::function<void(const QString &, int)> m_userLog;
    std::optional<CardChange> m_change;
};

class Tfrm_conci_Cartao_PGTO : public QDialog
{
    Q_OBJECT

public:
    Tfrm_conci_Cartao_PGTO(double liquido, double anticipationFee, QWidget *owner = nullptr);

    void setAnticipation(bool on);
    bool confirmar();

    QDate date() const;
    double received() const { return m_received; }
    bool anticipated() const;

    ui::DateBox *edata() const { return m_data; }
    QLineEdit *evalor() const { return m_valor; }
    QCheckBox *cantecipacao() const { return m_antecipacao; }
    QLineEdit *etaxa() const { return m_taxa; }

private:
    double m_liquido = 0;
    double m_fee = 0;
    double m_received = 0;
    ui::DateBox *m_data = nullptr;
    QLineEdit *m_valor = nullptr;
    QCheckBox *m_antecipacao = nullptr;
    QLineEdit *m_taxa = nullptr;
};

} // namespace kd::cards
