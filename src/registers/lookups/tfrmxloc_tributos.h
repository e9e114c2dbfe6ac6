#pragma once

#include "platform/ui/lookupwindow.h"

#include <memory>

namespace kd::db {
class Dataset;
} // namespace kd::db

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::lookups {

// The tax-group picker ("Grupo Tributário") over its own query `qr_trib` of all the tax
// groups (c000143), opened when the window is made. The window is hidden, not freed, when
// it closes, so that the caller reads the current row of qr_trib afterwards.
class Tfrmxloc_tributos : public ui::LocateWindow
{
    Q_OBJECT

public:
    explicit Tfrmxloc_tributos(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);
    ~Tfrmxloc_tributos() override;

    db::Dataset &qr_trib() const { return dataset(); }
    static ui::LocateSpec locateSpec();

private:
    Tfrmxloc_tributos(std::unique_ptr<db::Dataset> query, QWidget *owner);

    std::unique_ptr<db::Dataset> m_query;
};

} // namespace kd::lookups
