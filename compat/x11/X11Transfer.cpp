// Transfers with other applications on the X server: drops of files (XDND, version 5) onto our windows
// and the clipboard (the CLIPBOARD selection). Transfers larger than one request (INCR) are not taken.
#include <X11/Xatom.h>
#include <poll.h>

#include <algorithm>
#include <chrono>

#include "compat/x11/TransferText.h"
#include "compat/x11/UriList.h"
#include "compat/x11/X11DisplayImpl.h"

namespace compat::x11 {

namespace {

// Used on both sides: MakeDropTarget announces it in XdndAware, and DragUrisTo sends it in the top
// byte of XdndEnter's second item.
constexpr long kXdndVersion = 5;
// 1,048,576 units of four bytes, so 4 MiB. A longer property leaves bytes unread and ReadProperty
// reports failure.
constexpr long kLongestProperty = 1 << 20;  // in 32-bit units, as XGetWindowProperty counts

// The whole of a property, as bytes (8-bit data) or as 32-bit items widened to longs by Xlib.
bool ReadProperty(::Display* dpy, Window window, Atom property, Atom* type, int* format, std::string* bytes) {
  // Reading also deletes the property once all of it has been fetched. A property that does not
  // exist still counts as a successful read, with format 0 and no bytes, so callers check the
  // format before using the result.
  unsigned char* data = nullptr;
  unsigned long count = 0, after = 0;
  if (XGetWindowProperty(dpy, window, property, 0, kLongestProperty, True, AnyPropertyType, type, format, &count,
                         &after, &data) != Success)
    return false;
  // Xlib hands 32-bit items back as longs, whatever the size of a long. Three atoms therefore give
  // 24 bytes where a long has eight, and must be taken apart as longs, not as four-byte values.
  const size_t unit = *format == 8 ? 1 : *format == 16 ? sizeof(short) : *format == 32 ? sizeof(long) : 0;
  bytes->assign(reinterpret_cast<const char*>(data), data ? count * unit : 0);
  if (data) XFree(data);
  return after == 0;
}

void SendClientMessage(::Display* dpy, Window to, Atom type, const long (&l)[5]) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.display = dpy;
  e.xclient.window = to;
  e.xclient.message_type = type;
  e.xclient.format = 32;
  for (int i = 0; i < 5; ++i) e.xclient.data.l[i] = l[i];
  // With no event mask the server sends the event to the client that created the window, whatever
  // input that client selected.
  XSendEvent(dpy, to, False, NoEventMask, &e);
  XFlush(dpy);
}

// Tells the requestor of a selection where its data is (`property`), or that it was refused (None).
void AnswerRequest(::Display* dpy, const XSelectionRequestEvent& r, Atom property) {
  XEvent answer{};
  answer.xselection.type = SelectionNotify;
  answer.xselection.requestor = r.requestor;
  answer.xselection.selection = r.selection;
  answer.xselection.target = r.target;
  // The request's own selection, target and time go back unchanged, so the requestor can match the
  // answer to what it asked.
  answer.xselection.time = r.time;
  answer.xselection.property = property;
  XSendEvent(dpy, r.requestor, False, NoEventMask, &answer);
  XFlush(dpy);
}

using Clock = std::chrono::steady_clock;

// Waits for the next event that `match` accepts, reading the socket meanwhile; other events stay queued.
bool WaitForMatching(::Display* dpy, int timeoutMs, XEvent* out, Bool (*match)(::Display*, XEvent*, XPointer),
                     XPointer arg) {
  // The queue is checked before the clock, so a timeout of 0 still makes one full check without
  // sleeping; DragUrisTo relies on that. The match function runs inside Xlib and must not call
  // Xlib itself, so any atoms it compares are interned beforehand.
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  XFlush(dpy);
  for (;;) {
    if (XCheckIfEvent(dpy, out, match, arg)) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{ConnectionNumber(dpy), POLLIN, 0};
    // Sleeps for at most 20 ms at a time, then looks at the queue and the deadline again.
    poll(&p, 1, int(std::min<long long>(left, 20)));
  }
}

}  // namespace

