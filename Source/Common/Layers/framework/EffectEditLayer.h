#pragma once
// The editor of one effect slot of a sound (insert effects 1 to 5, master effects 1 and 2, the total
// effect) in program, combination or multi mode. It has no form: whenever the slot's type may have changed
// it drops its controls and lays out new ones from the descriptions of the slot's section, in columns of
// rows, at its next refresh. The flags that ask for a rebuild are set from notifications and read by the
// refresh, both under the page's own lock.
#include "Source/Common/Layers/framework/EditTabPageLayerBase.h"
#include "framework/LumLock.h"

class XEControlCreater;

class EffectEditLayer : public EditTabPageLayerBase {
 public:
  static constexpr int kSlots = 8;            // IFX1-5, MFX1, MFX2, TFX
  static constexpr int kDoubleSizeType = 172;  // from here a type takes its slot and the next one
  // The fourth column's box is cut at the page's right edge (790): from x 13 its controls end 3 px inside it.
  static constexpr int kColumnWidth = 196, kRowHeight = 20, kFirstColumn = 13;
  // A row's caption, before its control: room for the longest ("Pre Delay Thru [msec]", "Input Level Source"),
  // while a 96-wide control still ends inside the column's box.
  static constexpr int kLabelWidth = 90;
  // Columns of the page kept clear between a caption's last letter and its control: less reads as one word.
  static constexpr int kGapToControl = 3;

  EffectEditLayer(IRemoteSynth* synth, Q52230::eMode mode, int slot);

  // Builds on the image "Background_SubTab" and listens to the slot's section.
  int Create(CLumWindow* window);
  // Asks for a rebuild at the next refresh; the type is read again then.
  void OnEffectTypeChanged(int type);
  int GetFXTypeParamId(int slot) const;
  ISection* GetFXSection(int slot) const;
  int GetSlot() const { return m_iSlot; }
  bool IsRebuildPending() const { return m_bRebuild; }

  int OnDestroy() override;
  void OnRefresh() override;
  void OnIdleSectionReinitialized(ISection* section) override;
  void OnRemoteSynthAuditionStateChanged(IRemoteSynth* synth, bool running) override;

 private:
  void Rebuild();
  // Whether the slot shows nothing because the slot before it holds a double-size type.
  bool TakenByPreviousSlot() const;
  void AddRow(XEControlCreater& factory, const PARAMDESC& desc, int pid, int x, int row);
  void AddBox(XEControlCreater& factory, const PARAMDESC& desc, int x, int row);

  int m_iSlot;
  CLumCriticalSection m_lock;
  bool m_bRebuild = false;
  CLumBmp* m_pTitleBack = nullptr;
};
