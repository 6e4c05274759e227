ardour {
	["type"]    = "dsp",
	name        = "Tavorin Test Note",
	category    = "Utility",
	license     = "MIT",
	author      = "Tavorin tests",
	description = [[Plays one note while the transport rolls over a fixed span of the timeline, and a program change before it when asked.]]
}

function dsp_ioconfig ()
	return { { midi_in = 1, midi_out = 1, audio_in = 0, audio_out = 0 } }
end

function dsp_params ()
	return {
		{ ["type"] = "input", name = "Note", min = 0, max = 127, default = 69, integer = true },
		{ ["type"] = "input", name = "Start", min = 0, max = 60, default = 0.5, unit = "secs" },
		{ ["type"] = "input", name = "Length", min = 0, max = 60, default = 1.5, unit = "secs" },
		{ ["type"] = "input", name = "Program", min = -1, max = 127, default = -1, integer = true },
		{ ["type"] = "input", name = "Program At", min = 0, max = 60, default = 2, unit = "secs" },
	}
end

local sounding = false
local programmed = false

function dsp_run (_, _, n_samples)
	local ctrl = CtrlPorts:array ()
	local note = math.floor (ctrl[1])
	local rate = Session:nominal_sample_rate ()
	local on_at = math.floor (ctrl[2] * rate)
	local off_at = math.floor ((ctrl[2] + ctrl[3]) * rate)
	local pos = Session:transport_sample ()
	local rolling = Session:transport_rolling ()
	local cnt = 1
	local function tx (time, data)
		midiout[cnt] = { ["time"] = time, ["data"] = data }
		cnt = cnt + 1
	end
	for _, b in pairs (midiin) do tx (b["time"], b["data"]) end
	-- A program number of -1 sends none.
	local program = math.floor (ctrl[4])
	local program_at = math.floor (ctrl[5] * rate)
	if rolling and pos + n_samples <= program_at then
		programmed = false
	elseif program >= 0 and not programmed and rolling and pos + n_samples > program_at then
		tx (math.max (1, program_at - pos + 1), { 0xC0, program })
		programmed = true
	end
	if not sounding and rolling and pos + n_samples > on_at and pos < off_at then
		tx (math.max (1, on_at - pos + 1), { 0x90, note, 100 })
		sounding = true
	elseif sounding and (not rolling or pos + n_samples > off_at) then
		tx (math.max (1, math.min (n_samples, off_at - pos + 1)), { 0x80, note, 0 })
		sounding = false
	end
end
