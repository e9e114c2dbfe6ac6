#pragma once

// The non-modal NF-e status window shown while the NF-e component talks to the tax
// authority. mostraStatus/fechaStatus (dialogs.h) drive it.

#include <QWidget>

class QLabel;

namespace kd::dialogs {

class TfrmStatus : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmStatus(QWidget *parent = nullptr);

    // The window of the program, created on first use.
    static TfrmStatus *instance();
    // The window if it exists now, else nullptr.
    static TfrmStatus *current();

    QLabel *lblStatus = nullptr;
};

} // namespace kd::dialogs
