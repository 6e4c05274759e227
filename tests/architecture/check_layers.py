#!/usr/bin/env python3
"""Fails when a product source includes a header of a layer it may not use.

Every product folder belongs to one layer (LAYERS, first match wins); a layer
may include its own headers and those of the layers ALLOWED lists for it,
nothing else. Every file of a product folder is read, whatever its suffix.
An include is judged in whatever form it takes: quoted or in angle brackets,
written from the repository root or relative to the including file ("..");
a quoted one is first looked for beside the including file, as the compiler
does, so a bare name or a path below the including folder names that file;
one built by a macro counts as the text its object-like #define gives, and
one the checker cannot read fails. Headers outside the product (toolkit,
SDK, system) are not judged. A folder that no layer claims fails, and so does
a top-level folder the table does not know. More rules: a class declared
in a lower layer has its members defined there, not in a layer above
(DEFINED_ABOVE lists the exceptions of today), as is a free function or
function template declared in a lower layer, in a header or a source, extern
or not (FUNCTIONS_DEFINED_ABOVE), each widget family's README names on its
"uses" line exactly the GUI folders besides the core its files include, and
the folders inside one layer include
each other without cycles (LAYER_CYCLES lists the groups of today and
LAYER_CYCLE_EDGES the includes inside them). An include by an absolute path
fails; #include_next is judged as #include.

Usage: check_layers.py [ROOT]   (ROOT defaults to the repository root)
"""

import os
import subprocess
import re
import sys

# (layer, folder prefix or file path); the first entry that matches wins, so
# files singled out come before their folder.
LAYERS = [
    ("basictools", "basictools/"),
    ("ziptool", "ziptool/"),
    ("sndfile", "sndfile/"),
    # MIDI ports and USB controllers: the one layer that sees ALSA and libusb.
    ("platform-midiports", "platform/midiports/"),
    # Message connections over local sockets: the transport the IPC library
    # runs its second protocol on.
    ("platform-xpc", "platform/xpc/"),
    ("platform", "platform/"),
    ("dsplib", "dsplib/"),
    ("engine-fx", "engine/fx/"),
    # The voice settings and tooltip texts that both the zones and the synth
    # hold: below both.
    ("engine-params", "engine/params/"),
    ("engine-voices", "engine/voices/"),
    ("engine-processor", "engine/processor/"),
    ("ipc", "ipc/"),
    ("plugin-interfaces", "wrapperlib/interfaces/"),
    # The GUI library's composition root knows every widget family.
    ("gui-composition", "jucevelkarolib/src/LibraryElementFactories.cpp"),
    # The GUI core: declarative UI, drawables, MIDI learn that every
    # controlled widget carries, look and feel (colours, fonts, images), the
    # speech and spelling services, the samples manager and standalone-host
    # interfaces. Its own static library (tavorin_jucevelkarolib_core in
    # jucevelkarolib/CMakeLists.txt, the same folders), so the linker refuses
    # what these rows refuse.
    ("gui-core", "jucevelkarolib/src/declarativeui/"),
    ("gui-core", "jucevelkarolib/src/graphics/"),
    ("gui-core", "jucevelkarolib/src/midi/"),
    ("gui-core", "jucevelkarolib/src/appearance/"),
    ("gui-core", "jucevelkarolib/src/host/"),
    ("gui-core", "jucevelkarolib/src/samplesmanager/"),
    ("gui-core", "jucevelkarolib/src/speech/"),
    ("gui-core", "jucevelkarolib/src/spelling/"),
    # The families above the core, one entry each, lowest first (GUI_FAMILIES
    # below gives their order). Widget families live in widgets/<family>/.
    ("gui-tooltips", "jucevelkarolib/src/widgets/tooltips/"),
    ("gui-sliders", "jucevelkarolib/src/widgets/sliders/"),
    ("gui-controls", "jucevelkarolib/src/widgets/controls/"),
    ("gui-dialogs", "jucevelkarolib/src/dialogs/"),
    ("gui-presets", "jucevelkarolib/src/preset/"),
    # The preset browser's views: above the lists and zoomable views they
    # are built from, beside the browser controller they drive.
    ("gui-preset-browser-views", "jucevelkarolib/src/presetbrowser/views/"),
    ("gui-preset-browser", "jucevelkarolib/src/presetbrowser/"),
    ("gui-projects", "jucevelkarolib/src/project/"),
    # The actions that drive widgets of the families above the actions
    # (copy icons, envelope editors and their time ruler, draggable points,
    # blurred sliding pages):
    # they sit above those families; the actions' interfaces stay below.
    ("gui-widget-actions", re.compile(r"^jucevelkarolib/src/actions/"
                                      r"(presets/CopySelector|layout/MouseBoundsScroll|layout/MultiEnvAutoZoom|"
                                      r"presets/ParamBlockSelector|presets/ParamBlockModifier|"
                                      r"layout/SlidingTabbedGroupControlled|layout/TabbedGroupFactories)\.(h|cpp)$")),
    ("gui-actions", "jucevelkarolib/src/actions/"),
    ("gui-debug", "jucevelkarolib/src/widgets/debug/"),
    ("gui-opengl", "jucevelkarolib/src/widgets/opengl/"),
    ("gui-viewports", "jucevelkarolib/src/widgets/viewports/"),
    ("gui-lists", "jucevelkarolib/src/widgets/lists/"),
    ("gui-web", "jucevelkarolib/src/widgets/web/"),
    ("gui-info", "jucevelkarolib/src/widgets/info/"),
    ("gui-cables", "jucevelkarolib/src/widgets/cables/"),
    ("gui-curves", "jucevelkarolib/src/widgets/curves/"),
    ("gui-effects", "jucevelkarolib/src/widgets/effects/"),
    ("gui-matrix", "jucevelkarolib/src/widgets/matrix/"),
    ("gui-filter-screens", "jucevelkarolib/src/widgets/filterscreens/"),
    ("gui-deprecated", "jucevelkarolib/src/widgets/deprecated/"),
    ("gui-scopes", "jucevelkarolib/src/widgets/scopes/"),
    ("gui-preset-pickers", "jucevelkarolib/src/widgets/presetpickers/"),
    ("gui-xy-pads", "jucevelkarolib/src/widgets/xypads/"),
    ("gui-bar-editors", "jucevelkarolib/src/widgets/bareditors/"),
    ("gui-envelopes", "jucevelkarolib/src/widgets/envelopes/"),
    ("gui-signals", "jucevelkarolib/src/widgets/signals/"),
    ("gui-buttons", "jucevelkarolib/src/widgets/buttons/"),
    ("gui-overlays", "jucevelkarolib/src/widgets/overlays/"),
    ("gui-keyboard", "jucevelkarolib/src/widgets/keyboard/"),
    ("gui-samples", "jucevelkarolib/src/widgets/samples/"),
    ("gui-sample-browser", "jucevelkarolib/src/samplebrowser/"),
    ("gui-midi-learn", "jucevelkarolib/src/midilearn/"),
    # The guided tutorials drive widgets of most families (popups, the text
    # viewport, the preset toolbar and browser) and no family uses them.
    ("gui-tutorials", "jucevelkarolib/src/tutorials/"),
    # The sound-design tool's validation rules: pure functions over preset
    # records, below the tool's window and tasks, which run them.
    ("gui-sounddesign-rules", "jucevelkarolib/src/sounddesign/rules/"),
    # The sound-design tool: its own window over the presets, the preset
    # browser, its rules and the ZIP writers; no family uses it.
    ("gui-sound-design", "jucevelkarolib/src/sounddesign/"),
    # Folders of the library still without a family entry (those whose code
    # has not arrived yet): above every family.
    ("gui-families", "jucevelkarolib/src/"),
    # Processor hosting, the audio side of the plug-in framework: its own
    # library (tavorin_plugin_audio), below the plug-in object it serves.
    ("plugin-audio", "wrapperlib/src/velkaroprocessor/"),
    ("plugin", "wrapperlib/src/"),
    ("product", "zam/"),
]

