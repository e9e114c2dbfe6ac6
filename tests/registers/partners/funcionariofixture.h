#pragma once

// A workstation for the carrier and employee registers, with the look-up windows by class
// name.

#include "support/workstation.h"

#include "platform/db/query.h"
#include "registers/lookups/lookupforms.h"

namespace kd::testing {

class CadastroFixture : public WorkstationTest
{
protected:
    void SetUp() override
    {
        WorkstationTest::SetUp();
        if (HasFatalFailure())
            return;
        lookups::registerForms(m_forms, *m_modulo);
    }
};

} // namespace kd::testing
