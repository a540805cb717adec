#pragma once
// One compiled-in form built as a tab page and bound to a synth model that is not connected (its values are
// the model's image), for looking at a form's layout: the gallery tool shows it or saves it as a PNG.
#include <memory>
#include <string>

class CLumWindow;

class FormGallery {
 public:
  static constexpr int kWidth = 790, kHeight = 236;  // the sub-page's background

  FormGallery();
  ~FormGallery();
  bool Build(CLumWindow* window, const std::string& bundleDir, int formId);
  void Idle(int elapsedMs);
  bool SavePNG(const std::string& path, int zoom) const;
  const std::string& Error() const { return m_error; }

 private:
  struct Parts;
  std::unique_ptr<Parts> m_parts;
  std::string m_error;
};
