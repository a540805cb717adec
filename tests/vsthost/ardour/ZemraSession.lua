-- The plug-in in Ardour's headless session tool, checked against the simulated instrument's log of what it
-- heard. Two runs, each in a process of its own:
--   play   DIR LOG: a new session with a MIDI track holding the plug-in; the parameters as Ardour shows
--                   them; a MIDI region's notes played through it; parameters moved from here; then saved.
--   reopen DIR LOG: the saved session in a new process: the knob values moved in the first run reach a
--                   fresh instrument from the plug-in's chunk.
-- A failed check prints "FAIL: ..."; the exit status is the number of failures (0: every check held).
io.stdout:setvbuf("no")

local stage, dir, logPath = arg[1], arg[2], arg[3]
local kRate, kBlock = 48000, 1024
local kBlockMicros = kBlock * 1000000 // kRate
local kSessionName = "zemra"
local kPluginName = "Zemra Plug-In Editor"
-- The instrument's first realtime knobs answer controllers 74 (filter cutoff) and 71 (resonance).
local kCutoffCC, kResonanceCC = 74, 71
-- The values the first run leaves them at: neither is where a fresh instrument's knobs start.
local kSavedCutoff, kSavedResonance = 90, 33
local kNames = {"Filter Cutoff", "Filter Resonance", "EG-Intensity", "EG-Release", "Knob 1", "Knob 2", "Knob 3",
                "Knob 4", "IFX1 On/Off", "IFX2 On/Off", "IFX3 On/Off", "IFX4 On/Off", "IFX5 On/Off",
                "MFX1 On/Off", "MFX2 On/Off", "TFX On/Off"}
-- The region's notes: {note, beat, tick} at 1920 ticks a beat, so their sample offsets fall all over a block.
local kNotes = {{60, 1, 0}, {62, 1, 1000}, {64, 2, 333}, {65, 3, 1777}}
local kNoteTicks = 480

