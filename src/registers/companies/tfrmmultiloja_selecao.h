#pragma once

#include "frame/multistorereplay.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QListWidget;
class QPushButton;

namespace kd::frame {
class BranchSwitch;
} // namespace kd::frame

namespace kd::companies {

// "Multi Loja - Seleção": the branches of the main window with a tick each; "F2 | Gravar"
// replays the queued operations in the ticked branches (MultiStoreReplay), "ESC | Cancelar"
// closes without replaying. After it closed, callers read multiloja_cnpjs_sel (reads).
class Tfrmmultiloja_selecao : public QDialog
{
    Q_OBJECT

public:
    // names and cnpjs in the main window's order; current: the branch in use.
    Tfrmmultiloja_selecao(frame::BranchSwitch &branches, const QStringList &names,
                          const QStringList &cnpjs, int current, QWidget *owner = nullptr);

    void AddQuery(db::Dataset &query, frame::Ttipoop kind, const QString &keyFields = {},
                  const QString &keyValue = {});

    QListWidget *lojas() const { return m_lojas; }
    void setTicked(int index, bool ticked);
    void tickAll(bool ticked);

    // "F2 | Gravar" and "ESC | Cancelar".
    void gravar();
    void cancelar();

    const QStringList &multiloja_cnpjs_sel() const { return m_selected; }
    const frame::ReplayOutcome &outcome() const { return m_outcome; }

private:
    frame::MultiStoreReplay m_replay;
    QStringList m_names;
    QStringList m_cnpjs;
    int m_current;
    QListWidget *m_lojas = nullptr;
    QCheckBox *m_all = nullptr;
    QStringList m_selected;
    frame::ReplayOutcome m_outcome;
};

} // namespace kd::companies
