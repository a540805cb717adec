#pragma once
// The one modal alert every user-facing message goes through (main thread).
// Styles: 0 OK; 1 OK and Cancel; 2 "Yes" and "No"; other values OK, Cancel and a third button.
// Icons: 0 the style's kind, 1 plain, 2 note, 3 caution, 4 stop, 5 note; others as 0.
// Returns the button pressed: 1 OK or "Yes", 2 Cancel or "No", 3 the third button.
class CLumWindow;

// The window is accepted and not used: the alert is application-modal.
int LumMessageBoxForWindow(const char* message, const char* caption, CLumWindow* window, int style, int icon);
int LumMessageBox(const char* message, const char* caption, int style, int icon);
// Formats the message printf-style (at most 1023 bytes are kept) and shows it with style 0 and icon 0.
int LumMessageBoxFormated(const char* format, const char* caption, ...) __attribute__((format(printf, 1, 3)));
