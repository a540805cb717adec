// Turns the readable form descriptions (Forms.list and one <NAME>.form per authored form, see README.md)
// into the constant form tables. Run by the build: FormGen <forms folder> <output .cpp>. Any error names
// the file and line and fails the build.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// Added to a control's id to give its label an id of its own: control 0x108 has label 0x18008.
constexpr int kLabelOffset = 0x17F00;
// Controls are 13 high, so a step of 18 leaves 5 between rows. The title ends 18 below the group's
// top (5 + 13), so a first row at 22 clears it.
constexpr int kRowStep = 18, kFirstRow = 22, kLabelWidth = 90, kLabelGap = 4, kIndent = 10;
// A corner outside even the largest page, 790 x 300. A control parked here still gets its table
// entry.
constexpr int kOffpageX = 1000, kOffpageY = 1000;

// One row of a generated form table. The font field doubles as the image name for items that draw
// a picture.
struct Item {
  std::string cls, text, font;
  // An id of -1 means the item has no parameter; the steps that shift ids leave it alone.
  int kind = 0, id = -1, x = 0, y = 0, w = 0, h = 0;
};

// One entry of Forms.list. The name selects the .form file and also becomes part of a C++
// identifier in the output, so it must be unique and made of identifier characters.
struct Form {
  int id = 0, mode = 255, twinOf = -1, offset = 0;
  bool wide = false;    // the whole sub-level page (790 x 236) instead of 559 x 230
  bool middle = false;  // the whole sub-level page under a strip high on the page (790 x 300)
  std::string name;
  // For a twin only: the original's pseudo id on the left, the id that replaces it on the right.
  std::map<int, int> pseudo;
  // Set when a .form file was found, or copied from the original for a twin.
  bool authored = false;
  std::vector<Item> items;
};

// The tokens of one source line and its "path:number", kept so that an error found much later
// still points at the line.
struct Line {
  std::vector<std::string> tokens;
  std::string where;
};

// The exception ends up in main, which prints it and returns 1. Being noreturn lets BlockEnd
// finish with a call to it instead of a return value.
[[noreturn]] void Fail(const std::string& where, const std::string& what) { throw std::runtime_error(where + ": " + what); }

// Words, "quoted texts" and {expressions} each make one token.
std::vector<std::string> Tokenize(const std::string& s, const std::string& where) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < s.size()) {
    if (std::isspace(static_cast<unsigned char>(s[i]))) { ++i; continue; }
    // A # starts a comment only where a token could begin; inside quotes, braces or a word it is
    // an ordinary character.
    if (s[i] == '#') break;
    size_t end = i;
    if (s[i] == '"') {
      // There is no escape character: the next quote closes the text.
      end = s.find('"', i + 1);
      if (end == std::string::npos) Fail(where, "unclosed quote");
      ++end;
    } else if (s[i] == '{') {
      end = s.find('}', i);
      if (end == std::string::npos) Fail(where, "unclosed brace");
      ++end;
    } else {
      while (end < s.size() && !std::isspace(static_cast<unsigned char>(s[end]))) ++end;
    }
    // The quotes or braces stay on the token, because Quoted and Num tell the forms apart by the
    // first character.
    out.push_back(s.substr(i, end - i));
    i = end;
  }
  return out;
}

// Drops blank and comment lines, so each returned line has a tokens[0] that Run and BlockEnd can
// read unchecked. The count still includes dropped lines, which keeps reported numbers true.
std::vector<Line> ReadLines(const std::string& path) {
  std::ifstream in(path);
  if (!in) Fail(path, "cannot be read");
  std::vector<Line> lines;
  std::string s;
  for (int n = 1; std::getline(in, s); ++n) {
    const std::string where = path + ":" + std::to_string(n);
    auto t = Tokenize(s, where);
    if (!t.empty()) lines.push_back({t, where});
  }
  return lines;
}

using Vars = std::map<std::string, int>;

// Numbers, loop names, + - * / and parentheses.
class Expr {
 public:
  // Keeps a reference to vars, so the map must outlive the object; callers build an Expr and call
  // Eval in the same statement.
  Expr(const std::string& text, const Vars& vars, const std::string& where) : s(text), vars(vars), where(where) {}
  // Recursive descent: Sum calls Product, which calls Atom, all moving the shared position p. Text
  // left over after the sum is an error, so "2 3" fails instead of giving 2.
  int Eval() {
    const int v = Sum();
    Skip();
    if (p != s.size()) Fail(where, "bad expression '" + s + "'");
    return v;
  }

