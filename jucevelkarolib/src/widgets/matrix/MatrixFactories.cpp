/*
 * Ties the element names of the matrix family to the static Create functions that build them, so
 * that the registry can make frame and rows by name.
 */
#include "jucevelkarolib/src/widgets/matrix/MatrixFactories.h"

#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/widgets/matrix/MatrixHighlight.h"
#include "jucevelkarolib/src/widgets/matrix/MatrixLine.h"

namespace Velkaro::JuceVelkaroLib
{

void RegisterMatrixComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry)
{
    registry.Add("matrixhighlight", &MatrixHighlight::Create);
    registry.Add("matrixline", &MatrixLine::Create);
}

} // namespace Velkaro::JuceVelkaroLib
