-- ardour7-lua BuildSession.lua <session folder> <session name> <export name> [preset] [tracks]
--     [parameter] [points] [format] [notes]
-- Builds a session on the dummy backend: one MIDI track (or the given number
-- of them) whose note generator plays A4 into the Tavorin plug-in, given a
-- preset's name with that preset loaded from the host's preset list. Each of
-- n tracks plays at 1/n of full gain, so the mix of n tracks playing alike
-- is as loud as one track. Given a parameter's name (as the host lists it)
-- and points "seconds:value,seconds:value,...", each plug-in's parameter
-- is automated along those points (values in the host's units of the
-- parameter, the line played back); several parameters, each with its
-- points, are separated by ";" in both arguments. The format "vst2" loads the plug-in's
-- VST2 entry from the host's VST2 folder; any other, its VST3 bundle. The
-- notes "region" put the A4 (0.5 s to 2 s, velocity 100) into a MIDI region
-- on each track's playlist, saved with the session as a MIDI file, in place
-- of the generator.
-- Exports the session's first three seconds as <export name>.wav into the
-- session folder, then saves it.
local folder, name, export, preset = arg[1], arg[2], arg[3], arg[4]
local count = tonumber(arg[5] or "1") or 1
local automated, points = arg[6], arg[7]
local vst2 = arg[8] == "vst2"
local from_region = arg[9] == "region"

-- The host's automation line of the plug-in's parameter called `label`.
local function automation_of(insert, label)
	local index = 0
	while true do
		local ok, list, line, descriptor = pcall(ARDOUR.LuaAPI.plugin_automation, insert, index)
		assert(ok and not list:isnil(), "the plug-in has no input parameter " .. label)
		if descriptor.label == label then
			local id = insert:to_insert():plugin(0):nth_parameter(index, true)
			local control = insert:to_automatable():automation_control(
				Evoral.Parameter(ARDOUR.AutomationType.PluginAutomation, 0, id), false)
			assert(not control:isnil(), "the host has no control of " .. label)
			return control, line
		end
		index = index + 1
	end
end

-- A MIDI region of the session's first three seconds on the track's
-- playlist, holding A4 from 0.5 s to 2 s. The host's Lua makes no empty
-- MIDI source, so the region is the bounce of the track while its playlist
-- is still empty and nothing stands in its way, and the note goes into the
-- region's model.
local function add_region_note(track)
	local rate = Session:nominal_sample_rate()
	local region = track:bounce_range(0, 3 * rate, ARDOUR.InterThreadInfo(), ARDOUR.LuaAPI.nil_proc(), false,
		"notes", true)
	assert(not region:isnil(), "cannot make a MIDI region on " .. track:name())
	local model = region:to_midiregion():midi_source(0):model()
	local map = Temporal.TempoMap.read()
	local on = map:quarters_at(Temporal.timepos_t(math.floor(0.5 * rate)))
	local off = map:quarters_at(Temporal.timepos_t(2 * rate))
	local diff = model:new_note_diff_command("A4")
	diff:add(ARDOUR.LuaAPI.new_noteptr(0, on, off - on, 69, 100))
	model:apply_command(Session, diff)
	track:playlist():add_region(region, Temporal.timepos_t(0), 1, false)
	assert(track:playlist():region_list():size() == 1, "the region is not on the playlist of " .. track:name())
end

assert(AudioEngine:set_backend("None (Dummy)", "", ""), "the dummy backend is not available")
assert(create_session(folder, name, 48000), "cannot create the session")

local tracks = Session:new_midi_track(ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1),
	ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2), true, ARDOUR.PluginInfo(), nil, nil, count, "Tavorin",
	ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
assert(tracks:size() == count, "cannot create the tracks")
local track, note, synth, plugin
for t in tracks:iter() do
	track = t
	local at = 0
	if from_region then
		add_region_note(t)
	else
		note = ARDOUR.LuaAPI.new_luaproc(Session, "Tavorin Test Note")
		assert(not note:isnil(), "the note generator script was not found")
		assert(track:add_processor_by_index(note, 0, nil, true) == 0, "cannot add the note generator")
		at = 1
	end
	synth = ARDOUR.LuaAPI.new_plugin(Session, "Tavorin",
		vst2 and ARDOUR.PluginType.LXVST or ARDOUR.PluginType.VST3, "")
	assert(not synth:isnil(), "the " .. (vst2 and "VST2" or "VST3") .. " plug-in Tavorin was not found")
	assert(track:add_processor_by_index(synth, at, nil, true) == 0, "cannot add the plug-in")
	t:gain_control():set_value(1 / count, PBD.GroupControlDisposition.NoGroup)
	plugin = synth:to_insert():plugin(0)
	if preset ~= nil and preset ~= "" then
		local record = plugin:preset_by_label(preset)
		assert(record ~= nil, "Ardour lists no preset " .. preset)
		assert(plugin:load_preset(record), "Ardour could not load the preset " .. preset)
		print("preset loaded " .. record.label)
	end
	if automated ~= nil and automated ~= "" then
		local lanes = {}
		for lane in string.gmatch(points, "[^;]+") do
			lanes[#lanes + 1] = lane
		end
		local n = 0
		for label in string.gmatch(automated, "[^;]+") do
			n = n + 1
			assert(lanes[n] ~= nil, "no points for " .. label)
			local control, line = automation_of(synth, label)
			local rate = Session:nominal_sample_rate()
			for seconds, value in string.gmatch(lanes[n], "([%d.]+):([%d.-]+)") do
				line:add(Temporal.timepos_t(math.floor(tonumber(seconds) * rate)), tonumber(value), false, true)
			end
			control:set_automation_state(ARDOUR.AutoState.Play)
			print("automated " .. label .. " along " .. line:size() .. " points")
		end
	end
end

local e = Session:simple_export()
e:set_folder(folder)
e:set_name(export)
e:set_range(0, 3 * 48000)
assert(e:set_preset("75969a1c-3133-4694-864b-a1fa50e43348"), "no WAV export preset")
assert(e:run_export(), "the export failed")
assert(Session:save_state("", false, false, false, false, false) == 0, "cannot save the session")
-- The script's references to the track and its processors must go before
-- the session does: collected later, when the interpreter itself closes,
-- they would unregister the track's ports from an engine already gone.
tracks, track, note, synth, plugin, e = nil, nil, nil, nil, nil, nil
collectgarbage()
close_session()
print("session built")
