/*
 * Puts a simulated instrument on the virtual MIDI system and keeps its memory in step with what it
 * receives and sends. `OnBytes` splits the incoming stream into system-exclusive and short
 * messages; the former go to `OnSysEx` for an answer, the latter to `OnShort`, which tracks
 * controllers, banks and the selected sound. `lock` guards memory, faults, observer and mode, and
 * messages are built under it but sent after it is released. Parser state lives between calls, so
 * a message may span packets. At the end, one process-wide instance is managed from the
 * environment.
 */
#include "sim/SimInstrument.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "compat/Clock.h"
#include "sim/SimParams.h"

namespace zemra::sim {
namespace {

using namespace Q52230;

// Counts the instruments now registered in this process; the count before a registration decides
// the default port name.
std::atomic<int> gRegistered{0};

// A sysex message longer than the largest dump (918,395 bytes) is dropped up to its F7.
constexpr size_t kMaxMessageSize = 1u << 20;

// The length includes the status byte, so a program change gives 2 and a note 3.
size_t ShortLength(uint8_t status) {
  switch (status & 0xF0) {
    case 0xC0: case 0xD0: return 2;
    case 0xF0: return status == 0xF2 ? 3 : (status == 0xF1 || status == 0xF3) ? 2 : 1;
    default: return 3;
  }
}

}  // namespace

// Mode is taken from the seeded image, so the memory has to be filled first. Controllers start at
// -1 to tell "never heard" from a value of 0.
SimInstrument::SimInstrument(const Options& o) : options(o), memory(compat::MakeLarge<SimMemory>()) {
  SeedMemory(*memory, options.seed, options.globalChannel, options.longestNames);
  mode = memory->image.mode;
  applier = DefaultApplier;
  for (int16_t& c : controllers) c = -1;
}

SimInstrument::~SimInstrument() { Unregister(); }

bool SimInstrument::Register() {
  if (device) return false;
  int before = gRegistered++;
  portName = !options.portName.empty() ? options.portName
             : before == 0             ? std::string("USB-MIDI")
                                       : "USB-MIDI #" + std::to_string(before + 1);
  device = compat::midi::RegisterVirtualDevice({"ZEMRA", "VAEL INC.", "ZEMRA", {portName}},
                                               [this](unsigned, const uint8_t* d, size_t n) { OnBytes(d, n); });
  // A failed registration gives its number back, so the next instrument's name does not skip one.
  if (!device) gRegistered--;
  return device != 0;
}

void SimInstrument::Unregister() {
  if (!device) return;
  compat::midi::UnregisterVirtualDevice(device);
  device = 0;
  gRegistered--;
}

MIDIEndpointRef SimInstrument::Source() const { return compat::midi::VirtualSource(device, 0); }
MIDIEndpointRef SimInstrument::Destination() const { return compat::midi::VirtualDestination(device, 0); }

void SimInstrument::SetLinkShape(const compat::midi::LinkShape& toInstrument,
                                 const compat::midi::LinkShape& fromInstrument) {
  compat::midi::SetLinkShape(Destination(), toInstrument);
  compat::midi::SetLinkShape(Source(), fromInstrument);
}

void SimInstrument::SetFaults(const SimFaults& f) {
  std::lock_guard<std::mutex> guard(lock);
  faults = f;
}

void SimInstrument::SetOptionBanks(std::vector<SimOptionBank> banks) {
  Bytes notice;
  {
    std::lock_guard<std::mutex> guard(lock);
    optionBanks.clear();
    size_t held[2] = {};
    // Each kind is counted on its own, with the bool as index: seven multisample banks and one
    // drum bank leave six and one. Later banks of a full kind are dropped without an error.
    for (SimOptionBank& bank : banks)
      if (held[bank.multisamples]++ < kOptionBanksListed) optionBanks.push_back(std::move(bank));
    // Cleared first so that banks no longer held leave no entry behind. When two multisample banks
    // share an id, the later one's entry stands.
    memory->optionMultisamples.fill({});
    for (const SimOptionBank& bank : optionBanks)
      if (bank.multisamples && bank.id < memory->optionMultisamples.size())
        memory->optionMultisamples[bank.id] = {uint16_t(bank.sampleNames.size()), bank.firstNumber};
    notice = SysEx::Notice(memory->GlobalChannel(), SysEx::kNoticeOptionBanksChanged).ToVector();
  }
  Emit(notice);
}

void SimInstrument::SetMemoryProtect(bool on) {
  std::lock_guard<std::mutex> guard(lock);
  memory->image.global.b[OFS_GLOBAL_PROTECT] = on ? 1 : 0;
}

void SimInstrument::SetMessageObserver(MessageObserver o) {
  std::lock_guard<std::mutex> guard(lock);
  observer = std::move(o);
}

void SimInstrument::SetParamApplier(ParamApplier a) {
  std::lock_guard<std::mutex> guard(lock);
  // Has to be read before `a` is moved from. A null applier brings the default back.
  ownApplier = !a;
  applier = a ? std::move(a) : ParamApplier(DefaultApplier);
}

std::vector<uint8_t> SimInstrument::ImageCopy() const {
  std::lock_guard<std::mutex> guard(lock);
  return Bytes(memory->ImageBytes(), memory->ImageBytes() + sizeof(memory->image));
}

std::vector<uint8_t> SimInstrument::Read(size_t offset, size_t size) const {
  std::lock_guard<std::mutex> guard(lock);
  // Subtracting from the image size, after the offset is known to fit, avoids the wrap that offset
  // + size could suffer. A range that does not fit gives an empty result, not a shortened one.
  if (offset > sizeof(memory->image) || size > sizeof(memory->image) - offset) return {};
  return Bytes(memory->ImageBytes() + offset, memory->ImageBytes() + offset + size);
}

long SimInstrument::FirstDifference(const uint8_t* image, size_t size) const {
  std::lock_guard<std::mutex> guard(lock);
  const uint8_t* own = memory->ImageBytes();
  size_t n = std::min(size, sizeof(memory->image));
  for (size_t i = 0; i < n; ++i) {
    if (own[i] != image[i]) return long(i);
  }
  // With the common part equal, a wrong length still counts as a difference, reported where the
  // shorter of the two ends.
  return size == sizeof(memory->image) ? -1 : long(n);
}

void SimInstrument::WithMemory(const std::function<void(SimMemory&)>& f) {
  std::lock_guard<std::mutex> guard(lock);
  // Runs with `lock` held, and the mutex is not recursive, so `f` must not call methods of this
  // object that take it.
  f(*memory);
  // `f` may have changed the mode in the image, so the copy kept here is read again. Only modes 0
  // to 4 become the sound mode.
  mode = memory->image.mode;
  if (mode <= 4) memory->soundMode = mode;
}

uint8_t SimInstrument::Mode() const {
  std::lock_guard<std::mutex> guard(lock);
  return mode;
}

int SimInstrument::CurrentTrack() const {
  std::lock_guard<std::mutex> guard(lock);
  return currentTrack;
}

uint32_t SimInstrument::MessagesHandled() const {
  std::lock_guard<std::mutex> guard(lock);
  return handled;
}

void SimInstrument::Emit(const Bytes& bytes, uint64_t delayMicros) {
  if (device && !bytes.empty()) compat::midi::VirtualDeviceSend(device, 0, bytes.data(), bytes.size(), delayMicros);
}

void SimInstrument::SendRaw(const uint8_t* data, size_t size) { Emit(Bytes(data, data + size)); }

void SimInstrument::SendParamChange(uint8_t m, uint32_t id, int32_t value) {
  Bytes message;
  {
    std::lock_guard<std::mutex> guard(lock);
    const uint8_t g = memory->GlobalChannel();
    message = SysEx::ParamChange(g, m, id, value).ToVector();
    // The change is parsed back as if it had come from the computer, so the applier sees the same
    // form for both directions.
    const SysEx::RxMessage rx = SysEx::ClassifyToInstrument(message.data(), message.size(), g);
    int32_t stored = rx.value;
    // Mended: the change goes out with what its field took, not the value as asked. A test's own applier
    // decides what is kept, so under it the change goes out as asked.
    if (!ownApplier) {
      applier(*memory, rx);
    } else if (rx.type == SysEx::RxType::kParamChange &&
               ApplyParamChange(*memory, rx.mode, rx.paramId, rx.value, &stored) && stored != rx.value) {
      message = SysEx::ParamChange(g, rx.mode, rx.paramId, stored).ToVector();
    }
  }
  Emit(message);
}

void SimInstrument::SendModeChange(uint8_t m) {
  Bytes message;
  {
    std::lock_guard<std::mutex> guard(lock);
    mode = m;
    // Modes 5 and 7 upward change only `mode`; 6 also reaches the image but leaves the sound mode.
    // So going from 2 to 6 keeps sound mode 2.
    if (m <= 4 || m == 6) memory->image.mode = m;
    if (m <= 4) memory->soundMode = m;
    message = SysEx::ModeChange(memory->GlobalChannel(), m).ToVector();
  }
  Emit(message);
}

// Bytes from the computer, a packet at a time, on the destination's thread.
void SimInstrument::OnBytes(const uint8_t* data, size_t size) {
  bytesIn += size;
  for (size_t i = 0; i < size; ++i) {
    uint8_t b = data[i];
    if (b >= 0xF8) continue;  // real-time bytes may come anywhere
    if (b == 0xF0) {
      sysex.assign(1, b);
      inSysEx = true;
      discard = false;
      continue;
    }
    if (inSysEx) {
      if (b < 0x80) {
        // An oversized message stops growing but is still followed to its end, so its remaining
        // data bytes are not taken for short messages.
        if (sysex.size() >= kMaxMessageSize) discard = true;
        if (!discard) sysex.push_back(b);
        continue;
      }
      inSysEx = false;
      if (b == 0xF7) {
        if (discard) continue;
        sysex.push_back(b);
        Bytes answer;
        uint64_t delay;
        bool silent;
        {
          std::lock_guard<std::mutex> guard(lock);
          // The observer runs under `lock` and so must not call back into methods that take it.
          if (observer) observer(sysex);
          answer = OnSysEx(sysex);
          delay = faultsApply ? faults.replyDelayMicros : 0;
          silent = faultsApply && faults.noReply;
        }
        // With `noReply` the message has already been handled; only its answer is held back.
        if (answer.empty() || silent) continue;
        // A late answer is late on the wire: the receiving side (and the editor's send) goes on meanwhile.
        Emit(answer, delay);
        continue;
      }
      // Any other status byte ends an unfinished message, which is dropped.
    }
    if (b >= 0x80) {
      // Channel statuses are remembered for running status, and system ones clear it. Thus 90 3C
      // 40 3E 00 yields two messages, 90 3C 40 and 90 3E 00.
      runningStatus = b < 0xF0 ? b : 0;
      shortMessage.assign(1, b);
    } else if (!shortMessage.empty()) {
      shortMessage.push_back(b);
    } else if (runningStatus) {
      shortMessage = {runningStatus, b};
    } else {
      // A data byte with no status to belong to is dropped.
      continue;
    }
    if (shortMessage.size() >= ShortLength(shortMessage[0])) {
      OnShort(shortMessage.data(), shortMessage.size());
      shortMessage.clear();
    }
  }
}

void SimInstrument::OnShort(const uint8_t* d, size_t n) {
  std::lock_guard<std::mutex> guard(lock);
  if (observer) observer(Bytes(d, d + n));
  uint8_t channel = memory->GlobalChannel();
  // Handled before the channel test, since the low four bits of F3 are part of the status and not
  // a channel.
  if (d[0] == 0xF3 && n == 2) {
    // Song select moves the current song and its timbres into the song edit buffer.
    unsigned song = d[1] & 0x7F;
    memory->image.curState.b[17] = uint8_t(song);
    std::memcpy(&memory->image.seqEdit, &memory->image.song[song].timbre, sizeof(memory->image.seqEdit));
    return;
  }
  if ((d[0] & 0x0F) != channel) return;
  if ((d[0] & 0xF0) == 0xB0 && n == 3) {
    controllers[d[1] & 0x7F] = d[2];
    // Bank numbers are only stored here and take effect at the next program change. They stay in
    // force for later ones until replaced.
    if (d[1] == SysEx::kCtrlBankMsb) bankMsb = d[2];
    if (d[1] == SysEx::kCtrlBankLsb) bankLsb = d[2];
  } else if ((d[0] & 0xF0) == 0xC0 && n == 2) {
    ProgramChange(d[1] & 0x7F);
  }
}

// Runs under `lock`: the program change picks a sound of the bank selected before it.
void SimInstrument::ProgramChange(uint8_t number) {
  CHUNK_REMOTESYNTH& image = memory->image;
  if (mode == 0 || mode == 1) {
    // Combinations use the low bank byte alone; an unknown bank leaves the current sound as it
    // was.
    if (bankLsb >= NUM_COMBIBANKS) return;
    image.curState.b[8] = bankLsb;
    image.curState.b[9] = number;
    std::memcpy(&image.combiEdit, &image.combi[bankLsb][number], sizeof(image.combiEdit));
  } else if (mode == 2 || mode == 3) {
    int bank = -1;
    if ((bankMsb == SysEx::kMsbUserBanks || bankMsb == SysEx::kMsbUserBanksMapped) && bankLsb < NUM_PROGBANKS) bank = bankLsb;
    // Extra banks follow the six user banks: low byte 2 gives bank 8, which is read below as
    // preset bank 2. Bank 16 becomes preset bank 10 in the same way.
    if (bankMsb == SysEx::kMsbExtraBanks && bankLsb < 10) bank = 6 + bankLsb;
    if (bankMsb == SysEx::kMsbGMDrumBank) bank = 16;
    // Leaves before anything is written, so an unknown bank does not half-change the state.
    if (bank < 0) return;
    image.curState.b[0] = uint8_t(bank);
    image.curState.b[1] = number;
    const CHUNK_PROG& source = bank < 6 ? image.prog[bank][number] : memory->presets.prog[bank - 6][number];
    std::memcpy(&image.progEdit, &source, sizeof(image.progEdit));
    // Runs after the copy, once the edit buffer holds the new program.
    ResetToneAdjust(*memory);
  }
}

int SimInstrument::ControllerValue(uint8_t controller) const {
  std::lock_guard<std::mutex> guard(lock);
  return controllers[controller & 0x7F];
}

namespace {
SimInstrument* g_environmentInstrument = nullptr;
// A local static is built at its first use and safely across threads, so the lock exists even for
// a call made during static initialisation.
std::mutex& EnvironmentLock() {
  static std::mutex lock;
  return lock;
}
}  // namespace

void UnregisterSimulator() {
  std::lock_guard<std::mutex> guard(EnvironmentLock());
  // The destructor takes the device off the system, and deleting null does nothing. Pointers
  // handed out earlier are no longer valid afterwards.
  delete g_environmentInstrument;
  g_environmentInstrument = nullptr;
}

SimInstrument* RegisterSimulatorFromEnvironment() {
  const char* on = std::getenv("ZEMRA_SIMULATOR");
  if (!on || std::strcmp(on, "1") != 0) return nullptr;
  SimInstrument* instrument = nullptr;
  {
    std::lock_guard<std::mutex> guard(EnvironmentLock());
    // Later calls return the same instrument, with its memory as it stands, until
    // `UnregisterSimulator` removes it.
    if (!g_environmentInstrument) {
      g_environmentInstrument = new SimInstrument;
      g_environmentInstrument->Register();
    }
    instrument = g_environmentInstrument;
  }
  // The link's byte rate both ways (as the instrument's own link, 3125), read at every call: a test slows
  // the link for one plug-in instance; unset or 0, as fast as the receiver takes the bytes.
  compat::midi::LinkShape shape;
  // Text that is not a number parses as 0, the same as leaving the variable unset.
  if (const char* rate = std::getenv("ZEMRA_SIMULATOR_RATE"))
    shape.bytesPerSecond = uint32_t(std::strtoul(rate, nullptr, 10));
  instrument->SetLinkShape(shape, shape);
  return instrument;
}

}  // namespace zemra::sim
