#!/usr/bin/env python3
"""Writes resources/Tavorin.xml, the processor contents file, from the engine's
parameter table tests/engine/processor/golden/EngineParameters.txt.

Every engine parameter becomes one plug-in parameter of the same name (its
list of steps, its range and curve kind, its starting value), so the plug-in
and the engine cannot drift apart; a test reads the written file back through
the content loader and compares it with the table row by row. Rerun after a
deliberate change of the engine's table:

    python3 scripts/make-contents-xml.py

Which parameters answer to a learnt MIDI controller is read from the
editor's GUI files (resources/gui_xml): rerun after adding or removing a
control there too.

With --check it writes nothing and exits 1 when the file differs from what
the table gives (the build's tests run it so).
"""

import os
import re
import sys
from xml.sax.saxutils import quoteattr

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
GOLDEN = os.path.join(ROOT, "tests", "engine", "processor", "golden", "EngineParameters.txt")
OUTPUT = os.path.join(ROOT, "resources", "Tavorin.xml")

RESOURCES_VERSION = "1.1.0.1554"
CONTENTS_VERSION = "1.1.0"

# What the loader adds by itself (bound to the engine by name) and must not
# be declared again.
def added_by_loader(name):
    if name == "GUI Visible" or name == "MPE_GlobalBrightness":
        return True
    for prefix in ("MPE_PitchBend_", "MPE_Aftertouch_", "MPE_Brightness_"):
        if name.startswith(prefix) and name[len(prefix):].isdigit():
            return True
    return False

# Values the engine reports rather than takes: kept internal and out of
# presets, refreshed from the engine.
METER_SUFFIXES = ("_PlayheadPosition", "_Vu_Output", "_VuMeter_Output", "_OutState", "_OutStatePhase", "_ClippingLED")
def is_meter(name):
    return name.endswith(METER_SUFFIXES) or name == "MTS_HasMaster"

INTERNAL = {"PresetLoading", "ToolTipUpdate", "ToolTipText"}

# The all-sounds-off control of the host stops every voice at once: the
# engine's panic switch.
RENAMED = {"Panic": "VST3_CtrlAllSoundsOff"}

# A fresh instance plays the initial preset ("Init", applied at start-up)
# over these starts: zone 1 over the whole keyboard and every velocity, its
# waveform looped (through the release too) and rooted at A4 (the factory
# waveforms are 440 Hz cycles), 32 voices at -12 dB, every zone linked to the
# shared voice settings (an open filter, full sustain, a short release), in
# tune at 440 Hz, at full master level, with a dry delay, reverb and chorus
# in the global chain. Zones 2 to 8 start as an idle zone a musician switches
# on: at zone 1's level, centred, 32 voices, rooted at C4 (60); their key and
# velocity ranges stay closed, so a sample chosen for one sounds only once
# its range is opened on the key strip.
# The advertised default of each parameter is the value a fresh instance
# plays, so a host's "reset to default" keeps the sound.
PLAY_DEFAULTS = {
    "MasterVolume": 1.0,
    "MasterTune": 0.5,
    "MasterTranspose": 0.5,
    "KeyboardZone1_HighNote": 1.0,
    "KeyboardZone1_HighVel": 1.0,
    "KeyboardZone1_RootNote": 69.0 / 127.0,
    "KeyboardZone1_Loop": 1.0,
    "KeyboardZone1_Polyphony": 1.0,
    "KeyboardZone1_Owned_FilterFreq": 1.0,
    "KeyboardZone1_Owned_FilterEnvS": 1.0,
    "KeyboardZone1_Owned_VCAEnvS": 1.0,
    "KeyboardZone1_Owned_VCAEnvR": 0.3,
    "KeyboardZone1_VCA_Amp": 0.40393,
    "KeyboardZone1_VCA_Pan": 0.5,
    "KeyboardZone1_LoopInRelease": 1.0,
    # Every zone follows the shared voice settings the editor's knobs edit.
    **{"KeyboardZone%d_Link" % n: 1.0 for n in range(1, 9)},
    **{"KeyboardZone%d_VCA_Amp" % n: 0.40393 for n in range(2, 9)},
    **{"KeyboardZone%d_VCA_Pan" % n: 0.5 for n in range(2, 9)},
    **{"KeyboardZone%d_Polyphony" % n: 1.0 for n in range(2, 9)},
    **{"KeyboardZone%d_RootNote" % n: 60.0 / 127.0 for n in range(2, 9)},
    "GlobalParams_FilterFreq": 1.0,
    "GlobalParams_FilterEnvS": 1.0,
    "GlobalParams_FilterEnvR": 0.3,
    "GlobalParams_VCAEnvS": 1.0,
    "GlobalParams_VCAEnvR": 0.3,
    # Zone 1 plays through its chorus, whose mix is the shared dry/wet.
    "KeyboardZone1_FX_ModuleType": 1.0 / 8.0,
    # The global chain: a delay, a reverb and a chorus, each dry.
    "FX_Enable": 1.0,
    "FX1_ModuleType": 2.0 / 11.0,
    "FX1_Delay_DelayTimeMs": 0.75,
    "FX1_Delay_Feedback": 0.35,
    "FX2_ModuleType": 1.0 / 11.0,
    "FX2_Dattorro_Decay": 0.6,
    "FX2_Dattorro_E_Size": 0.5,
    "FX3_ModuleType": 3.0 / 11.0,
    "FX3_Chorus_StereoMode": 1.0,
    "FX3_Chorus_Depth": 0.3,
    "FX3_Chorus_Freq": 0.3,
}

ZONES = ["KeyboardZone%d_" % n for n in range(1, 9)]

def zone_of(name):
    for n, prefix in enumerate(ZONES, 1):
        if name.startswith(prefix):
            return n, name[len(prefix):]
    return 0, name

def fx_slot_of(name):
    for n in (1, 2, 3):
        prefix = "FX%d_" % n
        if name.startswith(prefix):
            return n, name[len(prefix):]
    return 0, name

# The twenty voice settings, by their record names: what a musician reads
# on the machine's panel, and the unit of the value shown (the amounts, kept
# as fractions, in percent).
VOICE = [
    ("FilterFreq", "Filter Cutoff", "Hz"),
    ("FilterRes", "Filter Resonance", "%"),
    ("FilterEnvA", "Filter Env Attack", "s-ms"),
    ("FilterEnvD", "Filter Env Decay", "s-ms"),
    ("FilterEnvS", "Filter Env Sustain", "%"),
    ("FilterEnvR", "Filter Env Release", "s-ms"),
    ("VCAEnvA", "Amp Env Attack", "s-ms"),
    ("VCAEnvD", "Amp Env Decay", "s-ms"),
    ("VCAEnvS", "Amp Env Sustain", "%"),
    ("VCAEnvR", "Amp Env Release", "s-ms"),
    ("LFORate", "LFO Rate", "Hz"),
    ("LFODelay", "LFO Delay", "s-ms"),
    ("FXDryWet", "FX Dry/Wet", "%"),
    ("LFOVCAAmt", "LFO to Amp", "%"),
    ("VelVCAAmt", "Velocity to Amp", "%"),
    ("Vibrato", "Vibrato", "%"),
    ("FilterEnvAmt", "Filter Env Amount", "%"),
    ("KeyboardFilterAmt", "Keyboard to Filter", "%"),
    ("LFOFilterAmt", "LFO to Filter", "%"),
    ("VelFilterAmt", "Velocity to Filter", "%"),
]
VOICE_BY_NAME = {record: (title, unit) for record, title, unit in VOICE}

