// The thirty slider classes of the ImageTextSlider view and their constructor table.
#include "jucevelkarolib/src/widgets/sliders/SliderCreation.h"

namespace Velkaro::JuceVelkaroLib
{

#define TAVORIN_SLIDER_UNIT_VIEW ImageTextSlider
TAVORIN_SLIDER_TYPE_LIST(TAVORIN_SLIDER_INSTANTIATE_FOR_VIEW)

const SliderConstructorTable& GetImageTextSliderConstructors()
{
    static constexpr SliderConstructorTable kTable = {
        TAVORIN_SLIDER_TYPE_LIST(TAVORIN_SLIDER_CONSTRUCTOR_FOR_VIEW)};
    return kTable;
}
#undef TAVORIN_SLIDER_UNIT_VIEW

} // namespace Velkaro::JuceVelkaroLib
