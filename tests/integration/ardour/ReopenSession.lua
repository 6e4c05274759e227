-- ardour7-lua ReopenSession.lua <session folder> <session name> <export name> [rate] [float]
-- Opens a saved session on the dummy backend (at the given sample rate,
-- 48000 when none is given; 0 for that too) and exports its first three
-- seconds as <export name>.wav into the session folder: 16-bit, or 32-bit
-- float given "float" (the user's preset of FloatWav.preset, undithered).
local folder, name, export = arg[1], arg[2], arg[3]
local preset = arg[5] == "float" and "6f1c2b7e-3d0a-4c58-9e21-8a4b5d7c9f30" or "75969a1c-3133-4694-864b-a1fa50e43348"
local rate = tonumber(arg[4] or "48000")
if rate == 0 then
	rate = 48000
end
assert(rate ~= nil, "no sample rate")
assert(AudioEngine:set_backend("None (Dummy)", "", ""), "the dummy backend is not available")
if arg[4] ~= nil and arg[4] ~= "0" then
	assert(AudioEngine:set_sample_rate(rate) == 0, "the dummy backend does not run at " .. rate)
end
assert(load_session(folder, name), "cannot load the session")
local e = Session:simple_export()
e:set_folder(folder)
e:set_name(export)
e:set_range(0, 3 * rate)
assert(e:set_preset(preset), "no export preset " .. preset)
assert(e:run_export(), "the export failed")
e = nil
collectgarbage()
close_session()
print("session exported")
