/*
 * Turns a parameter table and a raw record into a section whose values are read, written, sent and
 * announced by id. An id is mapped to a row, the hook on D prepares a description that carries the
 * record's address, and the row's accessor and converter move the value. Notifications go to the
 * host's dispatcher and reach the sinks through OnAsyncEvent. Init must come first, as lookups
 * fail without a table. Public methods call each other while holding StateLock, so that lock has
 * to be recursive.
 */
#pragma once
// CSectionImplBaseT<D, I> implements every ISection operation once. At fixed points it calls the
// hooks PrepareParamDesc, OnParamChanged, OnReinitialized, SendMIDIParam and OnRcvMIDIParam by
// name on D, so a concrete section supplies only the hooks it changes; the template's versions
// below are the defaults.
#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

#include "framework/LumLock.h"
#include "model/Accessor.h"
#include "model/ModelTypes.h"
#include "model/ParamTable.h"
#include "model/Section.h"
#include "model/SinkCalls.h"
#include "model/StringConverter.h"
#include "model/StringUtils.h"
#include "platform/AsyncDispatch.h"
#include "remote/IHostProxy.h"
#include "remote/IRemoteMIDI.h"

namespace Q52230 {

namespace sectiondetail {

// The answer where no text can be given: its size is 2, yet it reads as empty through c_str().
inline std::string EmptyPair() { return std::string(2, '\0'); }
// Relies on the enumerators from PTYPE_NUMBER to PTYPE_NUMBER3 being number kinds without a gap; a
// kind inserted between them would be treated as a number.
inline bool IsValueKind(PTYPE kind) { return kind >= PTYPE_NUMBER && kind <= PTYPE_NUMBER3; }
inline bool IsReadOnly(const PARAMDESC& d) { return (d.flags & (PFLAG_READONLY | PFLAG_READONLY2)) != 0; }
// With limits 0 to 127, 200 becomes 127 and -5 becomes 0.
inline int Limit(const PARAMDESC& d, int v) { return std::max(std::min(v, d.maxValue), d.minValue); }
// Ids use all 32 bits (0x80000000 and up); the base is added and removed modulo 2^32.
inline int AddBase(int pid, int base) { return static_cast<int>(static_cast<unsigned>(pid) + static_cast<unsigned>(base)); }
// Undoes AddBase: with base 0x1000, id 0x1234 becomes table id 0x234. Plain int arithmetic could
// overflow, which is undefined.
inline int SubBase(int pid, int base) { return static_cast<int>(static_cast<unsigned>(pid) - static_cast<unsigned>(base)); }

// The row's accessor and converter as the kind uses them; null when the row holds no value.
inline const IAccessorI* IntAccessor(const PARAMDESC& d) {
  // The kind decides which interface the accessor is cast to, so it has to be tested before the
  // cast.
  return IsValueKind(d.ptype) && d.converter ? static_cast<const IAccessorI*>(d.accessor) : nullptr;
}
inline const IAccessorS* TextAccessor(const PARAMDESC& d) {
  return d.ptype == PTYPE_TEXT && d.converter ? static_cast<const IAccessorS*>(d.accessor) : nullptr;
}

}  // namespace sectiondetail

template <typename D, typename I>
class CSectionImplBaseT : public I, public IAsyncDispatchHandler {
 public:
  CSectionImplBaseT() = default;
  ~CSectionImplBaseT() override = default;
  CSectionImplBaseT(const CSectionImplBaseT&) = delete;
  CSectionImplBaseT& operator=(const CSectionImplBaseT&) = delete;

  // Stores pointers and looks up the table, copying no data: the record of `size` bytes and
  // initData must outlive the section. A null host is accepted; the section then uses its own lock
  // and neither sends nor notifies.
  bool Init(IHostProxy* host, const TABLEDESC& table, eMode mode, int pidBase, void* data, unsigned size,
            const void* initData) {
    this->host = host;
    this->table = CParamTable::GetInstance(table, host ? host->GetPMID() : 0);
    this->mode = mode;
    this->pidBase = pidBase;
    this->data = data;
    this->size = size;
    this->initData = initData;
    this->imageLock = host ? host->GetImageLock() : nullptr;
    return true;
  }

  // ---- Sinks -------------------------------------------------------------------------------------

  bool AdviseSink(ISectionSink* sink) override {
    CLumAutoLock hold(lock);
    // A null or already registered sink is refused, so one sink is not told twice. The list is
    // guarded by the section's own lock, even where the image's lock guards the record.
    if (!sink || std::find(sinks.begin(), sinks.end(), sink) != sinks.end()) return false;
    sinks.push_back(sink);
    return true;
  }