void Display::Impl::MakeDropTarget(NativeWindow window) {
  // Must be a long: for format 32 Xlib reads an array of longs, even though 32 bits of each are
  // sent.
  const long version = kXdndVersion;
  XChangeProperty(dpy, window, Intern("XdndAware"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&version), 1);
}

// Returns true when the event belonged to a transfer and needs no further handling. Drag news is
// not delivered from here but queued in `ready`. A drop runs from XdndEnter, which asks for the
// file list, through the SelectionNotify that brings it, to positions and the drop; positions and
// drops that overtake the list are only noted in `drop` until it arrives.
bool Display::Impl::HandleTransferEvent(XEvent& e) {
  if (e.type == SelectionRequest) {
    const XSelectionRequestEvent& r = e.xselectionrequest;
    // Stays None, a refusal, unless one of the branches below has written the property. The
    // requestor gets an answer either way, so it is not left waiting.
    Atom answer = None;
    const Atom property = r.property != None ? r.property : r.target;  // old clients name no property
    // Counted in units of four bytes; the extended size is 0 when the server lacks big requests.
    // The 256 bytes taken off below leave room for the request itself: with a limit of 65,535
    // units, data must be shorter than 261,884 bytes, and anything longer is refused.
    const long longest = XExtendedMaxRequestSize(dpy) ? XExtendedMaxRequestSize(dpy) : XMaxRequestSize(dpy);
    if (r.selection == Intern("CLIPBOARD") && !offered.empty()) {
      char* name = XGetAtomName(dpy, r.target);
      const std::string target = name ? name : "";
      if (name) XFree(name);
      if (r.target == Intern("TARGETS")) {
        std::vector<Atom> atoms{Intern("TARGETS")};
        // Only names are listed here; the bytes are sent when the requestor asks for one of these
        // targets.
        for (const auto& [offer, bytes] : offered) atoms.push_back(Intern(offer.c_str()));
        XChangeProperty(dpy, r.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(atoms.data()), int(atoms.size()));
        answer = property;
      } else if (auto it = offered.find(target); it != offered.end() && long(it->second.size()) < longest * 4 - 256) {
        XChangeProperty(dpy, r.requestor, property, r.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(it->second.data()), int(it->second.size()));
        answer = property;
      }
    }
    AnswerRequest(dpy, r, answer);
    return true;
  }
  if (e.type == SelectionClear) {
    // Another client has taken the clipboard. Without offered data, WeOwnTheClipboard is false and
    // reads go to the new owner.
    if (e.xselectionclear.selection == Intern("CLIPBOARD")) offered.clear();
    return true;
  }
  if (e.type == SelectionNotify) {
    // The file list of a drop we asked for.
    if (e.xselection.property == Intern("ZEMRA_DROP") && drop.source) {
      Atom type = None;
      int format = 0;
      std::string bytes;
      if (ReadProperty(dpy, e.xselection.requestor, e.xselection.property, &type, &format, &bytes) && format == 8)
        drop.paths = FilePathsFromUriList(bytes.data(), bytes.size());
      // Set even when the list could not be read: the paths are then empty, but positions and the
      // drop are still reported and can be answered.
      drop.data = true;
      InputEvent move;
      move.kind = InputEvent::kDragMove;
      move.window = drop.target;
      move.rootX = drop.rootX;
      move.rootY = drop.rootY;
      move.paths = drop.paths;
      // Catches up on what came before the list. If both a position and the drop were waiting, a
      // kDragMove is queued first and then a kDragDrop, both with the same place and paths, so a
      // drop handled here always has a move before it.
      if (drop.moved || drop.dropped) ready.push_back(move);
      if (drop.dropped) {
        move.kind = InputEvent::kDragDrop;
        ready.push_back(move);
      }
    }
    // Clipboard answers are normally taken from the queue by Convert while it waits; one that
    // comes after its timeout ends here and is dropped.
    return true;
  }
  if (e.type != ClientMessage) return false;
  const XClientMessageEvent& c = e.xclient;
  const auto source = NativeWindow(c.data.l[0]);
  InputEvent ev;
  ev.window = c.window;
  if (c.message_type == Intern("XdndEnter")) {
    drop = IncomingDrop{};
    drop.source = source;
    drop.target = c.window;
    // The offered types come in the message, or for more than three in the source's type list.
    std::vector<Atom> types;
    if (c.data.l[1] & 1) {
      Atom type = None;
      int format = 0;
      std::string bytes;
      if (ReadProperty(dpy, source, Intern("XdndTypeList"), &type, &format, &bytes) && format == 32)
        for (long item : PropertyItems(bytes)) types.push_back(Atom(item));
    } else {
      // Unused slots hold None, which never equals the atom looked for below.
      for (int i = 2; i < 5; ++i) types.push_back(Atom(c.data.l[i]));
    }
    const Atom uriList = Intern("text/uri-list");
    // The conversion is only requested here; the list arrives later as a SelectionNotify, so the
    // event loop is not held up.
    if (std::find(types.begin(), types.end(), uriList) != types.end())
      XConvertSelection(dpy, Intern("XdndSelection"), uriList, Intern("ZEMRA_DROP"), c.window, CurrentTime);
    else
      drop.data = true;  // nothing we take: positions are answered with a refusal
    return true;
  }
  if (c.message_type == Intern("XdndPosition") || c.message_type == Intern("XdndDrop")) {
    // Ignores messages from a source other than the one that entered last, and those arriving
    // after the drop was reset.
    if (source != drop.source) return true;
    const bool isDrop = c.message_type == Intern("XdndDrop");
    if (!isDrop) {
      // The root position is packed in one item, x in the high 16 bits and y in the low:
      // 0x01F40064 is x 500, y 100. XdndDrop carries no position, so a drop uses the last one
      // stored.
      drop.rootX = int((c.data.l[2] >> 16) & 0xFFFF);
      drop.rootY = int(c.data.l[2] & 0xFFFF);
    }
    if (!drop.data) {
      (isDrop ? drop.dropped : drop.moved) = true;  // reported once the file list is here
      return true;
    }
    ev.kind = isDrop ? InputEvent::kDragDrop : InputEvent::kDragMove;
    ev.window = drop.target;
    ev.rootX = drop.rootX;
    ev.rootY = drop.rootY;
    ev.paths = drop.paths;
    drop.moved = true;
    ready.push_back(ev);
    return true;
  }
  if (c.message_type == Intern("XdndLeave")) {
    if (source != drop.source) return true;
    ev.kind = InputEvent::kDragLeave;
    ev.window = drop.target;
    // Passed on only if a position or drop was noted before; a drag that merely entered leaves
    // without an event.
    if (drop.moved) ready.push_back(ev);
    drop = IncomingDrop{};
    return true;
  }
  return false;
}

