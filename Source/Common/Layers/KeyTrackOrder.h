#pragma once
// Keeps a key track's three keys in order (low <= center <= high): a key moved past its neighbour is
// written back to it, which sends it to the instrument and notifies again; the second pass finds the keys
// in order and writes nothing.
#include "Source/Common/Layers/XESynthLayer.h"

// Low, center and high key ids of the page's two key tracks.
using KeyTriples = int[2][3];

// `id` changed to `value`: writes the ordered value when it differs. False when `id` is no key of `triples`.
bool ApplyKeyValueChange(XESynthLayer* page, const KeyTriples& triples, int id, int value);
