-- ardour7-lua SavePreset.lua <session folder> <session name> <export name> <chosen preset> <saved preset>
-- Builds a session on the dummy backend as BuildSession.lua does, chooses a
-- preset of the host's list (the plug-in's own), saves the plug-in's state
-- under a new name as a user preset of Ardour's preset menu (a VST3 preset
-- file) and exports the session's first three seconds as <export name>.wav.
-- (A control moved from a script reaches only the plug-in's processor:
-- Ardour hands it to the plug-in's controller from its editor's idle
-- calls, which a headless session never makes.)
local folder, name, export, chosen, saved = arg[1], arg[2], arg[3], arg[4], arg[5]
assert(AudioEngine:set_backend("None (Dummy)", "", ""), "the dummy backend is not available")
assert(create_session(folder, name, 48000), "cannot create the session")

local tracks = Session:new_midi_track(ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1),
	ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2), true, ARDOUR.PluginInfo(), nil, nil, 1, "Tavorin",
	ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
local track = tracks:front()
local note = ARDOUR.LuaAPI.new_luaproc(Session, "Tavorin Test Note")
assert(not note:isnil(), "the note generator script was not found")
assert(track:add_processor_by_index(note, 0, nil, true) == 0, "cannot add the note generator")
local synth = ARDOUR.LuaAPI.new_plugin(Session, "Tavorin", ARDOUR.PluginType.VST3, "")
assert(not synth:isnil(), "the VST3 plug-in Tavorin was not found")
assert(track:add_processor_by_index(synth, 1, nil, true) == 0, "cannot add the plug-in")
local plugin = synth:to_insert():plugin(0)

local record = plugin:preset_by_label(chosen)
assert(record ~= nil, "Ardour lists no preset " .. chosen)
assert(plugin:load_preset(record), "Ardour could not load the preset " .. chosen)
record = plugin:save_preset(saved)
assert(record ~= nil and record.valid, "Ardour could not save the preset " .. saved)
print("preset saved " .. record.label .. " " .. record.uri)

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
