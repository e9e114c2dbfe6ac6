#pragma once

#include <QDialog>

namespace kd::invoicing {

// "NFe | Legenda": the pictures of the NF-e states the invoice list shows, each beside its
// caption. "Fechar" or Esc closes it, and it frees itself.
class TfrmNFE_legenda : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmNFE_legenda(QWidget *owner = nullptr);

    // The caption of a state of c000061.NFE_SITUACAO (3 to 8); empty for any other.
    static QString caption(int situacao);
};

} // namespace kd::invoicing