_LOW = {"basictools"}
_PLATFORM = _LOW | {"platform"}
_DSP = _PLATFORM | {"sndfile", "dsplib"}
_GUI_BASE = _PLATFORM | {"ziptool", "sndfile", "plugin-interfaces"}

# The GUI families in layer order: each may use those before it. An include
# against this order is a cycle between two families; the ones the tree has
# today are listed in CYCLES.
GUI_FAMILIES = ["gui-tooltips", "gui-sliders", "gui-controls", "gui-dialogs", "gui-presets",
                "gui-preset-browser", "gui-actions", "gui-debug", "gui-opengl", "gui-viewports", "gui-lists",
                "gui-web", "gui-info", "gui-projects", "gui-cables", "gui-curves", "gui-effects",
                "gui-matrix", "gui-filter-screens", "gui-deprecated", "gui-scopes", "gui-preset-pickers",
                "gui-xy-pads", "gui-bar-editors", "gui-envelopes", "gui-signals", "gui-buttons",
                "gui-overlays", "gui-keyboard", "gui-samples", "gui-widget-actions", "gui-sample-browser",
                "gui-midi-learn", "gui-tutorials", "gui-preset-browser-views", "gui-sounddesign-rules",
                "gui-sound-design", "gui-families"]
_GUI_LIBRARY = {"gui-core", "gui-composition"} | set(GUI_FAMILIES)