 private:
  void Skip() { while (p < s.size() && s[p] == ' ') ++p; }
  // Works from left to right, so 10-4-3 gives 3.
  int Sum() {
    int v = Product();
    for (Skip(); p < s.size() && (s[p] == '+' || s[p] == '-'); Skip()) {
      const char op = s[p++];
      const int r = Product();
      v = op == '+' ? v + r : v - r;
    }
    return v;
  }
  // Binds tighter than Sum. Division is on integers and drops the fraction, so the order matters:
  // 7/2*2 gives 6, but 7*2/2 gives 7.
  int Product() {
    int v = Atom();
    for (Skip(); p < s.size() && (s[p] == '*' || s[p] == '/'); Skip()) {
      const char op = s[p++];
      const int r = Atom();
      if (op == '/' && r == 0) Fail(where, "division by zero");
      v = op == '*' ? v * r : v / r;
    }
    return v;
  }
  int Atom() {
    Skip();
    if (p < s.size() && s[p] == '(') {
      ++p;
      const int v = Sum();
      Skip();
      if (p >= s.size() || s[p] != ')') Fail(where, "missing ')'");
      ++p;
      return v;
    }
    // The minus takes only the next atom, so -2+5 is 3.
    if (p < s.size() && s[p] == '-') { ++p; return -Atom(); }
    const size_t start = p;
    while (p < s.size() && (std::isalnum(static_cast<unsigned char>(s[p])) || s[p] == '_')) ++p;
    const std::string word = s.substr(start, p - start);
    if (word.empty()) Fail(where, "bad expression '" + s + "'");
    // Base 0 lets the prefix choose the base: 0x10 is 16, 010 is octal 8, and 10 is ten.
    if (std::isdigit(static_cast<unsigned char>(word[0]))) return int(std::stol(word, nullptr, 0));
    const auto it = vars.find(word);
    if (it == vars.end()) Fail(where, "unknown name '" + word + "'");
    return it->second;
  }
  std::string s;
  size_t p = 0;
  const Vars& vars;
  std::string where;
};

// What a statement inherits from the blocks around it: a shift in position, a shift in ids, the
// loop values and the texts for $names. Use works on a copy, while groups, repeats and includes
// pass the same object on.
struct Context {
  int dx = 0, dy = 0, idOffset = 0;
  Vars vars;
  std::map<std::string, std::string> texts;
};

// The layout state of the open group. The row member counts cells already handed out, not lines,
// so with two columns it grows by two per line.
struct Group {
  int x = 0, y = 0, labelW = kLabelWidth, cols = 1, colW = 0, row = 0, first = kFirstRow, step = kRowStep;
  bool open = false;
};

// Fixed widths of the classes whose statement carries no size word; a class not listed gives 0.
int ClassWidth(const std::string& cls) {
  static const std::map<std::string, int> widths = {
      {"checkbox", 13},    {"paramselAMS", 96}, {"paramsel", 96},   {"paramselSS", 40}, {"paramselS", 65},
      {"paramselM", 108},  {"paramselML", 118}, {"paramselL", 129}, {"paramselLL", 154}, {"paramselLLL", 180},
      {"sndsel", 96},      {"mltsndsel", 154},  {"drmsndsel", 154}, {"drmpatsel", 96},  {"drmpatselL", 154},
      {"progselect", 129}, {"progselectL", 154}, {"knob", 40},     {"paramselEasyEditPID", 200}};
  const auto it = widths.find(cls);
  return it == widths.end() ? 0 : it->second;
}

// Classes that need a size word between class and id. ControlWords depends on this to know which
// word is the id.
bool Sized(const std::string& cls) {
  return cls == "valuebar" || cls == "valuebar2" || cls == "popupmenu" || cls == "edittext" || cls == "activetext" ||
         cls == "keytrk" || cls == "bmp" || cls == "push";
}

// The default kind for a class; a "kind" option on the statement overrides it in Place.
int KindOf(const std::string& cls) {
  if (cls == "checkbox" || cls == "push" || cls == "arpptsw" || cls == "arpassign") return 1123;
  if (cls == "valuebar" || cls == "valuebar2" || cls == "knob") return 1124;
  if (cls == "edittext" || cls == "activetext") return 1125;
  if (cls == "keytrk" || cls == "velozone" || cls == "velozonedr" || cls == "oscimg" || cls == "bmp") return 1121;
  return 1122;  // selectors and popup menus
}

