#pragma once

#include "devices/scale/scalelines.h"

#include <QDate>
#include <QDialog>
#include <QList>

#include <functional>

class QComboBox;
class QFrame;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace kd::frame {
class Tfrmmodulo;
class UserLog;
} // namespace kd::frame

namespace kd::devices {

// "PRODUTOS | Exportar para Balança": the active scale products written into the files of
// the scale maker chosen in BALANCA_MODELO, then, when asked, its loading program started.
class Tfrmbalanca : public QDialog
{
    Q_OBJECT

public:
    static QString noFolderText()
    {
        return QStringLiteral("A pasta de exportação da balança não foi configurada. Informe-a "
                              "em Configurações | Configurações, aba Equipamentos, quadro "
                              "\"Balança Retaguarda\", campo \"Pasta de arquivos de "
                              "Exportação\".");
    }
    Tfrmbalanca(frame::Tfrmmodulo &modulo, frame::UserLog *userLog, QWidget *owner = nullptr);

    // FormShow: opens qrconfig and empties the memo.
    void formShow();
    // "F2 | Iniciar".
    void iniciar();

    QComboBox *combobalanca() const { return m_combo; }
    QPlainTextEdit *memo() const { return m_memo; }
    QProgressBar *barra() const { return m_barra; }

    // The day the promotion periods are compared with.
    std::function<QDate()> today = [] { return QDate::currentDate(); };
    // Tests: called after each Urano record written, with the count so far.
    std::function<void(int)> uranoAfterRecord;

    // The export folder of BALANCA_CAMINHO as a local path.
    static QString localPath(const QString &configured);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    QList<ScaleProduct> readProducts();
    void startProgram();

    frame::Tfrmmodulo &m_modulo;
    frame::UserLog *m_userLog;
    bool m_shown = false;
    QFrame *m_panel8 = nullptr;
    QComboBox *m_combo = nullptr;
    QPlainTextEdit *m_memo = nullptr;
    QProgressBar *m_barra = nullptr;
    QPushButton *m_bitbtn1 = nullptr, *m_bitbtn2 = nullptr;
};

} // namespace kd::devices