# What the engine sets itself from other parameters (a zone's voice chain
# from its own or the shared voice settings, its copies of the synth's
# tuning and controllers, the arpeggiator's working values, the effects'
# mix from their slot's dry/wet, the modulation cells from the control
# routings). A host may read them, never write them: they are read-only,
# never sent to the engine nor kept in presets, and show what the engine
# plays; a host state carries them for display only.
DERIVED_ZONE = {
    "Simpler_Slot1_RootNote", "Simpler_Slot1_LoopType", "Simpler_Slot1_Reverse", "Simpler_Slot1_RepeatOnce",
    "Filter_ADSR_Attack", "Filter_ADSR_Decay", "Filter_ADSR_Sustain", "Filter_ADSR_Release",
    "VCF_Cutoff", "VCF_Resonance", "VCF_SampleGain",
    "VCA_ADSR_Attack", "VCA_ADSR_Decay", "VCA_ADSR_Sustain", "VCA_ADSR_Release", "VCA_VCAMinMod",
    "VCA_VCAMaxMod", "LFO_RateSynced", "LFO_URateZAM", "LFO_Delay",
    "FX_Chorus_DryWet", "FX_Phaser_Gain", "FX_TS808_DryWet", "FX_BitCrusher_Wet", "FX_Dattorro_Wet",
    "FX_Delay_Wet", "FX_Dry_Wet", "FX_",
    "MasterTune", "MasterTranspose", "PitchBend", "ModWheel", "Aftertouch", "PitchWheelAmount",
    "VelocityControlAmount", "KeyboardContolAmount", "AftertouchControlAmount", "PitchwheelControlAmount",
    "ModwheelControlAmount", "VelocityControlDest", "KeyboardControlDest", "AftertouchControlDest",
    "PitchWheelControlDest", "ModWheelControlDest", "MTS_ContinuousUpdate",
}
DERIVED_FX = {
    "Dattorro_Wet", "Delay_Wet", "Chorus_DryWet", "Flanger_Chorus_DryWet", "Phaser_Gain", "TS808_DryWet",
    "Compressor_Wet", "BitCrusher_Wet", "MultiModeFilter_Wet", "ParamEq_Scale", "DryWet",
    "Compressor_OutGainReduction",
}
DERIVED_SYNTH = {"ArpSeq_OffOn", "ArpSeq_Pattern", "ArpSeq_OctaveRange", "ArpSeq_OctaveRangeStart"}

# The global matrix's amounts are routes of their own, beside the
# performance controls' (a source may drive a control destination and an
# effect's modulation input at once): saved, restored and sent like any
# setting of the sound. Its switches and side chains the engine keeps.
def is_global_matrix_amount(name):
    return name.startswith("Modulations_") and name.endswith("_Amount")

def is_derived(name):
    zone, rest = zone_of(name)
    if zone:
        return rest in DERIVED_ZONE or rest.startswith("Modulations_")
    slot, rest = fx_slot_of(name)
    if slot:
        return rest in DERIVED_FX
    return name in DERIVED_SYNTH or (name.startswith("Modulations_") and not is_global_matrix_amount(name))

# The zone's own voice-chain targets follow its voice settings: a fresh
# instance's targets start where those settings start (the zones start
# unlinked).
LINK_TARGETS = {
    "VCF_Cutoff": "FilterFreq", "VCF_Resonance": "FilterRes", "Filter_ADSR_Attack": "FilterEnvA",
    "Filter_ADSR_Decay": "FilterEnvD", "Filter_ADSR_Sustain": "FilterEnvS", "Filter_ADSR_Release": "FilterEnvR",
    "VCA_ADSR_Attack": "VCAEnvA", "VCA_ADSR_Decay": "VCAEnvD", "VCA_ADSR_Sustain": "VCAEnvS",
    "VCA_ADSR_Release": "VCAEnvR", "LFO_URateZAM": "LFORate", "LFO_Delay": "LFODelay",
}

# What a musician automates, in the order a host lists it: the master
# controls, the shared voice settings, the global effects, the arpeggiator
# and the performance controls, then each zone. Hosts keep only the first
# 512 parameters of a plug-in automatable, so the host's automatable set is
# held within them: a parameter outside it is not declared automatable, and
# a reopened session finds automation data only where it can apply it.
HOST_AUTOMATABLE_LIMIT = 512

# A zone's controls a musician plays: its range, sample and level, and the
# offsets it adds to the shared voice while linked to it.
ZONE_PLAYING = {
    "Link", "LowNote", "HighNote", "LowVel", "HighVel", "RootNote", "Loop", "LoopInRelease", "Solo", "Mute",
    "Polyphony", "SampleBalance", "Simpler_Start", "Simpler_Coarse", "Simpler_Fine", "Simpler_Slot1_Gain",
    "Simpler_Slot1_Pan", "Simpler_MainVolume", "VCA_Amp", "VCA_Pan", "LFO_Mode", "LFO_MidiSync",
    "FX_ModuleType",
}
# The voice settings a zone plays while unlinked (its own) and its offsets
# to the shared ones while linked that hosts may automate.
ZONE_VOICE_AUTOMATED = ("FilterFreq", "FilterRes", "FilterEnvAmt", "VCAEnvA", "VCAEnvR", "LFORate")
SYNTH_ARP = {
    "ArpSeq_ArpSeqMode", "ArpSeq_ArpMode", "ArpSeq_OctaveRepeat", "ArpSeq_Hold", "ArpSeq_MidiSync",
    "ArpSeq_RateUnSynced", "ArpSeq_RateSynced", "ArpSeq_RateSyncedType", "ArpSeq_Swing",
    "ArpSeq_AllowDuplicatedNotes",
}
SYNTH_PERFORMANCE = {
    "PitchWheelAmount", "VelocityControlAmount", "KeyboardControlAmount",
    "AfterTouchControlAmount", "PitchWheelControlAmount", "ModWheelControlAmount", "VelocityControlDest",
    "KeyboardControlDest", "AfterTouchControlDest", "PitchWheelControlDest", "ModWheelControlDest",
}
# Each global effect type's controls a musician turns; the others (smoothing,
# interpolation, modulation routing of the effect's own LFO) stay fixed.
FX_SLOT_CONTROLS = {"ModuleType", "Dry_Wet"}
FX_TYPE_CONTROLS = {
    "Dattorro_Predelay", "Dattorro_Decay", "Dattorro_Damping", "Dattorro_E_Size", "Dattorro_Freeze",
    "Dattorro_LPBandWith", "Dattorro_HPBandWith", "Dattorro_EarlyMix",
    "Delay_DelayTimeMs", "Delay_Feedback", "Delay_HPFreq", "Delay_LPFreq", "Delay_StereoWidth",
    "Delay_StereoMode", "Delay_MidiSync", "Delay_DelayTimeSynced",
    "Chorus_Delay", "Chorus_Depth", "Chorus_Freq", "Chorus_Feedback", "Chorus_StereoMode", "Chorus_Voices",
    "Flanger_Chorus_Depth", "Flanger_Chorus_Freq", "Flanger_Chorus_Feedback", "Flanger_MinDelay",
    "Flanger_DepthFlanger",
    "Phaser_Freq", "Phaser_Feedback", "Phaser_LFOAmount", "Phaser_NPoles", "Phaser_LFO_RateUnSynced",
    "TS808_Drive", "TS808_Tone", "TS808_Level",
    "Compressor_Threshold", "Compressor_Ratio", "Compressor_Attack", "Compressor_Release",
    "Compressor_Makeup",
    "BitCrusher_Bitdepth", "BitCrusher_Downsample",
    "MultiModeFilter_Mode", "MultiModeFilter_Freq", "MultiModeFilter_Q",
    "StereoPan_Amount", "StereoPan_PanMode",
}
# The engine's controller inputs: automatable so that a host can play them,
# listed after the sound's controls.
CONTROLLERS = {"VST3_PitchBend", "VST3_CtrlModWheel", "VST3_CtrlSustainOnOff", "VST3_CtrlAllNotesOff",
               "VST3_AfterTouch", "Panic"}

