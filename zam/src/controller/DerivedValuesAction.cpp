#include "zam/src/controller/DerivedValuesAction.h"

#include "wrapperlib/src/actions/ActionUtils.h"
#include "wrapperlib/src/vst3/BaseController.h"

namespace Velkaro::Zam
{

DerivedValuesAction::~DerivedValuesAction()
{
    for (const std::uint32_t id : mListened)
        WrapperLib::ActionUtils::RemoveListenerQuietly(mController, id, this);
}

void DerivedValuesAction::Listen(std::uint32_t id)
{
    mController->GetParamInterface(id).AddListener(this);
    mListened.push_back(id);
}

void DerivedValuesAction::Show(std::uint32_t id, float engineValue)
{
    mWriting = true;
    mEngineValues.Show(id, engineValue);
    mWriting = false;
}

void DerivedValuesAction::ShowNumber(std::uint32_t id, float value)
{
    mWriting = true;
    mEngineValues.ShowNumber(id, value);
    mWriting = false;
}

} // namespace Velkaro::Zam
