#pragma once

// The member functions of KeyboardZoneT, one header per stage: included only
// where the template is instantiated (the zone's own file and the tests'
// stand-in zones); everything else sees the explicit instantiation.

#include "engine/voices/KeyboardZoneControls.h"
#include "engine/voices/KeyboardZoneNotes.h"
#include "engine/voices/KeyboardZonePrepare.h"
#include "engine/voices/KeyboardZoneProcess.h"
#include "engine/voices/KeyboardZoneSamples.h"
#include "engine/voices/KeyboardZoneSetup.h"
#include "engine/voices/KeyboardZoneVoices.h"
