#pragma once
// One page of the main window built as the main window builds it, bound to a synth model connected to the
// simulated instrument over the virtual MIDI system: the gallery tool shows it or saves the window as a PNG.
#include <cstdint>
#include <memory>
#include <string>

class CLumWindow;
class EditTabPageLayerBase;
namespace Q52230 {
class CRemoteSynthImpl;
}
namespace zemra::sim {
class SimInstrument;
}

class PageGallery {
 public:
  static constexpr int kWidth = 804, kHeight = 403;  // the main tab's page background

  // The simulated instrument's memory: varied from `seed`, with every name at its longest when asked.
  explicit PageGallery(uint32_t seed = 1, bool longestNames = false);
  ~PageGallery();
  // The registered page names, one a line.
  static std::string Names();
  bool Build(CLumWindow* window, const std::string& bundleDir, const std::string& pageName);
  // Connects once to the simulated instrument; with `receiveAll` the model first reads its whole memory.
  bool Open(CLumWindow* window, const std::string& bundleDir, bool receiveAll);
  // Builds the page (the one shown before goes) with the instrument in the page's mode.
  bool ShowPage(const std::string& pageName);
  // The shown page's sub-level tabs; 0 for a page without.
  int TabCount() const;
  bool ShowTab(int index);
  // Runs the window's page layers' idle ticks and flushes what they drew.
  void Idle(int elapsedMs);
  bool SavePNG(const std::string& path) const;
  const std::string& Error() const { return m_error; }
  // After Open: the model and the instrument it is connected to.
  Q52230::CRemoteSynthImpl* Model() const;
  // The page ShowPage built; null before.
  EditTabPageLayerBase* Page() const;
  zemra::sim::SimInstrument& Sim() const;

 private:
  struct Parts;
  std::unique_ptr<Parts> m_parts;
  std::string m_error;
};
