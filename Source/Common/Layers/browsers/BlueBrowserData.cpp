/*
 * Runs the one audition that the browsers share. A pick goes to the synth model and is remembered
 * in auditionSound. Ending the audition, whether from a browser or from an event of the model,
 * forgets that sound and tells the registered browsers, which are held as plain pointers and
 * called in the order they were added.
 */
#include "Source/Common/Layers/browsers/BlueBrowserData.h"

#include <algorithm>

#include "Source/Common/Layers/browsers/BlueBrowserBase.h"

using Q52230::SSoundIndex;

BlueBrowserData::BlueBrowserData(IRemoteSynth* synth) : synth(synth) {}

BlueBrowserData::~BlueBrowserData() = default;

void BlueBrowserData::AddBrowser(BlueBrowserBase* browser) {
  if (browser && std::find(browsers.begin(), browsers.end(), browser) == browsers.end()) browsers.push_back(browser);
}

void BlueBrowserData::SetCurrentSound(const SSoundIndex& s) {
  const bool none = s.bank == 255 && s.number == 255;
  // A sound equal to the auditioned one is only recorded, so picking the same row again sends
  // nothing to the model.
  if (none || (s.bank == auditionSound.bank && s.number == auditionSound.number) || !synth) {
    auditionSound = s;
    return;
  }
  // The first pick makes the model remember the sound that Cancel brings back.
  if (!synth->GetAuditionState()) synth->BeginAudition(Q52230::AUDCTX_SOUND);
  synth->PutCurSound(s);
  auditionSound = s;
}

void BlueBrowserData::UpdateSelection() {
  for (BlueBrowserBase* b : browsers) b->OnUpdateSelection();
}

void BlueBrowserData::UpdateAllBrowsers(BlueBrowserBase*, bool full) {
  for (BlueBrowserBase* b : browsers) {
    b->UpdateBrowser(full);
    b->OnUpdateSelection();
  }
}

void BlueBrowserData::CancelAudition() {
  if (!synth || !synth->GetAuditionState()) return;
  auditionSound = kNoSound;
  synth->EndAudition(false);
  UpdateSelection();
}

void BlueBrowserData::OKAudition(bool keep) {
  if (!synth) return;
  // Read while the audition still runs, so that the sound selected again below is the auditioned
  // one.
  const SSoundIndex picked = synth->GetCurSound(true);
  auditionSound = kNoSound;
  synth->EndAudition(keep);
  // Selected again as a plain choice, so the instrument takes it as its own current sound.
  if (keep) synth->PutCurSound(picked);
  // Walks a copy, so a browser that registers or clears browsers during the call cannot invalidate
  // the loop.
  for (BlueBrowserBase* b : std::vector<BlueBrowserBase*>(browsers)) b->RequestSetCurrentSound(kNoSound);
}

void BlueBrowserData::OnIdleRemoteSynthAuditionStateChanged(IRemoteSynth*, bool running) {
  if (running) return;
  auditionSound = kNoSound;
  UpdateSelection();
}

void BlueBrowserData::Reset() {
  CancelAudition();
  categoryFilter = -1;
  bankFilter = -1;
  UpdateAllBrowsers(nullptr, true);
}
