#!/usr/bin/env python3
"""Writes resources/Tavorin.xml, the processor contents file, from the engine's
parameter table tests/engine/processor/golden/EngineParameters.txt.

Every engine parameter becomes one plug-in parameter of the same name (its
list of steps, its range and curve kind, its starting value), so the plug-in
and the engine cannot drift apart; a test reads the written file back through
the content loader and compares it with the table row by row. Rerun after a
deliberate change of the engine's table:

    python3 scripts/make-contents-xml.py
"""

import os
import sys
from xml.sax.saxutils import quoteattr

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
GOLDEN = os.path.join(ROOT, "tests", "engine", "processor", "golden", "EngineParameters.txt")
OUTPUT = os.path.join(ROOT, "resources", "Tavorin.xml")

RESOURCES_VERSION = "1.1.0.1552"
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

# A fresh instance plays: zone 1 over the whole keyboard and every velocity,
# 32 voices, an open filter, full sustain, a short release, in tune at 440 Hz,
# at full master level. Other zones keep the engine's start and stay silent.
PLAY_DEFAULTS = {
    "MasterVolume": 1.0,
    "MasterTune": 0.5,
    "MasterTranspose": 0.5,
    "KeyboardZone1_HighNote": 1.0,
    "KeyboardZone1_HighVel": 1.0,
    "KeyboardZone1_RootNote": 60.0 / 127.0,
    "KeyboardZone1_Polyphony": 1.0,
    "KeyboardZone1_Owned_FilterFreq": 1.0,
    "KeyboardZone1_Owned_FilterEnvS": 1.0,
    "KeyboardZone1_Owned_VCAEnvS": 1.0,
    "KeyboardZone1_Owned_VCAEnvR": 0.3,
    "KeyboardZone1_VCA_Amp": 0.55,
    "KeyboardZone1_VCA_Pan": 0.5,
}

UNITS = {"MasterVolume": "dB"}
def unit_of(name):
    if name in UNITS:
        return UNITS[name]
    if name.startswith("KeyboardZone") and name.endswith("_MasterTune"):
        return "Hz"
    return ""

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
                if len(fields) > 10:
                    row["steps"] = int(fields[10].split()[0])
            rows.append(row)
    return rows

def param_element(row):
    name = row["name"]
    attributes = [("name", RENAMED.get(name, name))]
    if name in RENAMED:
        attributes.append(("processor_paramname", name))
    initial = PLAY_DEFAULTS.get(name, row["initial"])
    children = ""
    if not row["value"]:
        attributes.append(("datasize", str(row["bytes"])))
        attributes.append(("notsetmodified", "1"))
    elif name.endswith("_SamplePath"):
        # The zone's sample arrives as the text of its path.
        attributes.append(("datainittype", "string"))
    elif row["kind"] == 17:
        steps = row["steps"]
        low, high = row["at0"], row["at1"]
        item = min(int(initial * steps), steps - 1)
        attributes.append(("default_item", str(item)))
        step = (high - low) / (steps - 1) if steps > 1 else 1.0
        children = '<item from="%s" nb="%d" step="%s"/>' % (number(low), steps, number(step))
    elif row["kind"] in CURVE_TAGS:
        kind = row["kind"]
        low, high = (row["at1"], row["at0"]) if kind == 13 else (row["at0"], row["at1"])
        if kind != 1:
            attributes.append(("mapping", CURVE_TAGS[kind]))
        attributes.append(("mapping-min", number(low)))
        attributes.append(("mapping-max", number(high)))
        if row.get("inverted"):
            attributes.append(("mapping-flipped", "1"))
        attributes.append(("defaultvalnorm", number(initial)))
    else:
        attributes.append(("defaultvalnorm", number(initial)))
    unit = unit_of(name)
    if unit:
        attributes.append(("unit", unit))
    if is_meter(name):
        attributes.append(("notsetmodified", "1"))
        attributes.append(("enginelistener", "1"))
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
def editor_params():
    return ['<param name="GUI Size" default_item="1" savedinpreset="0" savedinstate="0" '
            'notsetmodified="1" transmittedtoprocessor="0"><item text="75%"/><item text="100%"/></param>']

def main():
    rows = read_table()
    host, internal = [], []
    seen = set()
    for row in rows:
        name = row["name"]
        # The engine names its left and right zone meters alike; a name
        # binds to one engine parameter, so it is declared once.
        if added_by_loader(name) or name in seen:
            continue
        seen.add(name)
        element = param_element(row)
        if name in INTERNAL or is_meter(name) or not row["value"] or name.endswith("_SamplePath"):
            internal.append(element)
        else:
            host.append(element)
    internal += samples_manager_params()
    internal += editor_params()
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
    temporary = OUTPUT + ".tmp"
    with open(temporary, "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")
    os.replace(temporary, OUTPUT)
    print("wrote %s: %d host parameters, %d internal" % (OUTPUT, len(host), len(internal)))
    return 0

if __name__ == "__main__":
    sys.exit(main())
