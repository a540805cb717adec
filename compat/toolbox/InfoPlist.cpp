/*
 * Reads an XML property list into a table of the top dictionary's entries. ParseInfoPlist hands
 * the buffer to a Reader, whose methods descend recursively and move one shared cursor forward as
 * they accept input. The first failure records its reason, and false then travels up through every
 * level. Nested arrays and dictionaries are checked for form and dropped. The caller's table is
 * filled only after the whole document has passed.
 */
#include "compat/toolbox/InfoPlist.h"

#include <cctype>
#include <cstring>

#include "compat/toolbox/Utf8.h"

namespace compat {
namespace {

// Bounds the recursion between Value and Entries, so that deeply nested input cannot exhaust the
// stack. The top dictionary is level 1, which leaves 15 levels for containers inside it.
constexpr int kMaxDepth = 16;

struct Tag {
  std::string name;
  bool closing = false;
  bool empty = false;  // <name/>
};

class Reader {
 public:
  // Keeps pointers into the caller's buffer, which must outlive the reader and needs no
  // terminating zero.
  Reader(const char* data, size_t size) : p(data), end(data + size) {}

  bool Document(InfoDictionary* out) {
    SkipMisc();
    Tag t;
    if (!Open(&t) || t.name != "plist" || t.empty) return Fail("the file is no property list");
    SkipMisc();
    if (!Open(&t) || t.name != "dict") return Fail("the property list holds no dictionary");
    // An empty dict tag has no end tag to look for and gives an empty table.
    if (!t.empty && !Entries(1, out)) return false;
    SkipMisc();
    if (!Close("plist")) return false;
    SkipMisc();
    if (p != end) return Fail("bytes follow the property list");
    return true;
  }

  std::string error;

 private:
  bool Fail(const char* why) {
    // The first reason wins: outer levels often fail again with a vaguer message once an inner one
    // has failed.
    if (error.empty()) error = why;
    return false;
  }

  static bool Space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

  bool Starts(const char* text) const {
    const size_t n = std::strlen(text);
    // The length is compared first, so memcmp never reads past the end of the buffer.
    return size_t(end - p) >= n && std::memcmp(p, text, n) == 0;
  }

  // Skips white space, the XML declaration, comments and the document type.
  void SkipMisc() {
    for (;;) {
      while (p < end && Space(*p)) ++p;
      const char* stop = nullptr;
      if (Starts("<?")) stop = "?>";
      else if (Starts("<!--")) stop = "-->";
      else if (Starts("<!DOCTYPE")) stop = ">";
      if (!stop) return;
      const char* found = Find(p + 2, stop);
      if (!found) {
        // An unterminated construct uses up the rest of the input, so the next tag read fails with
        // "markup expected".
        p = end;
        return;
      }
      p = found + std::strlen(stop);
    }
  }

  const char* Find(const char* from, const char* text) const {
    const size_t n = std::strlen(text);
    for (const char* q = from; size_t(end - q) >= n; ++q)
      if (std::memcmp(q, text, n) == 0) return q;
    return nullptr;
  }

  // A start, end or empty tag at p; its attributes are passed over.
  bool Open(Tag* tag) {
    if (p >= end || *p != '<') return Fail("markup expected");
    const char* q = p + 1;
    tag->closing = q < end && *q == '/';
    if (tag->closing) ++q;
    const char* name = q;
    while (q < end && (std::isalnum(static_cast<unsigned char>(*q)) || *q == '_' || *q == '-')) ++q;
    if (q == name) return Fail("a tag without name");
    tag->name.assign(name, size_t(q - name));
    const char* close = q;
    while (close < end && *close != '>' && *close != '<') ++close;
    if (close >= end || *close != '>') return Fail("a tag is not closed");
    // The name must end at white space, '/' or '>'; a tag such as <key:a> is refused here.
    if (q != close && !Space(*q) && *q != '/') return Fail("a tag without name");
    // In <true/> the name ends at the '/', so `close` lies one past `q` and the byte before it is
    // the slash. In <true> the two are equal.
    tag->empty = close > q && close[-1] == '/';
    if (tag->closing && tag->empty) return Fail("a broken end tag");
    p = close + 1;
    return true;
  }

  bool Close(const char* name) {
    Tag t;
    if (!Open(&t) || !t.closing || t.name != name) return Fail("an element is not closed where it should be");
    return true;
  }

  static bool ValidUtf8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
      const auto c = static_cast<unsigned char>(s[i]);
      size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
      // Refuses stray continuation bytes, sequences cut off by the end, and lead bytes that could
      // only start an overlong or too large code.
      if (!n || i + n > s.size() || (n == 2 && c < 0xC2) || (n == 4 && c > 0xF4)) return false;
      // The shifted mask keeps the payload bits of the lead byte. For E2 82 AC, n is 3 and the
      // mask 0x0F, which gives 2, then 0x82, then 0x20AC.
      unsigned long cp = n == 1 ? c : c & (0x7F >> n);
      for (size_t k = 1; k < n; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return false;
        cp = cp << 6 | (b & 0x3F);
      }
      // Catches what the lead byte alone does not show: overlong forms, surrogates and codes above
      // 0x10FFFF.
      if ((n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
        return false;
      i += n;
    }
    return true;
  }

