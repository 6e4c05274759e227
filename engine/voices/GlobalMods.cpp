/*
 * Gives the matrix its name and starting rate.
 */
#include "engine/voices/GlobalMods.h"

namespace Velkaro::Processor
{

GlobalMods::GlobalMods() : MonoModulations("Modulations")
{
    // The base is already constructed here.
    SetSampleRate(44100.0f);
}

GlobalMods::~GlobalMods() = default;

} // namespace Velkaro::Processor
