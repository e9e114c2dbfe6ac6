#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::receivables::boleto {

// "CONTAS A RECEBER | Gerar Boleto": the billing-account choice of a slip request. For an
// account of kind "1" its "Gravar" issues the slips of `selecionados` itself; for any other
// kind it only confirms (continua), and the caller goes on with the chosen account.
class Tfrmcontasreceber_cedente : public QDialog
{
    Q_OBJECT

public:
    Tfrmcontasreceber_cedente(frame::Tfrmmodulo &modulo, QStringList selecionados,
                              QWidget *owner = nullptr);

    // Leaving "Cedente:"; false (focus kept) when no account has that name.
    bool leaveCedente();
    void gravar();

    bool continua() const { return m_continua; }
    QString contaCodigo() const { return m_codigo; }
    QString instrucao(int i) const;

    // Where the slips of a kind-1 account go (tests: a PDF; empty: the preview).
    QString arquivoImpressao;

private:
    void loadAccounts();
    void showAccount();

    frame::Tfrmmodulo &m_modulo;
    QStringList m_selecionados;
    QComboBox *m_cedente = nullptr;
    QLabel *m_banco = nullptr;
    QLabel *m_agencia = nullptr;
    QLabel *m_conta = nullptr;
    QLineEdit *m_instrucoes[3] = {};
    QString m_codigo;
    bool m_continua = false;
};

} // namespace kd::receivables::boleto