def host_order(name):
    """The rank in the host's list of an automatable parameter, None when a
    musician does not automate it."""
    if is_derived(name):
        return None
    if name in ("MasterVolume", "MasterTune", "MasterTranspose"):
        return 1
    if name.startswith("GlobalParams_"):
        return 2
    if name in ("FX_Enable", "FX_Routing"):
        return 3
    slot, rest = fx_slot_of(name)
    if slot and rest in FX_SLOT_CONTROLS:
        return 3
    if slot and rest in FX_TYPE_CONTROLS:
        return 4
    if name in SYNTH_ARP:
        return 5
    if name in SYNTH_PERFORMANCE:
        return 6
    if name in CONTROLLERS:
        return 7
    zone, rest = zone_of(name)
    if zone:
        if rest in ZONE_PLAYING:
            return 10 + zone
        for prefix in ("Owned_", "Offsets_"):
            if rest.startswith(prefix) and rest[len(prefix):] in ZONE_VOICE_AUTOMATED:
                return 10 + zone
    return None

# Words of the engine's names as a musician reads them.
WORDS = {
    "Simpler": "Sample", "VCF": "Filter", "VCA": "Amp", "ADSR": "Env", "Res": "Resonance", "Amt": "Amount",
    "Freq": "Frequency", "Vel": "Velocity", "Kb": "Key", "Fc": "Cutoff", "fc": "Cutoff", "LPF": "Low-Pass",
    "HPF": "High-Pass", "FB": "Feedback", "Dattorro": "Plate Reverb", "TS808": "Overdrive",
    "MultiModeFilter": "Filter", "ParamEq": "EQ", "StereoPan": "Stereo Panner", "BitCrusher": "Bit Crusher",
    "UnSynced": "Free", "Synced": "Synced", "URateZAM": "Rate", "OffOn": "On/Off", "ArpSeq": "Arp",
    "Contol": "Control", "Pitchwheel": "Pitch Wheel", "Modwheel": "Mod Wheel", "Aftertouch": "Aftertouch",
    "DryWet": "Dry/Wet", "Dry_Wet": "Dry/Wet", "Slot1": "", "Owned": "", "DACMode": "DAC Mode",
    "MTS": "MTS", "MPE": "MPE", "vst3": "", "Ctrl": "", "Vu": "VU", "SnH": "S&H", "LFOSimple": "LFO",
    "GaindB": "Gain", "MultiModeBiquad": "Biquad Filter", "ModuleType": "Effect Type", "Ms": "",
    "BandWith": "Bandwidth", "NPoles": "Poles", "Bitdepth": "Bit Depth",
}

# The one control of the empty effect type: it does nothing a musician hears.
SPARE_FX_CONTROL = "BypassUselessParam"

def words_of(text):
    out = []
    for part in text.split("_"):
        if part in WORDS:
            if WORDS[part]:
                out.append(WORDS[part])
            continue
        word = ""
        previous = ""
        for i, char in enumerate(part):
            following = part[i + 1] if i + 1 < len(part) else ""
            boundary = char.isupper() and previous and (previous.islower() or previous.isdigit()
                                                        or (following.islower() and previous.isupper()))
            if boundary:
                out.append(WORDS.get(word, word))
                word = ""
            word += char
            previous = char
        if word:
            out.append(WORDS.get(word, word))
    return " ".join(w for w in out if w)

def display_name(name):
    if is_global_matrix_amount(name):
        # "Modulations_Dst<d>_Src<s>_Amount": the source's amount on the
        # effect input, in the editor's words.
        cell = re.match(r"Modulations_Dst(\d+)_Src(\d+)_Amount$", name)
        if cell:
            return "%s %s Amount" % (MOD_DESTINATIONS[int(cell.group(1)) - 1], MOD_SOURCES[int(cell.group(2)) - 1])
    zone, rest = zone_of(name)
    if zone:
        head = "Zone %d " % zone
        if rest == "FX_Phaser_LFOWaveform":
            return head + "FX Phaser LFO Shape"
        if rest.startswith("Owned_"):
            # Played only while the zone is unlinked: the shared voice rules
            # the zone while it is linked.
            return head + VOICE_BY_NAME[rest[6:]][0] + " (Unlinked)"
        if rest.startswith("Offsets_"):
            return head + VOICE_BY_NAME[rest[8:]][0] + " Offset"
        if rest == "Simpler_":
            return head + "Sample Spare"
        if rest == "FX_":
            return head + "FX Spare"
        if rest == "FX_" + SPARE_FX_CONTROL:
            return head + "FX Empty Slot Spare"
        if rest.startswith("FX_"):
            return head + "FX " + words_of(rest[3:])
        if rest in LINK_TARGETS or rest in ("VCF_SampleGain",):
            return head + "Voice " + words_of(rest)
        if rest == "RootNote":
            return head + "Root Key"
        if rest == "Simpler_MainVolume":
            return head + "Sample Volume"
        if rest == "Simpler_Fine":
            return head + "Sample Fine Tune"
        if rest == "Simpler_Slot1_Fine":
            return head + "Sample Slot Fine"
        return head + words_of(rest)
    if name.startswith("GlobalParams_"):
        return "Global " + VOICE_BY_NAME[name[13:]][0]
    slot, rest = fx_slot_of(name)
    if slot and rest == "Phaser_LFOWaveform":
        return "FX%d Phaser LFO Shape" % slot
    if slot and rest == SPARE_FX_CONTROL:
        return "FX%d Empty Slot Spare" % slot
    if slot and rest == "Dry_Wet":
        return "FX%d Dry/Wet" % slot
    if slot and rest == "DryWet":
        # The mix the engine hands the chosen type from the slot's dry/wet.
        return "FX%d Effect Mix" % slot
    if slot:
        return "FX%d %s" % (slot, words_of(rest))
    special = {"MasterVolume": "Master Volume", "MasterTune": "Master Tune",
               "MasterTranspose": "Master Transpose", "Panic": "All Sounds Off", "FX_Routing": "FX Routing",
               "FX_Enable": "FX On", "Open Mode": "Open Mode", "SelectedZone": "Selected Zone",
               "ArpSeq_ArpSeqMode": "Arp On/Off", "ArpSeq_ArpMode": "Arp Pattern",
               "ArpSeq_OctaveRepeat": "Arp Octaves", "VST3_PitchBend": "Pitch Bend",
               "VST3_CtrlModWheel": "Mod Wheel", "VST3_CtrlSustainOnOff": "Sustain Pedal",
               "VST3_CtrlAllNotesOff": "All Notes Off", "VST3_AfterTouch": "Aftertouch"}
    if name in special:
        return special[name]
    if name in DERIVED_SYNTH:
        return "Arp Playing " + words_of(name[7:])
    return words_of(name)

