-- ardour7-lua ProgramChangeSession.lua <session folder> <session name> <export name> <program> [preset] [vst2]
-- ("none" for no program change: Ardour's tool reads "-1" as an option)
-- Builds a session on the dummy backend with one MIDI track whose note
-- generator sends a MIDI program change of the given number at 2 s and
-- plays A4 from 2.2 s to 2.9 s into the Tavorin plug-in, given a preset's
-- name with that preset loaded from the host's preset list first, through
-- the plug-in's VST2 entry given "vst2" (its VST3 one otherwise). Exports
-- the session's first three seconds as <export name>.wav into the session
-- folder.
local folder, name, export, preset, vst2 = arg[1], arg[2], arg[3], arg[5], arg[6] == "vst2"
local program = arg[4] == "none" and -1 or tonumber(arg[4])
assert(program ~= nil, "no program number")
assert(AudioEngine:set_backend("None (Dummy)", "", ""), "the dummy backend is not available")
assert(create_session(folder, name, 48000), "cannot create the session")

local tracks = Session:new_midi_track(ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1),
	ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2), true, ARDOUR.PluginInfo(), nil, nil, 1, "Tavorin",
	ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
local track = tracks:front()
local note = ARDOUR.LuaAPI.new_luaproc(Session, "Tavorin Test Note")
assert(not note:isnil(), "the note generator script was not found")
assert(track:add_processor_by_index(note, 0, nil, true) == 0, "cannot add the note generator")
-- Start, length, program, program's time.
ARDOUR.LuaAPI.set_processor_param(note, 1, 2.2)
ARDOUR.LuaAPI.set_processor_param(note, 2, 0.7)
ARDOUR.LuaAPI.set_processor_param(note, 3, program)
ARDOUR.LuaAPI.set_processor_param(note, 4, 2.0)
local synth = ARDOUR.LuaAPI.new_plugin(Session, "Tavorin",
	vst2 and ARDOUR.PluginType.LXVST or ARDOUR.PluginType.VST3, "")
assert(not synth:isnil(), "the plug-in Tavorin was not found")
assert(track:add_processor_by_index(synth, 1, nil, true) == 0, "cannot add the plug-in")
local plugin = synth:to_insert():plugin(0)
if preset ~= nil and preset ~= "" then
	local record = plugin:preset_by_label(preset)
	assert(record ~= nil, "Ardour lists no preset " .. preset)
	assert(plugin:load_preset(record), "Ardour could not load the preset " .. preset)
	print("preset loaded " .. record.label)
end

local e = Session:simple_export()
e:set_folder(folder)
e:set_name(export)
e:set_range(0, 3 * 48000)
assert(e:set_preset("75969a1c-3133-4694-864b-a1fa50e43348"), "no WAV export preset")
assert(e:run_export(), "the export failed")
tracks, track, note, synth, plugin, e = nil, nil, nil, nil, nil, nil
collectgarbage()
close_session()
print("session built")
