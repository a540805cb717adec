/*
 * Generates the sample catalogue tables from arithmetic rules and publishes them through constant
 * pointers. Each generator returns a vector or fills static containers, and Keep holds the vectors
 * so that the published addresses stay good. Tables refer to each other by index: a multisample
 * names a range of zones, while zones and drum entries name samples, so the sizes passed at the
 * bottom must match the tables pointed into.
 */
#include "model/data/Catalogue.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace Q52230 {
namespace {

// The field is blanked first and gets no terminating zero, so readers must take 24 characters by
// length; longer text is cut.
void SetName(char (&field)[24], const std::string& text) {
  std::memset(field, ' ', 24);
  std::memcpy(field, text.data(), std::min<size_t>(text.size(), 24));
}

std::string Padded(const std::string& text) {
  std::string s = text.substr(0, 24);
  s.resize(24, ' ');
  return s;
}

const char* const kInstruments[24] = {"Grand Piano", "Upright Piano", "E.Piano", "Clav", "Organ", "Pipe Organ",
    "Strings", "Violin", "Cello", "Brass", "Trumpet", "Sax", "Flute", "Choir", "Guitar", "E.Guitar", "Bass",
    "Synth Bass", "Saw Wave", "Square Wave", "Bell", "Mallet", "Pad", "Noise"};
const char* const kDrums[12] = {"Kick", "Snare", "Rim", "Clap", "Closed HH", "Open HH", "Tom", "Crash", "Ride",
                                "Shaker", "Conga", "Perc"};

// The number rises each time the word list has been used up: drum 13 with 12 words becomes "Snare
// 2", as 13 / 12 + 1 = 2.
std::string Numbered(const char* word, unsigned long index, unsigned long perWord) {
  return std::string(word) + " " + std::to_string(index / perWord + 1);
}

// Zones are dealt to the multisamples in order: the first `extra` get one zone more.
std::vector<MultiSampleInfo> MultiSamples(unsigned long count, unsigned long zones, const char* suffix) {
  std::vector<MultiSampleInfo> out(count);
  // With 5812 zones for 541 multisamples, base is 10 and extra 402: 402 entries get 11 zones and
  // 139 get 10, which uses up all 5812. The count must not be zero.
  unsigned long base = zones / count, extra = zones % count, next = 0;
  for (unsigned long i = 0; i < count; ++i) {
    out[i].firstZone = uint16_t(next);
    out[i].zoneCount = uint8_t(base + (i < extra ? 1 : 0));
    out[i].secondStart = uint8_t(i % 5 == 0 ? i % 9 : 0);
    next += out[i].zoneCount;
    SetName(out[i].name, Numbered(kInstruments[i % 24], i, 24) + suffix);
  }
  return out;
}

std::vector<DrumSampleInfo> DrumSamples(unsigned long count, unsigned long samples, const char* suffix) {
  std::vector<DrumSampleInfo> out(count);
  for (unsigned long i = 0; i < count; ++i) {
    // Every 97th entry has no sample. The others advance by four and wrap: XL entry 800 gives 3200
    // % 3058 = 142.
    out[i].sample = int16_t(i % 97 == 96 ? -1 : long((i * 4) % samples));
    out[i].unused = 0;
    out[i].secondStart = uint8_t(i % 7 == 0 ? 1 + i % 4 : 0);
    SetName(out[i].name, Numbered(kDrums[i % 12], i, 12) + suffix);
  }
  return out;
}

std::vector<SampleRelativeInfo> Zones(unsigned long count, unsigned long samples) {
  std::vector<SampleRelativeInfo> out(count);
  for (unsigned long j = 0; j < count; ++j) {
    SampleRelativeInfo& z = out[j];
    std::memset(&z, 0, sizeof z);
    z.sample = int16_t(j % samples);
    // Eleven successive zones cover keys 0 to 120: j = 3 gives keys 33 to 43 with original key 38.
    z.bottomKey = uint8_t((j % 11) * 11);
    z.topKey = uint8_t(std::min<unsigned long>(127, (j % 11) * 11 + 10));
    z.originalKey = uint8_t(z.bottomKey + 5);
    z.level = 100;
  }
  return out;
}

std::vector<SampleInfo> Samples(unsigned long count) {
  std::vector<SampleInfo> out(count);
  for (unsigned long j = 0; j < count; ++j) {
    SampleInfo& s = out[j];
    std::memset(&s, 0, sizeof s);
    s.channels = 1;
    s.bits = 16;
    s.rateCode = 48;
    s.flags = j % 7 == 0 ? 1 : 0;
    // Starts lie 65536 apart and the greatest length is 4096 + 63 * 512 = 36352, so samples never
    // overlap.
    s.start = uint32_t(j * 65536);
    s.length = uint32_t(4096 + (j % 64) * 512);
    s.loopStart = s.length / 2;
  }
  return out;
}

std::vector<StereoSampleName> Stereo(unsigned long count, bool drums, const char* suffix) {
  static std::deque<std::string> names;  // owns the texts; elements never move
  std::vector<StereoSampleName> out(count);
  for (unsigned long i = 0; i < count; ++i) {
    names.push_back(Padded((drums ? Numbered(kDrums[i % 12], i, 12) : Numbered(kInstruments[i % 24], i, 24)) +
                           " St" + suffix));
    out[i] = {nullptr, int32_t(i % 4 == 0 ? 1 : 0), int32_t(i % 3 == 0 ? 1 : 0)};
  }
  // The deque is shared by all calls, so this call's texts are its last `count`: the second call
  // adds 9 to 3 and starts at 12 - 9 = 3.
  for (unsigned long i = 0; i < count; ++i) out[i].name = names[names.size() - count + i].c_str();
  return out;
}

template <typename T>
const T* Keep(std::vector<T> v) {
  // There is one store per T. When it grows, the inner vectors are moved with their buffers, so
  // pointers returned earlier stay valid.
  static std::vector<std::vector<T>> store;
  store.push_back(std::move(v));
  return store.back().data();
}

const char* const* PatternNames() {
  static const char* const kStyles[11] = {"Pop & Ballad", "Rock", "Funk", "Jazz", "R&B", "Latin", "Dance",
                                          "Hip Hop", "Country", "Reggae", "World"};
  static const char* const kParts[5] = {"[All]", "[Kick]", "[Snare]", "[HH]", "[Perc]"};
  static std::vector<std::string> names;
  static std::vector<const char*> pointers;
  names.push_back(Padded("Off"));
  // Each style has 11 numbers of 5 parts: i = 57 gives "Rock 1 [Snare]".
  for (int i = 0; i < 605; ++i)
    names.push_back(Padded(std::string(kStyles[i / 55]) + " " + std::to_string((i % 55) / 5 + 1) + " " + kParts[i % 5]));
  // Pointers are taken after the last name is added, because a growing vector relocates its
  // strings.
  for (const std::string& n : names) pointers.push_back(n.c_str());
  return pointers.data();
}

}  // namespace