ALLOWED = {
    "basictools": set(),
    "ziptool": _LOW,
    "sndfile": _LOW,
    "platform": _LOW,
    "platform-midiports": _LOW,
    "platform-xpc": _LOW,
    "dsplib": _PLATFORM | {"sndfile"},
    "engine-fx": _DSP,
    "engine-params": _DSP,
    "engine-voices": _DSP | {"engine-fx", "engine-params"},
    "engine-processor": _DSP | {"engine-fx", "engine-params", "engine-voices"},
    "ipc": _LOW | {"platform-xpc"},
    "plugin-interfaces": _LOW,
    "gui-core": _GUI_BASE,
    **{family: _GUI_BASE | {"gui-core"} | set(GUI_FAMILIES[:rank]) for rank, family in enumerate(GUI_FAMILIES)},
    "gui-composition": _GUI_BASE | {"gui-core"} | set(GUI_FAMILIES),
    # Only the families the views are made of, not every family before it.
    "gui-preset-browser-views": _GUI_BASE | {"gui-core", "gui-controls", "gui-dialogs", "gui-presets",
                                             "gui-preset-browser", "gui-projects", "gui-viewports",
                                             "gui-lists", "gui-info"},
    # Only the preset records, the instrument table and the taxonomy.
    "gui-sounddesign-rules": _GUI_BASE | {"gui-presets", "gui-preset-browser"},
    # The window, its pages and exports: presets, the browser, dialogs and
    # the rules it runs.
    "gui-sound-design": _GUI_BASE | {"gui-core", "gui-controls", "gui-dialogs", "gui-presets",
                                     "gui-preset-browser", "gui-sounddesign-rules"},
    # The audio side asks the plug-in object what it must know through the
    # interfaces it declares there; nothing of the controller or the GUI.
    "plugin-audio": _PLATFORM | {"plugin-interfaces"},
    "plugin": _GUI_BASE | {"ipc", "platform-midiports", "plugin-audio"} | _GUI_LIBRARY,
    "product": _GUI_BASE | {"ipc", "plugin", "plugin-audio", "platform-midiports"} | _GUI_LIBRARY,
}

# The engine is a library the plug-in loads at run time: these headers of it,
# and no other, are what the plug-in and the product may include.
ENGINE_INTERFACE_HEADERS = {
    "engine/processor/ProcessorInterface.h",
    "engine/processor/ProcessorFactoryInterface.h",
    "engine/processor/ProcessorRecords.h",
    # The rules by which a zone derives its voice settings, which the
    # plug-in applies too so that it shows them before the engine runs.
    "engine/params/DerivedVoiceValues.h",
}
ENGINE_INTERFACE_USERS = {"plugin-audio", "plugin", "product"}

# System headers only one layer may include (first path part, or the whole
# name): the MIDI layer keeps ALSA and libusb out of every other one.
SYSTEM_HEADER_OWNERS = {
    "alsa": "platform-midiports",
    "libusb.h": "platform-midiports",
    "libusb-1.0": "platform-midiports",
}

# Toolkit modules a layer may not include (first path part): the audio side
# draws nothing and opens no window.
SYSTEM_HEADERS_REFUSED = {
    "plugin-audio": {"juce_gui_basics", "juce_gui_extra", "juce_opengl", "juce_graphics"},
}

# Single headers a layer may include against the table, each with its reason.
# None today: a new one needs a reason of its own.
EXCEPTIONS = {}

# Includes that close a cycle between two GUI families, each with the cycle
# it closes. They pass so the tree builds as it is; each is a fault to mend,
# and a new one fails the check.
CYCLES = {
    ("gui-sliders", "jucevelkarolib/src/actions/modulation/ModulationManagerDest.h"):
        "sliders -> actions -> controls -> sliders: a slider that shows modulation is a"
        " destination of the modulation manager, whose interface lives with the actions",
    ("gui-controls", "jucevelkarolib/src/widgets/opengl/OpenGLRenderedSmartComponent.h"):
        "controls <-> opengl: the top-level component is an OpenGL-rendered view, which the opengl"
        " family registers",
    ("gui-presets", "jucevelkarolib/src/presetbrowser/PresetTaxonomy.h"):
        "presets <-> preset browser: presets are brought into the browser's type taxonomy",
    ("gui-presets", "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"):
        "presets <-> preset browser: the preset manager tells the browser of loads and saves",
    ("gui-presets", "jucevelkarolib/src/presetbrowser/PresetSavePopup.h"):
        "presets <-> preset browser: the multi-part loader opens the browser's save dialog",
    ("gui-presets", "jucevelkarolib/src/presetbrowser/SavePopupListener.h"):
        "presets <-> preset browser: the multi-part loader hears the save dialog",
    ("gui-preset-browser", "jucevelkarolib/src/project/ProjectController.h"):
        "preset browser <-> projects: the browser controller owns the project store of its"
        " playlists, whose names the browser's name check judges",
    ("gui-preset-browser", "jucevelkarolib/src/project/PlaylistProjectModule.h"):
        "preset browser <-> projects: the browser controller hands its playlists to the store as a module",
}

# Members defined in a layer above the one that declares their class, each
# with its reason. Each is a fault to mend; a new one fails the check. None
# today: the last (the builder's tabbed-group completion, once written as
# builder members in actions/) is a completion the group's elements register.
DEFINED_ABOVE = {}

# Free functions declared in a header of a lower layer and defined in a
# layer above, each with its reason; a new one fails the check.
FUNCTIONS_DEFINED_ABOVE = {
    ("gui-composition", "Velkaro::JuceVelkaroLib::DeclarativeUI::RegisterLibraryComponentFactories"):
        "the composition root's registration, declared beside the tables for the tests and tools that fill"
        " tables of their own; the core never calls it",
    ("gui-composition", "Velkaro::JuceVelkaroLib::DeclarativeUI::RegisterLibraryActionFactories"):
        "the composition root's registration, declared beside the tables for the tests and tools that fill"
        " tables of their own; the core never calls it",
}

