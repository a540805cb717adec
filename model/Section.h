#pragma once
// A section: the parameters of one record of the image, by id. Reads and writes go through the
// rows' accessors and converters; edits are sent to the instrument and every change is told to
// the section's sinks on the main thread through the synth model's dispatcher.
#include <string>
#include <utility>
#include <vector>

#include "model/ParamDesc.h"

namespace Q52230 {

class ISectionSink;
class ISectionList;
class IBank;

class ISection {
 public:
  virtual ~ISection() = default;
  virtual bool AdviseSink(ISectionSink* sink) = 0;
  virtual bool UnadviseSink(ISectionSink* sink) = 0;
  virtual unsigned GetParamCount() const = 0;
  virtual int GetParamIDByIndex(unsigned index) const = 0;
  virtual int GetIndexByParamID(int pid) const = 0;
  virtual bool GetParamDescByIndex(unsigned index, PARAMDESC* out) const = 0;
  virtual bool GetParamDesc(int pid, PARAMDESC* out) const = 0;
  virtual int GetParamI(int pid) const = 0;
  // GetParamDesc and, unless the row is text, GetParamI in one call (*value is 0 for text). A section whose
  // value reads prepare the description themselves answers both from one preparation, read under one hold.
  virtual bool GetParamDescAndI(int pid, PARAMDESC* out, int* value) const {
    if (!GetParamDesc(pid, out)) return false;
    *value = out->ptype == PTYPE_TEXT ? 0 : GetParamI(pid);
    return true;
  }
  virtual int GetParamI_AvoidToCallISectionsPrepareParamDesc(int pid) const = 0;
  virtual int PutParamI(int pid, int value) = 0;
  virtual int PutParamIEx(int pid, int value, unsigned flags, eChgSource source) = 0;
  virtual std::string GetParamS(int pid) const = 0;
  virtual std::string PutParamS(int pid, const char* text) = 0;
  virtual std::string PutParamSEx(int pid, const char* text, unsigned flags, eChgSource source) = 0;
  virtual unsigned RawSize() const = 0;
  virtual unsigned RawGet(void* dst, unsigned offset, unsigned size) const = 0;
  virtual unsigned RawPut(const void* src, unsigned offset, unsigned size) = 0;
  virtual int GetOSCMode() const { return 0; }
};

class ISoundSection : public ISection {
 public:
  virtual bool FindSectionByPID(int pid, ISection** found) = 0;
  virtual ISection* GetIFX1() = 0;
  virtual ISection* GetIFX2() = 0;
  virtual ISection* GetIFX3() = 0;
  virtual ISection* GetIFX4() = 0;
  virtual ISection* GetIFX5() = 0;
  virtual ISection* GetMFX1() = 0;
  virtual ISection* GetMFX2() = 0;
  virtual ISection* GetTFX() = 0;
  virtual ISection* GetOSC() = 0;
  virtual ISectionList* GetTrack() = 0;
  virtual int GetOSCMode() = 0;
  using ISection::GetOSCMode;
};

// A sound section with no effect slots of its own (an edit-mode section that routes elsewhere).
class ISoundSectionWithoutFX : public ISoundSection {
 public:
  ISection* GetIFX1() override { return nullptr; }
  ISection* GetIFX2() override { return nullptr; }
  ISection* GetIFX3() override { return nullptr; }
  ISection* GetIFX4() override { return nullptr; }
  ISection* GetIFX5() override { return nullptr; }
  ISection* GetMFX1() override { return nullptr; }
  ISection* GetMFX2() override { return nullptr; }
  ISection* GetTFX() override { return nullptr; }
};

class IGlobalArraySection : public ISection {
 public:
  virtual std::pair<unsigned, unsigned> Select(unsigned first, unsigned second) = 0;
  virtual std::pair<unsigned, unsigned> GetSelection() const = 0;
  virtual unsigned GetCurSel() const = 0;
  virtual unsigned PutCurSel(unsigned index) = 0;
  virtual IBank* GetNames() = 0;
  virtual unsigned GetCurrentDataSize() = 0;
  virtual void* GetCurrentData() = 0;
  virtual int GetCurStep() const = 0;
};

class ISectionList {
 public:
  virtual ~ISectionList() = default;
  virtual unsigned GetCount() const = 0;
  virtual ISection* GetAt(unsigned index) = 0;
};

// Called on the main thread only.
class ISectionSink {
 public:
  virtual ~ISectionSink() = default;
  virtual void OnSectionReinitialized(ISection* section) = 0;
  virtual void OnSectionParamPropsChanged(ISection* section, int pid) = 0;
  virtual void OnSectionParamChanged(ISection* section, int pid) = 0;
};

// Flags of PutParamIEx and PutParamSEx.
enum : unsigned {
  PUTFLAG_NOTIFY = 0x1,
  PUTFLAG_SEND = 0x2,
  PUTFLAG_DEFAULT = 0xFF,
  PUTFLAG_OVERRIDE = 0x8000,  // write read-only rows too
};

// Events of the section notifications.
enum : long { SECTIONEVENT_REINITIALIZED = 1, SECTIONEVENT_PROPSCHANGED = 2, SECTIONEVENT_PARAMCHANGED = 3 };

}  // namespace Q52230
