-- ardour7-lua BuildSession.lua <session folder> <session name> <export name> [preset] [tracks]
--     [parameter] [points] [format]
-- Builds a session on the dummy backend: one MIDI track (or the given number
-- of them) whose note generator plays A4 into the Tavorin plug-in, given a
-- preset's name with that preset loaded from the host's preset list. Each of
-- n tracks plays at 1/n of full gain, so the mix of n tracks playing alike
-- is as loud as one track. Given a parameter's name (as the host lists it)
-- and points "seconds:value,seconds:value,...", each plug-in's parameter
-- is automated along those points (values in the host's units of the
-- parameter, the line played back). The format "vst2" loads the plug-in's
-- VST2 entry from the host's VST2 folder; any other, its VST3 bundle.
-- Exports the session's first three seconds as <export name>.wav into the
-- session folder, then saves it.
local folder, name, export, preset = arg[1], arg[2], arg[3], arg[4]
local count = tonumber(arg[5] or "1") or 1
local automated, points = arg[6], arg[7]
local vst2 = arg[8] == "vst2"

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
assert(AudioEngine:set_backend("None (Dummy)", "", ""), "the dummy backend is not available")
assert(create_session(folder, name, 48000), "cannot create the session")

local tracks = Session:new_midi_track(ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1),
	ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2), true, ARDOUR.PluginInfo(), nil, nil, count, "Tavorin",
	ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
assert(tracks:size() == count, "cannot create the tracks")
local track, note, synth, plugin
for t in tracks:iter() do
	track = t
	note = ARDOUR.LuaAPI.new_luaproc(Session, "Tavorin Test Note")
	assert(not note:isnil(), "the note generator script was not found")
	assert(track:add_processor_by_index(note, 0, nil, true) == 0, "cannot add the note generator")
	synth = ARDOUR.LuaAPI.new_plugin(Session, "Tavorin",
		vst2 and ARDOUR.PluginType.LXVST or ARDOUR.PluginType.VST3, "")
	assert(not synth:isnil(), "the " .. (vst2 and "VST2" or "VST3") .. " plug-in Tavorin was not found")
	assert(track:add_processor_by_index(synth, 1, nil, true) == 0, "cannot add the plug-in")
	t:gain_control():set_value(1 / count, PBD.GroupControlDisposition.NoGroup)
	plugin = synth:to_insert():plugin(0)
	if preset ~= nil and preset ~= "" then
		local record = plugin:preset_by_label(preset)
		assert(record ~= nil, "Ardour lists no preset " .. preset)
		assert(plugin:load_preset(record), "Ardour could not load the preset " .. preset)
		print("preset loaded " .. record.label)
	end
	if automated ~= nil and automated ~= "" then
		local control, line = automation_of(synth, automated)
		local rate = Session:nominal_sample_rate()
		for seconds, value in string.gmatch(points, "([%d.]+):([%d.-]+)") do
			line:add(Temporal.timepos_t(math.floor(tonumber(seconds) * rate)), tonumber(value), false, true)
		end
		control:set_automation_state(ARDOUR.AutoState.Play)
		print("automated " .. automated .. " along " .. line:size() .. " points")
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