# Groups of folders inside one layer that include each other in a cycle
# today. A cycle among other folders, or one that draws a further folder in,
# fails the check.
LAYER_CYCLES = {
    frozenset({"dsplib/effects", "dsplib/filters", "dsplib/generators", "dsplib/oscillators"}):
        "the effects, filters, generators and oscillators of the DSP framework use each other's modules",
    frozenset({"jucevelkarolib/src/appearance", "jucevelkarolib/src/declarativeui", "jucevelkarolib/src/midi",
               "jucevelkarolib/src/graphics"}):
        "the GUI core's look and feel, declarative UI, MIDI learn and drawables use each other",
    frozenset({"wrapperlib/src/gui", "wrapperlib/src/macros", "wrapperlib/src/vst3", "wrapperlib/src/contents",
               "wrapperlib/src/actions"}):
        "the plug-in object and its macros, contents file reader, actions and editor call each other"
        " (the parameters sit below them all)",
}

# The includes between folders of those groups today (including folder ->
# included folder). A further one inside a group closes a new cycle there
# and fails the check, as a cycle outside the groups does.
LAYER_CYCLE_EDGES = {
    ("dsplib/effects", "dsplib/filters"), ("dsplib/effects", "dsplib/generators"),
    ("dsplib/effects", "dsplib/oscillators"), ("dsplib/filters", "dsplib/effects"),
    ("dsplib/generators", "dsplib/oscillators"), ("dsplib/oscillators", "dsplib/effects"),
    ("dsplib/oscillators", "dsplib/generators"),
    ("jucevelkarolib/src/appearance", "jucevelkarolib/src/declarativeui"),
    ("jucevelkarolib/src/declarativeui", "jucevelkarolib/src/appearance"),
    ("jucevelkarolib/src/declarativeui", "jucevelkarolib/src/midi"),
    ("jucevelkarolib/src/declarativeui", "jucevelkarolib/src/graphics"),
    ("jucevelkarolib/src/midi", "jucevelkarolib/src/declarativeui"),
    ("jucevelkarolib/src/graphics", "jucevelkarolib/src/appearance"),
    ("jucevelkarolib/src/graphics", "jucevelkarolib/src/declarativeui"),
    ("wrapperlib/src/gui", "wrapperlib/src/macros"), ("wrapperlib/src/gui", "wrapperlib/src/params"),
    ("wrapperlib/src/macros", "wrapperlib/src/gui"),
    ("wrapperlib/src/macros", "wrapperlib/src/params"),
    ("wrapperlib/src/midi", "wrapperlib/src/params"),
    ("wrapperlib/src/vst3", "wrapperlib/src/gui"),
    ("wrapperlib/src/vst3", "wrapperlib/src/macros"), ("wrapperlib/src/vst3", "wrapperlib/src/midi"),
    ("wrapperlib/src/vst3", "wrapperlib/src/params"), ("wrapperlib/src/vst3", "wrapperlib/src/contents"),
    ("wrapperlib/src/vst3", "wrapperlib/src/actions"), ("wrapperlib/src/contents", "wrapperlib/src/params"),
    ("wrapperlib/src/contents", "wrapperlib/src/actions"),
    ("wrapperlib/src/actions", "wrapperlib/src/params"), ("wrapperlib/src/actions", "wrapperlib/src/contents"),
}

# Each layer's static library (tavorin_library in the product folders'
# CMakeLists.txt); its link line, in the library call or a
# target_link_libraries call, names only libraries of its own layer and of
# the layers ALLOWED for it. A higher library there would let the layer's
# link check find the symbols it takes from above. Libraries not in the
# table (the toolkit, the SDKs, the system's) are not judged; a library of
# ours that the table does not know fails.
LIBRARY_LAYERS = {
    "tavorin_basictools": "basictools",
    "tavorin_ziptool": "ziptool",
    "tavorin_sndfile": "sndfile",
    "tavorin_platform_ipp": "platform",
    "tavorin_platform_mts": "platform",
    "tavorin_platform_speech": "platform",
    "tavorin_platform_display": "platform",
    "tavorin_platform_toolkit": "platform",
    "tavorin_platform_vst3": "platform",
    "tavorin_platform_vst2": "platform",
    "tavorin_platform_xpc": "platform-xpc",
    "tavorin_platform_midiports": "platform-midiports",
    "tavorin_dspc": "dsplib",
    "tavorin_dsplib": "dsplib",
    "tavorin_engine": "engine-processor",
    "tavorin_ipc": "ipc",
    "tavorin_wrapperlib_interfaces": "plugin-interfaces",
    "tavorin_jucevelkarolib_core": "gui-core",
    "tavorin_jucevelkarolib": "gui-composition",
    "tavorin_plugin_audio": "plugin-audio",
    "tavorin_wrapperlib": "plugin",
    "tavorin_zam": "product",
}
LINK_CALL = re.compile(r'\b(tavorin_library|target_link_libraries)\s*\(')
# Words of a tavorin_library call that open a list other than its libraries.
LIBRARY_CALL_KEYWORDS = {"DIRS", "FLAT_DIRS", "FILES", "EXCLUDE_REGEX", "PCH", "LIBS", "PRIVATE_LIBS"}
LINK_SCOPES = {"PUBLIC", "PRIVATE", "INTERFACE", "LINK_PUBLIC", "LINK_PRIVATE", "LINK_INTERFACE_LIBRARIES"}
# A weak declaration lets a layer's link check pass with the symbol
# undefined (the linker resolves it to null) and names nothing the include
# rules see: no product source declares one, in any spelling. An attribute
# list (GNU or standard, over any number of lines, the weak one anywhere in
# it) is read whole; the pragma in either form.
ATTRIBUTE_OPEN = re.compile(r'\b__attribute(?:__)?\s*\(|\[\[')
WEAK_WORD = re.compile(r'\b(?:__)?weak(?:ref)?(?:__)?\b')
WEAK_PRAGMA = re.compile(r'^[ \t]*#[ \t]*pragma[ \t]+weak\b|\b_Pragma\s*\(\s*"\s*weak\b|\b__weak_alias\b', re.M)

