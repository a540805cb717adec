#pragma once
// A MIDI controller of audio units: the MIDI of the sources connected to it goes to the units its
// channels are mapped to, as note, controller and other channel messages (system messages stay behind).
// It offers no virtual destination of its own.
#include "compat/audio/AudioUnit.h"
#include "compat/midi/CoreMIDI.h"

using AUMIDIControllerRef = struct OpaqueAUMIDIController*;

// `virtualDestinationName` must be null: a virtual destination is not offered (paramErr otherwise).
OSStatus AUMIDIControllerCreate(CFStringRef virtualDestinationName, AUMIDIControllerRef* outController);
// Stops its connections and frees it; the mapped units are not touched.
OSStatus AUMIDIControllerDispose(AUMIDIControllerRef controller);
// Messages of `sourceChannel` (0-15, -1 every channel) go to `unit` on `destChannel` (0-15, -1 their own).
// With `createsNewMapping` false the mapping replaces those of the same channels, else it is added beside.
OSStatus AUMIDIControllerMapChannelToAU(AUMIDIControllerRef controller, SInt32 sourceChannel, AudioUnit unit,
                                        SInt32 destChannel, Boolean createsNewMapping);
OSStatus AUMIDIControllerConnectSource(AUMIDIControllerRef controller, MIDIEndpointRef source);
OSStatus AUMIDIControllerDisconnectSource(AUMIDIControllerRef controller, MIDIEndpointRef source);