# The effects' values in the unit their module gives them, by the effect's
# own name (after a zone's "FX_" or a global slot's "FXn_").
EFFECT_UNITS = {
    # The tank's modulation rate takes its plain value as hertz; the drive's
    # output level is a linear gain, read in decibels as its input is.
    "Dattorro_E_MKFosc": "Hz", "TS808_Level": "gain",
    "Dattorro_Predelay": "s-ms", "Dattorro_OutputGain": "dB", "Dattorro_HPBandWith": "Hz",
    "Dattorro_LPBandWith": "Hz", "Delay_VibratoMaxAmount": "ms", "Chorus_Delay": "ms", "Chorus_Depth": "ms",
    "BitCrusher_InGainCompensated": "dB", "TS808_InGainCompensated": "dB", "BitCrusher_Bitdepth": "bits",
    "Phaser_Stereo": "deg", "Phaser_LFO_Fade": "s-ms", "Phaser_LFO_Smooth": "s-ms",
    # The equaliser's cuts take their plain value as hertz.
    "ParamEq_LPCutoff": "Hz", "ParamEq_HPCutoff": "Hz",
    # The crusher's rate reads as the factor it divides by; the filters' and
    # the equaliser's resonances and bandwidths as a Q.
    "BitCrusher_Downsample": "x", "MultiModeBiquad_Q": "Q", "MultiModeFilter_Q": "Q",
    "ParamEq_LPQ": "Q", "ParamEq_HPQ": "Q", "ParamEq_LFShelvQ": "Q", "ParamEq_HFShelvQ": "Q",
}
EFFECT_UNITS.update({"ParamEq_PeakBandwidth%s" % band: "Q" for band in ["1", "2", "3", "4", "5", "6", "7", "Last"]})
# Plain amounts without a unit of their own, kept as fractions and read in
# percent: the reverb's sizes, decay, damping, diffusions, modulation and
# mixes, the delay's widths, the drive's tone and level, the phaser's LFO
# level, swing and depth, the equaliser's amount, the filter's FM.
EFFECT_FRACTIONS = {
    "Dattorro_E_Size", "Dattorro_Decay", "Dattorro_Damping", "Dattorro_E_Dd1", "Dattorro_E_Dd2",
    "Dattorro_E_Id1", "Dattorro_E_Id2", "Dattorro_E_Excursion", "Dattorro_E_MDFosc", "Dattorro_EarlySize",
    "Dattorro_EarlyMix", "Dattorro_MSMix", "Delay_StereoWidthPP", "Delay_StereoWidth", "TS808_Tone",
    "TS808_Level", "Phaser_LFO_Amp", "Phaser_LFO_Swing", "Phaser_LFOAmount", "ParamEq_Scale",
    "MultiModeBiquad_FMAmount",
}
# A zone's width, balance and LFO variation and the performance controls'
# amounts: fractions (or -1 to 1), read in percent.
AMOUNT_FRACTIONS = {
    "AlternateVCAPanAmt", "SampleBalance", "LFO_Variation", "VelocityControlAmount", "KeyboardControlAmount",
    "KeyboardContolAmount", "AfterTouchControlAmount", "AftertouchControlAmount", "PitchWheelControlAmount",
    "PitchwheelControlAmount", "ModWheelControlAmount", "ModwheelControlAmount",
}

def effect_of(rest):
    if rest.startswith("FX_"):
        return rest[3:]
    slot, tail = fx_slot_of(rest)
    return tail if slot else ""

def unit_of(row):
    name = row["name"]
    zone, rest = zone_of(name)
    if rest.startswith("Owned_") or rest.startswith("GlobalParams_") or name.startswith("GlobalParams_"):
        return VOICE_BY_NAME[rest.split("_", 1)[1]][1]
    if rest in LINK_TARGETS:
        return VOICE_BY_NAME[LINK_TARGETS[rest]][1]
    if rest.startswith("Offsets_"):
        return ""
    if name == "MasterVolume":
        return "dB"
    if is_global_matrix_amount(name):
        # Read as the control amounts are.
        return "%"
    if rest in ("VCA_Pan", "Simpler_Slot1_Pan"):
        # Kept as 0 (left) to 1 (right), read as a side: "L 50", "C", "R 100".
        return "pan"
    effect = effect_of(rest)
    if effect in EFFECT_UNITS:
        return EFFECT_UNITS[effect]
    if (effect in EFFECT_FRACTIONS or rest in AMOUNT_FRACTIONS) and \
            max(abs(row.get("at0", 0.0)), abs(row.get("at1", 1.0))) <= 2:
        return "%"
    if rest in ("Dry_Wet", "FX_Dry_Wet") or (fx_slot_of(name)[0] and fx_slot_of(name)[1] == "Dry_Wet"):
        # A slot's mix is a fraction the host shows as a percentage.
        return "%"
    if rest.endswith("GaindB"):
        return "dB"
    if rest.endswith("Ms") and row.get("kind") is not None:
        return "ms"
    low, high = row.get("at0", 0.0), row.get("at1", 1.0)
    last = rest.split("_")[-1]
    if last in ("Gain", "Amp", "MainVolume", "SampleGain", "Volume", "Fade") and min(low, high) < 0:
        return "dB"
    if last in ("Attack", "Decay", "Release", "Delay") and row.get("kind") == 4:
        return "s-ms"
    if last in ("Coarse", "Transpose"):
        return "st"
    if name == "ArpSeq_Swing":
        # A fraction of a step, read in percent.
        return "%"
    if rest in ("Simpler_Fine", "Simpler_Slot1_Fine"):
        # Kept in semitones, read in cents.
        return "ct"
    if "PhaseInit" in rest or "StereoSpread" in rest:
        return "deg"
    if (last.endswith("Freq") or last.endswith("fc") or last.endswith("Cutoff") or last.endswith("Crossover")
            or last in ("RateUnSynced", "URateZAM", "Rate")) and max(low, high) > 1:
        return "Hz"
    if (last.endswith("DryWet") or last.endswith("Wet")) and max(low, high) == 100:
        return "%"
    # The equaliser's bands: a gain around 0 in decibels, a band's centre in
    # hertz (the band's number ends the name).
    if re.fullmatch(r"(Peak|LFShelv|HFShelv)Gain(\d|Last)?", last) and min(low, high) < 0:
        return "dB"
    if re.fullmatch(r"PeakCutoff(\d|Last)", last) and max(low, high) > 1:
        return "Hz"
    # Fractions a musician reads in percent: a delay's or a modulation
    # effect's feedback, the drive, the sample's markers.
    if (last == "Feedback" or rest.endswith("TS808_Drive") or
            re.fullmatch(r"Simpler_Slot1_(TrimStart|TrimStop|LoopStart|LoopStop)", rest)) and \
            max(abs(low), abs(high)) <= 1:
        return "%"
    return ""