# Folders whose includes are judged, and the first path parts that name a
# header of ours. Tests, benchmarks and tools sit on top and may use anything;
# no product layer may include them. Every other top-level folder must be
# known (hidden folders and build trees are not the repository's).
PRODUCT_FOLDERS = ["basictools", "ziptool", "sndfile", "platform", "dsplib", "engine", "ipc",
                   "wrapperlib", "jucevelkarolib", "zam"]
OUR_TOP_FOLDERS = set(PRODUCT_FOLDERS) | {"tests", "bench", "tools", "resources"}
OTHER_TOP_FOLDERS = {"cmake", "docs", "scripts"}
# Build descriptions inside product folders: not sources.
BUILD_FILES = {"CMakeLists.txt"}
INCLUDE = re.compile(r'^\s*#\s*include(?:_next)?\b\s*(.*)$')
INCLUDE_PATH = re.compile(r'^(?:"([^"]+)"|<([^>]+)>)')
DEFINE = re.compile(r'^\s*#\s*define\s+(\w+)\s+(.*?)\s*$')
# Classes are looked for, and out-of-line member definitions too, in every
# file.
CLASS_DECLARATION = re.compile(r'^\s*(?:template\s*<[^;{]*>\s*)?(?:class|struct)\s+(?:\[\[[^\]]*\]\]\s*)?'
                               r'(?:\w+\s+)?(\w+)\s*(?:final\s*)?(?::[^;]*)?\{?\s*$')
# A function at namespace scope (formatted code starts it in the first
# column), declared (ends in ';') or defined (ends in '{'); its name is the
# last word before the parenthesis (or before a specialisation's template
# arguments). A template head or an 'extern' may stand before it on the same
# line. Members (Class::name) are the member rule's.
FUNCTION_START = re.compile(r'^(?!\s)(?!#)(?!//)(?:template\s*<[^;{]*>\s*)?(?:extern\s+(?:"C"\s+)?)?'
                            r'(?!(?:return|using|typedef|template|class|struct|enum|namespace|union|'
                            r'friend|static|static_assert|extern)\b)(?:[\w:<>,*&\[\]]+\s+)+[*&]*(\w+)\s*'
                            r'(?:<[^;{()]*>)?\s*\(')
NAMESPACE_OPEN = re.compile(r'^namespace\b\s*([\w:]*)\s*(\{)?\s*$')
NAMESPACE_CLOSE = re.compile(r'^\}\s*//\s*namespace\b')
MEMBER_DEFINITION = re.compile(r'^(?!\s)(?!#)(?!//)[^;(){}=]*?\b(\w+)(?:<[^<>()]*>)?::~?\w+\s*\(')


def claiming_entry(path):
    for layer, where in LAYERS:
        if isinstance(where, str):
            if path == where or (where.endswith("/") and path.startswith(where)):
                return layer, where
        elif where.match(path):
            return layer, where
    return None, None


def layer_of(path):
    return claiming_entry(path)[0]


def folder_of(path):
    """The folder of a layer a file belongs to: the first folder below the
    layer entry's own, else the file's folder."""
    _, where = claiming_entry(path)
    if isinstance(where, str) and where.endswith("/"):
        rest = path[len(where):]
        return where + rest.split("/", 1)[0] if "/" in rest else where.rstrip("/")
    return os.path.dirname(path)