local failures = 0
local function say(...)
  local parts = {}
  for _, v in ipairs({...}) do parts[#parts + 1] = tostring(v) end
  io.stdout:write(table.concat(parts, " "), "\n")
end
local function check(ok, what)
  if not ok then
    failures = failures + 1
    say("FAIL: " .. what)
  end
  return ok
end

-- The instrument's log: one line per channel message, "<heard µs> <stamp µs> <bytes in hex>", both on the
-- monotonic clock Ardour's monotonic_time reads too.
local function ReadLog()
  local lines = {}
  local f = io.open(logPath, "r")
  if not f then return lines end
  for line in f:lines() do
    local heard, stamp, hex = line:match("^(%d+) (%d+) (.*)$")
    if heard then
      local bytes = {}
      for b in hex:gmatch("%x%x") do bytes[#bytes + 1] = tonumber(b, 16) end
      lines[#lines + 1] = {heard = tonumber(heard), stamp = tonumber(stamp), bytes = bytes}
    end
  end
  f:close()
  return lines
end

local function Heard(kind, data1, data2)
  for _, m in ipairs(ReadLog()) do
    local b = m.bytes
    if #b == 3 and (b[1] & 0xF0) == kind and b[2] == data1 and (data2 == nil or b[3] == data2) then return m end
  end
  return nil
end

-- The plug-in works on its own thread: poll with a generous limit.
local function WaitFor(condition, seconds)
  local deadline = ARDOUR.LuaAPI.monotonic_time() + seconds * 1000000
  repeat
    local result = condition()
    if result then return result end
    ARDOUR.LuaAPI.usleep(20000)
  until ARDOUR.LuaAPI.monotonic_time() > deadline
  return condition()
end

-- The JACK server the driver started (`jackd -d dummy`, 48 kHz, blocks of 1024).
local function StartEngine()
  local backend = AudioEngine:set_backend("JACK", "", "")
  assert(backend and not backend:isnil(), "Ardour's JACK backend is missing")
  assert(AudioEngine:start(false) == 0, "Ardour did not reach the JACK server")
end

local function ThePlugin()
  for route in Session:get_routes():iter() do
    local proc = route:nth_plugin(0)
    if not proc:isnil() then return route:to_track(), proc end
  end
  return nil
end

local function ParameterId(index) return Evoral.Parameter(ARDOUR.AutomationType.PluginAutomation, 0, index) end

local function SetKnob(proc, index, value)
  check(ARDOUR.LuaAPI.set_processor_param(proc, index, value / 127), "Ardour refused parameter " .. index)
end

-- A MIDI track holding a region with the notes, then the plug-in as its instrument.
local function MakeTrack()
  local tracks = Session:new_midi_track(ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1),
                                        ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2), false,
                                        ARDOUR.PluginInfo(), nil, nil, 1, "Zemra",
                                        ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
  assert(tracks:size() == 1, "no MIDI track made")
  local track = tracks:front():to_track()
  -- An empty MIDI region of four seconds, from the track's own (silent) input.
  local region = track:bounce_range(0, 4 * kRate, ARDOUR.InterThreadInfo(), track:main_outs(), false, "notes", false)
  assert(not region:isnil(), "no MIDI region made")
  local model = region:to_midiregion():model()
  local add = model:new_note_diff_command("add notes")
  for _, n in ipairs(kNotes) do
    add:add(ARDOUR.LuaAPI.new_noteptr(0, Temporal.Beats(n[2], n[3]), Temporal.Beats(0, kNoteTicks), n[1], 100))
  end
  model:apply_command(Session, add)
  track:playlist():add_region(region, Temporal.timepos_t(0), 1, false, 0, 0, false)

  local proc = ARDOUR.LuaAPI.new_plugin(Session, kPluginName, ARDOUR.PluginType.LXVST, "")
  assert(not proc:isnil(), "Ardour's plug-in scan did not find the plug-in on LXVST_PATH")
  assert(track:add_processor_by_index(proc, 0, nil, true) == 0, "the track did not take the plug-in")
  return track, proc
end

-- What Ardour shows: the 16 parameters with their full names, as controls it automates, and distinct short
-- names where it names an automation lane.
local function CheckParameters(proc)
  local plugin = proc:to_insert():plugin(0)
  check(plugin:parameter_count() == 16, "Ardour sees " .. plugin:parameter_count() .. " parameters")
  local automatable = proc:to_insert():to_automatable()
  local shortNames = {}
  for i = 0, 15 do
    local label = plugin:parameter_label(i)
    check(label == kNames[i + 1], "parameter " .. i .. " is shown as \"" .. label .. "\"")
    check(plugin:parameter_is_control(i) and plugin:parameter_is_input(i), "parameter " .. i .. " is no input control")
    local control = automatable:automation_control(ParameterId(i), false)
    if check(not control:isnil(), "parameter " .. i .. " has no automation control") then
      local short = control:name()
      say(string.format("parameter %2d: \"%s\", its control \"%s\"", i, label, short))
      check(short ~= "" and not shortNames[short], "parameter " .. i .. "'s control name \"" .. short .. "\" is empty or taken")
      shortNames[short] = true
    end
  end
end

-- Ardour keeps its answer to effCanBeAutomated in the session file only.
local function CheckSavedAutomatable()
  local f = assert(io.open(dir .. "/" .. kSessionName .. ".ardour", "r"))
  local xml = f:read("a")
  f:close()
  local controls, refused = 0, 0
  for attributes in xml:gmatch("<Controllable ([^>]*parameter=\"%d+\"[^>]*)/>") do
    controls = controls + 1
    if attributes:find("NotAutomatable", 1, true) then refused = refused + 1 end
  end
  check(controls == 16, "the session holds " .. controls .. " of the plug-in's parameters")
  check(refused == 0, refused .. " parameters saved as not automatable")
end

local function PlayNotes()
  local tempo = Temporal.TempoMap.read():tempo_at(Temporal.timepos_t(0)):note_types_per_minute()
  local samplesPerTick = kRate * 60 / tempo / 1920
  Session:request_locate(0, false, ARDOUR.LocateTransportDisposition.MustStop, ARDOUR.TransportRequestSource.TRS_UI)
  check(WaitFor(function() return Session:transport_sample() == 0 end, 30), "the transport did not go to 0")
  Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
  local last = kNotes[#kNotes]
  local endSample = ((last[2] * 1920 + last[3] + kNoteTicks) * samplesPerTick) + kRate // 2
  check(WaitFor(function() return Session:transport_sample() > endSample end, 60), "the transport did not play")
  Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)

  -- Each note on and off reaches the instrument once, its time stamp where the region puts it: the
  -- distance from the first note's stamp within one block of the distance in the region.
  local firstStamp, firstTicks
  for _, n in ipairs(kNotes) do
    local on = WaitFor(function() return Heard(0x90, n[1], 100) end, 30)
    local off = WaitFor(function() return Heard(0x80, n[1]) or Heard(0x90, n[1], 0) end, 30)
    if check(on and off, "note " .. n[1] .. " was not heard on and off") then
      local ticks = n[2] * 1920 + n[3]
      firstStamp, firstTicks = firstStamp or on.stamp, firstTicks or ticks
      local want = (ticks - firstTicks) * samplesPerTick * 1000000 / kRate
      local got = on.stamp - firstStamp
      say(string.format("note %d: %.0f µs after the first, %.0f µs in the region", n[1], got, want))
      check(math.abs(got - want) <= kBlockMicros, "note " .. n[1] .. " is more than a block off its time")
      local length = off.stamp - on.stamp
      check(math.abs(length - kNoteTicks * samplesPerTick * 1000000 / kRate) <= kBlockMicros,
            "note " .. n[1] .. " lasted " .. length .. " µs")
    end
  end
end

local function Play()
  StartEngine()
  assert(create_session(dir, kSessionName, kRate), "no session made in " .. dir)
  assert(Session:nominal_sample_rate() == kRate and Session:get_block_size() == kBlock,
         "the JACK server runs at " .. Session:nominal_sample_rate() .. " Hz in blocks of " .. Session:get_block_size())
  local track, proc = MakeTrack()
  CheckParameters(proc)
  -- The plug-in is connected once the instrument hears its local-control message (controller 122), however
  -- loaded the machine; a knob moved from here then arrives.
  check(WaitFor(function() return Heard(0xB0, 0x7A) end, 300), "the plug-in never connected to the instrument")
  SetKnob(proc, 0, kSavedCutoff)
  check(WaitFor(function() return Heard(0xB0, kCutoffCC, kSavedCutoff) end, 120),
        "the cutoff knob set from Ardour never reached the instrument")
  PlayNotes()
  SetKnob(proc, 1, kSavedResonance)
  check(WaitFor(function() return Heard(0xB0, kResonanceCC, kSavedResonance) end, 60),
        "the resonance knob set from Ardour never reached the instrument")
  check(Session:save_state("", false, false, false, false, false) == 0, "the session was not saved")
  CheckSavedAutomatable()
end

-- Ardour keeps its own copy of each parameter's value beside the plug-in's chunk and sets it again on
-- loading. Here that copy says 0 for both knobs: what the fresh instrument is left with can come only from
-- the chunk.
local function ForgetArdoursKnobValues()
  local path = dir .. "/" .. kSessionName .. ".ardour"
  local f = assert(io.open(path, "r"))
  local xml = f:read("a")
  f:close()
  local changed
  xml, changed = xml:gsub('(<Controllable [^>]*)value="[^"]*"( parameter="[01]"/>)', '%1value="0"%2')
  assert(changed == 2, "the session file holds no values of the two knobs")
  f = assert(io.open(path, "w"))
  f:write(xml)
  f:close()
end

local function LastValue(cc)
  local value
  for _, m in ipairs(ReadLog()) do
    if #m.bytes == 3 and (m.bytes[1] & 0xF0) == 0xB0 and m.bytes[2] == cc then value = m.bytes[3] end
  end
  return value
end

local function Reopen()
  ForgetArdoursKnobValues()
  StartEngine()
  assert(load_session(dir, kSessionName), "the saved session did not load")
  assert(ThePlugin(), "the reopened session has no plug-in")
  -- The fresh instrument ends with the knobs the chunk holds, once the plug-in has sent it the saved state.
  local restored = WaitFor(function()
    return LastValue(kCutoffCC) == kSavedCutoff and LastValue(kResonanceCC) == kSavedResonance
  end, 120)
  check(restored, string.format("the fresh instrument's knobs ended at %s and %s, not at the saved %d and %d",
                                tostring(LastValue(kCutoffCC)), tostring(LastValue(kResonanceCC)), kSavedCutoff,
                                kSavedResonance))
end

local ok, err = pcall(function()
  if stage == "play" then Play() elseif stage == "reopen" then Reopen() else error("unknown stage " .. tostring(stage)) end
end)
if not ok then check(false, tostring(err)) end
if Session then close_session() end
say(failures == 0 and "PASS" or (failures .. " check(s) failed"))
os.exit(failures)
