-- The plug-in in Ardour's headless session tool, checked against the simulated instrument's log of what it
-- heard. Two runs, each in a process of its own:
--   play   DIR LOG: a new session with a MIDI track holding the plug-in; the parameters as Ardour shows
--                   them; once a probe note gets through, a MIDI region's notes played through it;
--                   parameters moved from here; then saved.
--   reopen DIR LOG: the saved session in a new process, as Ardour reopens it (its copies of the values, the
--                   session's program, the chunk): the 16 parameters read the saved values at once, a save
--                   a second later stores the same chunk, and the plug-in sends a fresh instrument the saved
--                   state instead of receiving the instrument's own (CheckRestore, CheckStateSent); once
--                   the instrument is quiet, the plug-in's own 16 values are the saved ones (CheckSettled).
--   reopen-chunk DIR LOG: the same without Ardour's copies of the values: all must come from the chunk.
-- After each run the script compares the memory the instrument was left with against the first run's.
-- A failed check prints "FAIL: ..."; the exit status is the number of failures (0: every check held).
io.stdout:setvbuf("no")

local stage, dir, logPath = arg[1], arg[2], arg[3]
local kRate, kBlock = 48000, 1024
-- How far the gap between two of the plug-in's events may stray from the region's, in samples (50 ms).
local kGapSlack = kRate // 20
local kSessionName = "zemra"
local kPluginName = "Zemra Plug-In Editor"
local kClockName = "Zemra Host Clock"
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
-- A note the region does not hold, sent straight to the plug-in until the instrument hears it.
local kProbeNote = 36
-- Knob 1 (parameter 4, controller 17) is left here too: a third value the reopened session must read back.
local kKnob1, kKnob1CC, kSavedKnob1 = 4, 17, 102
-- Knob 3 and the first insert effect's switch, a part of the sound the instrument keeps in its memory, are
-- moved too (the switch from where the sound has it).
local kKnob3, kSavedKnob3, kInsertSwitch = 6, 20, 8
-- EG-Release (controller 72), moved once the reopened instrument is connected: when the instrument hears
-- it, every host call made before it has run.
local kProbe, kProbeCC = 3, 72
local kSavedParams = "params.txt"
-- The instrument's log shows a dump or a dump request as "f0", its function and its kind.
local kDumpRequest, kDump = 0x72, 0x73
local kProgramBank, kCombinationBank, kSampleBankPresence = 0x0F, 0x11, 0x13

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

-- The instrument's log: one line per channel message, dump or dump request, "<heard µs> <stamp µs> <bytes in
-- hex>", both on the plug-in's monotonic clock, whose origin is its own: only differences of its times mean
-- anything here.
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

-- Ardour's own "None (Dummy)" backend: no server to share, no transport masters of a server to follow. Its
-- cycles keep to no wall clock on a loaded machine, so every time here is read in the host's sample time.
local function StartEngine()
  local backend = AudioEngine:set_backend("None (Dummy)", "", "")
  assert(backend and not backend:isnil(), "Ardour's dummy backend is missing")
  assert(backend:set_driver("Normal Speed") == 0 and backend:set_device_name("Silence") == 0
         and backend:set_sample_rate(kRate) == 0 and backend:set_buffer_size(kBlock) == 0,
         "Ardour's dummy backend refused 48 kHz in blocks of 1024")
  assert(AudioEngine:start(false) == 0, "Ardour's engine did not start")
end

local function ThePlugin()
  for route in Session:get_routes():iter() do
    local i = 0
    repeat
      local proc = route:nth_plugin(i)
      if not proc:isnil() and proc:name() == kPluginName then return route:to_track(), proc end
      i = i + 1
    until proc:isnil()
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
  local clock = ARDOUR.LuaAPI.new_luaproc(Session, kClockName)
  assert(not clock:isnil(), "Ardour did not find the host clock script")
  assert(track:add_processor_by_index(clock, 0, nil, true) == 0, "the track did not take the host clock")
  return track, proc, clock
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

-- Notes are held back while the plug-in sends the instrument its state: a probe note goes straight to the
-- plug-in (its on and off, again every quarter second) until the instrument hears one. The wait from the
-- plug-in's loading to there is reported; the limit only says when to give up.
local function WaitUntilPlayable(proc, loaded)
  local parser = ARDOUR.RawMidiParser()
  local function Send(status, note, velocity)
    for _, byte in ipairs({status, note, velocity}) do
      if parser:process_byte(byte) then
        proc:to_insert():write_immediate_event(Evoral.EventType.MIDI_EVENT, parser:buffer_size(), parser:midi_buffer())
      end
    end
  end
  local sent = 0
  local heard = WaitFor(function()
    if Heard(0x90, kProbeNote) then return true end
    local now = ARDOUR.LuaAPI.monotonic_time()
    if now - sent >= 250000 then
      Send(0x90, kProbeNote, 1)
      Send(0x80, kProbeNote, 0)
      sent = now
    end
    return false
  end, 600)
  if check(heard, "no probe note reached the instrument in ten minutes") then
    say(string.format("load to playable: %.0f ms", (ARDOUR.LuaAPI.monotonic_time() - loaded) / 1000))
  end
  return heard
end

-- The region's events in the order they play, each with its sample from the region's start.
local function RegionEvents(samplesPerTick)
  local events = {}
  for _, n in ipairs(kNotes) do
    local ticks = n[2] * 1920 + n[3]
    events[#events + 1] = {on = true, note = n[1], sample = ticks * samplesPerTick}
    events[#events + 1] = {on = false, note = n[1], sample = (ticks + kNoteTicks) * samplesPerTick}
  end
  table.sort(events, function(x, y) return x.sample < y.sample end)
  return events
end

local function IsNoteOn(b) return (b[1] & 0xF0) == 0x90 and b[3] > 0 end
local function IsNoteOff(b) return (b[1] & 0xF0) == 0x80 or ((b[1] & 0xF0) == 0x90 and b[3] == 0) end

-- What the host clock script noted for each event it passed on, in the order it passed them.
local function ClockRecords(clock)
  local shm = clock:to_insert():plugin(0):to_luaproc():shmem()
  local count = shm:atomic_get_int(0)
  local fields = shm:to_int(1):array()
  local records = {}
  for i = 0, count - 1 do
    local f = i * 6
    records[#records + 1] = {micros = fields[f + 1] * 1000000 + fields[f + 2], cycle = fields[f + 3],
                             offset = fields[f + 4], bytes = {fields[f + 5], fields[f + 6], 1}}
  end
  return records
end

-- Each note of the region reaches the instrument once, in the region's order, each followed by its note off;
-- the gap from each event to the next matches the region's within kGapSlack. The instrument's stamps are the
-- plug-in's monotonic clock (its block's start plus the event's offset), which the host's cycles follow on no
-- loaded machine; each stamp is read in the host's sample time against the clock script's note of the same
-- event, made in the same cycle just before the plug-in ran: cycle sample + (stamp - noted time), in which
-- the two clocks' different origins add a constant that the gaps cancel.
local function PlayNotes(clock)
  local tempo = Temporal.TempoMap.read():tempo_at(Temporal.timepos_t(0)):note_types_per_minute()
  local samplesPerTick = kRate * 60 / tempo / 1920
  Session:request_locate(0, false, ARDOUR.LocateTransportDisposition.MustStop, ARDOUR.TransportRequestSource.TRS_UI)
  check(WaitFor(function() return Session:transport_sample() == 0 end, 60), "the transport did not go to 0")
  Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
  local expected = RegionEvents(samplesPerTick)
  local endSample = expected[#expected].sample + kRate // 2
  check(WaitFor(function() return Session:transport_sample() > endSample end, 300), "the transport did not play")
  Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)

  local played = {}
  for _, n in ipairs(kNotes) do played[n[1]] = true end
  local function Heards()
    local list = {}
    for _, m in ipairs(ReadLog()) do
      local b = m.bytes
      if #b == 3 and played[b[2]] and (IsNoteOn(b) or IsNoteOff(b)) then list[#list + 1] = m end
    end
    return list
  end
  -- The instrument hears the plug-in's last note off a little after the host played it.
  WaitFor(function() return #Heards() >= #expected end, 60)
  local heard = Heards()
  local records = ClockRecords(clock)
  local function Describe(on, note) return string.format("note %s %d", on and "on" or "off", note) end
  local previous
  local worstHost, worstWall = 0, 0
  for i, want in ipairs(expected) do
    local got = heard[i]
    if not check(got and IsNoteOn(got.bytes) == want.on and got.bytes[2] == want.note,
                 string.format("event %d: the instrument heard %s, not %s", i,
                               got and Describe(IsNoteOn(got.bytes), got.bytes[2]) or "nothing", Describe(want.on, want.note))) then
      return
    end
    local record
    for _, r in ipairs(records) do
      if r.bytes[2] == want.note and IsNoteOn(r.bytes) == want.on then
        record = r
        break
      end
    end
    if not check(record, "the host never played " .. Describe(want.on, want.note)) then return end
    local host = record.cycle + (got.stamp - record.micros) * kRate / 1000000
    local now = {host = host, want = want.sample, stamp = got.stamp}
    if previous then
      local gap, wantGap = now.host - previous.host, now.want - previous.want
      say(string.format("%-12s %7.1f ms after the event before in host time, %7.1f ms in the region, %7.1f ms by the wall clock",
                        Describe(want.on, want.note), gap * 1000 / kRate, wantGap * 1000 / kRate,
                        (now.stamp - previous.stamp) / 1000))
      check(math.abs(gap - wantGap) <= kGapSlack, Describe(want.on, want.note) .. " is more than 50 ms off its gap")
      worstHost = math.max(worstHost, math.abs(gap - wantGap) * 1000 / kRate)
      worstWall = math.max(worstWall, math.abs((now.stamp - previous.stamp) / 1000 - wantGap * 1000 / kRate))
    end
    previous = now
  end
  say(string.format("largest gap error: %.1f ms in host time, %.1f ms by the wall clock", worstHost, worstWall))
  check(#heard == #expected, "the instrument heard " .. #heard .. " note events of the region, not " .. #expected)
end

local function Play()
  StartEngine()
  assert(create_session(dir, kSessionName, kRate), "no session made in " .. dir)
  assert(Session:nominal_sample_rate() == kRate and Session:get_block_size() == kBlock,
         "the engine runs at " .. Session:nominal_sample_rate() .. " Hz in blocks of " .. Session:get_block_size())
  local loaded = ARDOUR.LuaAPI.monotonic_time()
  local track, proc, clock = MakeTrack()
  CheckParameters(proc)
  if not WaitUntilPlayable(proc, loaded) then return end
  SetKnob(proc, 0, kSavedCutoff)
  -- Taken with the cutoff or before it: the resonance heard below comes after it.
  SetKnob(proc, kKnob3, kSavedKnob3)
  local switch = ARDOUR.LuaAPI.get_processor_param(proc, kInsertSwitch, true)
  check(ARDOUR.LuaAPI.set_processor_param(proc, kInsertSwitch, switch < 0.5 and 1 or 0), "Ardour refused the switch")
  check(WaitFor(function() return Heard(0xB0, kCutoffCC, kSavedCutoff) end, 120),
        "the cutoff knob set from Ardour never reached the instrument")
  PlayNotes(clock)
  SetKnob(proc, 1, kSavedResonance)
  check(WaitFor(function() return Heard(0xB0, kResonanceCC, kSavedResonance) end, 60),
        "the resonance knob set from Ardour never reached the instrument")
  SetKnob(proc, kKnob1, kSavedKnob1)
  check(Session:save_state("", false, false, false, false, false) == 0, "the session was not saved")
  CheckSavedAutomatable()
  local f = assert(io.open(dir .. "/" .. kSavedParams, "w"))
  for i = 0, 15 do f:write(string.format("%.6f\n", (ARDOUR.LuaAPI.get_processor_param(proc, i, true)))) end
  f:close()
end

-- Ardour keeps its own copy of each parameter's value beside the plug-in's chunk and, after the chunk, sets
-- each that differs from what the freshly loaded plug-in showed it. Here those copies are gone: what the
-- parameters read and what the fresh instrument is left with can come only from the chunk.
local function ForgetArdoursValues()
  local path = dir .. "/" .. kSessionName .. ".ardour"
  local f = assert(io.open(path, "r"))
  local xml = f:read("a")
  f:close()
  local changed
  xml, changed = xml:gsub('(<Controllable [^>]*) value="[^"]*"( parameter="%d+"/>)', '%1%2')
  assert(changed == 16, "the session file holds the values of " .. changed .. " parameters, not 16")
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

local function SessionFile()
  local f = assert(io.open(dir .. "/" .. kSessionName .. ".ardour", "r"))
  local xml = f:read("a")
  f:close()
  return xml
end

local function SavedChunk() return SessionFile():match("<chunk[^>]*>%s*(.-)%s*</chunk>") end

-- The restore as a host sees it: the 16 parameters read the saved values at once, and a save a second later
-- stores the same chunk, while the plug-in is still sending it.
local function SavedParams()
  local wanted = {}
  for line in io.lines(dir .. "/" .. kSavedParams) do wanted[#wanted + 1] = line end
  return wanted
end

local function CheckRestore(proc, chunk)
  local wanted = SavedParams()
  for i = 0, 15 do
    local got = string.format("%.6f", (ARDOUR.LuaAPI.get_processor_param(proc, i, true)))
    check(got == wanted[i + 1], "parameter " .. i .. " read " .. got .. " at first, not the saved " .. tostring(wanted[i + 1]))
  end
  ARDOUR.LuaAPI.usleep(1000000)
  check(Session:save_state("", false, false, false, false, false) == 0, "the reopened session was not saved")
  local again = SavedChunk()
  check(chunk and again == chunk, string.format("a save a second after reopening stored another chunk (%d bytes, saved %d)",
                                                again and #again or 0, chunk and #chunk or 0))
end

-- The dumps and dump requests the instrument heard after the connection first turned its local control off
-- (controller 122 at 0), where the connection's transfer starts, until it turned it off again once done:
-- {kind = true} for each.
local kLocalOff = {0xB0, 0x7A, 0x00}
local function ConnectionTransfer()
  local offs, sent, asked = 0, {}, {}
  for _, m in ipairs(ReadLog()) do
    local b = m.bytes
    if b[1] == kLocalOff[1] and b[2] == kLocalOff[2] and b[3] == kLocalOff[3] then
      offs = offs + 1
      if offs == 2 then break end
    elseif offs == 1 and b[1] == 0xF0 then
      if b[2] == kDump then sent[b[3]] = true elseif b[2] == kDumpRequest then asked[b[3]] = true end
    end
  end
  return offs == 2, sent, asked
end

-- The instrument is sent the saved state, not asked for all of its own memory first: its banks of programs
-- and combinations go to it, and the only dump request is the connection's look for sample banks. The
-- fresh instrument ends with the knobs the chunk holds.
local function CheckStateSent()
  if not check(WaitFor(function() return (ConnectionTransfer()) end, 300),
               "the connection did not end in five minutes") then return end
  local _, sent, asked = ConnectionTransfer()
  check(sent[kProgramBank] and sent[kCombinationBank], "the restore's banks of programs and combinations never went to the instrument")
  for kind in pairs(asked) do
    check(kind == kSampleBankPresence, string.format("the instrument was asked for its own data (dump kind %02x)", kind))
  end
  local knobs = {{kCutoffCC, kSavedCutoff}, {kResonanceCC, kSavedResonance}, {kKnob1CC, kSavedKnob1}}
  for _, k in ipairs(knobs) do
    check(LastValue(k[1]) == k[2], string.format("the fresh instrument's controller %d ended at %s, not at the saved %d",
                                                 k[1], tostring(LastValue(k[1])), k[2]))
  end
end

-- The instrument's log after the connection's end (its second local control off); nil before that.
local function AfterConnection()
  local offs, after = 0, {}
  for _, m in ipairs(ReadLog()) do
    local b = m.bytes
    if offs == 2 then
      after[#after + 1] = m
    elseif b[1] == kLocalOff[1] and b[2] == kLocalOff[2] and b[3] == kLocalOff[3] then
      offs = offs + 1
    end
  end
  return offs == 2 and after or nil
end

-- Where in `list`, from `from` on, the instrument heard controller `cc` at `value`; nil for nowhere.
local function ControllerAt(list, from, cc, value)
  for i = from, #list do
    local b = list[i].bytes
    if #b == 3 and (b[1] & 0xF0) == 0xB0 and b[2] == cc and b[3] == value then return i end
  end
  return nil
end

-- Until the instrument is quiet: the connection over and every host call made before now run. The probe,
-- moved now, lands behind those calls (the plug-in takes a host's calls in its order): once the instrument
-- has heard it after the connection, nothing the reopening asked is left to come. Returns the probe's value.
local function WaitSettled(proc, wanted)
  local value = (math.floor(tonumber(wanted[kProbe + 1]) * 127 + 0.5) + 64) % 128
  SetKnob(proc, kProbe, value)
  local heard = WaitFor(function()
    local after = AfterConnection()
    return after and ControllerAt(after, 1, kProbeCC, value)
  end, 300)
  check(heard, string.format("the instrument never heard controller %d at %d after the connection", kProbeCC, value))
  return heard and value
end

-- Once quiet, the plug-in's values are the saved ones, the probe's its own:
-- nothing the host asked while the instrument was being connected undid the restore.
local function CheckSettled(proc)
  local wanted = SavedParams()
  local probe = WaitSettled(proc, wanted)
  if not probe then return end
  wanted[kProbe + 1] = string.format("%.6f", probe / 127)
  for i = 0, 15 do
    -- Ardour reads the plug-in's value, not its own copy.
    local got = ARDOUR.LuaAPI.get_processor_param(proc, i, true)
    check(math.abs(got - tonumber(wanted[i + 1])) < 0.5 / 127,
          string.format("parameter %d reads %.6f once the instrument is quiet, not the saved %s", i, got, wanted[i + 1]))
  end
end

local function Reopen(withArdoursValues)
  local chunk = SavedChunk()
  if not withArdoursValues then ForgetArdoursValues() end
  StartEngine()
  assert(load_session(dir, kSessionName), "the saved session did not load")
  local _, proc = ThePlugin()
  assert(proc, "the reopened session has no plug-in")
  CheckRestore(proc, chunk)
  CheckStateSent()
  CheckSettled(proc)
end

local ok, err = pcall(function()
  if stage == "play" then
    Play()
  elseif stage == "reopen" or stage == "reopen-chunk" then
    Reopen(stage == "reopen")
  else
    error("unknown stage " .. tostring(stage))
  end
end)
if not ok then check(false, tostring(err)) end
if Session then close_session() end
say(failures == 0 and "PASS" or (failures .. " check(s) failed"))
os.exit(failures)
