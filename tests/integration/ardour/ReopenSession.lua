-- ardour7-lua ReopenSession.lua <session folder> <session name> <export name> [rate]
-- Opens a saved session on the dummy backend (at the given sample rate,
-- 48000 when none is given) and exports its first three seconds as
-- <export name>.wav into the session folder.
local folder, name, export = arg[1], arg[2], arg[3]
local rate = tonumber(arg[4] or "48000")
assert(rate ~= nil, "no sample rate")
assert(AudioEngine:set_backend("None (Dummy)", "", ""), "the dummy backend is not available")
if arg[4] ~= nil then
	assert(AudioEngine:set_sample_rate(rate) == 0, "the dummy backend does not run at " .. rate)
end
assert(load_session(folder, name), "cannot load the session")
local e = Session:simple_export()
e:set_folder(folder)
e:set_name(export)
e:set_range(0, 3 * rate)
assert(e:set_preset("75969a1c-3133-4694-864b-a1fa50e43348"), "no WAV export preset")
assert(e:run_export(), "the export failed")
e = nil
collectgarbage()
close_session()
print("session exported")