  bool UnadviseSink(ISectionSink* sink) override {
    CLumAutoLock hold(lock);
    auto it = std::find(sinks.begin(), sinks.end(), sink);
    if (!sink || it == sinks.end()) return false;
    sinks.erase(it);
    return true;
  }

  // ---- Ids and descriptions ----------------------------------------------------------------------

  unsigned GetParamCount() const override {
    CLumAutoLock hold(StateLock());
    return table ? table->GetCount() : 0;
  }

  int GetParamIDByIndex(unsigned index) const override {
    CLumAutoLock hold(StateLock());
    if (!table) return -1;
    int pid = table->IndexToPID(index);
    // -1 means no id and must not be shifted, or it would come out as an ordinary looking id.
    return pid == -1 ? -1 : sectiondetail::AddBase(pid, pidBase);
  }

  int GetIndexByParamID(int pid) const override {
    CLumAutoLock hold(StateLock());
    if (!table) return -1;
    return table->PIDToIndex(pid == -1 ? -1 : sectiondetail::SubBase(pid, pidBase));
  }

  bool GetParamDescByIndex(unsigned index, PARAMDESC* out) const override {
    CLumAutoLock hold(StateLock());
    // The hook runs with the lock held, so it may read other rows of the record but must not send
    // or wait.
    return Self().PrepareParamDesc(index, out);
  }

  bool GetParamDesc(int pid, PARAMDESC* out) const override {
    int index = GetIndexByParamID(pid);
    return index >= 0 && this->GetParamDescByIndex(static_cast<unsigned>(index), out);
  }

  // ---- Values ------------------------------------------------------------------------------------

  int GetParamI(int pid) const override {
    CLumAutoLock hold(StateLock());
    PARAMDESC d;
    if (!this->GetParamDesc(pid, &d)) return 0;
    return ReadValue(d, true);
  }

  // One preparation serves both only where this template's GetParamI reads the value: a section that
  // overrides GetParamI gets the two calls.
  bool GetParamDescAndI(int pid, PARAMDESC* out, int* value) const override {
    // The type of &D::GetParamI names the class that declares the function. It matches only when D
    // inherits this template's version; an override in D or in a class between them yields another
    // type and takes the first branch.
    if constexpr (!std::is_same_v<decltype(&D::GetParamI), int (CSectionImplBaseT::*)(int) const>) {
      return I::GetParamDescAndI(pid, out, value);
    } else {
      CLumAutoLock hold(StateLock());
      if (!this->GetParamDesc(pid, out)) return false;
      *value = out->ptype == PTYPE_TEXT ? 0 : ReadValue(*out, true);
      return true;
    }
  }

  int GetParamI_AvoidToCallISectionsPrepareParamDesc(int pid) const override {
    CLumAutoLock hold(StateLock());
    PARAMDESC d;
    int index = GetIndexByParamID(pid);
    // This is the template's own preparation, not D's hook, so a hook can read other rows this way
    // without running itself again. The value comes back without the limits applied.
    if (index < 0 || !PrepareParamDesc(static_cast<unsigned>(index), &d)) return 0;
    return ReadValue(d, false);
  }

  int PutParamI(int pid, int value) override { return this->PutParamIEx(pid, value, PUTFLAG_DEFAULT, eChgEdit); }

  // Returns the value as stored, which may differ from the one given. An unknown id, or a
  // read-only row without PUTFLAG_OVERRIDE, returns 0 and is neither sent nor notified.
  int PutParamIEx(int pid, int value, unsigned flags, eChgSource source) override {
    using namespace sectiondetail;
    PARAMDESC d;
    int result = 0;
    bool send = false;
    {
      CLumAutoLock hold(StateLock());
      if (!this->GetParamDesc(pid, &d)) return 0;
      if (IsReadOnly(d) && !(flags & PUTFLAG_OVERRIDE)) return 0;
      if (const IAccessorS* text = TextAccessor(d)) {
        // A text row takes a number by way of its converter: Format makes the text, and the result
        // is parsed back from what the field kept. Only number rows set `send`, so text is not
        // sent.
        std::string stored = text->Put(d.data, d.offset, shorttext(d.converter->Format(value)).c_str());
        result = d.converter->Parse(stored.c_str());
      } else if (const IAccessorI* field = IntAccessor(d)) {
        result = field->Put(d.data, d.offset, Limit(d, value));
        send = (flags & PUTFLAG_SEND) != 0;
      }
    }
    // Sent and notified outside the lock: a send may wait for the instrument's reply, which the MIDI
    // thread hands over only after it took the lock.
    if (send) Self().SendMIDIParam(d);
    if (flags & PUTFLAG_NOTIFY) Self().OnParamChanged(pid, source);
    return result;
  }

