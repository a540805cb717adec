#pragma once
// The headless backend's script: every modal the code shows (alerts, file dialogs) takes its answer from
// a queue that the test fills in the order the modals will appear. A modal with no matching entry fails
// loudly: the unscripted-modal handler gets a text naming what was shown (by default it prints it and
// aborts the process, which fails the running test).
#include <functional>
#include <string>
#include <vector>

namespace compat::headless {

// The next alert must show `text` (in its caption or its message; empty matches any) and is answered
// with item `button` (1 OK/"Yes", 2 Cancel/"No", 3 the third button).
void ExpectAlert(const std::string& text, int button);
// The next alert must show `text` and stays up, the loop running under it, as a question a user leaves open,
// until a close leaves nobody to answer it (BeginNobodyToAsk); ModalLog then says "answered with its default:
// <button>".
void ExpectAlertLeftOpen(const std::string& text);
// Alerts up now that ExpectAlertLeftOpen left open; any thread.
int AlertsLeftOpen();
// The next open dialog chooses `path`, which must pass the dialog's filters; `popupIndex` >= 0 picks
// that type popup entry first.
void ExpectOpenFile(const std::string& path, int popupIndex = -1);
// The next save dialog saves as `name` in `folder`.
void ExpectSaveFile(const std::string& folder, const std::string& name, int popupIndex = -1);
// The next file dialog (open or save) is cancelled.
void ExpectFileDialogCancel();
// The next file dialog picks type popup entry `popupIndex` (when >= 0), goes to each folder in turn and logs
// what it lists there ("lists <folder>: a.ZMRall notes.txt sub/", in ModalLog), then is cancelled.
void ExpectFileDialogLook(const std::vector<std::string>& folders, int popupIndex = -1);

// Entries not used yet; a test that ends with some left expected a modal that never came.
size_t PendingScriptEntries();
void ClearScript();

using UnscriptedModalHandler = std::function<void(const std::string& what)>;
// Replaces the handler (null restores the default, which prints and aborts). The modal then ends as if
// cancelled (alerts: the cancel button, else button 1).
void SetUnscriptedModalHandler(UnscriptedModalHandler handler);

// A program without a display, outside tests: an alert that no script entry answers is told to `teller` in
// its own words (caption, message and the button taken, its cancel button where it has one) instead of
// going to the unscripted-modal handler. Null ends it.
using AlertTeller = std::function<void(const std::string& caption, const std::string& message, const std::string& answer)>;
void SetAlertTeller(AlertTeller teller);
// The teller of a program named `program`: one line on standard error, "program: message (answered ...)".
AlertTeller AlertTellerOnStderr(const std::string& program);

// For modals of other layers (popup menus, drags): reports one that has no script entry, as above.
void ReportUnscriptedModal(const std::string& what);

// Every modal shown so far, as "alert: <caption> | <message>" or "open: ..." lines.
const std::vector<std::string>& ModalLog();

}  // namespace compat::headless
