// The built plug-in as a host meets it: the shared object in its bundle, loaded through its entry point
// with the simulated instrument switched on in the plug-in's own copy of the MIDI system.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

#include "sim/SimInstrument.h"
#include "tests/plugin/PluginFixture.h"

namespace {

using plugintest::PluginFolders;

TEST(PluginSharedObject, LivesInItsBundleAndExportsTheEntryPoints) {
  const std::string so = ZEMRA_PLUGIN_SO;
  EXPECT_NE(so.find("/lib/vst/Zemra Plug-In Editor.vst/Contents/x86_64-linux/Zemra Plug-In Editor.so"),
            std::string::npos)
      << so;
  void* library = dlopen(so.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  ASSERT_TRUE(library) << dlerror();
  EXPECT_TRUE(dlsym(library, "VSTPluginMain"));
  EXPECT_TRUE(dlsym(library, "main"));
  EXPECT_FALSE(dlsym(library, "_ZN9Q52230Vst10InitializeEv")) << "the plug-in's own code stays hidden";
  dlclose(library);
}

TEST(PluginSharedObject, AHostLoadsItConnectsAndListsProgramsAndParameters) {
  PluginFolders folders;
  setenv("ZEMRA_SIMULATOR", "1", 1);
  VstHost host;
  host.SetProduct("Plain Host", 1);
  ASSERT_TRUE(host.Load(ZEMRA_PLUGIN_SO)) << host.Error();
  unsetenv("ZEMRA_SIMULATOR");
  AEffect* e = host.Effect();
  EXPECT_EQ(Q52230Vst::kUniqueID, e->uniqueID);
  EXPECT_EQ(128, e->numPrograms);
  EXPECT_EQ(16, e->numParams);
  EXPECT_EQ(0, e->numInputs);
  EXPECT_EQ(2, e->numOutputs);
  EXPECT_TRUE(e->flags & effFlagsIsSynth);
  EXPECT_TRUE(e->flags & effFlagsProgramChunks);
  EXPECT_TRUE(e->flags & effFlagsHasEditor);

  // The simulated instrument names its programs after their place: the names show it answered.
  ASSERT_TRUE(testsupport::WaitFor([&] {
    host.EffectIdle();
    return host.ProgramNameIndexed(0).rfind("InitProgram A", 0) == 0;
  })) << host.ProgramNameIndexed(0);
  for (int i = 0; i < 128; ++i) EXPECT_FALSE(host.ProgramNameIndexed(i).empty()) << "program " << i;
  for (int i = 0; i < 16; ++i) {
    bool overran = true;
    EXPECT_FALSE(host.ParameterName(i, &overran).empty()) << "parameter " << i;
    EXPECT_FALSE(overran) << "parameter " << i << " wrote past the host's buffer";
  }
  EXPECT_EQ("Cutoff", host.ParameterName(0));
  EXPECT_EQ("Knob 1", host.ParameterName(4));
}

}  // namespace