  std::string GetParamS(int pid) const override {
    using namespace sectiondetail;
    CLumAutoLock hold(StateLock());
    PARAMDESC d;
    if (!this->GetParamDesc(pid, &d)) return EmptyPair();
    if (const IAccessorS* text = TextAccessor(d)) return text->Get(d.data, d.offset);
    // Formats the number as stored, without the limits GetParamI applies.
    if (const IAccessorI* field = IntAccessor(d)) return d.converter->Format(field->Get(d.data, d.offset));
    return EmptyPair();
  }

  std::string PutParamS(int pid, const char* text) override {
    return this->PutParamSEx(pid, text, PUTFLAG_DEFAULT, eChgEdit);
  }

  std::string PutParamSEx(int pid, const char* text, unsigned flags, eChgSource source) override {
    using namespace sectiondetail;
    PARAMDESC d;
    std::string result = EmptyPair();
    bool send = false;
    {
      CLumAutoLock hold(StateLock());
      if (!this->GetParamDesc(pid, &d)) return EmptyPair();
      if (IsReadOnly(d) && !(flags & PUTFLAG_OVERRIDE)) return EmptyPair();
      if (const IAccessorS* field = TextAccessor(d)) {
        result = field->Put(d.data, d.offset, text ? text : "");
      } else if (const IAccessorI* field = IntAccessor(d)) {
        // The text is parsed, limited and stored, and the returned text is formatted from the
        // stored number, so the caller sees what was really kept.
        int stored = field->Put(d.data, d.offset, Limit(d, d.converter->Parse(text)));
        result = d.converter->Format(stored);
        send = (flags & PUTFLAG_SEND) != 0;
      }
    }
    if (send) Self().SendMIDIParam(d);
    if (flags & PUTFLAG_NOTIFY) Self().OnParamChanged(pid, source);
    return result;
  }

  // ---- Raw copies --------------------------------------------------------------------------------

  unsigned RawSize() const override { return size; }

  unsigned RawGet(void* dst, unsigned offset, unsigned n) const override {
    CLumAutoLock hold(StateLock());
    if (!data || offset >= size) return 0;
    // The offset check above keeps this subtraction from wrapping. With size 100, offset 90 and n
    // 20, 10 bytes are copied and 10 is returned.
    unsigned count = std::min(size - offset, n);
    std::copy_n(static_cast<const unsigned char*>(data) + offset, count, static_cast<unsigned char*>(dst));
    return count;
  }

  unsigned RawPut(const void* src, unsigned offset, unsigned n) override {
    if (!data || offset >= size) return 0;
    unsigned count = std::min(size - offset, n);
    {
      CLumAutoLock hold(StateLock());
      std::copy_n(static_cast<const unsigned char*>(src), count, static_cast<unsigned char*>(data) + offset);
    }
    // The bytes may cover several rows, so the whole section is announced as reinitialised, with
    // null for "no mode change". Nothing is sent to the instrument.
    Self().OnReinitialized(nullptr);
    return count;
  }

  // ---- Default hooks -----------------------------------------------------------------------------

  bool PrepareParamDesc(unsigned index, PARAMDESC* out) const {
    // Works on a copy of the row, so a hook can call this first and then alter flags or limits
    // without touching the table.
    const PARAMDESC* row = table ? table->GetAt(index) : nullptr;
    if (!row) return false;
    *out = *row;
    if (out->pid != -1) out->pid = sectiondetail::AddBase(out->pid, pidBase);
    out->data = data;
    if (sectiondetail::IsValueKind(out->ptype)) {
      const auto* field = static_cast<const IAccessorI*>(out->accessor);
      // The reset value is read from initData at the row's own offset, so initData must have the
      // record's layout. PFLAG_RESET_IS_DEFAULT, or a missing initData or accessor, selects the
      // table's default instead.
      if (!(out->flags & PFLAG_RESET_IS_DEFAULT) && initData && field)
        out->resetValue = field->Get(initData, out->offset);
      else
        out->resetValue = out->defaultValue;
    }
    return true;
  }

  void OnParamChanged(int pid, eChgSource) { FireOnSectionParamChanged(pid); }

  void OnReinitialized(SModeChangeInfo*) { FireOnSectionReinitialized(); }