void Display::AnswerDrag(bool accept) {
  // Without a current source there is nobody to answer, as after a leave or a finished drop.
  if (!m->drop.source) return;
  // An empty rectangle: every movement is reported, since the answer depends on the place.
  const long l[5] = {long(m->drop.target), accept ? 1L : 0L, 0, 0,
                     accept ? long(m->Intern("XdndActionCopy")) : long(None)};
  SendClientMessage(m->dpy, m->drop.source, m->Intern("XdndStatus"), l);
}

void Display::FinishDrop(bool accepted) {
  if (!m->drop.source) return;
  const long l[5] = {long(m->drop.target), accepted ? 1L : 0L,
                     accepted ? long(m->Intern("XdndActionCopy")) : long(None), 0, 0};
  SendClientMessage(m->dpy, m->drop.source, m->Intern("XdndFinished"), l);
  // Forgets the drop, its paths included, so a second call sends nothing.
  m->drop = Impl::IncomingDrop{};
}

// ---- clipboard -----------------------------------------------------------------------------------------------

namespace {

NativeWindow ClipboardWindow(Display::Impl* m) {
  // Created on first use and kept. The same window owns the clipboard, receives converted data and
  // acts as the source in DragUrisTo.
  if (!m->clipboardWindow)
    m->clipboardWindow = XCreateSimpleWindow(m->dpy, RootWindow(m->dpy, m->screen), 0, 0, 1, 1, 0, 0, 0);
  return m->clipboardWindow;
}

struct NotifyMatch {
  Window window;
  Atom property;
};

Bool IsNotify(::Display*, XEvent* e, XPointer arg) {
  const auto* want = reinterpret_cast<const NotifyMatch*>(arg);
  // Other requestors' answers, such as the file list of a drop onto one of our windows, stay
  // queued for HandleTransferEvent.
  return e->type == SelectionNotify && e->xselection.requestor == want->window ? True : False;
}

// Converts the clipboard to `target` into a property of our window and reads it; false when the owner
// refuses or does not answer in time.
bool Convert(Display::Impl* m, Atom target, Atom* type, int* format, std::string* bytes, int timeoutMs) {
  const Window window = ClipboardWindow(m);
  const Atom property = m->Intern("ZEMRA_CLIPBOARD");
  XConvertSelection(m->dpy, m->Intern("CLIPBOARD"), target, property, window, CurrentTime);
  NotifyMatch match{window, property};
  XEvent e;
  if (!WaitForMatching(m->dpy, timeoutMs, &e, IsNotify, reinterpret_cast<XPointer>(&match))) return false;
  // The owner answered, but with a refusal.
  if (e.xselection.property == None) return false;
  return ReadProperty(m->dpy, window, property, type, format, bytes) && *type != m->Intern("INCR");
}

bool WeOwnTheClipboard(Display::Impl* m) {
  // The offered data is checked first because the window may not exist yet: its id is then 0,
  // which would equal the None returned for an unowned clipboard.
  return !m->offered.empty() && XGetSelectionOwner(m->dpy, m->Intern("CLIPBOARD")) == m->clipboardWindow;
}

}  // namespace