def resolve_include(relative, argument, defines, files=frozenset()):
    """(header, problem): the repository path an include names (None when it
    names nothing of ours), or the reason it cannot be judged. A quoted
    include names a file of FILES beside the including file before one from
    the repository root."""
    text, expanded = argument.strip(), set()
    match = INCLUDE_PATH.match(text)
    while match is None:
        name = re.match(r"\w+", text)
        if name is None or name.group(0) not in defines or name.group(0) in expanded:
            return None, f"include built by a macro the checker cannot read: {argument.strip()}"
        expanded.add(name.group(0))
        text = defines[name.group(0)]
        match = INCLUDE_PATH.match(text)
    header = match.group(1) or match.group(2)
    if header.startswith("/"):
        return None, f"include by an absolute path: {match.group(0)}"
    beside = os.path.normpath(os.path.join(os.path.dirname(relative), header)).replace(os.sep, "/")
    if header.startswith(("./", "../")) or (match.group(1) and beside in files):
        header = beside
    header = os.path.normpath(header).replace(os.sep, "/")
    if header.startswith("../"):
        return None, f"include leaves the repository: {match.group(0)}"
    top = header.split("/", 1)[0]
    if "/" not in header or top not in OUR_TOP_FOLDERS:
        return None, None
    return header, None


def includes_of(relative, text, files=frozenset()):
    """(line number, header or None, problem or None) of each include; FILES
    are the repository's files a quoted include may find beside its file."""
    lines = text.splitlines()
    defines = {}
    for line in lines:
        match = DEFINE.match(line)
        if match:
            defines[match.group(1)] = match.group(2)
    found = []
    for number, line in enumerate(lines, start=1):
        match = INCLUDE.match(line)
        if match:
            header, problem = resolve_include(relative, match.group(1), defines, files)
            found.append((number, header, problem))
    return found


def match_header(relative, text, number):
    """The header text of the include on a line (None when it cannot be read)."""
    match = INCLUDE.match(text.splitlines()[number - 1])
    found = INCLUDE_PATH.match(match.group(1).strip()) if match else None
    return (found.group(1) or found.group(2)) if found else None


def system_header_owner(header):
    if header is None:
        return None
    return SYSTEM_HEADER_OWNERS.get(header) or SYSTEM_HEADER_OWNERS.get(header.split("/", 1)[0])


def check_file(relative, text, files=frozenset()):
    """The include violations of one file, as 'file:line: reason' lines."""
    problems = []
    source_layer = layer_of(relative)
    if source_layer is None:
        return [f"{relative}: no layer claims this folder (add it to LAYERS in {__file__})"]
    for number, header, problem in includes_of(relative, text, files):
        if problem is not None:
            problems.append(f"{relative}:{number}: {problem}")
            continue
        if header is None:
            system = match_header(relative, text, number)
            owner = system_header_owner(system)
            if owner is not None and owner != source_layer:
                problems.append(f"{relative}:{number}: includes {system}: only layer {owner} may use it")
            elif system is not None and system.split("/", 1)[0] in SYSTEM_HEADERS_REFUSED.get(source_layer, ()):
                problems.append(f"{relative}:{number}: includes {system}: layer {source_layer} may not use "
                                f"the toolkit's {system.split('/', 1)[0]}")
            continue
        target_layer = layer_of(header)
        if target_layer == source_layer:
            continue
        if target_layer is not None and target_layer in ALLOWED[source_layer]:
            continue
        if (source_layer, header) in EXCEPTIONS or (source_layer, header) in CYCLES:
            continue
        if source_layer in ENGINE_INTERFACE_USERS and header in ENGINE_INTERFACE_HEADERS:
            continue
        problems.append(f"{relative}:{number}: includes {header}: layer {source_layer} may not use "
                        f"{target_layer or header.split('/', 1)[0]}")
    return problems


def check_definitions(texts):
    """Members defined in a layer above the one that declares their class."""
    declared = {}
    for relative, text in texts.items():
        layer = layer_of(relative)
        for line in text.splitlines():
            match = CLASS_DECLARATION.match(line)
            if match:
                declared.setdefault(match.group(1), set()).add(layer)
    problems = []
    for relative, text in sorted(texts.items()):
        layer = layer_of(relative)
        if layer is None:
            continue
        for number, line in enumerate(text.splitlines(), start=1):
            match = MEMBER_DEFINITION.match(line)
            if not match:
                continue
            name = match.group(1)
            layers = declared.get(name, set())
            if layer in layers or (layer, name) in DEFINED_ABOVE:
                continue
            lower = sorted(other for other in layers if other in ALLOWED[layer])
            if lower:
                problems.append(f"{relative}:{number}: defines a member of {name}, declared in layer "
                                f"{lower[0]}, in layer {layer}")
    return problems


def namespace_functions(text):
    """(line number, namespace-qualified name, is definition) of each function
    at namespace scope; those of unnamed namespaces are the file's own."""
    lines = text.splitlines()
    namespaces, pending = [], None
    for index, line in enumerate(lines):
        opening = NAMESPACE_OPEN.match(line)
        if opening:
            if opening.group(2):
                namespaces.append(opening.group(1))
            else:
                pending = opening.group(1)
            continue
        if pending is not None and line.strip() == "{":
            namespaces.append(pending)
            pending = None
            continue
        if NAMESPACE_CLOSE.match(line) and namespaces:
            namespaces.pop()
            continue
        if "" in namespaces:
            continue
        match = FUNCTION_START.match(line)
        if not match:
            continue
        statement, last = line, index
        while not re.search(r"[;{]", statement) and last + 1 < len(lines) and last - index < 8:
            last += 1
            statement += " " + lines[last]
        end = re.search(r"[;{]", statement)
        if end is None:
            continue
        yield index + 1, "::".join(namespaces + [match.group(1)]), statement[end.start()] == "{"


