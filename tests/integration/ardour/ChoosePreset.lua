-- ardour7-lua ChoosePreset.lua <session folder> <session name> <preset>
-- Builds a session on the dummy backend with one MIDI track playing the
-- Tavorin plug-in, chooses a preset of the host's list (the plug-in's own)
-- and waits until the host's controls show the preset's values. Then it
-- saves the session until the saved plug-in reads as unchanged since its
-- preset ("preset unmodified"), for ten seconds at most; it prints
-- "preset modified" when that never happens.
local folder, name, chosen = arg[1], arg[2], arg[3]
assert(AudioEngine:set_backend("None (Dummy)", "", ""), "the dummy backend is not available")
assert(create_session(folder, name, 48000), "cannot create the session")

local tracks = Session:new_midi_track(ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1),
	ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2), true, ARDOUR.PluginInfo(), nil, nil, 1, "Tavorin",
	ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
local track = tracks:front()
local synth = ARDOUR.LuaAPI.new_plugin(Session, "Tavorin", ARDOUR.PluginType.VST3, "")
assert(not synth:isnil(), "the VST3 plug-in Tavorin was not found")
assert(track:add_processor_by_index(synth, 0, nil, true) == 0, "cannot add the plug-in")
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
print("values moved")

local file = folder .. "/" .. name .. ".ardour"
local unmodified = false
for _ = 1, 1000 do
	assert(Session:save_state("", false, false, false, false, false) == 0, "cannot save the session")
	local f = assert(io.open(file, "r"))
	local text = f:read("a")
	f:close()
	if string.find(text, 'parameter-changed-since-last-preset="0"', 1, true) then
		unmodified = true
		break
	end
	ARDOUR.LuaAPI.usleep(10000)
end
print(unmodified and "preset unmodified" or "preset modified")
track, synth, plugin, tracks = nil, nil, nil, nil
collectgarbage()
close_session()