void Display::OfferClipboard(const std::map<std::string, std::string>& targets) {
  m->offered = targets;
  const Window owner = targets.empty() ? None : ClipboardWindow(m.get());
  // An empty offer gives up the clipboard only while it is ours, so another application's copy is
  // left alone.
  if (!targets.empty() || XGetSelectionOwner(m->dpy, m->Intern("CLIPBOARD")) == m->clipboardWindow)
    XSetSelectionOwner(m->dpy, m->Intern("CLIPBOARD"), owner, CurrentTime);
  // Carried out, not only sent: another application that looks next finds us the owner.
  XSync(m->dpy, False);
}

std::vector<std::string> Display::ClipboardTargets(int timeoutMs) {
  std::vector<std::string> names;
  // Our own offer is answered from memory. Asking through the server would time out, since the
  // request would wait in our queue for HandleTransferEvent while Convert blocks.
  if (WeOwnTheClipboard(m.get())) {
    for (const auto& [name, bytes] : m->offered) names.push_back(name);
    return names;
  }
  if (XGetSelectionOwner(m->dpy, m->Intern("CLIPBOARD")) == None) return names;
  Atom type = None;
  int format = 0;
  std::string bytes;
  if (!Convert(m.get(), m->Intern("TARGETS"), &type, &format, &bytes, timeoutMs) || format != 32) return names;
  for (long item : PropertyItems(bytes)) {
    char* name = XGetAtomName(m->dpy, Atom(item));
    if (!name) continue;
    // TARGETS is the question itself, not a form of the data.
    if (std::string(name) != "TARGETS") names.push_back(name);
    XFree(name);
  }
  return names;
}

// On failure `bytes` may already have been overwritten, for instance when the data came in a
// format other than 8.
bool Display::ReadClipboard(const std::string& target, std::string* bytes, int timeoutMs) {
  if (WeOwnTheClipboard(m.get())) {
    auto it = m->offered.find(target);
    if (it == m->offered.end()) return false;
    *bytes = it->second;
    return true;
  }
  Atom type = None;
  int format = 0;
  return Convert(m.get(), m->Intern(target.c_str()), &type, &format, bytes, timeoutMs) && format == 8;
}