  void SendMIDIParam(const PARAMDESC& d) {
    // Ids from 0x80000000 up are negative as int, so such rows stay local, as does everything in
    // eModeNoSend.
    if (mode == eModeNoSend || !host || d.pid < 0) return;
    const IAccessorI* field = sectiondetail::IntAccessor(d);
    if (!field) return;
    int raw;
    {
      CLumAutoLock hold(StateLock());
      // The raw form is read back from the record, as the description holds no current value. The
      // lock is released before the link is used.
      raw = field->GetRaw(d.data, d.offset);
    }
    if (IRemoteMIDI* link = host->GetRemoteMidi()) link->SendParamChange(static_cast<unsigned char>(mode), d.pid, raw);
  }

  // A value the instrument reported: stored raw, never sent back.
  void OnRcvMIDIParam(int pid, int value, eChgSource source) {
    {
      CLumAutoLock hold(StateLock());
      PARAMDESC d;
      // A report for an unknown or read-only row is dropped without a notification. Others are
      // stored without Limit; GetParamI applies the limits on reading.
      if (!this->GetParamDesc(pid, &d) || sectiondetail::IsReadOnly(d)) return;
      const IAccessorI* field = sectiondetail::IntAccessor(d);
      if (!field) return;
      field->PutRaw(d.data, d.offset, value);
    }
    Self().OnParamChanged(pid, source);
  }

  // ---- Notifications -----------------------------------------------------------------------------

  void FireOnSectionReinitialized() { Notify(SECTIONEVENT_REINITIALIZED, 0); }
  void FireOnSectionParamPropsChanged(int pid) { Notify(SECTIONEVENT_PROPSCHANGED, pid); }
  void FireOnSectionParamChanged(int pid) { Notify(SECTIONEVENT_PARAMCHANGED, pid); }

  void OnAsyncTimer(long) override {}

  // Main thread.
  void OnAsyncEvent(long event, long param) override {
    // With other events turned away here, the last branch below can only mean a changed parameter.
    if (event < SECTIONEVENT_REINITIALIZED || event > SECTIONEVENT_PARAMCHANGED) return;
    CallSinks(lock, sinks, [&](ISectionSink* sink) {
      if (event == SECTIONEVENT_REINITIALIZED) sink->OnSectionReinitialized(this);
      else if (event == SECTIONEVENT_PROPSCHANGED) sink->OnSectionParamPropsChanged(this, static_cast<int>(param));
      else sink->OnSectionParamChanged(this, static_cast<int>(param));
    });
  }

 protected:
  const D& Self() const { return static_cast<const D&>(*this); }
  D& Self() { return static_cast<D&>(*this); }
  // What guards the record and the section's own state: the image's lock where the host has one (the
  // receive handlers write under it on the MIDI thread), else the section's own. Held around reads
  // and writes only, never while the section sends or its sinks are told.
  CLumCriticalSection& StateLock() const { return imageLock ? *imageLock : lock; }

  IHostProxy* host = nullptr;
  // Not owned: a sink must be unadvised before it is destroyed.
  std::vector<ISectionSink*> sinks;
  mutable CLumCriticalSection lock;
  CParamTable* table = nullptr;
  int pidBase = 0;
  eMode mode = eModeCombiPlay;
  // Not owned. The default preparation copies this address into each description, and the
  // accessors reach the record through it.
  void* data = nullptr;
  unsigned size = 0;
  const void* initData = nullptr;
  CLumCriticalSection* imageLock = nullptr;

 private:
  // The caller holds StateLock. Text is parsed to a number and is not limited, even when `limited`
  // is set; a row without a usable accessor reads as 0.
  int ReadValue(const PARAMDESC& d, bool limited) const {
    using namespace sectiondetail;
    if (const IAccessorS* text = TextAccessor(d)) return d.converter->Parse(text->Get(d.data, d.offset).c_str());
    const IAccessorI* field = IntAccessor(d);
    if (!field) return 0;
    int v = field->Get(d.data, d.offset);
    return limited ? Limit(d, v) : v;
  }

  void Notify(long event, long param) {
    // Without a host or dispatcher the event is dropped: the value has still changed, but no sink
    // hears of it.
    IAsyncDispatch* disp = host ? host->GetDisp() : nullptr;
    if (disp) disp->NotifyEvent(this, event, param, false);
  }
};

// An array of sub-sections presented as a list.
template <typename T>
class CSectionListImplBaseT : public ISectionList {
 public:
  unsigned GetCount() const override { return static_cast<unsigned>(items.size()); }
  ISection* GetAt(unsigned index) override { return index < items.size() ? &items[index] : nullptr; }

 protected:
  // Held by value while GetAt hands out addresses, so resizing the vector can invalidate section
  // pointers callers already have.
  std::vector<T> items;
};

}  // namespace Q52230