def check_function_definitions(texts):
    """Free functions declared in a lower layer (in a header, or in a source
    that calls what it declares) and defined above."""
    declared = {}
    for relative, text in texts.items():
        for _, name, definition in namespace_functions(text):
            if not definition:
                declared.setdefault(name, set()).add(layer_of(relative))
    problems = []
    for relative, text in sorted(texts.items()):
        layer = layer_of(relative)
        if layer is None:
            continue
        for number, name, definition in namespace_functions(text):
            layers = declared.get(name, set())
            if not definition or layer in layers or (layer, name) in FUNCTIONS_DEFINED_ABOVE:
                continue
            lower = sorted(other for other in layers if other in ALLOWED[layer])
            if lower:
                problems.append(f"{relative}:{number}: defines the function {name}, declared in layer "
                                f"{lower[0]}, in layer {layer}")
    return problems


def check_cycles(texts):
    """Cycles between the folders of one layer not listed in LAYER_CYCLES."""
    graph, files = {}, frozenset(texts)
    for relative, text in texts.items():
        layer = layer_of(relative)
        for _, header, _ in includes_of(relative, text, files):
            if header is None or layer_of(header) != layer:
                continue
            source, target = folder_of(relative), folder_of(header)
            if source != target:
                graph.setdefault(source, set()).add(target)
    index, low, stack, on_stack, components = {}, {}, [], set(), []

    def connect(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for target in sorted(graph.get(node, ())):
            if target not in index:
                connect(target)
                low[node] = min(low[node], low[target])
            elif target in on_stack:
                low[node] = min(low[node], index[target])
        if low[node] == index[node]:
            component = set()
            while True:
                member = stack.pop()
                on_stack.discard(member)
                component.add(member)
                if member == node:
                    break
            if len(component) > 1:
                components.append(component)

    for node in sorted(graph):
        if node not in index:
            connect(node)
    problems = []
    for component in components:
        if not any(component <= known for known in LAYER_CYCLES):
            problems.append(f"{', '.join(sorted(component))}: these folders of one layer include each "
                            "other in a cycle")
            continue
        for source in sorted(component):
            for target in sorted(graph.get(source, ()) & component):
                if (source, target) not in LAYER_CYCLE_EDGES:
                    problems.append(f"{source} -> {target}: an include that closes a new cycle between "
                                    "folders of one layer")
    return problems


GUI_SOURCE = "jucevelkarolib/src/"
WIDGET_FAMILIES = GUI_SOURCE + "widgets/"
GUI_CORE_FOLDERS = {GUI_SOURCE + folder for folder in
                    ("declarativeui", "graphics", "midi", "appearance", "host", "samplesmanager", "speech", "spelling")}
# What a widget family's README says it uses besides the core: the folders
# in backquotes from "today it uses" to "the core only." or "besides the
# core.".
README_USES = re.compile(r"today it uses\b(.*?)(?:the core only|besides the\s+core)\s*\.", re.S | re.I)


def gui_folder_of(header):
    """The GUI library folder a header belongs to: a widget family's folder,
    else the first folder below the library's sources."""
    if header.startswith(WIDGET_FAMILIES):
        return WIDGET_FAMILIES + header[len(WIDGET_FAMILIES):].split("/", 1)[0]
    return GUI_SOURCE + header[len(GUI_SOURCE):].split("/", 1)[0]


def check_family_readmes(texts):
    """Each widget family's README names, on its "uses" line, exactly the
    GUI folders besides the core that the family's files include."""
    files = frozenset(texts)
    problems = []
    for readme in sorted(path for path in texts if path.startswith(WIDGET_FAMILIES)
                         and path.count("/") == 4 and path.endswith("/README.md")):
        family = os.path.dirname(readme)
        stated = README_USES.search(texts[readme])
        if stated is None:
            problems.append(f"{readme}: no line says what the family uses (\"today it uses ... besides the "
                            "core.\" or \"today it uses the core only.\")")
            continue
        named = set()
        for folder in re.findall(r"`([\w/]+)/`", stated.group(1)):
            widgets = WIDGET_FAMILIES + folder
            named.add(widgets if any(path.startswith(widgets + "/") for path in files) else GUI_SOURCE + folder)
        used = {}
        for relative, text in sorted(texts.items()):
            if not relative.startswith(family + "/"):
                continue
            for number, header, _ in includes_of(relative, text, files):
                if header is None or not header.startswith(GUI_SOURCE) or "/" not in header[len(GUI_SOURCE):]:
                    continue
                folder = gui_folder_of(header)
                if folder != family and folder not in GUI_CORE_FOLDERS:
                    used.setdefault(folder, f"{relative}:{number}")
        for folder in sorted(set(used) - named):
            problems.append(f"{readme}: the family uses {folder[len(GUI_SOURCE):]}/ ({used[folder]}), which its "
                            "\"uses\" line does not name")
        for folder in sorted(named - set(used)):
            problems.append(f"{readme}: its \"uses\" line names {folder[len(GUI_SOURCE):]}/, which no file of "
                            "the family includes")
    return problems


def attribute_lists(text):
    """(offset, text) of each attribute list: from its opening to the
    parenthesis or bracket that closes it."""
    for match in ATTRIBUTE_OPEN.finditer(text):
        opening = match.group(0)[-1]
        closing = {"(": ")", "[": "]"}[opening]
        depth, end = (1, match.end()) if opening == "(" else (2, match.end())
        while end < len(text) and depth:
            depth += {opening: 1, closing: -1}.get(text[end], 0)
            end += 1
        yield match.start(), text[match.start():end]


def check_weak_symbols(relative, text):
    offsets = {start for start, body in attribute_lists(text) if WEAK_WORD.search(body)}
    offsets |= {match.start() for match in WEAK_PRAGMA.finditer(text)}
    numbers = sorted({text.count("\n", 0, offset) + 1 for offset in offsets})
    return [f"{relative}:{number}: declares a weak symbol, which lets an undefined one pass the link checks"
            for number in numbers]


def cmake_calls(text):
    """(call name, [(word, line number)]) of each library or link call; the
    comments are left out."""
    lines = [line.split("#", 1)[0] for line in text.splitlines()]
    joined = "\n".join(lines)
    for match in LINK_CALL.finditer(joined):
        depth, end = 1, match.end()
        while end < len(joined) and depth:
            depth += {"(": 1, ")": -1}.get(joined[end], 0)
            end += 1
        words, line = [], joined.count("\n", 0, match.end()) + 1
        for token in re.finditer(r'\S+|\n', joined[match.end():end - 1]):
            if token.group(0) == "\n":
                line += 1
            else:
                words.append((token.group(0), line))
        yield match.group(1), words


def check_link_lines(relative, text):
    """The libraries of our layers that a library's link line names against
    the table."""
    problems = []
    for call, words in cmake_calls(text):
        if not words:
            continue
        (library, line), rest = words[0], words[1:]
        if call == "tavorin_library":
            linked, listing = [], False
            for word, number in rest:
                if word in LIBRARY_CALL_KEYWORDS:
                    listing = word in ("LIBS", "PRIVATE_LIBS")
                elif listing:
                    linked.append((word, number))
            if library not in LIBRARY_LAYERS:
                problems.append(f"{relative}:{line}: {library}: a library of no layer (add it to LIBRARY_LAYERS "
                                f"in {__file__})")
                continue
        else:
            linked = [(word, number) for word, number in rest if word not in LINK_SCOPES]
            if library not in LIBRARY_LAYERS:
                continue
        layer = LIBRARY_LAYERS[library]
        for word, number in linked:
            other = LIBRARY_LAYERS.get(word)
            if other is None or other == layer or other in ALLOWED[layer]:
                continue
            problems.append(f"{relative}:{number}: {library} (layer {layer}) links {word} (layer {other}), "
                            f"which layer {layer} may not use")
    return problems


def is_git_ignored(root, name):
    """True when git would never track the folder; False outside a checkout."""
    try:
        result = subprocess.run(["git", "-C", root, "check-ignore", "-q", name + "/"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    except OSError:
        return False
    return result.returncode == 0


def check_top_folders(root):
    known = OUR_TOP_FOLDERS | OTHER_TOP_FOLDERS
    problems = []
    for name in sorted(os.listdir(root)):
        full = os.path.join(root, name)
        if not os.path.isdir(full) or name.startswith(".") or name in known:
            continue
        if os.path.exists(os.path.join(full, "CMakeCache.txt")):
            continue  # a build tree
        if not any(files for _, _, files in os.walk(full)):
            continue  # holds no file: nothing the repository can hold
        if is_git_ignored(root, name):
            continue  # never part of the repository (a test run's scratch output)
        problems.append(f"{name}/: a top-level folder the layer table does not know "
                        f"(add it to PRODUCT_FOLDERS or OTHER_TOP_FOLDERS in {__file__})")
    return problems


def check_tree(root):
    problems = check_top_folders(root)
    texts = {}
    for folder in PRODUCT_FOLDERS:
        base = os.path.join(root, folder)
        for directory, subdirectories, files in os.walk(base):
            subdirectories.sort()
            for name in sorted(files):
                full = os.path.join(directory, name)
                relative = os.path.relpath(full, root).replace(os.sep, "/")
                with open(full, encoding="utf-8", errors="replace") as handle:
                    text = handle.read()
                if name in BUILD_FILES:
                    problems.extend(check_link_lines(relative, text))
                    continue
                texts[relative] = text
    files = frozenset(texts)
    for relative, text in texts.items():
        problems.extend(check_file(relative, text, files))
        problems.extend(check_weak_symbols(relative, text))
    problems.extend(check_definitions(texts))
    problems.extend(check_function_definitions(texts))
    problems.extend(check_cycles(texts))
    problems.extend(check_family_readmes(texts))
    return problems


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    problems = check_tree(root)
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} include(s) against the layers; see ARCHITECTURE.md for the picture")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