NOTE_NAMES = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"]
def note_name(note):
    # Octaves counted from -2, so that note 60 is "C3", as the key strip names it.
    return "%s%d" % (NOTE_NAMES[note % 12], note // 12 - 2)

BAR_DIVISIONS = ["4 bars", "3 bars", "2 bars", "1 bar", "1/2 bar", "1/3 bar", "1/4 bar", "1/6 bar", "1/8 bar",
                 "1/12 bar", "1/16 bar", "1/24 bar", "1/32 bar"]
ARP_PATTERNS = ["Up", "Down", "As Played", "Reverse Played", "Up & Down (Ends Twice)", "Up & Down", "Random"]
POLYPHONY = ["Mono", "Mono Legato", "2 Voices", "3 Voices", "4 Voices", "5 Voices", "6 Voices", "7 Voices",
             "8 Voices", "16 Voices", "32 Voices"]
PLAY_DIRECTIONS = ["Forward", "Backward", "Forward-Backward", "Backward-Forward"]
# The effect types of a zone's slot and of a global slot, in type order.
ZONE_FX_TYPES = ["None", "Chorus", "Phaser", "Drive", "Crusher", "Reverb", "Delay", "EQ", "Filter"]
GLOBAL_FX_TYPES = ["None", "Reverb", "Delay", "Chorus", "Flanger", "Phaser", "Drive", "Compressor", "Crusher",
                   "Filter", "EQ", "Stereo Pan"]
# What a performance control drives, in destination order.
CONTROL_DESTINATIONS = ["None", "Pitch", "Amp Attack", "Cutoff", "Resonance", "Amp Level", "LFO Rate",
                        "Zone Effect", "FX1 Mod 1", "FX1 Mod 2", "FX2 Mod 1", "FX2 Mod 2", "FX3 Mod 1",
                        "FX3 Mod 2", "Vibrato", "LFO To Filter", "LFO To Amp"]
# Synced rates, as lengths of one cycle: the arpeggiator's table, the
# generators' default table and the trigger delay's.
ARP_RATES = ["1 bar", "1/2 bar", "1/3 bar", "1/4 bar", "1/6 bar", "1/8 bar", "1/12 bar", "1/16 bar",
             "1/24 bar", "1/32 bar", "1/48 bar", "1/64 bar"]
DEFAULT_RATES = ["8 bars", "4 bars", "2 bars", "1 bar", "1/2 bar", "1/4 bar", "1/8 bar", "1/16 bar",
                 "1/32 bar"]
TRIGGER_DELAY_RATES = ["1/32 bar", "1/16 bar", "1/8 bar", "1/4 bar", "1/2 bar", "1 bar"]
SYNC_TYPES = ["Straight", "Triplet", "Dotted"]
# A zone phaser's synced LFO rates and a zone delay's synced times.
PHASER_RATES = ["4 bars", "2 bars", "1 bar", "1/2 bar", "1/4 bar", "1/6 bar", "1/8 bar", "1/12 bar", "1/16 bar",
                "1/24 bar", "1/32 bar"]
DELAY_TIMES = ["1/32 bar", "1/16 bar", "1/8 bar", "1/4 bar", "1/2 bar", "1 bar", "2 bars", "4 bars", "8 bars"]
LFO_SHAPES = ["Sine", "Triangle", "Falling Saw", "Rising Saw", "Square", "Sample & Hold"]
# How a generator's cycle starts: once per note, again at every note, or
# running on its own.
GENERATOR_MODES = ["One Shot", "Retrigger", "Free Run"]
# The filter modes of a zone's filter effect: a plain biquad or one to three
# state-variable stages of each kind, a bell and a two-section band-pass.
FILTER_MODES = ["Low-Pass", "Low-Pass 12 dB", "Low-Pass 24 dB", "Low-Pass 36 dB", "High-Pass", "High-Pass 12 dB",
                "High-Pass 24 dB", "High-Pass 36 dB", "Band-Pass 6 dB", "Band-Pass 12 dB", "Band-Pass 18 dB",
                "Notch", "Notch x2", "Notch x3", "Bell", "Band-Pass Wide"]

def item_texts(row):
    """The texts of a choice's items, or None where numbers say it best."""
    name = row["name"]
    steps = row["steps"]
    low, high = row["at0"], row["at1"]
    zone, rest = zone_of(name)
    if rest in ("LowNote", "HighNote", "LowFadeNote", "HighFadeNote", "RootNote") and steps == 128:
        return [note_name(k) for k in range(128)]
    if rest == "MasterTune" and zone:
        return ["%d Hz" % (400 + k) for k in range(steps)]
    if rest == "MasterTranspose" and zone:
        return ["%+d st" % (k - 24) if k != 24 else "0 st" for k in range(steps)]
    if rest == "Polyphony" and steps == len(POLYPHONY):
        return POLYPHONY
    if rest == "PlayDirection" and steps == 4:
        return PLAY_DIRECTIONS
    if rest == "FX_ModuleType" and zone and steps == len(ZONE_FX_TYPES):
        return ZONE_FX_TYPES
    if fx_slot_of(name)[1] == "ModuleType" and steps == len(GLOBAL_FX_TYPES):
        return GLOBAL_FX_TYPES
    if rest.endswith("ControlDest") and steps == len(CONTROL_DESTINATIONS):
        return CONTROL_DESTINATIONS
    if rest.endswith("LFO_RateSynced") and steps == len(BAR_DIVISIONS):
        return BAR_DIVISIONS
    if name == "ArpSeq_RateSynced" and steps == len(ARP_RATES):
        return ARP_RATES
    if rest == "TrigDelay_RateSynced" and steps == len(TRIGGER_DELAY_RATES):
        return TRIGGER_DELAY_RATES
    if rest.endswith("RateSynced") and steps == len(DEFAULT_RATES):
        return DEFAULT_RATES
    if rest.endswith("RateSyncedType") and steps == len(SYNC_TYPES):
        return SYNC_TYPES
    if name == "ArpSeq_Mode" and steps == len(GENERATOR_MODES):
        return GENERATOR_MODES
    if rest == "FX_Phaser_LFO_RateSynced" and steps == len(PHASER_RATES):
        return PHASER_RATES
    # A zone's delay takes the first six times, a global delay all of them.
    if rest.endswith("Delay_DelayTimeSynced") and steps <= len(DELAY_TIMES):
        return DELAY_TIMES[:steps]
    if rest == "FX_Phaser_LFOWaveform" and steps == len(LFO_SHAPES):
        return LFO_SHAPES
    if rest == "FX_MultiModeBiquad_Mode" and steps == len(FILTER_MODES):
        return FILTER_MODES
    if rest == "FX_Chorus_Voices" and low == 1:
        return ["%d Voice%s" % (low + k, "" if k == 0 else "s") for k in range(steps)]
    if rest == "FX_Phaser_NPoles" and low == 2 and high == 2 * steps:
        return ["%d Poles" % (2 + 2 * k) for k in range(steps)]
    if name in ("ArpSeq_Pattern", "ArpSeq_ArpMode") and steps == len(ARP_PATTERNS):
        return ARP_PATTERNS
    if name in ("ArpSeq_OctaveRange", "ArpSeq_OctaveRepeat") and steps == 5:
        # The repeat count plays that many octaves and one more.
        return ["%d Octave%s" % (k + 1, "" if k == 0 else "s") for k in range(steps)]
    if name == "PitchWheelAmount" or rest == "PitchWheelAmount":
        return ["%d st" % k for k in range(steps)]
    if name == "SelectedZone" and steps == 9:
        return ["None"] + ["Zone %d" % k for k in range(1, 9)]
    if effect_of(rest) in ("TS808_Stereo", "BitCrusher_StereoBC") and steps == 2:
        # The crusher and the drive act on the left channel or on both.
        return ["Left Only", "Both"]
    if steps == 2 and low == 0 and high == 1:
        return ["Off", "On"]
    return None

# The host may set the synth's master tune and transpose only to what every
# zone can play: 81 tunings of A from 400 to 480 Hz and 49 transpositions.
MASTER_LISTS = {"MasterTune": ["%d Hz" % (400 + k) for k in range(81)],
                "MasterTranspose": ["%+d st" % (k - 24) if k != 24 else "0 st" for k in range(49)]}

CURVE_TAGS = {1: "linear", 2: "X", 3: "InvX", 4: "Exp", 5: "BipolarExp", 6: "BipolarX", 13: "reverse"}

def number(value):
    text = "%.9g" % value
    return text

def read_table():
    rows = []
    with open(GOLDEN, encoding="utf-8") as table:
        for line in table:
            line = line.rstrip("\n")
            if not line or line.startswith("#") or line.startswith("count "):
                continue
            fields = line.split(" | ")
            row = {
                "index": int(fields[0]),
                "name": fields[1],
                "value": fields[5] == "1",
                "bytes": int(fields[6]),
                "initial": float(fields[7]) if fields[7] != "-" else 0.0,
                "kind": None,
            }
            if len(fields) > 8 and fields[8] != "-":
                kind = fields[8].split()
                row["kind"] = int(kind[1])
                row["inverted"] = "inverted" in kind
                at0, at1 = fields[9].split(" .. ")
                row["at0"] = float(at0)
                row["at1"] = float(at1)
                for extra in fields[10:]:
                    words = extra.split()
                    if words[0] == "shape":
                        row["shape"] = float(words[1])
                    elif len(words) > 1 and words[1] == "steps":
                        row["steps"] = int(words[0])
            rows.append(row)
    return rows

# Where the engine's own starting value would leave a control silent or
# cutting when a musician first turns it on (an effect picked on a zone, the
# arpeggiator switched on), the contents start it where it is heard: the
# zone effects by their name within the zone, the rest by their own name.
# Each is the attribute that carries it and its text.
HEARD_STARTS = {
    "ArpSeq_RateUnSynced": ("defaultvalmapped", "8"),
    "FX_BitCrusher_Bitdepth": ("defaultvalmapped", "8"),
    "FX_BitCrusher_Downsample": ("defaultvalmapped", "4"),
    "FX_Chorus_Depth": ("defaultvalmapped", "3"),
    # A single echo a thirty-second note behind reads as a thicker note,
    # not as repeats: the delay starts an eighth of a bar behind, with a few.
    "FX_Delay_DelayTimeSynced": ("default_item", "2"),
    "FX_Delay_Feedback": ("defaultvalnorm", "0.35"),
    "FX_MultiModeBiquad_Freq": ("defaultvalnorm", "1"),
    "FX_MultiModeBiquad_GaindB": ("defaultvalnorm", "0.5"),
    "FX_MultiModeBiquad_Q": ("defaultvalnorm", "0.0376364"),
    "FX_ParamEq_HFShelvGain": ("defaultvalnorm", "0.5"),
    "FX_ParamEq_LFShelvGain": ("defaultvalnorm", "0.5"),
    "FX_Phaser_LFOAmount": ("defaultvalnorm", "0.5"),
    "FX_Phaser_LFO_RateUnSynced": ("defaultvalmapped", "0.5"),
}
HEARD_STARTS.update({"FX_ParamEq_PeakGain%s" % band: ("defaultvalnorm", "0.5")
                     for band in ("1", "2", "3", "4", "5", "6", "7", "Last")})

def heard_start(name):
    zone, rest = zone_of(name)
    return HEARD_STARTS.get(rest) if zone else HEARD_STARTS.get(name)

# The mixes the engine hands an effect from its slot's dry/wet: a zone's
# from the shared voice's, a global slot's from the slot's own.
ZONE_EFFECT_MIXES = {"FX_Chorus_DryWet", "FX_Phaser_Gain", "FX_TS808_DryWet", "FX_BitCrusher_Wet",
                     "FX_Dattorro_Wet", "FX_Delay_Wet", "FX_Dry_Wet"}
GLOBAL_EFFECT_MIXES = DERIVED_FX - {"Compressor_OutGainReduction"}

def plain_start(row, plain):
    """The normalised value of a plain one on a row's straight range."""
    low, high = row["at0"], row["at1"]
    return (plain - low) / (high - low)

def played_start(name, rows_by_name):
    return PLAY_DEFAULTS.get(name, rows_by_name[name]["initial"])

def derived_start(name, row, rows_by_name):
    """Where the engine puts a value it sets itself from the starts of the
    values it follows, or None where its table's start is that already."""
    zone, rest = zone_of(name)
    prefix = ZONES[zone - 1] if zone else ""
    if zone and rest in LINK_TARGETS:
        # A linked zone plays the shared voice settings, an unlinked one its own.
        linked = played_start(prefix + "Link", rows_by_name) >= 0.5
        source = ("GlobalParams_%s" if linked else prefix + "Owned_%s") % LINK_TARGETS[rest]
        return played_start(source, rows_by_name)
    if zone and rest == "Simpler_Slot1_RootNote":
        # The sample slot keeps its root as the frequency of the zone's root key.
        key = min(int(played_start(prefix + "RootNote", rows_by_name) * 128), 127)
        return plain_start(row, 440.0 * 2.0 ** ((key - 69) / 12.0))
    if zone and rest in ("VCA_VCAMinMod", "VCA_VCAMaxMod"):
        # Nothing modulates the amp of a fresh zone: its bounds are both 0.
        return plain_start(row, 0.0)
    slot, effect = fx_slot_of(name)
    if (zone and rest in ZONE_EFFECT_MIXES) or (slot and effect in GLOBAL_EFFECT_MIXES):
        dry_wet = "GlobalParams_FXDryWet" if zone else "FX%d_Dry_Wet" % slot
        if played_start(dry_wet, rows_by_name) != 0.0:
            raise SystemExit("%s starts wet: the start of %s is not known" % (dry_wet, name))
        # A dry slot hands its effect no mix at all.
        return plain_start(row, 0.0) if row["kind"] in (0, 1) else None
    return None

def start_of(name, row, rows_by_name):
    """The normalised value a fresh instance plays."""
    if name in PLAY_DEFAULTS:
        return PLAY_DEFAULTS[name]
    if is_derived(name):
        derived = derived_start(name, row, rows_by_name)
        if derived is not None:
            return derived
    zone, rest = zone_of(name)
    if zone and rest in LINK_TARGETS:
        source = "%sOwned_%s" % (ZONES[zone - 1], LINK_TARGETS[rest])
        return PLAY_DEFAULTS.get(source, rows_by_name[source]["initial"])
    return row["initial"]

# Switches the engine keeps as a plain 0..1 value and reads as off or on:
# the host and the editor show them as the two items, and a value between
# reaches the engine as the item it reads.
SWITCH_ENDINGS = ("MidiSync", "Freeze", "Unipolar", "LPOn", "HPOn", "LFShelvOn", "HFShelvOn", "SmoothOn",
                  "LoopOn", "Reverse", "KeyTrack", "LoMono", "Invert", "HardRetrig", "SppHardFollow",
                  "KbTracking")
CONTROL_ENABLE = re.compile(r"(Velocity|Keyboard|AfterTouch|PitchWheel|ModWheel)ControlEnableZone\d")

def is_switch(row):
    if row["kind"] not in (0, 1) or row.get("at0") != 0.0 or row.get("at1") != 1.0:
        return False
    name = row["name"]
    return name.split("_")[-1] in SWITCH_ENDINGS or CONTROL_ENABLE.fullmatch(name) is not None

# Continuous in the engine, played in whole steps: a zone's transposition in
# semitones. The host steps it as the editor's knob does, and a value between
# two steps reaches the engine as the step it shows.
WHOLE_SEMITONES = ("Simpler_Coarse",)

def semitone_steps(row):
    zone, rest = zone_of(row["name"])
    if not zone or rest not in WHOLE_SEMITONES or row["kind"] != 1:
        return None
    low, high = int(row["at0"]), int(row["at1"])
    if low != row["at0"] or high != row["at1"] or high <= low:
        return None
    return ["%+d st" % k if k != 0 else "0 st" for k in range(low, high + 1)]

def item_elements(texts):
    return "".join("<item text=%s/>" % quoteattr(text) for text in texts)

# The engine's own records that only say what the editor shows.
SELECTION_PARAMS = ("SelectedZone",)

# What a musician plays: the parameters a control of the editor turns,
# presses or picks from (its GUI files, each zone's controls under zone 1's
# names). Only they answer to a learnt MIDI controller; the rest (the
# engine's inner settings, the editor's own state, the host's controller
# inputs) are kept out of the learn list.
GUI_FOLDER = os.path.join(ROOT, "resources", "gui_xml")
PLAYED_CONTROLS = ("softknob", "buttoncontrolled", "combobox", "paramtext", "textslider")

def played_params():
    played = set()
    pattern = re.compile(r"<(%s)\s[^>]*?\sparam=\"([^\"]+)\"" % "|".join(PLAYED_CONTROLS), re.S)
    for file in sorted(os.listdir(GUI_FOLDER)):
        if file.endswith(".xml"):
            with open(os.path.join(GUI_FOLDER, file), encoding="utf-8") as gui:
                played.update(match.group(2) for match in pattern.finditer(gui.read()))
    return played - set(SELECTION_PARAMS)

PLAYED = played_params()

def is_played(name):
    zone, rest = zone_of(name)
    return name in PLAYED or (zone != 0 and ZONES[0] + rest in PLAYED)

def param_element(row, rows_by_name, host_visible):
    name = row["name"]
    attributes = [("name", RENAMED.get(name, name))]
    if name in RENAMED:
        attributes.append(("processor_paramname", name))
    if host_visible:
        attributes.append(("display_name", display_name(name)))
    initial = start_of(name, row, rows_by_name)
    children = ""
    unit = ""
    if not row["value"]:
        attributes.append(("datasize", str(row["bytes"])))
        attributes.append(("notsetmodified", "1"))
    elif name.endswith("_SamplePath"):
        # The zone's sample arrives as the text of its path.
        attributes.append(("datainittype", "string"))
    elif name in MASTER_LISTS:
        texts = MASTER_LISTS[name]
        attributes.append(("default_item", str(min(int(initial * len(texts)), len(texts) - 1))))
        children = item_elements(texts)
    elif row["kind"] == 17:
        steps = row["steps"]
        low, high = row["at0"], row["at1"]
        item = min(int(initial * steps), steps - 1)
        attributes.append(("default_item", str(item)))
        texts = item_texts(row)
        if texts is not None:
            children = item_elements(texts)
        else:
            step = (high - low) / (steps - 1) if steps > 1 else 1.0
            children = '<item from="%s" nb="%d" step="%s"/>' % (number(low), steps, number(step))
    elif is_switch(row):
        attributes.append(("default_item", str(min(int(initial * 2), 1))))
        children = item_elements(["Off", "On"])
    elif semitone_steps(row) is not None:
        texts = semitone_steps(row)
        attributes.append(("mapping-min", number(row["at0"])))
        attributes.append(("mapping-max", number(row["at1"])))
        attributes.append(("default_item", str(min(int(initial * len(texts)), len(texts) - 1))))
        children = item_elements(texts)
    elif row["kind"] in CURVE_TAGS:
        kind = row["kind"]
        low, high = (row["at1"], row["at0"]) if kind == 13 else (row["at0"], row["at1"])
        if kind != 1:
            tag = CURVE_TAGS[kind]
            if "shape" in row:
                tag += "(%s)" % number(row["shape"])
            attributes.append(("mapping", tag))
        attributes.append(("mapping-min", number(low)))
        attributes.append(("mapping-max", number(high)))
        if row.get("inverted"):
            attributes.append(("mapping-flipped", "1"))
        attributes.append(("defaultvalnorm", number(initial)))
        unit = unit_of(row)
    else:
        attributes.append(("defaultvalnorm", number(initial)))
        unit = unit_of(row)
    if unit:
        attributes.append(("unit", unit))
    if name in SELECTION_PARAMS:
        # Which zone the editor shows is no change of the sound: kept with
        # the preset and the host state as before, it never marks them
        # modified, and choosing another zone is no step of the edit history.
        attributes.append(("notsetmodified", "1"))
        attributes.append(("savedinstate", "1"))
        attributes.append(("savedinpreset", "1"))
        attributes.append(("historyignorefromUI", "1"))
    if is_meter(name):
        attributes.append(("notsetmodified", "1"))
        attributes.append(("enginelistener", "1"))
    elif host_visible and is_derived(name):
        attributes.append(("automatable", "0"))
        attributes.append(("enginelistener", "1"))
        attributes.append(("ignoreonload", "1"))
        attributes.append(("notsetmodified", "1"))
        # A host state carries what the engine showed, so that an instance
        # that loads it shows the same values before its engine reads them
        # back; presets never hold them and the engine is never sent them.
        attributes.append(("savedinstate", "1"))
    elif host_visible:
        order = host_order(name)
        if order is None:
            attributes.append(("vstnoflag", "1"))
        else:
            attributes.append(("hostorder", str(order)))
    if host_visible and not is_played(name):
        attributes.append(("midiassignable", "0"))
    start = heard_start(name)
    if start is not None:
        attributes = [start if key in ("defaultvalnorm", "default_item") else (key, value)
                      for key, value in attributes]
    text = "<param " + " ".join("%s=%s" % (key, quoteattr(value)) for key, value in attributes)
    return text + (">" + children + "</param>" if children else "/>")

# The samples manager's own data, which the engine never sees: per zone the
# stored user-sample record (at most 297 bytes: the archive header, 256 path
# bytes and three integers) and one table of sample folders (16 entries, at
# most 4296 bytes). Fixed sizes: a preset cannot grow them.
def samples_manager_params():
    params = []
    for zone in range(1, 9):
        params.append('<param name="KeyboardZone%d_UserSample" datasize="297" transmittedtoprocessor="0"/>' % zone)
    params.append('<param name="UserSamplesIndexer" datasize="4296" transmittedtoprocessor="0"/>')
    return params

# The editor's own settings, which the engine never sees: the chosen GUI size
# (one item per resolution of the GUI file). The editor keeps it among the
# user's GUI preferences, never in presets or host states.
# The routing editor of the global matrix "Modulations_Dst<d>_Src<s>_*" (the
# engine's five performance sources by its six destinations, the first and
# second modulation input of each global effect slot): the source and the
# destination it shows, item 0 for none. Editor state only.
MOD_SOURCES = ("Velocity", "Keyboard", "Aftertouch", "Pitch Wheel", "Mod Wheel")
MOD_DESTINATIONS = ("FX1 Mod 1", "FX1 Mod 2", "FX2 Mod 1", "FX2 Mod 2", "FX3 Mod 1", "FX3 Mod 2")

def routing_param(name, items):
    texts = "".join('<item text="%s"/>' % text for text in ("None",) + items)
    return ('<param name="%s" default_item="0" savedinpreset="0" savedinstate="0" notsetmodified="1" '
            'automatable="0" transmittedtoprocessor="0">%s</param>' % (name, texts))

# The zones' copy gesture: the zone a click armed or pasted into (item 0 for
# none) and one flag per zone, on for the zone being copied. The copy
# selector writes them, the zone copiers read them. Editor state only.
ZONE_COUNT = 8

def zone_copy_params():
    zones = tuple("Zone %d" % zone for zone in range(1, ZONE_COUNT + 1))
    flags = ['<param name="zone-copy-zone%d" default_item="0" savedinpreset="0" savedinstate="0" '
             'notsetmodified="1" automatable="0" transmittedtoprocessor="0">'
             '<item text="Off"/><item text="On"/></param>' % zone for zone in range(1, ZONE_COUNT + 1)]
    return [routing_param("zone-copy-selected", zones)] + flags

def editor_params():
    return ['<param name="GUI Size" default_item="1" savedinpreset="0" savedinstate="0" '
            'notsetmodified="1" transmittedtoprocessor="0"><item text="75%"/><item text="100%"/></param>',
            routing_param("current-mod-src", MOD_SOURCES),
            routing_param("current-mod-dest", MOD_DESTINATIONS)] + zone_copy_params()

# The macro side, which the engine never sees either: four macro knobs (read
# in percent) of eight lines each (target, amount, range, shown base and result, and a
# three-point amount envelope per line), the four assignable controls and the
# eight knobs of a controller keyboard, each pointing at one parameter, and
# the editor's state of the macro panel. The names of the mapping families
# ("Macro<n>_Mapped", "__Mapped__", "__HW_Mapped__") are those of
# resources/mapping.pref.xml.
MACRO_COUNT = 4
MACRO_LINES = 8
MACRO_ENVELOPE_POINTS = 3
PLUGIN_SIDE = 'transmittedtoprocessor="0"'

def macro_params():
    params = []
    for n in range(1, MACRO_COUNT + 1):
        macro = "Macro%d" % n
        params.append('<param name="%s" display_name="Macro %d" mappable="1" mapping_param="%s_Mapped1" '
                      'nb_mapping="%d" defaultvalnorm="0" unit="%%" %s/>' % (macro, n, macro, MACRO_LINES, PLUGIN_SIDE))
    for n in range(1, MACRO_COUNT + 1):
        macro = "Macro%d" % n
        # Its display name names a rename's line in the edit history.
        params.append('<param name="%s_Name" display_name="Macro %d Name" datasize="32" is_macro_name_param="1" '
                      'notsetmodified="1" savedinstate="1" %s/>' % (macro, n, PLUGIN_SIDE))
        for line in range(1, MACRO_LINES + 1):
            owner = 'mappable_param="%s" mapping_index="%d"' % (macro, line - 1)
            params.append('<param name="%s_Mapped%d" is_mapping_param="1" mappable_param="%s" %s/>'
                          % (macro, line, macro, PLUGIN_SIDE))
            # The ends of a line's range read as a share of its target's course.
            for role, flag, default, unit in (("Amount", "is_mapping_amount_param", 1, ""),
                                              ("Base", "is_mapping_basevalue_param", 0, ""),
                                              ("Total", "is_mapping_totalvalue_param", 0, ""),
                                              ("Min", "is_mapping_minvalue_param", 0, ' unit="%"'),
                                              ("Max", "is_mapping_maxvalue_param", 1, ' unit="%"')):
                params.append('<param name="%s_%s%d" %s="1" %s defaultvalnorm="%d"%s %s/>'
                              % (macro, role, line, flag, owner, default, unit, PLUGIN_SIDE))
            # Point count (one segment in use), then the positions, then the values.
            params.append('<param name="%s_EnvPoints%d" is_mapping_amount_env_param="1" %s default_item="1" %s>'
                          '<item from="1" nb="%d" step="1"/></param>'
                          % (macro, line, owner, PLUGIN_SIDE, MACRO_ENVELOPE_POINTS))
            for axis in ("X", "Y"):
                for point in range(MACRO_ENVELOPE_POINTS):
                    params.append('<param name="%s_Env%s%d_%d" is_mapping_amount_env_param="1" %s '
                                  'defaultvalnorm="%d" %s/>'
                                  % (macro, axis, point, line, owner, 0 if point == 0 else 1, PLUGIN_SIDE))
    # Their lines are the loader's own "__Mapped__<n>" and "__HW_Mapped__<n>".
    for family, control, count in (("__Mapped__", "Assign", 4), ("__HW_Mapped__", "HardwareKnob", 8)):
        for n in range(1, count + 1):
            params.append('<param name="%s%d" mappable="1" mapping_param="%s%d" defaultvalnorm="0" %s/>'
                          % (control, n, family, n - 1, PLUGIN_SIDE))
    editor = 'savedinpreset="0" savedinstate="0" notsetmodified="1" %s' % PLUGIN_SIDE
    params.append('<param name="MapAssignModeOn" default_item="0" %s><item text="Off"/><item text="On"/></param>'
                  % editor)
    params.append('<param name="MapControllerTab" default_item="0" %s><item text="Main"/><item text="Part 1"/>'
                  '<item text="Part 2"/></param>' % editor)
    params.append('<param name="Macro Edited" default_item="0" %s>%s</param>'
                  % (editor, "".join('<item text="%d"/>' % n for n in range(1, MACRO_COUNT + 1))))
    params.append('<param name="CurrentMapAssignTargetParamId" defaultvalnorm="-1" %s/>' % editor)
    params.append('<param name="MacroAssignedParamIdChanged" datasize="8" %s/>' % editor)
    return params

# Which of the two compared versions of the sound is heard (the header's A/B
# button); the version not heard lives in the editor only. Editor state,
# never in presets, states or the edit history.
def ab_params():
    return ['<param name="ABView" default_item="0" savedinpreset="0" savedinstate="0" notsetmodified="1" '
            'automatable="0" transmittedtoprocessor="0"><item text="A"/><item text="B"/></param>']

# The computer keyboard's keys, one per MIDI note: editor state the standalone
# application's key presses set, never in presets, states or the history.
def keyboard_note_params():
    return ['<param name="KeyboardNote%d" defaultvalnorm="0" savedinpreset="0" savedinstate="0" notsetmodified="1" '
            'automatable="0" transmittedtoprocessor="0"/>' % note for note in range(1, 129)]

def check_against(text):
    """0 when the written file is what the table gives, else 1 and the first
    line that differs (a hand edit the next rerun would undo, or a table
    change the file does not follow)."""
    try:
        with open(OUTPUT, encoding="utf-8") as written:
            old = written.read()
    except OSError as error:
        print("cannot read %s: %s" % (OUTPUT, error))
        return 1
    if old == text:
        print("%s is what the table gives" % OUTPUT)
        return 0
    old_lines, new_lines = old.split("\n"), text.split("\n")
    for number, (was, now) in enumerate(zip(old_lines, new_lines), start=1):
        if was != now:
            print("%s:%d differs from what the table gives\n  file:  %s\n  table: %s" % (OUTPUT, number, was, now))
            break
    else:
        print("%s has %d lines, the table gives %d" % (OUTPUT, len(old_lines), len(new_lines)))
    print("rerun python3 scripts/make-contents-xml.py after changing the script or the table")
    return 1

def main():
    rows = read_table()
    rows_by_name = {row["name"]: row for row in rows}
    host, internal = [], []
    seen = set()
    for row in rows:
        name = row["name"]
        # The engine names its left and right zone meters alike; a name
        # binds to one engine parameter, so it is declared once.
        if added_by_loader(name) or name in seen:
            continue
        seen.add(name)
        internal_param = (name in INTERNAL or is_meter(name) or not row["value"]
                          or name.endswith("_SamplePath"))
        element = param_element(row, rows_by_name, not internal_param)
        (internal if internal_param else host).append(element)
    internal += samples_manager_params()
    internal += editor_params()
    internal += macro_params()
    # Last, so that no parameter before it changes its id.
    internal += ab_params()
    internal += keyboard_note_params()
    lines = [
        '<?xml version="1.0" encoding="utf-8"?>',
        "<!-- Written by scripts/make-contents-xml.py from the engine's parameter table; do not edit. -->",
        '<rootnode version="%s" instrument_version_generated="%s" brimsel_params="1">'
        % (CONTENTS_VERSION, RESOURCES_VERSION),
        '<processor instance="Zam" libname="zamProcessor" libpath="." is_main="1"/>',
        "<vst>",
    ]
    lines += host
    lines.append("</vst>")
    lines.append("<internal>")
    lines += internal
    lines.append("</internal>")
    lines.append("</rootnode>")
    text = "\n".join(lines) + "\n"
    if "--check" in sys.argv[1:]:
        return check_against(text)
    temporary = OUTPUT + ".tmp"
    with open(temporary, "w", encoding="utf-8") as out:
        out.write(text)
    os.replace(temporary, OUTPUT)
    print("wrote %s: %d host parameters, %d internal" % (OUTPUT, len(host), len(internal)))
    return 0

if __name__ == "__main__":
    sys.exit(main())