// Runs the statements of one form and appends the items in the order they are met. Blocks,
// templates and includes all come back through Run, so they share the current group, the templates
// and the pending offpage mark.
class Builder {
 public:
  Builder(std::map<std::string, std::vector<Line>>& templates, std::vector<Item>& out, std::string dir)
      : templates(templates), out(out), dir(std::move(dir)) {}

  // Handles the lines from begin up to but not including end. A block opener is matched with its
  // "end" first, its body is handled as a whole, and the loop then goes on behind it. An "end"
  // without an opener therefore fails as an unknown statement.
  void Run(const std::vector<Line>& lines, size_t begin, size_t end, Context& ctx) {
    for (size_t i = begin; i < end; ++i) {
      const Line& l = lines[i];
      const std::string& op = l.tokens[0];
      if (op == "group" || op == "repeat" || op == "template") {
        const size_t close = BlockEnd(lines, i, end);
        if (op == "group") RunGroup(lines, i, close, ctx);
        else if (op == "repeat") RunRepeat(lines, i, close, ctx);
        else templates[Word(l, 1)] = std::vector<Line>(lines.begin() + long(i) + 1, lines.begin() + long(close));
        // Without this jump the body would run a second time as plain lines.
        i = close;
      } else if (op == "param") Param(l, ctx);
      else if (op == "control") Control(l, ctx);
      else if (op == "text") Text(l, ctx);
      else if (op == "skip") ++group.row;
      else if (op == "offpage") offpage = true;
      else if (op == "use") Use(l, ctx);
      else if (op == "item") Raw(l, ctx);
      else if (op == "include") Include(l, ctx);
      else Fail(l.where, "unknown statement '" + op + "'");
    }
  }

 private:
  // Counts nested openers, so group, repeat, end, end goes 1, 2, 1, 0 and returns the outer "end".
  static size_t BlockEnd(const std::vector<Line>& lines, size_t open, size_t end) {
    int depth = 0;
    for (size_t i = open; i < end; ++i) {
      const std::string& op = lines[i].tokens[0];
      if (op == "group" || op == "repeat" || op == "template") ++depth;
      else if (op == "end" && --depth == 0) return i;
    }
    Fail(lines[open].where, "no 'end' for '" + lines[open].tokens[0] + "'");
  }
  // Checked access to a token, so a short line becomes an error with its place.
  static std::string Word(const Line& l, size_t i) {
    if (i >= l.tokens.size()) Fail(l.where, "too few words");
    return l.tokens[i];
  }
  // Braces are needed only when the expression contains spaces: 0x100+n and {0x100 + n} read
  // alike.
  int Num(const Line& l, size_t i, const Context& ctx) const {
    std::string w = Word(l, i);
    if (w.front() == '{') w = w.substr(1, w.size() - 2);
    return Expr(w, ctx.vars, l.where).Eval();
  }
  // Strips the quotes, puts in the $texts, then evaluates each {expression}. In that order a
  // substituted text may itself hold an expression. With n = 2, "OSC{n}" becomes OSC2.
  std::string Quoted(const Line& l, size_t i, const Context& ctx) const {
    std::string w = Word(l, i);
    if (w.size() < 2 || w.front() != '"') Fail(l.where, "a quoted text was expected");
    w = w.substr(1, w.size() - 2);
    for (const auto& [name, value] : ctx.texts)
      for (size_t at; (at = w.find("$" + name)) != std::string::npos;) w.replace(at, name.size() + 1, value);
    // Searching again from the start is fine because the inserted number contains no brace, so
    // each pass removes one.
    for (size_t at = w.find('{'); at != std::string::npos; at = w.find('{')) {
      const size_t close = w.find('}', at);
      if (close == std::string::npos) Fail(l.where, "unclosed brace in text");
      w.replace(at, close - at + 1, std::to_string(Expr(w.substr(at + 1, close - at - 1), ctx.vars, l.where).Eval()));
    }
    return w;
  }
  // Options after the fixed words: name value pairs.
  std::map<std::string, size_t> Options(const Line& l, size_t from) const {
    // Maps an option name to the index of its first value, not to the value. For "at 10 20 label
    // 60" starting at word 2, "at" gives 3 and "label" gives 6.
    std::map<std::string, size_t> o;
    for (size_t i = from; i < l.tokens.size(); ++i) {
      const std::string& w = l.tokens[i];
      o[w] = i + 1;
      // Skips the values so that they are not taken for names: two after at and size, none after
      // offpage and container, one after the others.
      if (w == "at" || w == "size") i += 2;
      else if (w != "offpage" && w != "container") ++i;
    }
    return o;
  }
  // Adding the offset to -1 would turn "no parameter" into a real id.
  int Id(int id, const Context& ctx) const { return id == -1 ? -1 : id + ctx.idOffset; }

