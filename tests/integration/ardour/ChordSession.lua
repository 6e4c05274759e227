-- ardour7-lua ChordSession.lua <session folder> <session name> <export name> <rate> <preset> <notes>
-- Builds a session on the dummy backend at the given sample rate: one MIDI
-- track whose MIDI region, saved with the session, holds the notes (MIDI
-- numbers "60,64,67") from the session's start to 2.5 s, velocity 100, into
-- the Tavorin plug-in, given a preset's name with that preset loaded from
-- the host's preset list. Exports the session's first three seconds as
-- <export name>.wav into the session folder, then saves it.
local folder, name, export = arg[1], arg[2], arg[3]
local rate = tonumber(arg[4])
local preset, notes = arg[5], arg[6]
assert(rate ~= nil, "no sample rate")
assert(AudioEngine:set_backend("None (Dummy)", "", ""), "the dummy backend is not available")
assert(AudioEngine:set_sample_rate(rate) == 0, "the dummy backend does not run at " .. rate)
assert(create_session(folder, name, rate), "cannot create the session")
assert(Session:nominal_sample_rate() == rate, "the session runs at " .. Session:nominal_sample_rate())

local tracks = Session:new_midi_track(ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1),
	ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2), true, ARDOUR.PluginInfo(), nil, nil, 1, "Tavorin",
	ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
assert(tracks:size() == 1, "cannot create the track")
local track = tracks:front()
-- The host's Lua makes no empty MIDI source: the region is the bounce of the
-- track while its playlist is still empty, and the notes go into its model.
local region = track:bounce_range(0, 3 * rate, ARDOUR.InterThreadInfo(), ARDOUR.LuaAPI.nil_proc(), false,
	"chord", true)
assert(not region:isnil(), "cannot make a MIDI region")
local model = region:to_midiregion():midi_source(0):model()
local map = Temporal.TempoMap.read()
local off = map:quarters_at(Temporal.timepos_t(math.floor(2.5 * rate)))
local diff = model:new_note_diff_command("chord")
for number in string.gmatch(notes, "%d+") do
	diff:add(ARDOUR.LuaAPI.new_noteptr(0, Temporal.Beats(0, 0), off, tonumber(number), 100))
end
model:apply_command(Session, diff)
track:playlist():add_region(region, Temporal.timepos_t(0), 1, false)

local synth = ARDOUR.LuaAPI.new_plugin(Session, "Tavorin", ARDOUR.PluginType.VST3, "")
assert(not synth:isnil(), "the VST3 plug-in Tavorin was not found")
assert(track:add_processor_by_index(synth, 0, nil, true) == 0, "cannot add the plug-in")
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
e:set_range(0, 3 * rate)
assert(e:set_preset("75969a1c-3133-4694-864b-a1fa50e43348"), "no WAV export preset")
assert(e:run_export(), "the export failed")
assert(Session:save_state("", false, false, false, false, false) == 0, "cannot save the session")
-- The script's references to the track and its processors must go before
-- the session does (see BuildSession.lua).
tracks, track, region, model, diff, synth, plugin, e = nil, nil, nil, nil, nil, nil, nil, nil
collectgarbage()
close_session()
print("session built")