const MultiSampleInfo* const aoMultiSampleInfo = Keep(MultiSamples(ulMultiSampleSize, ulSampleRelativeSize, ""));
const MultiSampleInfo* const aoXLMultiSampleInfo = Keep(MultiSamples(ulXLMultiSampleSize, ulXLSampleRelativeSize, " XL"));
const DrumSampleInfo* const aoDrumSampleInfo = Keep(DrumSamples(ulDrumSampleSize, ulSampleSize, ""));
const DrumSampleInfo* const aoXLDrumSampleInfo = Keep(DrumSamples(ulXLDrumSampleSize, ulXLSampleSize, " XL"));
const SampleRelativeInfo* const aoSampleRelativeInfo = Keep(Zones(ulSampleRelativeSize, ulSampleSize));
const SampleRelativeInfo* const aoXLSampleRelativeInfo = Keep(Zones(ulXLSampleRelativeSize, ulXLSampleSize));
const SampleInfo* const aoSampleInfo = Keep(Samples(ulSampleSize));
const SampleInfo* const aoXLSampleInfo = Keep(Samples(ulXLSampleSize));
const StereoSampleName* const SAMPLENAMES_MS_Q52230_STEREO = Keep(Stereo(ulStereoMultiSampleSize, false, ""));
const StereoSampleName* const SAMPLENAMES_MS_Q52230_XLSTEREO = Keep(Stereo(ulXLStereoMultiSampleSize, false, " XL"));
const StereoSampleName* const SAMPLENAMES_DS_Q52230_STEREO = Keep(Stereo(ulStereoDrumSampleSize, true, ""));
const StereoSampleName* const SAMPLENAMES_DS_Q52230_XLSTEREO = Keep(Stereo(ulXLStereoDrumSampleSize, true, " XL"));
const char* const* const PRESETPATTERNNAMES = PatternNames();

}  // namespace Q52230
