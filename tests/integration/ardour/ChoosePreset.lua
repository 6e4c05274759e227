-- ardour7-lua ChoosePreset.lua <session folder> <session name> <preset>[;<preset>...] [note]
-- Builds a session on the dummy backend with one MIDI track for the Tavorin
-- plug-in, given "note" with the note generator before it playing A4 from
-- 0.5 s to 2 s. For each preset named, a new
-- instance of the plug-in takes the track's plug-in's place, chooses that
-- preset of the host's list (the plug-in's own) and waits until the host's
-- controls show the preset's values. Then it saves the session until the
-- saved plug-in reads as unchanged since its preset ("preset unmodified
-- <preset>"), for ten seconds at most ("preset modified <preset>" when that
-- never happens). Then the session plays its first three seconds (the note
-- among them, when there is one), and is saved and read again all the while: "preset still
-- unmodified <preset>" when the saved plug-in read as unchanged every time,
-- or "preset modified while playing <preset> at <seconds>" from the first
-- time it did not.
local folder, name, presets, played = arg[1], arg[2], arg[3], arg[4] == "note"
assert(AudioEngine:set_backend("None (Dummy)", "", ""), "the dummy backend is not available")
local rate = 48000
assert(create_session(folder, name, rate), "cannot create the session")

local tracks = Session:new_midi_track(ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1),
	ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2), true, ARDOUR.PluginInfo(), nil, nil, 1, "Tavorin",
	ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
local track = tracks:front()
local note = nil
if played then
	note = ARDOUR.LuaAPI.new_luaproc(Session, "Tavorin Test Note")
	assert(not note:isnil(), "the note generator script was not found")
	assert(track:add_processor_by_index(note, 0, nil, true) == 0, "cannot add the note generator")
end

local file = folder .. "/" .. name .. ".ardour"
-- Whether the saved session reads the track's plug-in as unchanged since
-- its preset (the track holds one instance of it at a time).
local function saved_unmodified()
	assert(Session:save_state("", false, false, false, false, false) == 0, "cannot save the session")
	local f = assert(io.open(file, "r"))
	local text = f:read("a")
	f:close()
	return string.find(text, 'parameter-changed-since-last-preset="0"', 1, true) ~= nil
end

local function choose(synth, chosen)
	local plugin = synth:to_insert():plugin(0)
	-- The host's values of the plug-in's input parameters, by their place.
	local function values()
		local seen = {}
		local i = 0
		while true do
			-- The last of the returned references is whether there is one.
			local value, refs = ARDOUR.LuaAPI.get_processor_param(synth, i, true)
			if not refs[3] or i > 100000 then
				return seen
			end
			seen[i] = value
			i = i + 1
		end
	end
	local before = values()
	assert(#before > 0, "the host lists no parameter of the plug-in")
	local record = plugin:preset_by_label(chosen)
	assert(record ~= nil, "Ardour lists no preset " .. chosen)
	assert(plugin:load_preset(record), "Ardour could not load the preset " .. chosen)
	print("preset loaded " .. record.label)

	-- The plug-in loads the preset on its own thread and then tells the host.
	local function moved()
		for i, value in pairs(values()) do
			if value ~= before[i] then
				return true
			end
		end
		return false
	end
	local polls = 0
	while not moved() do
		polls = polls + 1
		assert(polls < 6000, "the host's controls never show the preset's values")
		ARDOUR.LuaAPI.usleep(10000)
	end
	print("values moved " .. chosen)

	local unmodified = false
	for _ = 1, 1000 do
		if saved_unmodified() then
			unmodified = true
			break
		end
		ARDOUR.LuaAPI.usleep(10000)
	end
	if not unmodified then
		print("preset modified " .. chosen)
		return
	end
	print("preset unmodified " .. chosen)

	-- The first three seconds played (the dummy backend plays in real time),
	-- the saved session read all along.
	Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
	polls = 0
	while Session:transport_sample() < 3 * rate do
		polls = polls + 1
		assert(polls < 6000, "the session does not play")
		if not saved_unmodified() then
			print(string.format("preset modified while playing %s at %.2f", chosen,
				Session:transport_sample() / rate))
			break
		end
		ARDOUR.LuaAPI.usleep(10000)
	end
	if Session:transport_sample() >= 3 * rate and saved_unmodified() then
		print("preset still unmodified " .. chosen)
	end
	Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
	polls = 0
	while Session:transport_rolling() do
		polls = polls + 1
		assert(polls < 6000, "the session does not stop")
		ARDOUR.LuaAPI.usleep(10000)
	end
	-- A locate asked for while the transport still winds down its stop may
	-- be dropped: it is asked for again until it is done.
	polls = 0
	while Session:transport_sample() ~= 0 do
		if polls % 20 == 0 then
			Session:request_locate(0, false, ARDOUR.LocateTransportDisposition.MustStop,
				ARDOUR.TransportRequestSource.TRS_UI)
		end
		polls = polls + 1
		assert(polls < 6000, "the session does not return to its start")
		ARDOUR.LuaAPI.usleep(10000)
	end
end

for chosen in string.gmatch(presets, "[^;]+") do
	local synth = ARDOUR.LuaAPI.new_plugin(Session, "Tavorin", ARDOUR.PluginType.VST3, "")
	assert(not synth:isnil(), "the VST3 plug-in Tavorin was not found")
	assert(track:add_processor_by_index(synth, played and 1 or 0, nil, true) == 0, "cannot add the plug-in")
	choose(synth, chosen)
	assert(track:remove_processor(synth, nil, true) == 0, "cannot remove the plug-in")
	synth = nil
	collectgarbage()
end
track, note, tracks = nil, nil, nil
collectgarbage()
close_session()
