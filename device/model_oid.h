// Which model of the family the queue drives, from the device's model identifier.
#pragma once

#include "host/api/features.h"

// Sets "InstOptModelOID" to 0 for the R4410 and 1 for the R4420 identifier; any other
// identifier leaves it unchanged.
void CheckModelOID(const UnicodeString& identifier);
