ardour {
  ["type"] = "dsp",
  name = "Zemra Host Clock",
  category = "Utility",
  license = "MIT",
  author = "Zemra tests",
  description = [[Passes MIDI through and notes, for each event, the cycle's monotonic time and its sample]]
}
-- Placed just before the plug-in on its track: both run in the same cycle, one after the other, so the
-- monotonic time noted here is where the plug-in's own block time starts, and the sample beside it says where
-- that cycle sits in the host's sample time.
-- Shared memory: [1] the count of records, then records of kFields ints.
local kRecords, kFields = 256, 6

function dsp_ioconfig() return { { midi_in = 1, midi_out = 1, audio_in = -1, audio_out = -1 } } end

function dsp_init(rate)
  self:shmem():allocate(1 + kRecords * kFields)
  self:shmem():clear()
end

function dsp_configure(ins, outs) n_out = outs end

function dsp_runmap(bufs, in_map, out_map, n_samples, offset)
  ARDOUR.DSP.process_map(bufs, n_out, in_map, out_map, n_samples, offset)
  local ib = in_map:get(ARDOUR.DataType("midi"), 0)
  if ib == ARDOUR.ChanMapping.Invalid then return end
  local events = bufs:get_midi(ib):table()
  if #events == 0 then return end
  local now = ARDOUR.LuaAPI.monotonic_time()
  local cycle = Session:transport_sample()
  local shm = self:shmem()
  local count = shm:atomic_get_int(0)
  local records = shm:to_int(1):array()
  for _, e in pairs(events) do
    if count < kRecords then
      local bytes = e:buffer():array()
      local base = count * kFields
      -- Microseconds split in two: the shared ints are 32 bits.
      records[base + 1] = now // 1000000
      records[base + 2] = now % 1000000
      records[base + 3] = cycle
      records[base + 4] = e:time()
      records[base + 5] = bytes[1]
      records[base + 6] = e:size() > 1 and bytes[2] or 0
      count = count + 1
    end
  end
  shm:atomic_set_int(0, count)
end
