#pragma once
// Where the instrument keeps what a parameter change names: the record field of each id of the program,
// combination, multi and global parameter spaces, of each drum-kit key and of each arpeggio-pattern step.
// The instrument finds the field from the record layouts and the parameter tables' rows (offset, bits,
// field kind) and writes the value itself, as the field kind stores it.
#include <cstddef>
#include <cstdint>

#include "model/ParamDesc.h"
#include "sim/SimMemory.h"

namespace zemra::sim {

// A combination's or multi's record holds sixteen 112-byte timbres (tracks) from byte 836, each with its 64-byte
// tone-adjust block at +48.
constexpr size_t kTimbres = 836, kTimbreSize = 112, kTimbreToneAdjust = 48;

// Applies a parameter change of `mode` to the memory; false when the instrument keeps no such parameter in
// its memory (then nothing changes). `stored`, when given and the change is kept, takes the value as the link
// carries it, read back from the field: what the instrument says it holds.
bool ApplyParamChange(SimMemory& memory, uint8_t mode, uint32_t id, int32_t value, int32_t* stored = nullptr);
bool ApplyDrumKitParamChange(SimMemory& memory, uint32_t kit, uint32_t key, uint32_t parameter, int32_t value);
// `arpeggiator` is the caller's byte of the message: 0 arpeggiator A, 1 B.
bool ApplyArpPatternParamChange(SimMemory& memory, uint32_t pattern, uint32_t step, uint32_t parameter,
                                int32_t value, uint8_t arpeggiator);

// The row of `pid` in a static table; null when there is none.
const Q52230::PARAMDESC* FindRow(const Q52230::TABLEDESC& table, int32_t pid);
// A field's raw value (signed kinds sign-extended); 0 when the row has no numeric field inside `size` bytes.
int32_t ReadRaw(const uint8_t* record, size_t size, const Q52230::PARAMDESC& row);
// Stores the value the instrument receives for a row in the field the row describes, `record` holding
// `size` bytes; false when the row has no numeric field or the field lies outside them.
bool PutField(uint8_t* record, size_t size, const Q52230::PARAMDESC& row, int32_t value);

// A tone-adjust assign from the code its byte holds.
int ToneAdjustAssign(uint8_t code);

// What the instrument does to the program edit buffer's tone adjust when a program becomes current: a switch
// slot's switch goes on for a Min # or Max # assign and off otherwise (a two-state assign takes its reset value
// as switch and value) and its reset value is kept aside, a knob slot takes its assign's reset value, which an
// absolute assign also puts in its target; a slot without an assign stays.
void ResetToneAdjust(SimMemory& memory);
// What follows a parameter change the instrument has stored: a tone-adjust slot given an assign starts from its
// reset value (read from the program its timbre plays in a combination or multi); in the program edit buffer an
// absolute slot's value (while it counts) replaces its target, and a target's new value goes to the first slot
// that replaces it; with the sound's load switch on, a timbre given a program takes over the program's tone adjust.
void FollowToneAdjust(SimMemory& memory, uint8_t mode, int32_t id);

// The program a combination timbre or multi track (`timbre`, a row of `timbres`) plays: the program edit buffer
// when that program is current, else the stored one; null for none.
uint8_t* TimbreProgram(SimMemory& memory, const Q52230::TABLEDESC& timbres, uint8_t* timbre);
// With a timbre's (track's) "EQ follows program" on, a timbre given a program takes over the program's EQ.
void FollowTimbreEq(SimMemory& memory, uint8_t mode, int32_t id);

// Recomputes the "time over" indicators of an effect slot's parameter block (`room` bytes from `data` on) of
// the given type, under the sound's tempo in hundredths of a beat per minute.
void UpdateTimeOver(uint8_t* data, size_t room, int type, int soundTempo);
// The same for every effect slot of a program (mode 2), combination (0) or multi (4) record.
void UpdateTimeOverOfSound(uint8_t* record, uint8_t mode);
// The sound's tempo, bytes 792 and 793 of a program, combination or multi record.
int SoundTempo(const uint8_t* record);

}  // namespace zemra::sim
