#pragma once
// Where each compiled-in form came from, in the table's order: its id and name, the mode whose sections
// its items bind to, whether it is authored yet, and the form it is a twin of (-1 none).
struct UI_FORMSOURCE {
  int id;
  const char* name;
  int mode;
  int authored;
  int twinOf;
};

extern const UI_FORMSOURCE g_uiFormSources[];
extern const int g_uiFormSourceCount;
