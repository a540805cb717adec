#pragma once
// Value-to-text and text-to-value converters of the parameter rows, and their shared pool.
// Every Format returns a text pair (short text, NUL, long text, NUL).
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "model/ModelTypes.h"

namespace Q52230 {

class IStringConverter {
 public:
  virtual ~IStringConverter() = default;
  virtual std::string Format(int value) const = 0;
  virtual int Parse(const char* text) const = 0;
  virtual std::pair<int, int> Range() const = 0;
};

// Text rows: the value of a text is the number it starts with.
class CStringConverterStr : public IStringConverter {
 public:
  CStringConverterStr(unsigned char pmid, int min, int max, const char* format);
  std::string Format(int value) const override;
  int Parse(const char* text) const override;
  std::pair<int, int> Range() const override;
};

// Number rows: piecewise linear scales, printf formats over expressions in v, and labels.
class CStringConverterCont : public IStringConverter {
 public:
  struct entry {
    int32_t lo = 0, hi = 0;
    float flo = 0, fhi = 0;
    std::string fmt;
    std::vector<std::string> exprs;

    entry(int min, int max, const std::string& line);
    bool IsLabel() const { return lo == hi; }
    std::string FormatValue(int v) const;
    bool Accept(const char* text, int* value) const;
  };

  CStringConverterCont(unsigned char pmid, int min, int max, const char* format);
  std::string Format(int value) const override;
  int Parse(const char* text) const override;
  std::pair<int, int> Range() const override;

  const std::vector<entry>& Entries() const { return entries; }

 private:
  std::vector<entry> entries;
  int32_t rangeMin = 0;
  int32_t rangeMax = 0;
};

// List rows: items numbered 0, 1, 2 ... in line order.
class CStringConverterEnum : public IStringConverter {
 public:
  CStringConverterEnum(unsigned char pmid, int min, int max, const char* format);
  std::string Format(int value) const override;
  int Parse(const char* text) const override;
  std::pair<int, int> Range() const override;

 private:
  std::vector<std::string> shorts;
  std::vector<std::string> longs;
};

// One converter per distinct description, shared by every row of every table; safe to call from
// two threads at once.
class CStringConverterPool {
 public:
  struct SCDESC {
    uint8_t pmid;
    uint8_t ptype;
    int16_t min;
    int16_t max;
    const char* format;
    std::string tostring() const;
  };

  static CStringConverterPool& Instance();
  // Null for kinds without converter.
  static IStringConverter* Get(unsigned char pmid, PTYPE ptype, int min, int max, const char* format);
  ~CStringConverterPool();

  size_t Count() const;

 private:
  CStringConverterPool() = default;
  IStringConverter* Find(unsigned char pmid, PTYPE ptype, int min, int max, const char* format);

  mutable std::mutex lock;
  std::map<std::string, std::unique_ptr<IStringConverter>> converters;
};

}  // namespace Q52230