// ---- test driver ---------------------------------------------------------------------------------------------

namespace {

struct ReplyMatch {
  Window source;
  Atom type;
};

Bool IsReply(::Display*, XEvent* e, XPointer arg) {
  const auto* want = reinterpret_cast<const ReplyMatch*>(arg);
  return e->type == ClientMessage && e->xclient.window == want->source && e->xclient.message_type == want->type
             ? True
             : False;
}

}  // namespace

// Plays the source's side of a drag and blocks until it ends. The target must be served by another
// connection, because only requests to the source window and the awaited replies are taken from
// this one's queue. The result says whether the drop was finished successfully; `accepting` says
// only whether the position was accepted, so it can be true when the result is false.
bool Display::DragUrisTo(NativeWindow target, int rootX, int rootY, const std::string& uriList, int timeoutMs,
                         bool* accepting) {
  const Window source = ClipboardWindow(m.get());
  const Atom uriType = m->Intern("text/uri-list");
  // Owned before XdndEnter goes out, since a target may ask for the list as soon as it is entered.
  XSetSelectionOwner(m->dpy, m->Intern("XdndSelection"), source, CurrentTime);
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  // One deadline covers both waits: if the status takes 300 ms of 1000, about 700 remain for the
  // finish.
  auto left = [&] {
    return int(std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count()));
  };
  // Serves the data while waiting for the target's reply of `type`.
  auto await = [&](Atom type, XEvent* reply) {
    const auto until = Clock::now() + std::chrono::milliseconds(left());
    ReplyMatch match{source, type};
    for (;;) {
      XEvent e;
      // Requests are served before looking for the reply, because a target such as
      // HandleTransferEvent withholds its position report until it has the list.
      if (XCheckTypedWindowEvent(m->dpy, source, SelectionRequest, &e)) {
        const XSelectionRequestEvent& r = e.xselectionrequest;
        const bool serve = r.target == uriType && r.property != None;
        if (serve)
          XChangeProperty(m->dpy, r.requestor, r.property, uriType, 8, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(uriList.data()), int(uriList.size()));
        AnswerRequest(m->dpy, r, serve ? r.property : None);
        continue;
      }
      if (WaitForMatching(m->dpy, 0, reply, IsReply, reinterpret_cast<XPointer>(&match))) return true;
      if (Clock::now() >= until) return false;
      pollfd p{ConnectionNumber(m->dpy), POLLIN, 0};
      poll(&p, 1, 10);
    }
  };
  // The low bit of the second item is clear, meaning the types are in the message itself: one
  // here, and two empty slots.
  const long enter[5] = {long(source), kXdndVersion << 24, long(uriType), 0, 0};
  SendClientMessage(m->dpy, target, m->Intern("XdndEnter"), enter);
  // The mask keeps y within its 16 bits, so a negative y cannot spill into x.
  const long position[5] = {long(source), 0, long(rootX) << 16 | (rootY & 0xFFFF), CurrentTime,
                            long(m->Intern("XdndActionCopy"))};
  SendClientMessage(m->dpy, target, m->Intern("XdndPosition"), position);
  XEvent reply;
  const bool status = await(m->Intern("XdndStatus"), &reply);
  if (accepting) *accepting = status && (reply.xclient.data.l[1] & 1);
  // `reply` is filled only when the wait succeeded, so `status` is tested first. A missing answer
  // is treated like a refusal: the target is told the drag has left.
  if (!status || !(reply.xclient.data.l[1] & 1)) {
    const long leave[5] = {long(source), 0, 0, 0, 0};
    SendClientMessage(m->dpy, target, m->Intern("XdndLeave"), leave);
    return false;
  }
  const long dropMessage[5] = {long(source), 0, CurrentTime, 0, 0};
  SendClientMessage(m->dpy, target, m->Intern("XdndDrop"), dropMessage);
  return await(m->Intern("XdndFinished"), &reply) && (reply.xclient.data.l[1] & 1);
}

}  // namespace compat::x11
