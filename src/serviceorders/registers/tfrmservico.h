#pragma once

// The service register ("SERVIÇOS | Ficha de Cadastro") over the data module's qrservico: name,
// value, group and commission. A cancelled inclusion gives its code back; a service that an OS
// or an appointment names is not deleted.

#include "platform/ui/registerwindow.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class CodeField;
class FormRegistry;
} // namespace kd::ui

namespace kd::serviceorders {

class Tfrmservico : public ui::RegisterWindow
{
    Q_OBJECT

public:
    // forms opens the reports and the group list by class name (none: those keys do nothing).
    Tfrmservico(frame::Tfrmmodulo &modulo, ui::RegisterServices &services,
                ui::FormRegistry *forms = nullptr, QWidget *owner = nullptr);

    static QString nameMissingText()
    {
        return QStringLiteral("Favor informar o nome do Serviço!");
    }
    static QString groupMissingText()
    {
        return QStringLiteral("Favor informar o Grupo do Serviço!");
    }
    static QString valueMissingText()
    {
        return QStringLiteral("Favor informar o valor do Serviço!");
    }
    static QString invalidNameText()
    {
        return QStringLiteral("Favor informar um nome válido para este registro!");
    }

    ui::CodeField *ecodgrupo() const { return m_ecodgrupo; }
    // The group picker: Tfrmloc_grupo_servico, then its current group into CODGRUPO.
    void escolherGrupo();
    // "F8 | Grupos".
    void grupos();

protected:
    QString codeCounter() const override { return QStringLiteral("000011"); }
    void openDataset() override;
    bool validate() override;
    QString userLogText(int kind) const override;
    QString deleteAuthorisationText() const override { return QStringLiteral("Excluir Servicos"); }
    bool mayDelete() override;
    void locate() override;
    void reports() override;
    QWidget *firstField() const override;
    void currentRecordChanged() override;
    void modeChanged(Mode mode) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Throws text::NumberError naming the box.
    double typedValue() const;
    void showGroupName();
    void refuse(const QString &text, QWidget *focus);

    frame::Tfrmmodulo &m_modulo;
    ui::FormRegistry *m_forms;
    QLineEdit *m_eservico = nullptr;
    QLineEdit *m_evalor = nullptr;
    QLineEdit *m_ecomissao = nullptr;
    ui::CodeField *m_ecodgrupo = nullptr;
    QLabel *m_lgrupo = nullptr;
    QPushButton *m_bgrupos = nullptr;
    // While a refusal puts the focus back, the box it leaves is not checked: two boxes
    // refusing in turn would hand the focus to each other for ever.
    bool m_refusing = false;
};

} // namespace kd::serviceorders
