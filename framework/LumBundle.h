#pragma once
// The framework's bundle: the one bundle the resource loads resolve in (set once at start-up), and the
// bundle that holds the framework's own code, found from the loaded image's path:
// <bundle>/Contents/<arch>/<binary>. Results marked "caller releases" carry one reference for the caller.
#include "compat/toolbox/CFBundle.h"

// Retains bundle (when not null) as the framework's bundle and releases the previous one.
void LumMacSetBundle(CFBundleRef bundle);
// The framework's bundle retained for the caller; null when none is set.
CFBundleRef LumMacGetBundle();
// The bundle that contains this code (caller releases); null on failure.
CFBundleRef LumMacBundleCreateForPlugin();
// <bundle>/Contents/Resources (caller releases) and as a path; 1 on success.
CFURLRef LumMacGetBundleResourceDirectoryURL();
int LumMacGetBundleResourceDirectory(char* buf, int size);
// The folder that holds the bundle (caller releases) and as a path; 1 on success.
CFURLRef LumMacGetBundleDirectoryURL();
int LumMacGetBundleDirectory(char* buf, int size);
// The loaded bundle with this identifier and the folder that holds it (caller releases); null when none.
CFURLRef LumMacGetBundleURLByID(const char* identifier);
CFURLRef LumMacGetBundleDirectoryURLByID(const char* identifier);
