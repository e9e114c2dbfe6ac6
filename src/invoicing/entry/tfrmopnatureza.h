#pragma once

#include <QDialog>

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::invoicing {

// "Lumbra | Natureza da Operação": sale (F1), return (F2) or warranty (F3) into the data
// module's natoperacao; Esc clears bcontinua_venda and keeps natoperacao.
class TfrmOpNatureza : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmOpNatureza(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);

    void choose(const QString &natureza);
    void cancel();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    frame::Tfrmmodulo &m_modulo;
};

} // namespace kd::invoicing