  // Opens a fresh group, runs the body in it and puts the outer group back, so the outer row count
  // goes on where it stood. A nested group is placed from the page's corner plus the context
  // shift, not from the outer group's corner.
  void RunGroup(const std::vector<Line>& lines, size_t open, size_t close, Context& ctx) {
    const Line& l = lines[open];
    const std::string title = Quoted(l, 1, ctx);
    auto o = Options(l, 2);
    if (!o.count("at") || !o.count("size")) Fail(l.where, "a group needs 'at X Y' and 'size W H'");
    const Group outer = group;
    group = {};
    group.open = true;
    group.x = Num(l, o["at"], ctx) + ctx.dx;
    group.y = Num(l, o["at"] + 1, ctx) + ctx.dy;
    const int w = Num(l, o["size"], ctx), h = Num(l, o["size"] + 1, ctx);
    if (o.count("label")) group.labelW = Num(l, o["label"], ctx);
    if (o.count("first")) group.first = Num(l, o["first"], ctx);
    if (o.count("step")) group.step = Num(l, o["step"], ctx);
    if (o.count("cols")) group.cols = Num(l, o["cols"], ctx);
    // Without colwidth the columns share the width evenly: 320 with two columns gives 160 each.
    group.colW = o.count("colwidth") ? Num(l, o["colwidth"], ctx) : w / group.cols;
    // The image goes out ahead of the title and the body, so it precedes them in the form table.
    if (o.count("image")) {
      const int kind = o.count("container") ? 1126 : 1121;
      out.push_back({"bmp", "", Word(l, o["image"]), kind, -1, group.x, group.y, w, h});
    }
    const std::string font = o.count("font") ? Word(l, o["font"]) : "FontHelvB11";
    // An empty title adds no item. The width gives up the indent on both sides, so a group 200
    // wide has a title 180 wide.
    if (!title.empty())
      out.push_back({"text", title, font, font == "FontArialB12" ? 1120 : 1121, -1, group.x + kIndent, group.y + 5,
                     w - 2 * kIndent, 13});
    Run(lines, open + 1, close, ctx);
    group = outer;
  }

  // Both bounds are included, and the body does not run when the first is above the second. The
  // row count is not reset between passes, so params in the body continue down the group.
  void RunRepeat(const std::vector<Line>& lines, size_t open, size_t close, Context& ctx) {
    const Line& l = lines[open];
    const std::string var = Word(l, 1);
    const int from = Num(l, 2, ctx), to = Num(l, 3, ctx);
    // A loop may reuse the name of an outer loop; the outer value is put back afterwards, or the
    // name removed if it was new.
    const bool had = ctx.vars.count(var);
    const int before = had ? ctx.vars[var] : 0;
    for (int v = from; v <= to; ++v) {
      ctx.vars[var] = v;
      Run(lines, open + 1, close, ctx);
    }
    if (had) ctx.vars[var] = before;
    else ctx.vars.erase(var);
  }

  // Where the next row's label goes; moves the group on by one row.
  std::pair<int, int> NextRow(const Line& l) {
    // Outside a group there is no row grid to place on.
    if (!group.open) Fail(l.where, "a param must stand inside a group");
    const int col = group.row % group.cols, row = group.row / group.cols;
    ++group.row;
    return {group.x + kIndent + col * group.colW, group.y + group.first + row * group.step};
  }

