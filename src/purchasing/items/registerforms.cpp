/*
 * Registers the purchase windows through the note's own registration, passing a callback that
 * installs the item editor.
 */
#include "purchasing/items/registerforms.h"

#include "purchasing/items/tfrmcompra_item.h"
#include "purchasing/note/registerforms.h"

namespace kd::purchasing::items {

void registerForms(ui::FormRegistry &forms, frame::FrameServices &frame)
{
    purchasing::registerForms(forms, frame, [](PurchaseServices &s) { installItemEditor(s); });
}

} // namespace kd::purchasing::items
