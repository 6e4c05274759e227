-- ardour7-lua ReopenSession.lua <session folder> <session name> <export name>
-- Opens a saved session on the dummy backend and exports its first three
-- seconds as <export name>.wav into the session folder.
local folder, name, export = arg[1], arg[2], arg[3]
assert(AudioEngine:set_backend("None (Dummy)", "", ""), "the dummy backend is not available")
assert(load_session(folder, name), "cannot load the session")
local e = Session:simple_export()
e:set_folder(folder)
e:set_name(export)
e:set_range(0, 3 * 48000)
assert(e:set_preset("75969a1c-3133-4694-864b-a1fa50e43348"), "no WAV export preset")
assert(e:run_export(), "the export failed")
e = nil
collectgarbage()
close_session()
print("session exported")