  // CLASS [SIZE] ID: returns the index after them.
  size_t ControlWords(const Line& l, size_t i, const Context& ctx, Item* item) const {
    // Fills class, kind, size and id. The index returned is where the options start, and it
    // depends on whether the class has a size word.
    item->cls = Word(l, i++);
    item->kind = KindOf(item->cls);
    item->h = 13;
    item->w = ClassWidth(item->cls);
    if (Sized(item->cls)) {
      // "96x20" sets width and height; "96" alone keeps the height of 13.
      const std::string size = Word(l, i++);
      const size_t x = size.find('x');
      item->w = int(std::stol(size.substr(0, x), nullptr, 0));
      if (x != std::string::npos) item->h = int(std::stol(size.substr(x + 1), nullptr, 0));
    }
    item->id = Id(Num(l, i++, ctx), ctx);
    return i;
  }

  // Last step for Param and Control: applies the options, then the offpage mark, which wins over a
  // position already set.
  void Place(Item* item, const Line& l, std::map<std::string, size_t>& o, const Context& ctx) {
    if (o.count("kind")) item->kind = Num(l, o["kind"], ctx);
    if (o.count("image")) item->font = Word(l, o["image"]);
    // The mark covers one control and is then cleared. Parked controls are stacked 20 apart, so
    // the third of a form lies at y = 1040.
    if (offpage) {
      item->x = kOffpageX;
      item->y = kOffpageY + 20 * offpageCount++;
      offpage = false;
    }
    out.push_back(*item);
  }

  // Adds a label and, to the right of it, its control. For a label at x = 20 with the default
  // width the control starts at 20 + 90 + 4 = 114.
  void Param(const Line& l, const Context& ctx) {
    const std::string label = Quoted(l, 1, ctx);
    Item c;
    auto o = Options(l, ControlWords(l, 2, ctx, &c));
    // Takes a cell even for an off-page control, which leaves a gap in the group.
    const auto [x, y] = NextRow(l);
    // Must be tested before Place, which clears the mark; a parked control gets no label.
    if (!offpage)
      out.push_back({"text", label, "FontGeneva10", 1121, c.id == -1 ? -1 : c.id + kLabelOffset, x, y,
                     group.labelW, 13});
    c.x = x + group.labelW + kLabelGap;
    c.y = y;
    Place(&c, l, o, ctx);
  }

  // With "at" the control takes no row and is measured from the group's corner, or from the
  // context shift outside a group. Without it the control takes the next cell, starting where a
  // label would.
  void Control(const Line& l, const Context& ctx) {
    Item c;
    auto o = Options(l, ControlWords(l, 1, ctx, &c));
    if (o.count("at")) {
      // group.x already contains the shift from when the group was opened, so the shift is added
      // only outside a group.
      c.x = (group.open ? group.x : 0) + ctx.dx * !group.open + Num(l, o["at"], ctx);
      c.y = (group.open ? group.y : 0) + ctx.dy * !group.open + Num(l, o["at"] + 1, ctx);
    } else {
      const auto [x, y] = NextRow(l);
      c.x = x;
      c.y = y;
    }
    Place(&c, l, o, ctx);
  }

  // Free text takes no row and ignores the offpage mark. Its position is measured as in Control,
  // and its width is 100 unless given.
  void Text(const Line& l, const Context& ctx) {
    auto o = Options(l, 2);
    if (!o.count("at")) Fail(l.where, "a text needs 'at X Y'");
    const int bx = group.open ? group.x : ctx.dx, by = group.open ? group.y : ctx.dy;
    const std::string font = o.count("font") ? Word(l, o["font"]) : "FontGeneva10";
    out.push_back({"text", Quoted(l, 1, ctx), font, font == "FontArialB12" ? 1120 : 1121, -1,
                   bx + Num(l, o["at"], ctx), by + Num(l, o["at"] + 1, ctx),
                   o.count("width") ? Num(l, o["width"], ctx) : 100, 13});
  }

