/*
 * Formats are newline-separated lists whose lines may start with a raw value and a tab, and the
 * row builders here derive value ranges from them. Num, List, Switch, Text and Empty all end in
 * Add, which swaps the format for a kept copy and appends the row to the caller's vector. Parsed
 * item values and kept texts sit in process-wide maps keyed by address, each behind its own mutex.
 */
#include "model/data/TableRows.h"

#include <cstdlib>
#include <mutex>
#include <unordered_map>

namespace Q52230::data {

int ListItemCount(std::string_view format) {
  // An empty format has no items, so List and Switch give such a row a maximum of -1.
  if (format.empty()) return 0;
  int lines = 1;
  // The last character is left out, so a trailing newline adds no item: "a\nb\n" counts 2, as many
  // as ListItemValues returns.
  for (size_t i = 0; i + 1 < format.size(); ++i)
    if (format[i] == '\n') ++lines;
  return lines;
}

std::vector<int> ListItemValues(std::string_view format) {
  std::vector<int> values;
  int value = 0;
  size_t start = 0;
  while (start < format.size()) {
    size_t end = format.find('\n', start);
    if (end == std::string_view::npos) end = format.size();
    std::string_view line = format.substr(start, end - start);
    size_t tab = line.find('\t');
    // A line without a tab takes the previous value plus one: "0\tOff\n5\tOn\nMax" gives 0, 5, 6.
    // Base 0 also accepts hexadecimal such as 0x10.
    if (tab != std::string_view::npos) value = int(std::strtol(std::string(line.substr(0, tab)).c_str(), nullptr, 0));
    values.push_back(value++);
    start = end + 1;
  }
  return values;
}

const std::vector<int>& CachedItemValues(const char* format) {
  static std::unordered_map<const char*, std::vector<int>> cache;
  static std::mutex lock;
  std::lock_guard<std::mutex> guard(lock);
  auto it = cache.find(format);
  if (it == cache.end()) it = cache.emplace(format, ListItemValues(format)).first;
  // The reference outlives the lock because unordered_map never moves its elements on a rehash and
  // nothing is erased.
  return it->second;
}

namespace {
// Most formats are literals or texts the tables already keep; look those up by address so
// that the long lists (note names, effect types) are not compared again for every row.
const char* Stable(std::string_view format) {
  static std::unordered_map<const char*, const char*> known;
  static std::mutex lock;
  std::lock_guard<std::mutex> guard(lock);
  auto it = known.find(format.data());
  // The text is compared too, since a temporary string may reuse an address that held another
  // format.
  if (it != known.end() && std::string_view(it->second) == format) return it->second;
  const char* kept = Intern(format);
  known[format.data()] = kept;
  known[kept] = kept;
  return kept;
}
}  // namespace

Row& TableBuilder::Add(int32_t pid, int32_t ptype, int32_t atype, uint32_t offset, int firstBit, int lastBit,
                       int32_t def, int32_t min, int32_t max, std::string_view format, uint32_t flags) {
  Row row;
  row.pid = pid;
  row.ptype = PTYPE(ptype);
  row.atype = ATYPE(atype);
  row.offset = offset;
  row.firstBit = uint16_t(firstBit);
  row.lastBit = uint16_t(lastBit);
  row.defaultValue = def;
  row.minValue = min;
  row.maxValue = max;
  row.resetValue = def;
  row.flags = flags;
  row.format = Stable(format);
  rows_.push_back(row);
  // Valid only until the next row is added, which may reallocate the vector.
  return rows_.back();
}

Row& TableBuilder::Num(int32_t pid, uint32_t offset, int32_t min, int32_t max, int32_t def, std::string_view format,
                       int32_t atype, int firstBit, int lastBit) {
  if (atype == aU16 || atype == aS16 || atype == aU16B || atype == aS16B || atype == aKitSampleNum ||
      atype == aTAdjSampleNum) {
    // Only the default range 0 to 7 is widened; any other bit range is taken as given.
    if (firstBit == 0 && lastBit == 7) lastBit = 15;
  } else if ((atype == aU24 || atype == aS24 || atype == aU24B) && firstBit == 0 && lastBit == 7) {
    lastBit = 23;
  }
  return Add(pid, kNum, atype, offset, firstBit, lastBit, def, min, max, format);
}

Row& TableBuilder::List(int32_t pid, uint32_t offset, std::string_view format, int32_t def, int32_t atype,
                        int firstBit, int lastBit) {
  if ((atype == aU16 || atype == aS16) && firstBit == 0 && lastBit == 7) lastBit = 15;
  // The maximum is the last item's index, not its raw value: "0\tOff\n5\tOn" gives 1.
  return Add(pid, kList, atype, offset, firstBit, lastBit, def, 0, ListItemCount(format) - 1, format);
}

Row& TableBuilder::Switch(int32_t pid, uint32_t offset, int bit, int32_t def, std::string_view format) {
  return Add(pid, kSwitch, aU8, offset, bit, bit, def, 0, ListItemCount(format) - 1, format);
}

Row& TableBuilder::Text(int32_t pid, uint32_t offset, int32_t atype) {
  return Add(pid, kText, atype, offset, 0, 0, 0, 0, 0, "");
}

Row& TableBuilder::Empty(std::string_view caption) {
  Row& row = Add(-1, kNone, 0, 0, 0, 0, 0, 0, 0, "");
  row.caption = Intern(caption);
  return row;
}

}  // namespace Q52230::data