  // Character data up to the next markup, with its references resolved.
  bool Text(std::string* out) {
    std::string text;
    while (p < end && *p != '<') {
      if (static_cast<unsigned char>(*p) < 0x20 && !Space(*p)) return Fail("a control character in text");
      if (*p != '&') {
        text += *p++;
        continue;
      }
      const char* semi = p + 1;
      while (semi < end && semi - p <= 10 && *semi != ';') ++semi;
      if (semi >= end || *semi != ';') return Fail("a broken character reference");
      const std::string ref(p + 1, size_t(semi - p - 1));
      static const struct {
        const char* name;
        char c;
      } kNamed[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
      bool named = false;
      for (const auto& n : kNamed)
        if (ref == n.name) {
          text += n.c;
          named = true;
        }
      if (!named) {
        const bool hex = ref.size() > 1 && ref[0] == '#' && ref[1] == 'x';
        // Counts the characters before the digits: "#x41" starts at index 2 and gives 4 * 16 + 1 =
        // 65, the letter A.
        const size_t digits = hex ? 2 : 1;
        if (ref.size() <= digits || ref[0] != '#') return Fail("a broken character reference");
        unsigned long c = 0;
        for (size_t i = digits; i < ref.size(); ++i) {
          const char d = ref[i];
          const int v = d >= '0' && d <= '9' ? d - '0'
                        : hex && d >= 'a' && d <= 'f' ? d - 'a' + 10
                        : hex && d >= 'A' && d <= 'F' ? d - 'A' + 10
                                                      : -1;
          if (v < 0) return Fail("a broken character reference");
          c = c * (hex ? 16 : 10) + unsigned(v);
          // Tested after each digit, so a long run of digits is refused before the number can
          // overflow.
          if (c > 0x10FFFF) return Fail("a broken character reference");
        }
        // A reference cannot bring in what is refused elsewhere: control characters other than
        // white space, or surrogates.
        if ((c < 0x20 && !Space(char(c))) || (c >= 0xD800 && c <= 0xDFFF)) return Fail("a broken character reference");
        AppendUtf8(text, uint32_t(c));
      }
      p = semi + 1;
    }
    if (!ValidUtf8(text)) return Fail("text that is no UTF-8");
    if (out) *out = std::move(text);
    return true;
  }

  // Key and value pairs up to </dict>; `out` null: checked and dropped (a nested dictionary).
  bool Entries(int depth, InfoDictionary* out) {
    for (;;) {
      SkipMisc();
      Tag t;
      if (!Open(&t)) return false;
      if (t.closing) {
        if (t.name != "dict") return Fail("an element is not closed where it should be");
        return true;
      }
      if (t.name != "key") return Fail("a dictionary entry without key");
      std::string key;
      if (!t.empty && (!Text(&key) || !Close("key"))) return false;
      SkipMisc();
      InfoValue value;
      if (!Value(depth, &value)) return false;
      // emplace leaves an existing key alone and reports it, which makes a repeated key an error.
      // Nested dictionaries have no table, so their keys are not compared.
      if (out && !out->emplace(std::move(key), std::move(value)).second) return Fail("a key is given twice");
    }
  }

  bool Value(int depth, InfoValue* value) {
    Tag t;
    if (!Open(&t)) return false;
    // The end tag of the dictionary came straight after a key.
    if (t.closing) return Fail("a key without value");
    if (t.name == "true" || t.name == "false") {
      // Accepts both <true/> and <true></true>. Which of the two words it was is not stored in the
      // value.
      if (!t.empty && !Close(t.name.c_str())) return false;
      return true;
    }
    if (t.name == "string" || t.name == "integer" || t.name == "real" || t.name == "date" || t.name == "data") {
      value->isString = t.name == "string";
      if (t.empty) return true;
      std::string text;
      if (!Text(&text) || !Close(t.name.c_str())) return false;
      // Only strings keep their text; numbers, dates and data are checked as character data and
      // then dropped.
      if (value->isString) value->text = std::move(text);
      return true;
    }
    if (t.name != "array" && t.name != "dict") return Fail("a value of unknown kind");
    if (depth + 1 > kMaxDepth) return Fail("values nested too deep");
    if (t.empty) return true;
    if (t.name == "dict") return Entries(depth + 1, nullptr);
    for (;;) {
      SkipMisc();
      // Any end tag finishes the items, and Close then insists that it is the array's own.
      if (Starts("</")) return Close("array");
      InfoValue ignored;
      if (!Value(depth + 1, &ignored)) return false;
    }
  }

  const char* p;
  const char* end;
};

}  // namespace

bool ParseInfoPlist(const char* data, size_t size, InfoDictionary* out, std::string* error) {
  std::string why;
  InfoDictionary read;
  if (size > kMaxInfoFileBytes) {
    why = "the file is larger than an info file can be";
  } else {
    Reader reader(data, size);
    // Each failing path goes through Fail, so the reason is never empty and can serve as the
    // failure flag below.
    if (!reader.Document(&read)) why = reader.error;
  }
  if (!why.empty()) {
    if (error) *error = why;
    return false;
  }
  // Reached only on success, so a failed parse leaves the caller's table as it was. A null `out`
  // just checks the file.
  if (out) *out = std::move(read);
  return true;
}

}  // namespace compat