  // Runs a template's lines in a copy of the context, so shifts, offset and texts end with it, and
  // those of nested uses add up. Loop names of the caller are visible inside, since the body is
  // evaluated here and not where it was defined.
  void Use(const Line& l, Context& ctx) {
    const auto it = templates.find(Word(l, 1));
    if (it == templates.end()) Fail(l.where, "unknown template '" + Word(l, 1) + "'");
    auto o = Options(l, 2);
    Context inner = ctx;
    if (o.count("at")) {
      inner.dx += Num(l, o["at"], ctx);
      inner.dy += Num(l, o["at"] + 1, ctx);
    }
    // Lets one template serve several blocks of parameters: id 0x108 with offset 0x1000 becomes
    // 0x1108.
    if (o.count("offset")) inner.idOffset += Num(l, o["offset"], ctx);
    // The texts are resolved with the caller's context, so one template can pass its own $texts on
    // to another.
    for (size_t i = 2; i + 2 < l.tokens.size(); ++i)
      if (l.tokens[i] == "set") inner.texts[l.tokens[i + 1]] = Quoted(l, i + 2, ctx);
    const std::vector<Line> body = it->second;  // the template may define others
    Run(body, 0, body.size(), inner);
  }

  // Another file's lines (templates shared by the forms of two modes) run here.
  void Include(const Line& l, Context& ctx) {
    // The path is taken from the forms folder, not from the including file's place. Templates
    // defined there stay known to the lines that follow.
    const std::vector<Line> lines = ReadLines(dir + "/" + Word(l, 1));
    Run(lines, 0, lines.size(), ctx);
  }

  // Spells out every field. Only the context's shifts apply; an open group changes neither
  // position nor row count.
  void Raw(const Line& l, const Context& ctx) {
    Item c{Word(l, 1), Quoted(l, 2, ctx), Word(l, 3), Num(l, 4, ctx), Id(Num(l, 5, ctx), ctx),
           Num(l, 6, ctx) + ctx.dx, Num(l, 7, ctx) + ctx.dy, Num(l, 8, ctx), Num(l, 9, ctx)};
    // A bare word cannot be empty, so "-" stands for no font or image.
    if (c.font == "-") c.font.clear();
    out.push_back(c);
  }

  std::map<std::string, std::vector<Line>>& templates;
  std::vector<Item>& out;
  std::string dir;
  Group group;
  bool offpage = false;
  int offpageCount = 0;
};

// Reads the fixed words, then the optional ones in any order. An option without enough words after
// it falls through to the unknown word error.
std::vector<Form> ReadList(const std::string& dir) {
  std::vector<Form> forms;
  for (const Line& l : ReadLines(dir + "/Forms.list")) {
    if (l.tokens.size() < 4 || l.tokens[2] != "mode") Fail(l.where, "expected: ID NAME mode N [twin ID +OFFSET]");
    Form f;
    f.id = int(std::stol(l.tokens[0], nullptr, 0));
    f.name = l.tokens[1];
    f.mode = int(std::stol(l.tokens[3], nullptr, 0));
    for (size_t i = 4; i < l.tokens.size(); ++i) {
      if (l.tokens[i] == "twin" && i + 2 < l.tokens.size()) {
        f.twinOf = int(std::stol(l.tokens[i + 1], nullptr, 0));
        // A leading plus sign is accepted, so +0x1000 reads as 4096.
        f.offset = int(std::stol(l.tokens[i + 2], nullptr, 0));
        i += 2;
      } else if (l.tokens[i] == "wide") {
        f.wide = true;
      } else if (l.tokens[i] == "middle") {
        f.middle = true;
      } else if (l.tokens[i] == "pseudo" && i + 1 < l.tokens.size()) {
        const std::string& m = l.tokens[++i];
        const size_t eq = m.find('=');
        if (eq == std::string::npos) Fail(l.where, "pseudo needs FROM=TO");
        // The option may be repeated; each one adds a pair.
        f.pseudo[int(std::stol(m.substr(0, eq), nullptr, 0))] = int(std::stol(m.substr(eq + 1), nullptr, 0));
      } else {
        Fail(l.where, "unknown word '" + l.tokens[i] + "'");
      }
    }
    forms.push_back(f);
  }
  return forms;
}

// Negative ids stay decimal, so -1 is not written as 0xFFFFFFFF.
std::string Hex(int id) {
  if (id < 0) return std::to_string(id);
  char b[16];
  std::snprintf(b, sizeof b, "0x%X", unsigned(id));
  return b;
}

// Ids a twin must not shift by its offset: 0x12400 up to 0x12FFF.
bool IsPseudo(int id) { return id >= 0x12400 && id < 0x13000; }

