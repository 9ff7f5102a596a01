// Values taken from the loaded DVD-RW part file.
#pragma once

#include "core/buffers.h"

namespace kelvaro {

void ResetImageValues();

}  // namespace kelvaro