// Escapes quotes and backslashes, which would otherwise end or alter the generated literal.
std::string CString(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Composes the whole output in memory first, so that it can be compared with the file on disk
// before anything is touched.
void Write(const std::vector<Form>& forms, const std::string& path) {
  std::ostringstream o;
  o << "// Generated from Source/Common/Layers/forms by FormGen; edit the descriptions, not this file.\n"
       "#include \"Source/Common/Layers/framework/UIFormInfo.h\"\n"
       "#include \"Source/Common/Layers/framework/UIFormSource.h\"\n\n"
       "namespace {\n";
  for (const Form& f : forms) {
    // C++ has no empty arrays, so such a form gets none; its entry below has count 0 and nullptr.
    if (f.items.empty()) continue;
    o << "const UI_FORMINFO g_uiFormItem_ID_" << f.name << "[] = {\n";
    for (const Item& i : f.items)
      o << "    {" << CString(i.cls) << ", " << CString(i.text) << ", " << CString(i.font) << ", " << i.kind << ", "
        << Hex(i.id)
        << ", " << i.x << ", " << i.y << ", " << i.w << ", " << i.h << ", 0, nullptr},\n";
    o << "};\n";
  }
  o << "const UI_FORMINFO g_uiFormInfoArray[] = {\n";
  // Keeps the order of Forms.list. If a form is marked both middle and wide, middle decides the
  // size.
  for (const Form& f : forms)
    o << "    {\"Layer\", \"\", \"\", " << f.id << ", -1, 0, 0, " << (f.middle ? "790, 300, " : f.wide ? "790, 236, " : "559, 230, ")
      << f.items.size() << ", "
      << (f.items.empty() ? std::string("nullptr") : "g_uiFormItem_ID_" + f.name) << "},\n";
  o << "};\n}  // namespace\n\nconst UI_FORMINFOBLOCK g_uiFormInfoBlock = {" << forms.size()
    << ", g_uiFormInfoArray};\n\nconst UI_FORMSOURCE g_uiFormSources[] = {\n";
  for (const Form& f : forms)
    o << "    {" << f.id << ", " << CString(f.name) << ", " << f.mode << ", " << (f.authored ? 1 : 0) << ", "
      << f.twinOf << "},\n";
  o << "};\nconst int g_uiFormSourceCount = " << forms.size() << ";\n";
  const std::string text = o.str();
  // A file that does not exist yet reads as empty, so it differs and gets written.
  std::ifstream old(path);
  const std::string before((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
  if (before == text) return;  // unchanged: nothing downstream rebuilds
  std::ofstream out(path);
  out << text;
  if (!out) Fail(path, "cannot be written");
}

}  // namespace

// Builds the authored forms, then the twins, then writes. Returns 2 for wrong arguments and 1 for
// any reported error.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: FormGen FORMS_FOLDER OUTPUT.cpp\n");
    return 2;
  }
  try {
    const std::string dir = argv[1];
    std::vector<Form> forms = ReadList(dir);
    for (Form& f : forms) {
      if (f.twinOf != -1) continue;
      // A listed form without a file is no error, whereas ReadLines would fail on it. It stays
      // empty and is written as not authored.
      std::ifstream probe(dir + "/" + f.name + ".form");
      if (!probe) continue;
      // New for each form, so forms share templates only through include.
      std::map<std::string, std::vector<Line>> templates;
      const std::vector<Line> lines = ReadLines(dir + "/" + f.name + ".form");
      Builder b(templates, f.items, dir);
      Context ctx;
      b.Run(lines, 0, lines.size(), ctx);
      f.authored = true;
    }
    // A second pass, because a twin may be listed ahead of its original.
    for (Form& f : forms) {
      if (f.twinOf == -1) continue;
      for (const Form& original : forms)
        if (original.id == f.twinOf) {
          f.authored = original.authored;
          f.items = original.items;
        }
      for (Item& i : f.items) {
        if (i.id == -1) continue;
        // A pseudo id is replaced if the list maps it and otherwise kept. Other ids, ordinary
        // labels included, move by the offset: with 0x1000, control 0x108 becomes 0x1108 and its
        // label 0x18008 becomes 0x19008, still kLabelOffset apart.
        if (IsPseudo(i.id)) i.id = f.pseudo.count(i.id) ? f.pseudo.at(i.id) : i.id;
        else i.id += f.offset;
      }
    }
    // Reached only when every form was read without error, so a failed run leaves the previous
    // output as it was.
    Write(forms, argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "FormGen: %s\n", e.what());
    return 1;
  }
  return 0;
}
